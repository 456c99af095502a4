/*
 * Keeps coded values in a list for order and in a hash for lookup by case-folded Catalan name,
 * both sharing the same elements. Rows come in through init, which needs all texts present, or
 * through Load, which follows a link table to a code table and accepts NULL in the texts other
 * than NAME; both end in Add, which refuses a second element with the same key. Gravar and Borrar
 * touch link rows only, never the codes, and use the connection of the globals given to
 * Inicialitzar.
 */
#include "isoCodeList.h"

#include "Readers.h"
#include "RvSqlBuilder.h"
#include "isoVariablesGlobals.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <limits>

namespace kelmo {

using platform::Database;
using platform::RuntimeError;
namespace ErrorNumber = platform::ErrorNumber;

namespace {

constexpr long SubscriptOutOfRange = 9;

QString keyOf(const QString &catalanName)
{
    return catalanName.toCaseFolded();
}

// Narrows a stored identifier to the 16 bits an element holds; a missing one throws instead of
// passing for some valid code.
qint16 codeId(const QVariant &value)
{
    const std::optional<qint64> stored = readers::storedInteger(value, u"ID");
    if (!stored)
        throw RuntimeError(
            readers::TypeMismatch, QStringLiteral("Kelmo.isoCodeList"), QStringLiteral("A code identifier is missing"));
    const qint64 id = *stored;
    // The range is checked before the cast, which would otherwise turn 65537 into 1, the
    // identifier of another code.
    if (id < std::numeric_limits<qint16>::min() || id > std::numeric_limits<qint16>::max())
        throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("Kelmo.isoCodeList"),
            QStringLiteral("The code identifier %1 is out of range").arg(id));
    return qint16(id);
}

QString requiredText(const platform::Cursor &row, const char *column)
{
    const QVariant value = row.value(QString::fromLatin1(column));
    if (value.isNull())
        throw RuntimeError(readers::TypeMismatch, QStringLiteral("Kelmo.isoCodeList"),
            QStringLiteral("The column %1 of a code is NULL").arg(QLatin1String(column)));
    return value.toString();
}

// A NULL column gives the empty text, since a null variant converts to an empty string.
QString optionalText(const platform::Cursor &row, const char *column)
{
    return row.value(QString::fromLatin1(column)).toString();
}

} // namespace

void isoCodeList::Add(const CodeElementPtr &elem)
{
    const QString key = keyOf(elem->name_ca);
    // Checked before either container changes, so a refused element leaves both as they were.
    if (m_byKey.contains(key))
        throw RuntimeError(ErrorNumber::DuplicateKey, QStringLiteral("Kelmo.isoCodeList"),
            QStringLiteral("The code '%1' is already in the list").arg(elem->name_ca));
    m_items.append(elem);
    m_byKey.insert(key, elem);
}

void isoCodeList::Remove(int Index)
{
    // Throws on a bad position before anything is removed. The key is worked out again from the
    // current name_ca, so that name must be the one the element had when added.
    const CodeElementPtr elem = getByPos(Index);
    m_items.removeAt(Index - 1);
    m_byKey.remove(keyOf(elem->name_ca));
}

CodeElementPtr isoCodeList::getByPos(int Index) const
{
    if (Index < 1 || Index > m_items.size())
        throw RuntimeError(SubscriptOutOfRange, QStringLiteral("Kelmo.isoCodeList"),
            QStringLiteral("No code at position %1").arg(Index));
    return m_items[Index - 1];
}

CodeElementPtr isoCodeList::getbyId(qint64 key) const
{
    // Add does not compare identifiers, so the first match in list order wins.
    for (const CodeElementPtr &elem : m_items) {
        if (elem->id == key)
            return elem;
    }
    return nullptr;
}

CodeElementPtr isoCodeList::getByName(const QString &name, const isoCodeListElement &metasetLanguage) const
{
    if (name.isEmpty())
        return std::make_shared<isoCodeListElement>();
    const NameLanguage language = nameLanguageOf(metasetLanguage.definition);
    // Catalan names go through the hash and ignore case; Spanish and English names are compared
    // exactly, in list order.
    if (language == NameLanguage::Catalan)
        return m_byKey.value(keyOf(name));
    for (const CodeElementPtr &elem : m_items) {
        if ((language == NameLanguage::Spanish ? elem->name_sp : elem->name) == name)
            return elem;
    }
    return nullptr;
}

