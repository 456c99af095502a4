#include "Funcions_Importacio_MetadadesMDB.h"

#include "ComparisonKeys.h"
#include "RecordParties.h"
#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "core/RvLog.h"
#include "core/isoCodeList.h"
#include "model/citation/MD_Keywords.h"
#include "model/citation/ModelSupport.h"
#include "model/citation/isoKeyword.h"
#include "model/content/MD_ContentInformation.h"
#include "model/content/MD_FeatureCatalogueDescription.h"
#include "model/identification/MD_DataIdentification.h"
#include "model/identification/MD_Distributor.h"
#include "model/quality/DQ_ConformanceResult.h"
#include "model/quality/DQ_Element.h"
#include "model/quality/DQ_Result.h"
#include "model/quality/LI_ProcessStep.h"
#include "model/quality/LI_Source.h"
#include "model/quality/MD_ReferenceSystem.h"
#include "model/quality/dq_dataquality.h"
#include "model/record/EditContext.h"
#include "model/record/MD_Identification.h"
#include "model/record/isoDatasetSummaryCollection.h"
#include "model/record/md_metadata.h"
#include "platform/Database.h"
#include "platform/FoundFile.h"
#include "platform/RuntimeError.h"
#include "platform/SourceReader.h"
#include "thesaurus/DataLanguages.h"
#include "thesaurus/Funcions_Manteniment_Thesaurus.h"

#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <optional>

