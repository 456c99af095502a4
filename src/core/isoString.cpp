/*
 * Stores free texts as rows of a data table, and collections of them through a relation table that
 * links an owner to the row identifiers. The collection hands its globals to its elements and lets
 * each read, write or delete its own data row, while it handles the link rows itself. Inicialitzar
 * must come before database work, or the connection lookup throws. Saving inserts new rows under
 * new identifiers and leaves earlier rows in place.
 */
#include "isoString.h"

#include "Readers.h"
#include "RvSqlBuilder.h"
#include "TypedText.h"
#include "isoVariablesGlobals.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"
#include "xml.h"

namespace kelmo {

using platform::Database;
using platform::RuntimeError;

namespace {

constexpr long isoStringSubscriptOutOfRange = 9;

// The guard shared by both classes; source names the class in the error.
Database &connectionOf(const std::shared_ptr<isoVariablesGlobals> &globals, const char *source)
{
    if (!globals || !globals->conn)
        throw RuntimeError(platform::ErrorNumber::DatabaseFailure, QString::fromLatin1(source),
            QStringLiteral("No database connection: the object was not initialised"));
    return *globals->conn;
}

} // namespace

void isoString::Inicialitzar(std::shared_ptr<isoVariablesGlobals> var_globals)
{
    m_globals = std::move(var_globals);
}

Database &isoString::connection() const
{
    return connectionOf(m_globals, "Kelmo.isoString");
}

void isoString::Load(const QString &table, qint64 tableID, const QString &columnData)
{
    platform::Cursor row = connection().query(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?")
                                                  .arg(Database::checkedName(columnData), Database::checkedName(table)),
        {tableID});
    // Without a row the object keeps the identifier and text it had.
    if (!row.next())
        return;
    id = tableID;
    str = isoVariablesGlobals::TreureNull(row.value(0)).toString();
}

qint64 isoString::Gravar(const QString &tableData, const QString &columnData)
{
    // Taken first, as it also proves that m_globals is set for the next line.
    Database &db = connection();
    // The identifier changes before the insert, so the object keeps the new one even when the
    // insert throws.
    id = m_globals->SelectMax(QStringLiteral("ID"), tableData);
    RvSqlBuilder builder;
    builder.SetTable(tableData);
    builder.AddColumn(QStringLiteral("ID"), id);
    // The builder leaves out an empty text: the row is then inserted with its ID alone.
    builder.AddColumn(columnData, str);
    builder.execute(db);
    return id;
}

// Deletes by the identifier of the last Load or Gravar; the object itself is unchanged.
void isoString::Borrar(const QString &tableData)
{
    connection().execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(Database::checkedName(tableData)), {id});
}

bool isoString::setStr(const QString &strin)
{
    const std::optional<QString> text = typedText(strin);
    if (!text)
        return false;
    str = *text;
    return true;
}

// The globals are not carried over, so a clone needs Inicialitzar before it can reach the
// database.
StringPtr isoString::Clone() const
{
    auto copy = std::make_shared<isoString>();
    copy->id = id;
    copy->str = str;
    return copy;
}

void isoStringCollection::Add(const StringPtr &elem)
{
    // Replaces any globals the element had. The element must not be null.
    elem->Inicialitzar(m_globals);
    m_items.append(elem);
}

void isoStringCollection::Remove(int Index)
{
    // Called for its range check alone, which throws before the removal.
    Item(Index);
    m_items.removeAt(Index - 1);
}

StringPtr isoStringCollection::Item(int Index) const
{
    if (Index < 1 || Index > m_items.size())
        throw RuntimeError(isoStringSubscriptOutOfRange, QStringLiteral("Kelmo.isoStringCollection"),
            QStringLiteral("No string at position %1").arg(Index));
    return m_items[Index - 1];
}

// Elements already in the list keep their own globals until Gravar passes these on.
void isoStringCollection::Inicialitzar(std::shared_ptr<isoVariablesGlobals> var_globals)
{
    m_globals = std::move(var_globals);
}

void isoStringCollection::RemoveAll()
{
    m_items.clear();
}

Database &isoStringCollection::connection() const
{
    return connectionOf(m_globals, "Kelmo.isoStringCollection");
}

void isoStringCollection::Load(const QString &tableRel, const QString &columnOrig, const QString &columnDest,
    qint64 clauOrig, const QString &tableData, const QString &columnData)
{
    // A relation table has no identifier of its own: its rows come in the order they were stored.
    platform::Cursor links = connection().query(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY rowid")
            .arg(Database::checkedName(columnDest), Database::checkedName(tableRel), Database::checkedName(columnOrig)),
        {clauOrig});
    while (links.next()) {
        auto elem = std::make_shared<isoString>();
        elem->Inicialitzar(m_globals);
        // An element whose data row is missing is still appended, so each link gives one element.
        elem->Load(tableData, readers::storedId(links.value(0)), columnData);
        m_items.append(elem);
    }
}

// Writes each text before its link, because the link needs the new identifier. For owner 7 and
// texts saved as 12 and 13, the links are (7, 12) and (7, 13).
void isoStringCollection::Gravar(const QString &tableRel, const QString &columnOrig, const QString &columnDest,
    qint64 clauOrig, const QString &tableData, const QString &columnData)
{
    Database &db = connection();
    RvSqlBuilder builder;
    for (const StringPtr &elem : std::as_const(m_items)) {
        elem->Inicialitzar(m_globals);
        const qint64 newId = elem->Gravar(tableData, columnData);
        // An identifier of -1 gets no link row.
        if (newId == -1)
            continue;
        builder.reset();
        builder.SetTable(tableRel);
        builder.AddColumn(columnOrig, clauOrig);
        builder.AddColumn(columnDest, newId);
        builder.execute(db);
    }
}

// Deletes the links only; the texts they pointed to stay in the data table.
void isoStringCollection::Borrar(const QString &tableRel, const QString &column, qint64 column_id)
{
    connection().execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                             .arg(Database::checkedName(tableRel), Database::checkedName(column)),
        {column_id});
}

void isoStringCollection::BorrarTOT(
    const QString &tableRel, const QString &columnRel, qint64 columnRel_id, const QString &tableData)
{
    Borrar(tableRel, columnRel, columnRel_id);
    // Only texts held in memory lose their data rows, so the collection must be loaded first. Each
    // deletes through its own globals, after the links to it are gone.
    for (const StringPtr &elem : std::as_const(m_items))
        elem->Borrar(tableData);
}

void isoStringCollection::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    for (const StringPtr &elem : m_items)
        xml::addCharacterString(pare, tagName, elem->str);
}

// A deep copy: editing its texts leaves the originals alone, though the identifiers are the same.
StringCollectionPtr isoStringCollection::Clone() const
{
    auto copy = std::make_shared<isoStringCollection>();
    copy->m_globals = m_globals;
    for (const StringPtr &elem : m_items) {
        StringPtr item = elem->Clone();
        // Appended directly, since Add would replace the element's globals with those of the
        // collection.
        item->Inicialitzar(elem->globals());
        copy->m_items.append(item);
    }
    return copy;
}

} // namespace kelmo
