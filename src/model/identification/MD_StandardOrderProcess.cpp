/*
 * Keeps the ordering terms of a distributor as one row, plus the language versions of two
 * multilingual texts. Inicialitzar creates those texts and must run before the other database and
 * XML methods, which use them without a null check. The row holds each text's main version; the
 * other languages are filed under the table name, row identifier and column name, so the
 * identifier has to be known before they are saved, loaded or deleted.
 */
#include "MD_StandardOrderProcess.h"

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/TypedText.h"
#include "core/xml.h"
#include "model/citation/ModelSupport.h"

namespace kelmo {

namespace {

const QString kSource = QStringLiteral("MD_StandardOrderProcess");
const QString kInstructions = QStringLiteral("ORDERINGINSTRUCTIONS");
const QString kTurnaround = QStringLiteral("TURNAROUND");

QString table()
{
    return QString::fromLatin1(MD_StandardOrderProcess::Table);
}

} // namespace

void MD_StandardOrderProcess::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    // Existing texts are kept, so calling this again does not lose what they hold; both are then
    // given the globals either way.
    if (!orderingInstructions)
        orderingInstructions = std::make_shared<isoVersioIdiomatica>();
    if (!turnaround)
        turnaround = std::make_shared<isoVersioIdiomatica>();
    orderingInstructions->Inicialitzar(m_globals);
    turnaround->Inicialitzar(m_globals);
}

// One filled field is enough, for instance a valid date with no fees and no texts.
bool MD_StandardOrderProcess::inUse() const
{
    return !fees.isEmpty() || !orderingInstructions->getTXT().isEmpty() || plannedAvailableDateTime.isValid()
        || !turnaround->getTXT().isEmpty();
}

void MD_StandardOrderProcess::Gravar(qint64 distributo_id)
{
    if (!inUse())
        return;
    platform::Database &db = model::connectionOf(m_globals, kSource);
    // The identifier is taken before the insert because the row and both sets of language versions
    // below share it.
    id = m_globals->SelectMax(QStringLiteral("ID"), table());
    RvSqlBuilder builder;
    builder.SetTable(table());
    builder.AddColumn(QStringLiteral("ID"), id);
    // This column is the only tie to the distributor, as there is no separate link table here, so
    // the caller must pass the identifier of the distributor's own row.
    builder.AddColumn(QStringLiteral("DISTRIBUTO_ID"), distributo_id);
    builder.AddColumn(QStringLiteral("FEES"), fees);
    builder.AddColumn(QStringLiteral("PLANNEDAVAILABLEDATETIME"), plannedAvailableDateTime);
    builder.AddColumn(kTurnaround, turnaround->getTXT());
    builder.AddColumn(kInstructions, orderingInstructions->getTXT());
    builder.execute(db);
    orderingInstructions->GravarTXTIdiomes(table(), id, kInstructions);
    turnaround->GravarTXTIdiomes(table(), id, kTurnaround);
}

void MD_StandardOrderProcess::Load(qint64 standard_id)
{
    platform::Cursor row
        = model::connectionOf(m_globals, kSource)
              .query(QStringLiteral("SELECT * FROM MD_STANDARDORDERPROCESS WHERE ID = ?"), {standard_id});
    // Language versions are only ever stored under the identifier of a stored row.
    if (!row.next())
        return;
    // The identifier is set only once the row is found, so a failed lookup leaves the whole object
    // unchanged. The language loads at the end depend on it.
    id = standard_id;
    fees = row.value(QStringLiteral("FEES")).toString();
    orderingInstructions->setTXT(row.value(kInstructions).toString());
    plannedAvailableDateTime = readers::storedDate(row, QStringLiteral("PLANNEDAVAILABLEDATETIME"));
    turnaround->setTXT(row.value(kTurnaround).toString());
    orderingInstructions->LoadTXTIdiomes(table(), id, kInstructions);
    turnaround->LoadTXTIdiomes(table(), id, kTurnaround);
}

// This relies on the identifier held in memory, so it must be set by Load, Gravar or the caller
// before the call.
void MD_StandardOrderProcess::Borrar()
{
    orderingInstructions->Borrar(table(), id, kInstructions);
    turnaround->Borrar(table(), id, kTurnaround);
}

void MD_StandardOrderProcess::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    platform::XmlElement property = xml::newElement(pare, tagName);
    platform::XmlElement process = xml::newElement(property, QStringLiteral("MD_StandardOrderProcess"));
    xml::addCharacterString(process, QStringLiteral("fees"), fees);
    xml::addDateTime(process, QStringLiteral("plannedAvailableDateTime"), plannedAvailableDateTime);
    xml::addCharacterString(process, QStringLiteral("orderingInstructions"), orderingInstructions->getTXTforXML());
    xml::addCharacterString(process, QStringLiteral("turnaround"), turnaround->getTXTforXML());
    // The filled process element goes into the property element, and that one into the parent,
    // which gives the nesting tagName / MD_StandardOrderProcess.
    xml::appendElement(property, process);
    xml::appendElement(pare, property);
}

bool MD_StandardOrderProcess::setfees(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    fees = *text;
    return true;
}

bool MD_StandardOrderProcess::setplannedAvailableDateTime(const QString &str)
{
    // The date field is handed over directly, so typedDate itself updates it, and its answer is
    // passed on to the caller.
    return readers::typedDate(str, plannedAvailableDateTime);
}

} // namespace kelmo