namespace kelmo::Funcions_Importacio_MetadadesMDB {

using platform::Database;
using platform::RuntimeError;
namespace ErrorNumber = platform::ErrorNumber;

namespace {

const QString kSource = QStringLiteral("Funcions_Importacio_MetadadesMDB");

// Every table a metaset is read from, with its languages and texts: a source without one of them
// is refused when it is chosen, not metaset by metaset during the import.
const QStringList kRequiredTables = {QStringLiteral("CI_CITATION"),
    QStringLiteral("CI_CITATIONMD_PRESENTATIONFORMCODE"), QStringLiteral("CI_DATE"),
    QStringLiteral("CI_ONLINERESOURCE"), QStringLiteral("CI_ONMD_DIGITALTRANSFEROPTIONS"),
    QStringLiteral("CI_RESPONSIBLEPARTY"), QStringLiteral("CI_SERIES"), QStringLiteral("CI_TEL_FACSIMILE"),
    QStringLiteral("CI_TEL_VOICE"), QStringLiteral("DELIVERYPOINT"), QStringLiteral("DQ_CONFORMANCERESULT"),
    QStringLiteral("DQ_CONFORMANCERESULTDQ_ELEMENT"), QStringLiteral("DQ_DATAQUALITY"),
    QStringLiteral("DQ_DATAQUALITY_DQ_ELEMENT"), QStringLiteral("DQ_DATAQUALITY_MD_METADATA"),
    QStringLiteral("DQ_ELEMENT"), QStringLiteral("DQ_QUANTITATIVERESULT"),
    QStringLiteral("DQ_QUANTITATIVERESULTDQ_ELEMENT"), QStringLiteral("ELECTRONICMAILADDRESS"),
    QStringLiteral("EX_EXTENT"), QStringLiteral("EX_GEOGRAPHICBOUNDINGBOX"), QStringLiteral("FEATURES"),
    QStringLiteral("FEATURESLIST"), QStringLiteral("FEA_ATTRIBUTE"), QStringLiteral("FEA_ATTRIBUTE_CHARACTERIZEDBY"),
    QStringLiteral("FEA_CITATION"), QStringLiteral("FEA_TYPE"), QStringLiteral("FEA_TYPE_ATTRIBUTE"),
    QStringLiteral("KEYWORDLIST"), QStringLiteral("KEYWORDS"), QStringLiteral("LANGUAGE"),
    QStringLiteral("LANGUAGE_MD_DATAIDENTIFICATION"), QStringLiteral("LI_LINEAGE"), QStringLiteral("LI_PROCESSSTEP"),
    QStringLiteral("LI_SOURCE"), QStringLiteral("MDMD_GRIDSPATIALREPRESENTATION"), QStringLiteral("MD_BROWSEGRAPHIC"),
    QStringLiteral("MD_CONSTRAINTS"), QStringLiteral("MD_CONSTRMD_DATAIDENTIFICATION"),
    QStringLiteral("MD_CONTENTINFORMATION"), QStringLiteral("MD_COVERAGEDESCRIPTION"),
    QStringLiteral("MD_DAMD_MAINTENANCEINFORMATION"), QStringLiteral("MD_DATAIDEMD_TOPICCATEGORYCODE"),
    QStringLiteral("MD_DATAIDENTIFICAMD_RESOLUTION"), QStringLiteral("MD_DATAIDENTIFICATION"),
    QStringLiteral("MD_DATAIDENTIFIMD_PROGRESSCODE"), QStringLiteral("MD_DIGITALTRANSFEROPTIONS"),
    QStringLiteral("MD_DIGITALTRANSFMD_DISTRIBUTOR"), QStringLiteral("MD_DIMENSION"), QStringLiteral("MD_DISTRIBUTION"),
    QStringLiteral("MD_DISTRIBUTION_MD_DISTRIBUTOR"), QStringLiteral("MD_DISTRIBUTOR"),
    QStringLiteral("MD_DISTRIBUTOR_MD_FORMAT"), QStringLiteral("MD_FEATURECATALOGUEDESCRIPTION"),
    QStringLiteral("MD_FORMAT"), QStringLiteral("MD_FULL"), QStringLiteral("MD_GEOMETRICOBJECTS"),
    QStringLiteral("MD_GRIDSPATIALREPRESENTATION"), QStringLiteral("MD_LEGALCONSMD_RESTRICTIONCODE"),
    QStringLiteral("MD_LEGALCONSMD_RESTRICTIONCO_1"), QStringLiteral("MD_LEGALCONSTRAINTS"),
    QStringLiteral("MD_MAINTENANCEINFORMATION"), QStringLiteral("MD_MEDIUM"),
    QStringLiteral("MD_MEDIUM_MD_MEDIUMFORMATCODE"), QStringLiteral("MD_METADATA"),
    QStringLiteral("MD_METADATA_MD_REFERENCESYSTEM"), QStringLiteral("MD_REFERENCESYSTEM"),
    QStringLiteral("MD_RESOLUTION"), QStringLiteral("MD_SECURITYCONSTRAINTS"),
    QStringLiteral("MD_SPATIALREPRESENTATION"), QStringLiteral("MD_SPATIALREPRESENTATIONTYPE_1"),
    QStringLiteral("MD_STANDARDORDERPROCESS"), QStringLiteral("MD_VECTORSPATIALREPRESENTATION"),
    QStringLiteral("ROLEREL"), QStringLiteral("TEXTIDIOMES")};

// Columns that databases of earlier versions lack, which the import reads only where they are
// (TABLE.COLUMN, or a prefix ending with "_"): every other column of a table it reads must be there.
const QStringList kOptionalColumns = {QStringLiteral("CI_CITATION.ALTERNATETITLE"),
    QStringLiteral("CI_CITATION.COLLECTIVETITLE"), QStringLiteral("MD_COVERAGEDESCRIPTION.ID_"),
    QStringLiteral("EX_EXTENT.DESCRIPTION"), QStringLiteral("EX_EXTENT.TE_"), QStringLiteral("EX_EXTENT.VE_"),
    QStringLiteral("MD_FORMAT.SPECIFICATION"), QStringLiteral("MD_FORMAT.FILEDECOMPRESSIONTECHNIQUE"),
    QStringLiteral("MD_MEDIUM.VOLUMES"), QStringLiteral("LI_SOURCE.SOURCE_CITATION_ID"),
    QStringLiteral("MD_DIMENSION.RESOLUTIONUOM"), QStringLiteral("MD_GEOMETRICOBJECTS.GEOMETRICOBJECTCOUNT"),
    QStringLiteral("MD_REFERENCESYSTEM.EPSGCODE"), QStringLiteral("MD_REFERENCESYSTEM.OLA_"),
    QStringLiteral("MD_REFERENCESYSTEM.OLP_"), QStringLiteral("MD_DATAIDENTIFICATION.CREDIT"),
    QStringLiteral("MD_DATAIDENTIFICATION.SUPPLEMENTALINFORMATION"),
    QStringLiteral("MD_DATAIDENTIFICATION.ENVIRONMENTDESCRIPTION"), QStringLiteral("MD_DATAIDENTIFICATION.AI_"),
    QStringLiteral("MD_METADATA.METADATAMAINTENANCE_ID"), QStringLiteral("MD_METADATA.METADATACONSTRAINTS_ID"),
    QStringLiteral("MD_METADATA.MEI_EXTENSIONONLINERESOURCE_ID"), QStringLiteral("LANGUAGE.ONLYFORDATA")};

bool optionalColumn(const QString &table, const QString &column)
{
    const QString name = table.toUpper() + QLatin1Char('.') + column.toUpper();
    for (const QString &optional : kOptionalColumns) {
        if (optional.endsWith(QLatin1Char('_')) ? name.startsWith(optional) : name == optional)
            return true;
    }
    return false;
}

// The columns of the program's own tables that the source lacks, as TABLE.COLUMN.
QStringList missingColumns(Database &source, Database &schema)
{
    QStringList missing;
    for (const QString &table : kRequiredTables) {
        QSet<QString> held;
        for (const QString &column : source.columns(table))
            held.insert(column.toUpper());
        for (const QString &column : schema.columns(table)) {
            if (!held.contains(column.toUpper()) && !optionalColumn(table, column))
                missing << table + QLatin1Char('.') + column;
        }
    }
    return missing;
}

std::shared_ptr<Database> &sourceConnection()
{
    static std::shared_ptr<Database> source;
    return source;
}

Database &openSource()
{
    if (!sourceConnection())
        throw RuntimeError(ErrorNumber::InvalidArgument, kSource, messageText("imp.capOrigen"));
    return *sourceConnection();
}

QString textOf(const QVariant &value)
{
    return isoVariablesGlobals::TreureNull(value).toString();
}

bool sameCode(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// ---- Data languages ----

struct SourceLanguage {
    qint64 id = 0;
    QString name, nameCa, nameSp, def, defCa, defSp;
    bool metadata = false;
};

// The source's languages, read once per source: the source is never written while it is open.
std::optional<QList<SourceLanguage>> &sourceLanguages()
{
    static std::optional<QList<SourceLanguage>> languages;
    return languages;
}

// The languages of the source, each marked as a metadata language when the source says so. A file
// of an earlier schema without the flag does not say: there a language is a metadata language when
// a metaset or a text of another language uses it.
QList<SourceLanguage> readSourceLanguages(Database &source)
{
    bool hasFlag = false;
    for (const QString &column : source.columns(QStringLiteral("LANGUAGE")))
        hasFlag = hasFlag || column.compare(QLatin1String("ONLYFORDATA"), Qt::CaseInsensitive) == 0;
    QSet<qint64> usedIds;
    QSet<QString> usedCodes;
    if (!hasFlag) {
        platform::Cursor ids = source.query(QStringLiteral("SELECT DISTINCT LANGUAGE_ID FROM MD_METADATA"));
        while (ids.next())
            usedIds.insert(readers::storedId(ids.value(0)));
        platform::Cursor codes = source.query(QStringLiteral("SELECT DISTINCT \"LANGUAGE\" FROM TEXTIDIOMES"));
        while (codes.next())
            usedCodes.insert(textOf(codes.value(0)).trimmed().toLower());
    }
    QList<SourceLanguage> languages;
    platform::Cursor rows = source.query(QStringLiteral("SELECT * FROM \"LANGUAGE\" ORDER BY ID"));
    while (rows.next()) {
        SourceLanguage language;
        language.id = readers::storedId(rows.value(QStringLiteral("ID")));
        language.name = textOf(rows.value(QStringLiteral("NAME")));
        language.nameCa = textOf(rows.value(QStringLiteral("NAME_CA")));
        language.nameSp = textOf(rows.value(QStringLiteral("NAME_SP")));
        language.def = textOf(rows.value(QStringLiteral("DEF"))).trimmed();
        language.defCa = textOf(rows.value(QStringLiteral("DEF_CA")));
        language.defSp = textOf(rows.value(QStringLiteral("DEF_SP")));
        if (hasFlag)
            language.metadata = readers::storedInteger(rows.value(QStringLiteral("ONLYFORDATA"))).value_or(0) == 0;
        else
            language.metadata = usedIds.contains(language.id) || usedCodes.contains(language.def.toLower());
        if (!language.def.isEmpty())
            languages.append(language);
    }
    return languages;
}

// Languages are matched by their code: the same number may name another language elsewhere. A
// missing language is added; a metadata language of the source held here as data-only becomes a
// metadata language, since the metaset's texts need it.
bool importarIdiomes(const GlobalsPtr &globals, const QList<SourceLanguage> &languages)
{
    Database &db = *globals->conn;
    bool changed = false;
    for (const SourceLanguage &language : languages) {
        platform::Cursor found = db.query(
            QStringLiteral("SELECT ID, ONLYFORDATA FROM \"LANGUAGE\" WHERE LOWER(TRIM(DEF)) = ? ORDER BY ID"),
            {language.def.toLower()});
        if (found.next()) {
            const qint64 id = readers::storedId(found.value(0));
            const bool dataOnly = readers::storedInteger(found.value(1)).value_or(0) != 0;
            if (language.metadata && dataOnly) {
                db.execute(QStringLiteral("UPDATE \"LANGUAGE\" SET ONLYFORDATA = 0 WHERE ID = ?"), {id});
                changed = true;
            }
            continue;
        }
        db.execute(QStringLiteral("INSERT INTO \"LANGUAGE\" (ID, NAME, NAME_CA, NAME_SP, DEF, DEF_CA, DEF_SP, "
                                  "ONLYFORDATA) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {globals->SelectMax(QStringLiteral("ID"), QStringLiteral("\"LANGUAGE\"")), language.name, language.nameCa,
                language.nameSp, language.def, language.defCa.isEmpty() ? language.def : language.defCa,
                language.defSp.isEmpty() ? language.def : language.defSp, language.metadata ? 0 : 1});
        changed = true;
    }
    return changed;
}

// A list of the source's languages under the source's numbers, which the record is read with.
CodeListPtr sourceLanguageList(const GlobalsPtr &reader, const QList<SourceLanguage> &languages, bool metadataOnly)
{
    auto list = std::make_shared<isoCodeList>();
    list->Inicialitzar(reader.get());
    for (const SourceLanguage &language : languages) {
        if (metadataOnly && !language.metadata)
            continue;
        auto element = std::make_shared<isoCodeListElement>();
        element->id = language.id;
        element->name = language.name;
        element->name_ca = language.nameCa.isEmpty() ? language.name : language.nameCa;
        element->name_sp = language.nameSp.isEmpty() ? language.name : language.nameSp;
        element->definition = language.def;
        element->definition_ca = language.defCa;
        element->definition_sp = language.defSp;
        try {
            list->Add(element);
        } catch (const RuntimeError &) {
            // Two languages under one Catalan name: the first one stands for both.
        }
    }
    return list;
}

CodeElementPtr byCode(const CodeListPtr &list, const QString &code)
{
    for (const CodeElementPtr &element : list->items()) {
        if (sameCode(element->definition, code))
            return element;
    }
    return nullptr;
}

// ---- The import of one metaset ----

class MetasetImport {
public:
    MetasetImport(GlobalsPtr globals, Database &source)
        : m_globals(std::move(globals))
        , m_db(*m_globals->conn)
        , m_source(source)
    {
    }

