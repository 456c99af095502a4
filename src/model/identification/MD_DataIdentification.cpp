/*
 * Moves the data-identification part of a metaset between memory, the database and XML. Gravar and
 * Load deal only with the lists kept in tables of their own under the identifier of the
 * data-identification row; single values such as the character set or the two texts are left to
 * the owner of that row. Inicialitzar has to run first, because validating, saving and deleting
 * all go through m_globals. Borrar takes the identifier of the metaset, not of the row, and looks
 * up the rows itself.
 */
#include "MD_DataIdentification.h"

#include "IdentificationSupport.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"

namespace kelmo {

using namespace identification;

namespace {

const char *const kMDDataIdentificationSource = "Kelmo.MD_DataIdentification";
// Identifier of the dataset entry in the scope code list; Validar uses it to find the name that
// the hierarchy level is compared with.
constexpr qint16 kDatasetScope = 5;

const QString kRepresentationTable = QStringLiteral("MD_SPATIALREPRESENTATIONTYPE_1");
const QString kLanguageTable = QStringLiteral("LANGUAGE_MD_DATAIDENTIFICATION");
const QString kTopicTable = QStringLiteral("MD_DATAIDEMD_TOPICCATEGORYCODE");
// The three link tables above share this owner column; the code column differs from table to
// table.
const QString kOwner = QStringLiteral("DATAIDENT_ID");
const QString kRepresentationCode = QStringLiteral("SPAREPTYCD_ID");
const QString kLanguageCode = QStringLiteral("LANGUAGE_ID");
const QString kTopicCode = QStringLiteral("TOPICCATCD_ID");

// A missing element counts as an empty name, so the caller needs no null test.
QString englishName(const CodeElementPtr &element)
{
    return element ? element->name : QString();
}

} // namespace

// All parts exist from the start, which is why most methods use the pointers without testing them.
// Whoever replaces a part must put in another object, not null.
MD_DataIdentification::MD_DataIdentification()
    : spatialRepresentationType(std::make_shared<isoCodeList>())
    , spatialResolution(std::make_shared<MD_ResolutionCollection>())
    , language(std::make_shared<isoCodeList>())
    , characterSet(std::make_shared<isoCodeListElement>())
    , topicCategory(std::make_shared<isoCodeList>())
    , geographicBox(std::make_shared<EX_GeographicBoundingBoxC>())
    , environmentDescription(std::make_shared<isoVersioIdiomatica>())
    , supplementalInformation(std::make_shared<isoVersioIdiomatica>())
    , extent(std::make_shared<EX_ExtentCollection>())
    , aggregateDataSetName(std::make_shared<CI_Citation>())
    , associationType(std::make_shared<isoCodeListElement>())
    , initiativeType(std::make_shared<isoCodeListElement>())
{
}

// The code lists and code elements get a plain pointer, which has no share in the ownership. The
// shared pointer kept in m_globals holds the globals alive for as long as this object lives.
void MD_DataIdentification::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    spatialRepresentationType->Inicialitzar(var_globals.get());
    spatialResolution->Inicialitzar(var_globals);
    language->Inicialitzar(var_globals.get());
    topicCategory->Inicialitzar(var_globals.get());
    geographicBox->Inicialitzar(var_globals);
    extent->Inicialitzar(var_globals);
    environmentDescription->Inicialitzar(var_globals);
    supplementalInformation->Inicialitzar(var_globals);
    aggregateDataSetName->Inicialitzar(var_globals);
    associationType->Inicialitzar(var_globals.get());
    initiativeType->Inicialitzar(var_globals.get());
}

// A code element with identifier -1 counts as not chosen. One value of the four is enough, so an
// initiative type alone already makes Validar look for the dataset it refers to.
bool MD_DataIdentification::aggregateInformationGiven() const
{
    return aggregateDataSetName->inUse() || !aggregateDataSetIdentifier.isEmpty() || codeIdOf(associationType) != -1
        || codeIdOf(initiativeType) != -1;
}

