#pragma once

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/isoCodeList.h"
#include "core/isoString.h"
#include "core/isoVariablesGlobals.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QHash>
#include <QString>
#include <QVariant>

// Small helpers shared by the model classes of this area.
namespace kelmo::model {

// The connection of the globals object; a clear error when the object was never initialised.
inline platform::Database &connectionOf(const GlobalsPtr &globals, const QString &source)
{
    if (!globals || !globals->conn)
        throw platform::RuntimeError(platform::ErrorNumber::DatabaseFailure, source,
            QStringLiteral("No database connection: the object was not initialised"));
    return *globals->conn;
}

// While it lives, the writes of an import on the connection pass the refusals below: the program's
// imports stay available while another computer has the database open, and the windows' own
// writes, which never run while an import's modal window works, keep refusing. The shared flag
// itself is never cleared.
class ImportWritePermission {
public:
    explicit ImportWritePermission(const platform::Database &db)
        : m_db(&db)
    {
        ++grants()[m_db];
    }
    ~ImportWritePermission()
    {
        if (--grants()[m_db] == 0)
            grants().remove(m_db);
    }
    ImportWritePermission(const ImportWritePermission &) = delete;
    ImportWritePermission &operator=(const ImportWritePermission &) = delete;

    static bool held(const platform::Database *db) { return db && grants().contains(db); }

private:
    static QHash<const platform::Database *, int> &grants()
    {
        static QHash<const platform::Database *, int> held;
        return held;
    }
    const platform::Database *m_db;
};

// True when a write that the program makes only on the main connection must be refused: another
// computer has the database open (design decision 2) and no import holds the permission above.
inline bool writeRefusedOnSecondary(const GlobalsPtr &globals)
{
    return globals && globals->connexioSecundaria && !ImportWritePermission::held(globals->conn.get());
}

// Refuses a write that the program makes only on the main connection, while another computer
// has the database open (design decision 2).
inline void refuseOnSecondaryConnection(const GlobalsPtr &globals, const QString &source, const QString &what)
{
    if (writeRefusedOnSecondary(globals))
        throw platform::RuntimeError(platform::ErrorNumber::PermissionDenied, source,
            QStringLiteral("%1 is not possible while another computer has the database open").arg(what));
}

// While it lives, links to entries of the shared lists are stored on the connection as they are:
// it is the private database on which a record's stored form is taken, which holds no shared entry.
class SharedEntriesTakenAsGiven {
public:
    explicit SharedEntriesTakenAsGiven(const platform::Database &db)
        : m_former(current())
    {
        current() = &db;
    }
    ~SharedEntriesTakenAsGiven() { current() = m_former; }
    SharedEntriesTakenAsGiven(const SharedEntriesTakenAsGiven &) = delete;
    SharedEntriesTakenAsGiven &operator=(const SharedEntriesTakenAsGiven &) = delete;

    static bool held(const platform::Database &db) { return current() == &db; }

private:
    static const platform::Database *&current()
    {
        static const platform::Database *db = nullptr;
        return db;
    }
    const platform::Database *m_former;
};

// Refuses to store a link to an entry of a shared list (the contact directory, the reference-system
// catalogue, a thesaurus, a feature list) that is no longer there: another program may have deleted
// it since this record was read. Called inside the save's transaction, whose write lock keeps any
// other program from deleting the entry before the save ends.
inline void requireSharedEntry(
    platform::Database &db, const QString &table, qint64 id, const QString &what, const QString &source)
{
    if (SharedEntriesTakenAsGiven::held(db))
        return;
    if (!db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE ID = ?").arg(platform::Database::checkedName(table)), {id})
             .isNull())
        return;
    throw platform::RuntimeError(platform::ErrorNumber::InvalidArgument, source,
        QStringLiteral("%1 (number %2) no longer exists: another program deleted it. Choose it again, or remove it "
                       "from the record, and save again.")
            .arg(what)
            .arg(id));
}

// A text column of the current row; NULL reads as the empty text.
inline QString textOf(const platform::Cursor &row, const QString &column)
{
    return isoVariablesGlobals::TreureNull(row.value(column)).toString();
}

// The same by the column's position (platform::Cursor::column): the text as stored, read without a
// variant; other kinds of value read as textOf reads them.
inline QString textOf(const platform::Cursor &row, int column)
{
    switch (row.kind(column)) {
    case platform::Cursor::Kind::Real:
    case platform::Cursor::Kind::Blob:
        return row.value(column).toString();
    default:
        return row.text(column);
    }
}

// The text as a value that an UPDATE writes as an empty text, never as NULL.
inline QVariant storedText(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// A copy of a code-list value that shares nothing mutable: an element of a code list stays that
// element (the lists are not changed while the program runs), any other is copied.
inline CodeElementPtr copyOfCode(const CodeElementPtr &element, const CodeListPtr &list)
{
    if (!element)
        return std::make_shared<isoCodeListElement>();
    if (list && list->getbyId(element->id) == element)
        return element;
    return element->Clone();
}

// One row per entry of a party's list, in list order: ID = the next free identifier of the table,
// RESPARTY_ID = the party, the value column = the entry's text (NULL when empty).
inline void insertPartyList(const GlobalsPtr &globals, const isoStringCollection &list, const QString &table,
    const QString &valueColumn, qint64 resparty_id, const QString &source)
{
    platform::Database &db = connectionOf(globals, source);
    RvSqlBuilder builder;
    for (const StringPtr &entry : list.items()) {
        const qint64 rowId = globals->SelectMax(QStringLiteral("ID"), table);
        builder.reset();
        builder.SetTable(table);
        builder.AddColumn(QStringLiteral("ID"), rowId);
        builder.AddColumn(QStringLiteral("RESPARTY_ID"), resparty_id);
        builder.AddColumn(valueColumn, entry->str);
        builder.execute(db);
    }
}

} // namespace kelmo::model
