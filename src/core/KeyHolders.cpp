/*
 * Answers which columns of other tables hold the identifiers of a given table, from lists fixed at
 * compile time. The arrays give table and column pairs that point to one keyed column, and
 * kKeyedColumns ties them to the table and column they belong to. keyedColumns() hands out that
 * whole list, and keyHolders() searches it for one column. Both answer spans over these static
 * arrays, so nothing is copied and a span stays valid for the whole run. The database is not
 * asked: a link added to the schema is unknown to callers until it is written here.
 */
#include "KeyHolders.h"

#include <iterator>

namespace kelmo {

namespace {

// clang-format off
constexpr KeyHolder holdersOfMetaset[] = {{"MD_DATAIDENTIFICATION", "METADATA_FILEIDENTIFIER"},
    {"MD_FULL", "METADATA_FILEIDENTIFIER"}, {"MD_CONTENTINFORMATION", "METADATA_FILEIDENTIFIER"},
    {"DQ_DATAQUALITY_MD_METADATA", "METADATA_FILEIDENTIFIER"},
    {"MD_METADATA_MD_REFERENCESYSTEM", "METADATA_FILEIDENTIFIER"},
    {"MD_SPATIALREPRESENTATION", "METADATA_FILEIDENTIFIER"}};
// ROLEREL stands here and also among the holders of citations and of parties, with a different
// column each time, so one table can point to three kinds of owner.
constexpr KeyHolder holdersOfIdentification[] = {{"MD_DATAIDENTIFIMD_PROGRESSCODE", "DATAIDENT_ID"},
    {"KEYWORDS", "DATAIDENT_ID"}, {"ROLEREL", "DATAIDENT_ID"}, {"MD_SPATIALREPRESENTATIONTYPE_1", "DATAIDENT_ID"},
    {"LANGUAGE_MD_DATAIDENTIFICATION", "DATAIDENT_ID"}, {"MD_DATAIDEMD_TOPICCATEGORYCODE", "DATAIDENT_ID"},
    {"MD_DATAIDENTIFICAMD_RESOLUTION", "DATAIDENT_ID"}, {"EX_EXTENT", "DATAIDENT_ID"},
    {"EX_GEOGRAPHICBOUNDINGBOX", "DATAIDENT_ID"}, {"MD_BROWSEGRAPHIC", "DATAIDENT_ID"},
    {"MD_CONSTRMD_DATAIDENTIFICATION", "DATAIDENT_ID"}, {"MD_DAMD_MAINTENANCEINFORMATION", "DATAIDENT_ID"}};
// MD_DATAIDENTIFICATION is listed twice because two of its columns hold citation identifiers,
// CITATION_ID and AI_AGGREGATEDATASETNAME_ID: a search for the uses of a citation has to look at
// both. FEA_CITATION points to it by a column named ID, the name that in other tables here is the
// key itself.
constexpr KeyHolder holdersOfCitation[] = {{"CI_CITATIONMD_PRESENTATIONFORMCODE", "CITATION_ID"},
    {"CI_DATE", "CITATION_ID"}, {"ROLEREL", "CITATION_ID"}, {"KEYWORDLIST", "CITATION_ID"},
    {"FEATURESLIST", "CITATION_ID"}, {"MD_DATAIDENTIFICATION", "CITATION_ID"},
    {"MD_DATAIDENTIFICATION", "AI_AGGREGATEDATASETNAME_ID"}, {"DQ_CONFORMANCERESULT", "CITATION_ID"},
    {"LI_SOURCE", "SOURCE_CITATION_ID"}, {"FEA_CITATION", "ID"}};
constexpr KeyHolder holdersOfSeries[] = {{"CI_CITATION", "SERIES_ID"}};
constexpr KeyHolder holdersOfOnlineResource[] = {{"CI_ONMD_DIGITALTRANSFEROPTIONS", "ONLINERES_ID"},
    {"CI_RESPONSIBLEPARTY", "ONLINERES_ID"}, {"MD_METADATA", "MEI_EXTENSIONONLINERESOURCE_ID"}};
constexpr KeyHolder holdersOfParty[] = {{"CI_TEL_VOICE", "RESPARTY_ID"}, {"CI_TEL_FACSIMILE", "RESPARTY_ID"},
    {"DELIVERYPOINT", "RESPARTY_ID"}, {"ELECTRONICMAILADDRESS", "RESPARTY_ID"}, {"ROLEREL", "RESPARTY_ID"},
    {"MD_DISTRIBUTOR", "RESPARTY_ID"}, {"LI_PROCESSSTEP", "RESPARTY_ID"}, {"MD_METADATA", "RESPARTY_ID"}};
constexpr KeyHolder holdersOfTransferOptions[] = {{"CI_ONMD_DIGITALTRANSFEROPTIONS", "DIGTRANOPS_ID"},
    {"MD_DIGITALTRANSFMD_DISTRIBUTOR", "DIGTRANOPS_ID"}};
constexpr KeyHolder holdersOfDistribution[] = {{"MD_DISTRIBUTION_MD_DISTRIBUTOR", "DISTRIB_ID"},
    {"MD_METADATA", "DISTRIB_ID"}};
constexpr KeyHolder holdersOfDistributor[] = {{"MD_DISTRIBUTION_MD_DISTRIBUTOR", "DISTRIBUTO_ID"},
    {"MD_DISTRIBUTOR_MD_FORMAT", "DISTRIBUTO_ID"}, {"MD_DIGITALTRANSFMD_DISTRIBUTOR", "DISTRIBUTO_ID"},
    {"MD_STANDARDORDERPROCESS", "DISTRIBUTO_ID"}};
constexpr KeyHolder holdersOfFormat[] = {{"MD_DISTRIBUTOR_MD_FORMAT", "FORMAT_ID"}};
constexpr KeyHolder holdersOfMedium[] = {{"MD_DIGITALTRANSFEROPTIONS", "MEDIUM_ID"},
    {"MD_MEDIUM_MD_MEDIUMFORMATCODE", "MEDIUM_ID"}};
constexpr KeyHolder holdersOfResolution[] = {{"MD_DATAIDENTIFICAMD_RESOLUTION", "EQUSCALE_ID"}};
// The column names cannot be derived from the keyed table: MD_METADATA holds constraints as
// METADATACONSTRAINTS_ID, while the link table holds them as CONSTS_ID.
constexpr KeyHolder holdersOfConstraints[] = {{"MD_CONSTRMD_DATAIDENTIFICATION", "CONSTS_ID"},
    {"MD_METADATA", "METADATACONSTRAINTS_ID"}};
constexpr KeyHolder holdersOfLegalConstraints[] = {{"MD_CONSTRAINTS", "LEGCONSTS_ID"},
    {"MD_LEGALCONSMD_RESTRICTIONCODE", "LEGCONSTS_ID"}, {"MD_LEGALCONSMD_RESTRICTIONCO_1", "LEGCONSTS_ID"}};
constexpr KeyHolder holdersOfSecurityConstraints[] = {{"MD_CONSTRAINTS", "SECCONSTS_ID"}};
constexpr KeyHolder holdersOfMaintenance[] = {{"MD_DAMD_MAINTENANCEINFORMATION", "MAININFO_ID"},
    {"MD_METADATA", "METADATAMAINTENANCE_ID"}};
constexpr KeyHolder holdersOfDataQuality[] = {{"DQ_DATAQUALITY_MD_METADATA", "DATAQUAL_ID"},
    {"DQ_DATAQUALITY_DQ_ELEMENT", "DATAQUAL_ID"}};
constexpr KeyHolder holdersOfQualityElement[] = {{"DQ_DATAQUALITY_DQ_ELEMENT", "DQELEMENT_ID"},
    {"DQ_CONFORMANCERESULTDQ_ELEMENT", "DQELEMENT_ID"}, {"DQ_QUANTITATIVERESULTDQ_ELEMENT", "DQELEMENT_ID"}};
constexpr KeyHolder holdersOfConformanceResult[] = {{"DQ_CONFORMANCERESULTDQ_ELEMENT", "CONRESULT_ID"}};
constexpr KeyHolder holdersOfQuantitativeResult[] = {{"DQ_QUANTITATIVERESULTDQ_ELEMENT", "QUANTRESULT_ID"}};
constexpr KeyHolder holdersOfLineage[] = {{"DQ_DATAQUALITY", "LINEAGE_ID"}, {"LI_PROCESSSTEP", "LINEAGE_ID"}};
constexpr KeyHolder holdersOfSource[] = {{"LI_LINEAGE", "SOURCE_ID"}};
constexpr KeyHolder holdersOfGrid[] = {{"MD_SPATIALREPRESENTATION", "GRIDSPATRE_ID"},
    {"MDMD_GRIDSPATIALREPRESENTATION", "GRIDSPATRE_ID"}};
constexpr KeyHolder holdersOfVector[] = {{"MD_SPATIALREPRESENTATION", "VECTSPATRE_ID"},
    {"MD_GEOMETRICOBJECTS", "VECTSPATRE_ID"}};
constexpr KeyHolder holdersOfDimension[] = {{"MDMD_GRIDSPATIALREPRESENTATION", "DIMENSION_ID"}};
constexpr KeyHolder holdersOfCoverage[] = {{"MD_CONTENTINFORMATION", "COVDESC_ID"}};
constexpr KeyHolder holdersOfFeatureCatalogue[] = {{"MD_CONTENTINFORMATION", "FETCATDESC_ID"},
    {"FEATURES", "FETCATDESC_ID"}, {"FEA_TYPE", "FEA_CATALOG_ID"}};
// LEFT_ID of this link table holds feature types and RIGHT_ID holds attributes, so the two columns
// belong to different lists and must not be swapped.
constexpr KeyHolder holdersOfFeatureType[] = {{"FEA_TYPE_ATTRIBUTE", "LEFT_ID"}};
// An attribute is held as the one linked (RIGHT_ID) and, by the attributes that characterise it, as
// their owner (LEFT_ID).
constexpr KeyHolder holdersOfFeatureAttribute[] = {{"FEA_TYPE_ATTRIBUTE", "RIGHT_ID"},
    {"FEA_ATTRIBUTE_CHARACTERIZEDBY", "LEFT_ID"}, {"FEA_ATTRIBUTE_CHARACTERIZEDBY", "RIGHT_ID"}};
constexpr KeyHolder holdersOfFeatureEntry[] = {{"FEATURES", "FEATURESLI_ID"}};
constexpr KeyHolder holdersOfKeyword[] = {{"KEYWORDS", "KEYWORDLIS_ID"}};
constexpr KeyHolder holdersOfReferenceSystem[] = {{"MD_METADATA_MD_REFERENCESYSTEM", "REFSYSTEM_ID"}};
constexpr KeyHolder holdersOfLanguage[] = {{"LANGUAGE_MD_DATAIDENTIFICATION", "LANGUAGE_ID"}, {"MD_METADATA", "LANGUAGE_ID"}};

// MD_METADATA is keyed by FILEIDENTIFIER and the other tables by ID. A pair of table and column
// must stand here once: keyHolders() stops at the first match, so the holders of a second row
// would be missed. The spans take their length from the arrays above, so a holder added to an
// array needs no change here.
constexpr KeyedColumn kKeyedColumns[] = {
    {"MD_METADATA", "FILEIDENTIFIER", holdersOfMetaset},
    {"MD_DATAIDENTIFICATION", "ID", holdersOfIdentification},
    {"CI_CITATION", "ID", holdersOfCitation},
    {"CI_SERIES", "ID", holdersOfSeries},
    {"CI_ONLINERESOURCE", "ID", holdersOfOnlineResource},
    {"CI_RESPONSIBLEPARTY", "ID", holdersOfParty},
    {"MD_DIGITALTRANSFEROPTIONS", "ID", holdersOfTransferOptions},
    {"MD_DISTRIBUTION", "ID", holdersOfDistribution},
    {"MD_DISTRIBUTOR", "ID", holdersOfDistributor},
    {"MD_FORMAT", "ID", holdersOfFormat},
    {"MD_MEDIUM", "ID", holdersOfMedium},
    {"MD_RESOLUTION", "ID", holdersOfResolution},
    {"MD_CONSTRAINTS", "ID", holdersOfConstraints},
    {"MD_LEGALCONSTRAINTS", "ID", holdersOfLegalConstraints},
    {"MD_SECURITYCONSTRAINTS", "ID", holdersOfSecurityConstraints},
    {"MD_MAINTENANCEINFORMATION", "ID", holdersOfMaintenance},
    {"DQ_DATAQUALITY", "ID", holdersOfDataQuality},
    {"DQ_ELEMENT", "ID", holdersOfQualityElement},
    {"DQ_CONFORMANCERESULT", "ID", holdersOfConformanceResult},
    {"DQ_QUANTITATIVERESULT", "ID", holdersOfQuantitativeResult},
    {"LI_LINEAGE", "ID", holdersOfLineage},
    {"LI_SOURCE", "ID", holdersOfSource},
    {"MD_GRIDSPATIALREPRESENTATION", "ID", holdersOfGrid},
    {"MD_VECTORSPATIALREPRESENTATION", "ID", holdersOfVector},
    {"MD_DIMENSION", "ID", holdersOfDimension},
    {"MD_COVERAGEDESCRIPTION", "ID", holdersOfCoverage},
    {"MD_FEATURECATALOGUEDESCRIPTION", "ID", holdersOfFeatureCatalogue},
    {"FEA_TYPE", "ID", holdersOfFeatureType},
    {"FEA_ATTRIBUTE", "ID", holdersOfFeatureAttribute},
    {"FEATURESLIST", "ID", holdersOfFeatureEntry},
    {"KEYWORDLIST", "ID", holdersOfKeyword},
    {"MD_REFERENCESYSTEM", "ID", holdersOfReferenceSystem},
    {"LANGUAGE", "ID", holdersOfLanguage},
};
// clang-format on

} // namespace

// The size of the span follows kKeyedColumns, so callers that walk it meet a new row without being
// changed.
std::span<const KeyedColumn> keyedColumns()
{
    return kKeyedColumns;
}

// A linear search that needs both names to match. For example "ci_series" with "id" gives the
// single holder CI_CITATION.SERIES_ID, while "CI_SERIES" with "TITLE" gives an empty span. A
// misspelt name gives an empty span too, so the answer does not tell an unknown column from one
// that nothing points to.
std::span<const KeyHolder> keyHolders(const QString &table, const QString &column)
{
    // A table name may come quoted ("LANGUAGE"), as statements need it.
    QStringView name(table);
    // The size test leaves a lone quote as it is, since that one character both starts and ends
    // the name. A quoted LANGUAGE has 10 characters, and mid(1, 8) leaves the 8 of the name. The
    // column name is not unquoted, so it must come bare.
    if (name.size() > 1 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    for (const KeyedColumn &keyed : kKeyedColumns) {
        if (name.compare(QLatin1String(keyed.table), Qt::CaseInsensitive) == 0
            && column.compare(QLatin1String(keyed.column), Qt::CaseInsensitive) == 0)
            return keyed.holders;
    }
    // Reached when no row matched, and not treated as an error.
    return {};
}

} // namespace kelmo
