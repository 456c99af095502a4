/*
 * Moves one identification between memory, the database and the metadata XML. Inicialitzar comes
 * first, because validating, loading, saving and deleting all go through m_globals. Load takes the
 * main row through readRow, then fetches the rows below it by the same row ID, and the role last.
 * Gravar runs the other way: the referenced citations, the main row, then the rows that carry its
 * ID. Borrar works from dataid->id and also clears the metaset's main rows, so replacing a stored
 * identification means Borrar before Gravar; the other order would delete the row just inserted.
 */
#include "MD_Identification.h"

#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "model/citation/ModelSupport.h"
#include "model/identification/IdentificationSupport.h"
#include "platform/Database.h"

namespace kelmo {

using identification::codeIdOf;

namespace {

const QString kMDIdentificationSource = QStringLiteral("MD_Identification");
const QString kMDIdentificationTable = QString::fromLatin1(MD_Identification::Table);
const QString kStatusTable = QString::fromLatin1(MD_Identification::StatusTable);
const QString kOwner = QStringLiteral("DATAIDENT_ID");
const QString kStatusCode = QStringLiteral("PROGRESSCD_ID");
// These five names serve both as column names and, with the table and row ID, as the key of a
// text's other languages. Gravar, Load and Borrar must pass the same one, or the translations
// stored under a name are no longer found or deleted.
const QString kAbstract = QStringLiteral("ABSTRACT");
const QString kPurpose = QStringLiteral("PURPOSE");
const QString kCredit = QStringLiteral("CREDIT");
const QString kSupplemental = QStringLiteral("SUPPLEMENTALINFORMATION");
const QString kEnvironment = QStringLiteral("ENVIRONMENTDESCRIPTION");

// The element of the list with that identifier, or a new unset element when the list has none.
CodeElementPtr codeOrUnset(const CodeListPtr &list, qint64 id)
{
    // The result is never null, so callers can read its id at once. A stored code that the list
    // lacks becomes an element with id -1, and the next Gravar then leaves that column out.
    if (CodeElementPtr element = list->getbyId(id))
        return element;
    return std::make_shared<isoCodeListElement>();
}

} // namespace

void MD_Identification::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    citation->Inicialitzar(var_globals);
    pointOfContact->Inicialitzar(var_globals);
    graphicOverview->Inicialitzar(var_globals);
    descriptiveKeywords->Inicialitzar(var_globals);
    dataid->Inicialitzar(var_globals);
    resourceConstraints->Inicialitzar(var_globals);
    resourceMaintenance->Inicialitzar(var_globals);
    // The status list takes a plain pointer; m_globals, set above, keeps the object alive as long
    // as this identification holds it.
    status->Inicialitzar(var_globals.get());
    Abstract->Inicialitzar(var_globals);
    purpose->Inicialitzar(var_globals);
    credit->Inicialitzar(var_globals);
}

bool MD_Identification::Validar(const isoCodeListElement &hierarchyLevel) const
{
    const ConstantsControls &cc = *m_globals->CC;
    const auto report = [this](const char *key, const QString &field) {
        m_globals->Errors->generarErrorValidacio(QString::fromLatin1(key), field, false);
    };
    bool valid = true;
    if (Abstract->getTXT().isEmpty()) {
        report("IDENTIFICATION_4", cc.CT_IDENT_ABSTRACT);
        valid = false;
    }
    if (citation->title->getTXT().isEmpty()) {
        report("IDENTIFICATION_8", cc.CT_IDENT_CITATION);
        valid = false;
    }
    // Positions count from 1 and the place carries the list position, skipped entries included.
    // With party ids 7, 0, 9 and no role set, IDENTIFICATION_5 is reported for contacts 1 and 3,
    // and the 0 entry gives no error.
    for (int i = 1; i <= pointOfContact->Count(); ++i) {
        const ResponsiblePartyPtr &party = pointOfContact->Item(i);
        if (party->id == 0)
            continue;
        const ValidationPlace place(m_globals->Errors, messageText("val.puntContacte").arg(i));
        if (codeIdOf(rolecode) == -1) {
            report("IDENTIFICATION_5", cc.CT_IDENT_ROLE);
            valid = false;
        }
        // The call stands left of && so that it runs even when valid is already false; swapped,
        // the first error would hide those of later contacts.
        valid = party->ValidarContacte(cc.CT_IDENT_POINTOFCONTACT) && valid;
    }
    // Each result is stored before they are combined, because a chain of calls joined by && would
    // stop at the first failure and leave the remaining errors unreported.
    const bool detail = dataid->Validar(hierarchyLevel);
    const bool maintenance = resourceMaintenance->Validar(false);
    const bool constraints = resourceConstraints->Validar(false);
    const bool graphics = graphicOverview->Validar();
    return valid && detail && maintenance && constraints && graphics;
}