// Goes through all the rules instead of stopping at the first failure, so that one run reports
// everything that has to be corrected.
bool MD_DataIdentification::Validar(const isoCodeListElement &hierarchyLevel) const
{
    const ConstantsControls &cc = *m_globals->CC;
    const auto report = [this](const char *key, const QString &field) {
        m_globals->Errors->generarErrorValidacio(QString::fromLatin1(key), field, false);
    };
    bool result = true;
    if (language->Count() == 0) {
        report("IDENTIFICATION_1", cc.CT_IDENT_LANGUAGES);
        result = false;
    }
    // The level is matched by name against the scope list. If the list has no such entry, the
    // rules for datasets are skipped.
    const CodeElementPtr dataset = m_globals->scopeCode->getbyId(kDatasetScope);
    if (dataset && hierarchyLevel.name == dataset->name) {
        if (topicCategory->Count() == 0) {
            report("IDENTIFICATION_2", cc.CT_IDENT_CATEGORYCODE);
            result = false;
        }
        // Two or more boxes are left to their own rules.
        if (geographicBox->Count() == 0 || (geographicBox->Count() == 1 && !geographicBox->Item(1)->inUse())) {
            // Reached with no box at all or with a single box that is not in use: an empty box
            // does not satisfy the rule. Item counts from 1, so Item(1) is that single box.
            report("IDENTIFICATION_6", cc.CT_IDENT_EXTENSION_BBOX);
            result = false;
        }
    }
    // The three results are stored before they are joined. Chained with &&, a failure in the
    // resolutions would keep the boxes and extents from being checked.
    const bool resolutions = spatialResolution->Validar();
    const bool boxes = geographicBox->Validar();
    const bool extents = extent->Validar();
    result = result && resolutions && boxes && extents;
    // A note only: the metaset can still be saved.
    if (aggregateInformationGiven() && !aggregateDataSetName->inUse() && aggregateDataSetIdentifier.isEmpty())
        m_globals->Errors->generarNotaValidacio(
            QStringLiteral("IDENTIFICATION_10"), cc.CT_IDENT_AGG_DATASET_IDENTIFIER);
    return result;
}

// ID_FK must belong to a row already inserted. The representation types and topic categories are
// written as plain new link rows, and nothing here removes earlier ones of the same owner.
void MD_DataIdentification::Gravar(qint64 ID_FK)
{
    platform::Database &db = connectionOf(m_globals, kMDDataIdentificationSource);
    RvSqlBuilder builder;
    // One builder serves all these link rows, so each starts with a reset to drop the table and
    // columns of the one before.
    const auto link = [&](const QString &table, const QString &codeColumn, const CodeElementPtr &element) {
        builder.reset();
        builder.SetTable(table);
        builder.AddColumn(codeColumn, element->id);
        builder.AddColumn(kOwner, ID_FK);
        builder.execute(db);
    };
    for (const CodeElementPtr &element : spatialRepresentationType->items())
        link(kRepresentationTable, kRepresentationCode, element);
    spatialResolution->Gravar(ID_FK);
    language->Gravar(kLanguageTable, kOwner, kLanguageCode, ID_FK);
    for (const CodeElementPtr &element : topicCategory->items())
        link(kTopicTable, kTopicCode, element);
    geographicBox->Gravar(ID_FK);
    extent->Gravar(ID_FK);
}

// The identifier is kept even when nothing is stored under it; Borrar later adds it to the rows it
// finds.
void MD_DataIdentification::Load(qint64 dataIdent_id)
{
    id = dataIdent_id;
    spatialRepresentationType->Load(kRepresentationTable, kOwner, kRepresentationCode, dataIdent_id,
        QStringLiteral("MD_SPATIALREPRESENTATIONTYPECO"));
    spatialResolution->Load(dataIdent_id);
    language->Load(kLanguageTable, kOwner, kLanguageCode, dataIdent_id, QStringLiteral("LANGUAGE"));
    topicCategory->Load(kTopicTable, kOwner, kTopicCode, dataIdent_id, QStringLiteral("MD_TOPICCATEGORYCODE"));
    geographicBox->Load(dataIdent_id);
    extent->Load(dataIdent_id);
}

// Works on the identifier passed in rather than on id, so that Borrar can run it for each row of
// the metaset.
void MD_DataIdentification::borrarFills(qint64 dataIdent_id) const
{
    extent->Borrar(dataIdent_id);
    spatialRepresentationType->Borrar(kRepresentationTable, kOwner, dataIdent_id);
    spatialResolution->Borrar(dataIdent_id);
    topicCategory->Borrar(kTopicTable, kOwner, dataIdent_id);
    language->Borrar(kLanguageTable, kOwner, dataIdent_id);
    geographicBox->Borrar(dataIdent_id);
}