// Adds to what the list already holds. When a row throws, the rows before it stay in the list.
void isoCodeList::init(const QString &sql, platform::Database &conn)
{
    platform::Cursor rows = conn.query(sql);
    while (rows.next()) {
        auto elem = std::make_shared<isoCodeListElement>();
        elem->posarValors(codeId(rows.value(QStringLiteral("ID"))), requiredText(rows, "NAME"),
            requiredText(rows, "DEF"), requiredText(rows, "NAME_CA"), requiredText(rows, "DEF_CA"),
            requiredText(rows, "NAME_SP"), requiredText(rows, "DEF_SP"));
        Add(elem);
    }
}

// The globals are held by plain pointer, so they must outlive each use of the list that reaches
// the database.
platform::Database &isoCodeList::connection() const
{
    if (!m_globals || !m_globals->conn)
        throw RuntimeError(ErrorNumber::DatabaseFailure, QStringLiteral("Kelmo.isoCodeList"),
            QStringLiteral("The code list has no database connection"));
    return *m_globals->conn;
}

// Runs one query for the links of the owner and then one per link for its code, appending in link
// order.
void isoCodeList::Load(const QString &tableRel, const QString &columnOrig, const QString &columnDest, qint64 clauOrig,
    const QString &tableCodeList)
{
    Database &db = connection();
    try {
        // A link table has no identifier: its rows come in the order they were stored.
        platform::Cursor links = db.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY rowid")
                                              .arg(Database::checkedName(columnDest), Database::checkedName(tableRel),
                                                  Database::checkedName(columnOrig)),
            {clauOrig});
        // Names cannot be bound as parameters, so they are checked and spliced in; the text is
        // built once and reused for each link.
        const QString codeQuery
            = QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(Database::checkedName(tableCodeList));
        while (links.next()) {
            const std::optional<qint64> codeIdValue = readers::storedInteger(links.value(0), columnDest);
            if (!codeIdValue)
                continue;
            platform::Cursor code = db.query(codeQuery, {*codeIdValue});
            // A link to a code that the table does not hold is skipped, like a NULL link above.
            if (!code.next())
                continue;
            auto elem = std::make_shared<isoCodeListElement>();
            elem->posarValors(codeId(code.value(QStringLiteral("ID"))), requiredText(code, "NAME"),
                optionalText(code, "DEF"), optionalText(code, "NAME_CA"), optionalText(code, "DEF_CA"),
                optionalText(code, "NAME_SP"), optionalText(code, "DEF_SP"));
            Add(elem);
        }
    } catch (const RuntimeError &e) {
        // A table that does not exist counts as holding no values; other errors go on to the
        // caller.
        if (e.number() != ErrorNumber::NoSuchTable)
            throw;
    }
}

// Only inserts: link rows the owner already has stay, so replacing them takes a Borrar first.
void isoCodeList::Gravar(
    const QString &tableRel, const QString &columnOrig, const QString &columnDest, qint64 columnOrig_id)
{
    Database &db = connection();
    RvSqlBuilder builder;
    for (const CodeElementPtr &elem : std::as_const(m_items)) {
        // An unset element has no code to link to.
        if (elem->id == -1)
            continue;
        // The reset clears the table name as well as the pairs, so SetTable has to follow it for
        // each row.
        builder.reset();
        builder.SetTable(tableRel);
        builder.AddColumn(columnOrig, columnOrig_id);
        builder.AddColumn(columnDest, elem->id);
        builder.execute(db);
    }
}

// Removes the link rows of one owner; the elements in memory stay.
void isoCodeList::Borrar(const QString &tableRel, const QString &column, qint64 column_id)
{
    connection().execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                             .arg(Database::checkedName(tableRel), Database::checkedName(column)),
        {column_id});
}

// Both containers are emptied together to keep them in step. Elements that others still hold live
// on.
void isoCodeList::RemoveAll()
{
    m_items.clear();
    m_byKey.clear();
}

void isoCodeList::fillXMLElement(
    const platform::XmlElement &pare, const QString &tagName, const QString &tagCodelist) const
{
    for (const CodeElementPtr &elem : m_items)
        elem->fillXMLElement(pare, tagName, tagCodelist);
}

void isoCodeList::fillXMLElementAsNodeText(
    const platform::XmlElement &pare, const QString &tagName, const QString &tagCodelist) const
{
    for (const CodeElementPtr &elem : m_items)
        elem->fillXMLElementAsNodeText(pare, tagName, tagCodelist);
}

} // namespace kelmo