void MD_Identification::Gravar(qint64 ID_FK)
{
    platform::Database &db = model::connectionOf(m_globals, kMDIdentificationSource);
    const qint64 ID = m_globals->SelectMax(QStringLiteral("ID"), kMDIdentificationTable);
    // Both citations are saved before the main row because that row stores the IDs they return.
    const qint64 citationId = citation->Gravar();
    const qint64 aggregateNameId = dataid->aggregateDataSetName->Gravar();

    RvSqlBuilder builder;
    builder.SetTable(kMDIdentificationTable);
    builder.AddColumn(QStringLiteral("ID"), ID);
    builder.AddColumn(kAbstract, Abstract->getTXT());
    builder.AddColumn(kPurpose, purpose->getTXT());
    builder.AddColumn(kCredit, credit->getTXT());
    builder.AddColumn(kSupplemental, dataid->supplementalInformation->getTXT());
    builder.AddColumn(kEnvironment, dataid->environmentDescription->getTXT());
    builder.AddColumn(QStringLiteral("METADATA_FILEIDENTIFIER"), ID_FK);
    builder.AddColumn(QStringLiteral("CITATION_ID"), citationId);
    // An ID of -1 means there is no aggregate name to refer to, so the column is left out rather
    // than given a reference to a row that does not exist.
    if (aggregateNameId != -1)
        builder.AddColumn(QStringLiteral("AI_AGGREGATEDATASETNAME_ID"), aggregateNameId);
    builder.AddColumn(QStringLiteral("AI_AGGREGATEDATASETIDENTIFIER"), dataid->aggregateDataSetIdentifier);
    // The same rule holds for the three codes: an unset one has id -1, which must not reach the
    // table as if it were a code.
    if (codeIdOf(dataid->associationType) != -1)
        builder.AddColumn(QStringLiteral("AI_ASSOCIATIONTYPE_ID"), dataid->associationType->id);
    if (codeIdOf(dataid->initiativeType) != -1)
        builder.AddColumn(QStringLiteral("AI_INITIATIVE_TYPE_ID"), dataid->initiativeType->id);
    if (codeIdOf(dataid->characterSet) != -1)
        builder.AddColumn(QStringLiteral("CHARSETCD_ID"), dataid->characterSet->id);
    builder.execute(db);

    // Every multilingual text keeps its other languages, not only the abstract and the purpose.
    Abstract->GravarTXTIdiomes(kMDIdentificationTable, ID, kAbstract);
    purpose->GravarTXTIdiomes(kMDIdentificationTable, ID, kPurpose);
    credit->GravarTXTIdiomes(kMDIdentificationTable, ID, kCredit);
    dataid->supplementalInformation->GravarTXTIdiomes(kMDIdentificationTable, ID, kSupplemental);
    dataid->environmentDescription->GravarTXTIdiomes(kMDIdentificationTable, ID, kEnvironment);

    // From here on the saved rows name ID as their owner, so the main row has to be inserted
    // already. The one role goes along with the whole contact list, as -1 when it is not set.
    dataid->Gravar(ID);
    status->Gravar(kStatusTable, kOwner, kStatusCode, ID);
    descriptiveKeywords->Gravar(ID);
    graphicOverview->Gravar(ID);
    resourceConstraints->Gravar(ID);
    resourceMaintenance->Gravar(ID);
    pointOfContact->Gravar(kOwner, ID, codeIdOf(rolecode));
}