void MD_DataIdentification::Borrar(qint64 fileIdentifier)
{
    platform::Database &db = connectionOf(m_globals, kMDDataIdentificationSource);
    // Every row of the metaset goes, so the children of every row go with it, not only those of
    // the row this object was loaded from.
    QList<qint64> rows;
    // The loaded row is listed even if the query does not return it; 0 means that nothing was
    // loaded. With id 7 and stored rows 5 and 7 the list becomes 7, 5, and the contains test keeps
    // 7 from being handled twice.
    if (id != 0)
        rows.append(id);
    platform::Cursor stored
        = db.query(QStringLiteral("SELECT ID FROM MD_DATAIDENTIFICATION WHERE METADATA_FILEIDENTIFIER = ? ORDER BY ID"),
            {fileIdentifier});
    while (stored.next()) {
        const qint64 row = readers::storedId(stored.value(0));
        if (!rows.contains(row))
            rows.append(row);
    }
    // Children are deleted while their identifiers are still known; once the parent rows are gone,
    // the query above could no longer find them.
    for (qint64 row : std::as_const(rows))
        borrarFills(row);
    db.execute(QStringLiteral("DELETE FROM MD_DATAIDENTIFICATION WHERE METADATA_FILEIDENTIFIER = ?"), {fileIdentifier});
}

// The calls follow the element sequence that ISO 19139 prescribes for MD_DataIdentification, so a
// new element has to be put in at its place in that sequence, not at the end.
void MD_DataIdentification::fillXMLElement(const platform::XmlElement &element) const
{
    fillXMLAggregateInfo(element);
    spatialRepresentationType->fillXMLElement(
        element, QStringLiteral("spatialRepresentationType"), QStringLiteral("MD_SpatialRepresentationTypeCode"));
    spatialResolution->fillXMLElement(element, QStringLiteral("spatialResolution"));
    // The text comes from definition because that field holds the language code.
    for (const CodeElementPtr &data : language->items())
        xml::addCharacterString(element, QStringLiteral("language"), data->definition);
    if (characterSet)
        characterSet->fillXMLElement(element, QStringLiteral("characterSet"), QStringLiteral("MD_CharacterSetCode"));
    topicCategory->fillXMLElementAsNodeText(
        element, QStringLiteral("topicCategory"), QStringLiteral("MD_TopicCategoryCode"));
    xml::addCharacterString(element, QStringLiteral("environmentDescription"), environmentDescription->getTXTforXML());
    // The bounding boxes get no element of their own at this level; they are handed to the export
    // of the extents.
    extent->fillXMLElement(element, QStringLiteral("extent"), *geographicBox);
    xml::addCharacterString(
        element, QStringLiteral("supplementalInformation"), supplementalInformation->getTXTforXML());
}

void MD_DataIdentification::fillXMLAggregateInfo(const platform::XmlElement &element) const
{
    // A citation or an initiative type alone does not bring out the element, although
    // aggregateInformationGiven counts them.
    if (aggregateDataSetIdentifier.isEmpty() && englishName(associationType).isEmpty())
        return;
    // Joined to the parent only by the appendElement call at the end, once its content is
    // complete.
    platform::XmlElement outer = xml::newElement(element, QStringLiteral("aggregationInfo"));
    platform::XmlElement info = xml::addEmptyElement(outer, QStringLiteral("MD_AggregateInformation"));
    aggregateDataSetName->fillXMLElement(info, QStringLiteral("aggregateDataSetName"));
    xml::addRSIdentifier(info, QStringLiteral("aggregateDataSetIdentifier"), aggregateDataSetIdentifier);
    if (associationType)
        associationType->fillXMLElement(
            info, QStringLiteral("associationType"), QStringLiteral("DS_AssociationTypeCode"));
    if (initiativeType)
        initiativeType->fillXMLElement(info, QStringLiteral("initiativeType"), QStringLiteral("DS_InitiativeTypeCode"));
    xml::appendElement(element, outer);
}

} // namespace kelmo