    void repointLanguages(md_metadata &record);
    void importarContactes(md_metadata &record);
    void importarThesaurus(md_metadata &record);
    void importarCatalegsFeatures(md_metadata &record);
    void importarSistemesReferencia(md_metadata &record);

private:
    void importarContacte(CI_ResponsibleParty &party);
    qint64 importarCitacio(qint64 sourceCitation);
    qint64 importarKeyword(const isoKeyword &keyword, qint64 thesaurus);
    QVariant importarFeature(qint64 sourceEntry);

    GlobalsPtr m_globals;
    Database &m_db;
    Database &m_source;
    QHash<qint64, qint64> m_parties; // source directory entry -> ours
    QHash<qint64, qint64> m_citations; // source thesaurus or catalogue -> ours
};

void MetasetImport::repointLanguages(md_metadata &record)
{
    if (CodeElementPtr ours = byCode(m_globals->languageCode, record.language->definition))
        record.language = ours;
    for (const IdentificationPtr &identification : record.identificationInfo->items()) {
        const CodeListPtr &languages = identification->dataid->language;
        if (!languages)
            continue;
        QList<CodeElementPtr> kept;
        for (const CodeElementPtr &language : languages->items()) {
            if (CodeElementPtr ours = byCode(m_globals->languageDataCode, language->definition))
                kept.append(ours);
        }
        languages->RemoveAll();
        for (const CodeElementPtr &language : kept)
            languages->Add(language);
    }
}

// A party the source directory does not hold stands for no party.
void MetasetImport::importarContacte(CI_ResponsibleParty &party)
{
    if (party.id <= 0)
        return;
    if (const auto known = m_parties.constFind(party.id); known != m_parties.constEnd()) {
        party.id = *known;
        return;
    }
    const qint64 sourceId = party.id;
    if (m_source.scalar(QStringLiteral("SELECT 1 FROM CI_RESPONSIBLEPARTY WHERE ID = ?"), {sourceId}).isNull()) {
        logErrors().append(QStringLiteral("Funcions_Importacio_MetadadesMDB.ImportarContacte()"), kSource,
            QString::number(ErrorNumber::InvalidArgument),
            QStringLiteral("The source refers to contact %1, which its directory does not hold: imported without "
                           "that party")
                .arg(sourceId),
            false);
        party.id = 0;
        m_parties.insert(sourceId, 0);
        return;
    }
    // The rule of the FGDC import: an entry of ours stands for the source's only when the source's
    // adds nothing to it.
    const ResponsiblePartyPtr copy = party.Clone();
    reuseOrAddParty(*copy);
    const qint64 ours = copy->id;
    m_parties.insert(sourceId, ours);
    party.id = ours;
}

// Every party the record refers to, wherever it stands.
void MetasetImport::importarContactes(md_metadata &record)
{
    forEachParty(record, [this](CI_ResponsibleParty &party) { importarContacte(party); });
}

// The thesaurus or feature catalogue of ours with the source's Catalan name, looked for only among
// thesaurus and catalogue citations; one made, with the source's keywords, when there is none.
qint64 MetasetImport::importarCitacio(qint64 sourceCitation)
{
    if (const auto known = m_citations.constFind(sourceCitation); known != m_citations.constEnd())
        return *known;
    platform::Cursor names = m_source.query(
        QStringLiteral("SELECT TITLE, ISBN, ISSN FROM CI_CITATION WHERE ID = ? AND COALESCE(ORIGEN, '') <> ''"),
        {sourceCitation});
    if (!names.next() || textOf(names.value(0)).isEmpty())
        throw RuntimeError(ErrorNumber::InvalidArgument, kSource,
            QStringLiteral("The source refers to thesaurus %1, which it does not hold as a named thesaurus.")
                .arg(sourceCitation));
    const QString ca = textOf(names.value(0));
    const QString es = textOf(names.value(1));
    const QString en = textOf(names.value(2));
    // Among the thesauri of the title's length alone, through their index.
    const QVariant found = m_db.scalar(QStringLiteral("SELECT ID FROM CI_CITATION WHERE COALESCE(ORIGEN, '') <> '' "
                                                      "AND LENGTH(COALESCE(TITLE, '')) = ? "
                                                      "AND TITLE = ? COLLATE UNICODE_NOCASE ORDER BY ID"),
        {comparisonkeys::characterCount(ca), ca});
    qint64 ours = 0;
    if (!found.isNull()) {
        ours = readers::storedId(found);
    } else {
        namespace Thesaurus = Funcions_Manteniment_Thesaurus;
        ours = Thesaurus::CrearCitacioThesaurus(ca, es, en);
        const std::shared_ptr<Database> previous = Thesaurus::connOrigen();
        Thesaurus::setConnOrigen(sourceConnection());
        // The thesaurus window gets its own source back also when a busy database ends the copy.
        const auto restore = qScopeGuard([&previous] { Thesaurus::setConnOrigen(previous); });
        const bool copied = Thesaurus::ExecutarImportacioTotsKW(sourceCitation, ours);
        if (!copied)
            throw RuntimeError(ErrorNumber::DatabaseFailure, kSource, messageText("imp.tesaurusNoCopiat").arg(ca));
    }
    m_citations.insert(sourceCitation, ours);
    return ours;
}

// A text of the record equal to the stored one, a missing text equal to an empty one; a missing
// translation also matches the Catalan text that a thesaurus copy puts in its place.
const QString kSameTranslation
    = QStringLiteral("(COALESCE(%1, '') = ? COLLATE UNICODE_NOCASE OR (? = '' AND %1 = %2 COLLATE UNICODE_NOCASE))");

qint64 MetasetImport::importarKeyword(const isoKeyword &keyword, qint64 thesaurus)
{
    const QString ca = comparisonkeys::orEmpty(keyword.keyword);
    const QString es = comparisonkeys::orEmpty(keyword.keyword_sp);
    const QString en = comparisonkeys::orEmpty(keyword.keyword_en);
    const QVariant found = m_db.scalar(
        QStringLiteral("SELECT ID FROM KEYWORDLIST WHERE CITATION_ID = ? AND KEYTYPCD_ID = ? "
                       "AND LENGTH(COALESCE(KEYWORD, '')) = ? AND COALESCE(KEYWORD, '') = ? COLLATE UNICODE_NOCASE AND ")
            + kSameTranslation.arg(QStringLiteral("KEYWORD_SP"), QStringLiteral("KEYWORD")) + QStringLiteral(" AND ")
            + kSameTranslation.arg(QStringLiteral("KEYWORD_EN"), QStringLiteral("KEYWORD"))
            + QStringLiteral(" ORDER BY ID"),
        {thesaurus, keyword.type_id, comparisonkeys::characterCount(ca), ca, es, es, en, en});
    if (!found.isNull())
        return readers::storedId(found);
    const qint64 id = m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("KEYWORDLIST"));
    m_db.execute(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, "
                                "KEYWORD_EN) VALUES (?, ?, ?, ?, ?, ?)"),
        {id, thesaurus, keyword.type_id, ca, es, en});
    return id;
}

