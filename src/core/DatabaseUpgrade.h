#pragma once

#include "platform/DatabaseFile.h"
#include "platform/RuntimeError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace kelmo::platform {
class Database;
} // namespace kelmo::platform

namespace kelmo {

// An upgrade that failed for another reason than a database kept locked by another program.
constexpr long ErrorNotUpgraded = 0x80040203L;

// Files made by earlier versions of the program declare the program's own name collation on
// their name columns, so that other SQLite tools can neither sort, compare nor check them. This
// rebuilds every such table without it, keeping its rows, indexes and column order: once, in one
// write transaction, after a copy of the file has been kept beside it ("<file>.before-upgrade",
// numbered when something stands at that name), taken by SQLite inside that transaction, with the
// file's permissions. Another program that
// upgraded the file while this one waited for it leaves nothing to do and no copy. Answers the
// copy's path, or the empty text when the file needed no upgrade.
// Throws RuntimeError when the upgrade fails, with a description in the user's language that says
// what is true of the file: as it was only when that was checked (the transaction undone, no other
// program's commit meanwhile, the integrity check passed), otherwise where the copy is and how to
// put it back. The number is ErrorNumber::DatabaseBusy for a file another program kept locked and
// found as it was, ErrorNotUpgraded for any other failure; the log keeps the cause.
QString upgradeOldSchema(platform::Database &db);

// Files made by earlier versions index the contact directory by the lengths of its names as
// stored, which the lookups, comparing names trimmed, cannot use: each lookup then reads the whole
// directory. This replaces that index with the one on the trimmed lengths, in one transaction.
// Answers whether the file needed it. Throws RuntimeError when it fails; the file is then as it was.
bool upgradeDirectoryIndex(platform::Database &db);

// The statement that makes the directory's index of trimmed name lengths, as the schema has it.
QString directoryIndexStatement();

// Files made by earlier versions lack some of the indexes by which the imports look thesauri and
// keywords up without regard to case: each lookup then reads every citation, or every entry of its
// thesaurus. This makes those the file lacks, in one transaction. Answers the names of those it
// made. Throws RuntimeError when it fails; the file is then as it was.
QStringList upgradeLookupIndexes(platform::Database &db);

// Those indexes: name, table, the columns it is made on and the statement that makes it, as the
// schema has it. A file whose table lacks one of the columns is not given the index.
struct LookupIndex {
    QString name;
    QString table;
    QStringList columns;
    QString statement;
};
const QList<LookupIndex> &lookupIndexes();

// An upgrade that could not be made for want of room on the disk: about how many bytes it needs
// beside the file (its copy and what it adds), and how many were free (-1 when the system did not
// say).
class UpgradeNeedsRoom : public platform::RuntimeError {
public:
    UpgradeNeedsRoom(QString source, QString description, qint64 needed, qint64 free)
        : RuntimeError(platform::ErrorNumber::DatabaseFull, std::move(source), std::move(description))
        , m_needed(needed)
        , m_free(free)
    {
    }
    qint64 needed() const { return m_needed; }
    qint64 free() const { return m_free; }

private:
    qint64 m_needed;
    qint64 m_free;
};

// Files made by earlier versions lack the indexes on the columns that hold other rows' identifiers
// (keyHolders) and on the owners of the texts in other languages, so that finding a new identifier
// or checking that one is free reads every row of those tables. This makes those the file lacks:
// once, in one write transaction, after a copy of the file has been kept beside it. A column counts
// as indexed when any index, of whatever name, begins with it; a column the file lacks gets none.
// Each index is named <table>_<column> (the owners' TEXTIDIOMES_OWNER_KEY) as the schema has them,
// or, where an object of the file (another tool's index, table or view) has that name, the first
// of <name>_2, <name>_3... that none has. The copy ("<file>.before-upgrade", numbered when
// something stands at that name) gets its name only once the indexes are committed: an attempt cut
// short leaves it under its incomplete name, which the next attempt removes, so that one upgrade
// never leaves two copies. Answers the copy's path, or the empty text when the file needed nothing
// or waits for room.
// Throws RuntimeError when it fails; the file is then as it was and no copy is left. A failure for
// want of room throws UpgradeNeedsRoom once and is remembered in the installation's settings (the
// file's device, inode and size, and the room needed), which the next start reads back: while the
// same file of the same size has no more room free than that, later calls, in this program or a
// later one, neither try again nor throw. It is forgotten once the file has its indexes.
QString upgradeKeyIndexes(platform::Database &db);

// The statements that make the indexes of the identifiers the file lacks, in the order the
// upgrade runs them; none for a file of this version.
QStringList missingKeyIndexes(platform::Database &db);

// For tests: answers the room free on the disk of a folder in place of the system; empty for the
// system's answer.
void setFreeRoomProbe(std::function<qint64(const QString &folder)> probe);

} // namespace kelmo