void MD_Identification::readRow(const platform::Cursor &row)
{
    // The two lambdas accept a row without the column, giving an empty text or no ID, while
    // value() below is used for columns the table is expected to have.
    const auto optionalText = [&row](const QString &column) { return row.valueIfPresent(column).toString(); };
    const auto optionalId = [&row](const QString &column) { return readers::storedId(row.valueIfPresent(column)); };
    Abstract->setTXT(model::textOf(row, kAbstract));
    purpose->setTXT(model::textOf(row, kPurpose));
    credit->setTXT(optionalText(kCredit));
    dataid->supplementalInformation->setTXT(optionalText(kSupplemental));
    dataid->environmentDescription->setTXT(optionalText(kEnvironment));

    // The remaining values are copied out of the row before the nested loads start their own
    // queries.
    const qint64 characterSetId = readers::storedId(row.value(QStringLiteral("CHARSETCD_ID")));
    const qint64 citationId = readers::storedId(row.value(QStringLiteral("CITATION_ID")));
    dataid->aggregateDataSetIdentifier = optionalText(QStringLiteral("AI_AGGREGATEDATASETIDENTIFIER"));
    const qint64 aggregateNameId = optionalId(QStringLiteral("AI_AGGREGATEDATASETNAME_ID"));
    const qint64 associationId = optionalId(QStringLiteral("AI_ASSOCIATIONTYPE_ID"));
    const qint64 initiativeId = optionalId(QStringLiteral("AI_INITIATIVE_TYPE_ID"));

    // An ID of 0 means no reference and leaves the member as it was. On an object loaded before,
    // the earlier code would therefore stay, which is why a fresh one is needed.
    if (characterSetId != 0)
        dataid->characterSet = codeOrUnset(m_globals->characterSetCode, characterSetId);
    if (aggregateNameId != 0)
        dataid->aggregateDataSetName->Load(aggregateNameId);
    if (associationId != 0)
        dataid->associationType = codeOrUnset(m_globals->associationTypeCode, associationId);
    if (initiativeId != 0)
        dataid->initiativeType = codeOrUnset(m_globals->initiativeTypeCode, initiativeId);
    citation->Load(citationId);
}

void MD_Identification::Load(qint64 dataIdent_id)
{
    bool found = false;
    {
        // SELECT * goes with the optional reads in readRow: naming a column that the table lacks
        // would make the whole query fail. The block ends the cursor before the queries for the
        // lists below.
        platform::Cursor row
            = model::connectionOf(m_globals, kMDIdentificationSource)
                  .query(QStringLiteral("SELECT * FROM MD_DATAIDENTIFICATION WHERE ID = ?"), {dataIdent_id});
        if (row.next()) {
            found = true;
            readRow(row);
        }
    }
    if (found) {
        status->Load(kStatusTable, kOwner, kStatusCode, dataIdent_id, QStringLiteral("MD_PROGRESSCODE"));
        pointOfContact->Load(kOwner, dataIdent_id);
        graphicOverview->Load(dataIdent_id);
        descriptiveKeywords->Load(dataIdent_id);
        resourceMaintenance->Load(dataIdent_id);
        resourceConstraints->Load(dataIdent_id);
        dataid->Load(dataIdent_id);
    }
    Abstract->LoadTXTIdiomes(kMDIdentificationTable, dataIdent_id, kAbstract);
    purpose->LoadTXTIdiomes(kMDIdentificationTable, dataIdent_id, kPurpose);
    credit->LoadTXTIdiomes(kMDIdentificationTable, dataIdent_id, kCredit);
    dataid->supplementalInformation->LoadTXTIdiomes(kMDIdentificationTable, dataIdent_id, kSupplemental);
    dataid->environmentDescription->LoadTXTIdiomes(kMDIdentificationTable, dataIdent_id, kEnvironment);
    // loadRole reads Item(1), so it needs at least one contact.
    if (pointOfContact->Count() > 0)
        loadRole(dataIdent_id);
}