void MetasetImport::importarThesaurus(md_metadata &record)
{
    for (const IdentificationPtr &identification : record.identificationInfo->items()) {
        const KeywordsPtr &keywords = identification->descriptiveKeywords;
        for (qint64 type = 1; type <= 5; ++type) {
            const KeywordCollectionPtr list = keywords->llistaDelTipus(type);
            if (!list)
                continue;
            for (const KeywordPtr &keyword : list->items()) {
                if (keyword->type_id == 0)
                    keyword->type_id = qint16(type);
                keyword->id = importarKeyword(*keyword, importarCitacio(keyword->CITATION_ID));
            }
        }
    }
}

// The entry of ours with the source entry's catalogue and names; added when there is none. An
// entry the source does not hold is no entry.
QVariant MetasetImport::importarFeature(qint64 sourceEntry)
{
    platform::Cursor row = m_source.query(
        QStringLiteral("SELECT CITATION_ID, FEATURE, FEATURE_SP, FEATURE_EN FROM FEATURESLIST WHERE ID = ?"),
        {sourceEntry});
    if (!row.next()) {
        logErrors().append(QStringLiteral("Funcions_Importacio_MetadadesMDB.ImportarFeatures()"), kSource,
            QString::number(ErrorNumber::InvalidArgument),
            QStringLiteral("The source selects feature entry %1, which it does not hold: left out").arg(sourceEntry),
            false);
        return {};
    }
    const qint64 catalogue = importarCitacio(readers::storedId(row.value(0)));
    const QString ca = textOf(row.value(1));
    const QString es = textOf(row.value(2));
    const QString en = textOf(row.value(3));
    const QVariant found = m_db.scalar(QStringLiteral("SELECT ID FROM FEATURESLIST WHERE CITATION_ID = ? "
                                                      "AND COALESCE(FEATURE, '') = ? COLLATE UNICODE_NOCASE AND ")
            + kSameTranslation.arg(QStringLiteral("FEATURE_SP"), QStringLiteral("FEATURE")) + QStringLiteral(" AND ")
            + kSameTranslation.arg(QStringLiteral("FEATURE_EN"), QStringLiteral("FEATURE"))
            + QStringLiteral(" ORDER BY ID"),
        {catalogue, ca, es, es, en, en});
    if (!found.isNull())
        return found;
    const qint64 id = m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("FEATURESLIST"));
    m_db.execute(QStringLiteral("INSERT INTO FEATURESLIST (ID, CITATION_ID, FEATURE, FEATURE_SP, FEATURE_EN) "
                                "VALUES (?, ?, ?, ?, ?)"),
        {id, catalogue, ca, es, en});
    return id;
}

void MetasetImport::importarCatalegsFeatures(md_metadata &record)
{
    for (const ContentInformationPtr &content : record.contentInfo->items()) {
        auto description = std::dynamic_pointer_cast<MD_FeatureCatalogueDescription>(content->subClasse);
        if (!description)
            continue;
        const QList<QVariant> entries = description->selectedFeatureListIds();
        for (int i = 0; i < entries.size(); ++i) {
            if (!entries[i].isNull())
                description->setSelectedFeatureListId(i, importarFeature(readers::storedId(entries[i])));
        }
    }
}

// A system with an EPSG code is the catalogue's system of that code; one without is the fixed row
// its name names, else the catalogue's system of that name. Any other is added to the catalogue,
// never dropped from the metaset.
void MetasetImport::importarSistemesReferencia(md_metadata &record)
{
    for (int i = 1; i <= record.referenceSystemInfo->Count(); ++i) {
        const MD_ReferenceSystemCollection::ItemPtr system = record.referenceSystemInfo->Item(i);
        QVariant found;
        if (!system->epsgCode.trimmed().isEmpty()) {
            found = m_db.scalar(
                QStringLiteral("SELECT ID FROM MD_REFERENCESYSTEM WHERE EPSGCODE = ? ORDER BY ID"), {system->epsgCode});
        } else if (const qint64 fixed = sistemaFix(system->referenceSystemIdentifier); fixed != 0) {
            found = m_db.scalar(QStringLiteral("SELECT ID FROM MD_REFERENCESYSTEM WHERE ID = ?"), {fixed});
        }
        if (found.isNull())
            found = m_db.scalar(QStringLiteral("SELECT ID FROM MD_REFERENCESYSTEM WHERE REFERENCESYSTEMIDENTIFIER = ? "
                                               "COLLATE UNICODE_NOCASE ORDER BY ID"),
                {system->referenceSystemIdentifier});
        if (!found.isNull()) {
            system->id = readers::storedId(found);
            continue;
        }
        system->Inicialitzar(m_globals);
        system->id = 0;
        system->Gravar();
    }
}

} // namespace