// Found among the identification's own links: the party's index (the unary + keeps SQLite from it)
// would walk every link of a party that thousands of metasets name.
void MD_Identification::loadRole(qint64 dataIdent_id)
{
    // One role stands for all contacts, so the first contact's link decides. If that party is
    // linked twice, in rowids 5 and 9, the order makes 5 the one taken.
    const QVariant role = model::connectionOf(m_globals, kMDIdentificationSource)
                              .scalar(QStringLiteral("SELECT ROLECODE_ID FROM ROLEREL WHERE DATAIDENT_ID = ? AND "
                                                     "+RESPARTY_ID = ? ORDER BY rowid"),
                                  {dataIdent_id, pointOfContact->Item(1)->id});
    if (role.isNull())
        return;
    // A role code missing from the list leaves rolecode untouched, so in a fresh object it stays
    // at -1 and Validar reports it for each contact with an id.
    if (CodeElementPtr element = m_globals->rolecode->getbyId(readers::storedId(role)))
        rolecode = element;
}

void MD_Identification::Borrar(qint64 fileIdentifier)
{
    platform::Database &db = model::connectionOf(m_globals, kMDIdentificationSource);
    // This is the row ID of the last Load. The deletes by ID below find their rows through it, so
    // the object must have been loaded.
    const qint64 ID = dataid->id;
    Abstract->Borrar(kMDIdentificationTable, ID, kAbstract);
    purpose->Borrar(kMDIdentificationTable, ID, kPurpose);
    credit->Borrar(kMDIdentificationTable, ID, kCredit);
    dataid->supplementalInformation->Borrar(kMDIdentificationTable, ID, kSupplemental);
    dataid->environmentDescription->Borrar(kMDIdentificationTable, ID, kEnvironment);
    resourceConstraints->Borrar(ID);
    resourceMaintenance->Borrar(ID);
    // Removes the links between this identification and its contacts by owner, whatever the
    // contact list now holds; the statement does not touch the parties themselves.
    db.execute(QStringLiteral("DELETE FROM ROLEREL WHERE DATAIDENT_ID = ?"), {ID});
    status->Borrar(kStatusTable, kOwner, ID);
    descriptiveKeywords->Borrar(ID);
    graphicOverview->Borrar(ID);
    // Unlike its neighbours this call takes the metaset's identifier, not ID, and so reaches the
    // main rows of all its identifications. It follows the deletes of what hangs below the row.
    dataid->Borrar(fileIdentifier);
    // The citations go after the rows that refer to them.
    citation->Borrar();
    dataid->aggregateDataSetName->Borrar();
}

void MD_Identification::fillXMLElement(
    const platform::XmlElement &element, const QString &fileidentifierPerAlternateTitle, const QString &) const
{
    // The order of the calls is the order of the elements, which the ISO 19139 schema fixes as a
    // sequence; moving a call can make the document invalid.
    citation->fillXMLElement(element, QStringLiteral("citation"), fileidentifierPerAlternateTitle);
    xml::addCharacterString(element, QStringLiteral("abstract"), Abstract->getTXTforXML());
    xml::addCharacterString(element, QStringLiteral("purpose"), purpose->getTXTforXML());
    xml::addCharacterString(element, QStringLiteral("credit"), credit->getTXTforXML());
    status->fillXMLElement(element, QStringLiteral("status"), QStringLiteral("MD_ProgressCode"));
    pointOfContact->fillXMLElement(element, QStringLiteral("pointOfContact"));
    resourceMaintenance->fillXMLElement(element, QStringLiteral("resourceMaintenance"));
    graphicOverview->fillXMLElement(element, QStringLiteral("graphicOverview"));
    descriptiveKeywords->fillXMLElement(element, QStringLiteral("descriptiveKeywords"));
    resourceConstraints->fillXMLElement(element, QStringLiteral("resourceConstraints"));
    dataid->fillXMLElement(element);
}

} // namespace kelmo