std::shared_ptr<Database> connBDDOrigen()
{
    return sourceConnection();
}

void ConnectarBDD(const QString &path, Database *schema)
{
    // The open database is no source of its own: its metasets are there already. A name holding a
    // NUL, and a path through a loop of links, are told as such before the file is looked at.
    // Found once, refused in words, and opened through what was found.
    const platform::FoundFile found(path);
    if (const QString refusal = foundFileRefusal(found, path); !refusal.isEmpty()) {
        TancarBDD();
        throw RuntimeError(ErrorNumber::InvalidArgument, kSource, refusal);
    }
    std::shared_ptr<Database> source;
    QStringList tables;
    try {
        // Read by the program's own reader into a private copy, which alone the import reads. A
        // reading the user cancelled leaves the source chosen before as it was.
        source = platform::openSourceCopy(found, path);
    } catch (const RuntimeError &e) {
        if (e.number() == platform::ErrorNumber::SourceReaderCancelled)
            throw;
        TancarBDD();
        logErrors().append(QStringLiteral("Funcions_Importacio_MetadadesMDB.ConnectarBDD()"), e.source(),
            QString::number(e.number()), e.description(), false);
        throw RuntimeError(ErrorNumber::InvalidArgument, kSource, sourceDatabaseRefusal(e, path));
    }
    TancarBDD();
    try {
        tables = source->tables();
    } catch (const RuntimeError &e) {
        // What the database layer said is for the log; the user reads why in words.
        logErrors().append(QStringLiteral("Funcions_Importacio_MetadadesMDB.ConnectarBDD()"), e.source(),
            QString::number(e.number()), e.description(), false);
        throw RuntimeError(ErrorNumber::InvalidArgument, kSource, sourceDatabaseRefusal(e, path));
    }
    QStringList missing;
    for (const QString &table : kRequiredTables) {
        bool present = false;
        for (const QString &name : tables)
            present = present || name.compare(table, Qt::CaseInsensitive) == 0;
        if (!present)
            missing << table;
    }
    // A database with none of the tables is another program's; one that lacks some, an earlier or
    // damaged one of this program.
    if (missing.size() == kRequiredTables.size())
        throw RuntimeError(ErrorNumber::NoSuchTable, kSource, messageText("imp.noEsBaseDeDades").arg(path));
    if (!missing.isEmpty())
        throw RuntimeError(ErrorNumber::NoSuchTable, kSource,
            messageText("imp.faltenTaules").arg(path, missing.join(QStringLiteral(", "))));
    // A column the import reads and the source lacks would fail every metaset: refused now.
    if (schema) {
        const QStringList lacking = missingColumns(*source, *schema);
        if (!lacking.isEmpty())
            throw RuntimeError(ErrorNumber::NoSuchTable, kSource,
                messageText("imp.faltenColumnes").arg(path, lacking.join(QStringLiteral(", "))));
    }
    sourceConnection() = std::move(source);
}

void TancarBDD()
{
    sourceConnection().reset();
    sourceLanguages().reset();
}

std::shared_ptr<isoDatasetSummaryCollection> CarregarLlistaDatasets(const GlobalsPtr &globals)
{
    Database &source = openSource();
    auto summaries = std::make_shared<isoDatasetSummaryCollection>();
    summaries->Inicialitzar(globals->Clone(sourceConnection()));
    platform::ReadTransaction read(source);
    summaries->Load(source);
    return summaries;
}

bool ExisteixMetaset(Database &conn, qint64 fileIdentifier)
{
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA WHERE FILEIDENTIFIER = ?"), {fileIdentifier})
               .toLongLong()
        > 0;
}

qint64 sistemaFix(const QString &referenceSystemIdentifier)
{
    static const QList<QPair<QString, qint64>> fixed
        = {{QStringLiteral("European Datum 1950"), 4}, {QStringLiteral("UTM Zona 29 N EUR1950"), 2},
            {QStringLiteral("UTM Zona 30 N EUR1950"), 3}, {QStringLiteral("UTM Zona 31 N EUR1950"), 4}};
    for (const auto &[text, id] : fixed) {
        if (referenceSystemIdentifier.contains(text))
            return id;
    }
    return 0;
}

namespace {

// Steps run in the order that lets each find what the one before it added.
void importRecord(const GlobalsPtr &globals, Database &source, const QList<SourceLanguage> &languages,
    qint64 fileIdentifier, bool replacing, ImportResult &result)
{
    Database &db = *globals->conn;
    platform::Transaction transaction(db);
    DirectoryAdditions additions;

    // The record is read from the source with the source's languages, under its numbers, then
    // re-pointed to ours by their codes.
    const GlobalsPtr reader = globals->Clone(sourceConnection());
    reader->languageCode = sourceLanguageList(reader, languages, true);
    reader->languageDataCode = sourceLanguageList(reader, languages, false);
    auto record = std::make_shared<md_metadata>();
    record->Inicialitzar(reader);
    {
        platform::ReadTransaction read(source);
        record->Load(fileIdentifier, 0, true);
    }
    reader->conn = globals->conn;
    reader->languageCode = globals->languageCode;
    reader->languageDataCode = globals->languageDataCode;

    if (replacing && ExisteixMetaset(db, fileIdentifier)) {
        EditContext stored(globals);
        stored.Load(fileIdentifier, 0, true).Borrar(true);
    }
    // The source's identifier is kept only where no row of ours has it: a metaset another tool
    // deleted from MD_METADATA alone leaves rows that the imported one would otherwise adopt.
    if (!globals->identifierFree(
            QString::fromLatin1(md_metadata::Table), QStringLiteral("FILEIDENTIFIER"), record->fileIdentifier))
        record->fileIdentifier = md_metadata::nouFileIdentifier(*globals);
    record->metadataStandardName = QStringLiteral("ISO 19115:2003/Cor.1:2006 Geographic Information - Metadata");
    record->metadataStandardVersion = QStringLiteral("IS");

    MetasetImport import(globals, source);
    import.repointLanguages(*record);
    reader->idiomaDelMetaset = record->language->Clone();
    import.importarContactes(*record);
    import.importarThesaurus(*record);
    import.importarCatalegsFeatures(*record);
    import.importarSistemesReferencia(*record);

    record->Gravar(record->fileIdentifier, false, true);
    transaction.commit();
    additions.commit();
    record->saveCommitted();
    result.fileIdentifier = record->fileIdentifier;
}

} // namespace

ImportResult ImportFromBDD(const GlobalsPtr &globals, qint64 fileIdentifier, const ReplaceQuestion &replace)
{
    ImportResult result;
    try {
        Database &source = openSource();
        const model::ImportWritePermission permission(*globals->conn);
        if (!sourceLanguages()) {
            platform::ReadTransaction read(source);
            sourceLanguages() = readSourceLanguages(source);
        }
        const QList<SourceLanguage> &languages = *sourceLanguages();
        // Asked before anything is written: no write waits for the user's answer, and Cancel
        // leaves the database as it was. Replacing would delete a metaset that another computer
        // may have open, so a secondary connection never does.
        bool replacing = false;
        if (ExisteixMetaset(*globals->conn, fileIdentifier) && !globals->connexioSecundaria && replace) {
            const std::optional<bool> answer = replace(fileIdentifier);
            if (!answer) {
                result.cancelled = true;
                return result;
            }
            replacing = *answer;
        }
        bool changed = false;
        {
            // The languages stay even when the metaset then fails.
            platform::Transaction transaction(*globals->conn);
            changed = importarIdiomes(globals, languages);
            transaction.commit();
        }
        if (changed)
            DataLanguages::reloadLanguageLists(globals);
        importRecord(globals, source, languages, fileIdentifier, replacing, result);
        result.imported = true;
    } catch (const RuntimeError &e) {
        // A busy or read-only database ends the whole run, which says so once.
        if (isDatabaseRefusal(e))
            throw;
        result.reason = e.description();
        logErrors().append(QStringLiteral("Funcions_Importacio_Metadades.ImportFromBDD()"), e.source(),
            QString::number(e.number()), QStringLiteral("Metaset %1: %2").arg(fileIdentifier).arg(e.description()),
            false);
    } catch (const std::exception &e) {
        // What the library said is for the log; the user reads that the metaset was not imported.
        result.reason = messageText("imp.errorInesperatMetadada");
        logErrors().append(QStringLiteral("Funcions_Importacio_Metadades.ImportFromBDD()"), kSource, QString(),
            QStringLiteral("Metaset %1: %2").arg(fileIdentifier).arg(QString::fromLocal8Bit(e.what())), false);
    }
    return result;
}

} // namespace kelmo::Funcions_Importacio_MetadadesMDB
