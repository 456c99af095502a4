#include "DatabaseUpgrade.h"

#include "KeyHolders.h"
#include "MessageTexts.h"
#include "RvCustomizer.h"
#include "RvLog.h"
#include "platform/Database.h"
#include "platform/DatabaseFile.h"
#include "platform/NameOrder.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <utility>

namespace kelmo {

using platform::Database;
using platform::RuntimeError;

namespace {

const QString kSource = QStringLiteral("Kelmo.upgradeOldSchema");
const QString kNewTable = QStringLiteral("KELMO_UPGRADE_NEW");

QString withoutCollation(QString sql)
{
    static const QRegularExpression collation(
        QStringLiteral("\\s+COLLATE\\s+\"?%1\"?").arg(QLatin1String(platform::kNameCollation)),
        QRegularExpression::CaseInsensitiveOption);
    return sql.remove(collation);
}

// The schema objects whose statement names the collation, in the order they were made.
QStringList objectsWithCollation(Database &db, const QString &type)
{
    QStringList names;
    platform::Cursor rows = db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND sql IS NOT NULL "
                                                    "AND instr(upper(sql), ?) > 0 ORDER BY rowid"),
        {type, QString::fromLatin1(platform::kNameCollation)});
    while (rows.next())
        names << rows.value(0).toString();
    return names;
}

// The copy is taken by SQLite from the file as last committed: opening and closing the file here
// would drop the locks of this process's connections, the write transaction's among them. It goes
// under the first name where nothing stands: a file, a link or a folder of another is left alone.
// What an earlier upgrade killed while copying left is removed first: no other program copies while
// this one holds the write lock.
QString keepCopy(const Database &db)
{
    const QString path = db.path();
    constexpr int kNames = 100;
    for (int n = 1; n <= kNames; ++n) {
        const QString copy
            = n == 1 ? path + QStringLiteral(".before-upgrade") : path + QStringLiteral(".before-upgrade-%1").arg(n);
        Database::removeIncompleteCopy(copy);
        if (db.copyCommittedTo(copy))
            return copy;
    }
    throw RuntimeError(platform::ErrorNumber::DatabaseFailure, kSource,
        QStringLiteral(
            "No copy of '%1' was made: the names '%1.before-upgrade' to '%1.before-upgrade-%2' are all taken")
            .arg(path)
            .arg(kNames));
}

bool needsUpgrade(Database &db)
{
    return !objectsWithCollation(db, QStringLiteral("table")).isEmpty()
        || !objectsWithCollation(db, QStringLiteral("index")).isEmpty();
}

// What the file was when the write transaction began: the schema objects the upgrade changes,
// and SQLite's count of other connections' commits.
struct FileState {
    QStringList objects;
    qint64 dataVersion = 0;
};

FileState stateOf(Database &db)
{
    return {objectsWithCollation(db, QStringLiteral("table")) + objectsWithCollation(db, QStringLiteral("index")),
        db.dataVersion()};
}

// After the transaction was undone: the file is as it was when the connection is out of its
// transaction, no other connection committed since it began, the schema still has what the upgrade
// would have changed, and the file passes its integrity check. Any doubt answers false.
bool isAsItWas(Database &db, const FileState &before)
{
    try {
        if (db.transactionDepth() != 0)
            return false;
        const FileState now = stateOf(db);
        return now.dataVersion == before.dataVersion && now.objects == before.objects
            && db.scalar(QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok");
    } catch (const RuntimeError &) {
        return false;
    }
}

void rebuildTable(Database &db, const QString &table)
{
    Database::checkedName(table);
    const QString create
        = db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
              .toString();
    QStringList indexes;
    {
        platform::Cursor rows = db.query(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND tbl_name = ? "
                           "AND sql IS NOT NULL ORDER BY rowid"),
            {table});
        while (rows.next())
            indexes << withoutCollation(rows.value(0).toString());
    }

    // The table is made anew under a spare name from its own statement, so that its columns, their
    // order and their constraints stay as they were.
    static const QRegularExpression head(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\"[^\"]+\"|\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(create);
    if (!match.hasMatch())
        throw RuntimeError(platform::ErrorNumber::DatabaseFailure, kSource,
            QStringLiteral("The table %1 has a statement the upgrade does not read").arg(table));
    const QString renamed
        = QStringLiteral("CREATE TABLE ") + kNewTable + withoutCollation(create.mid(match.capturedEnd(0)));
    db.execute(renamed);
    db.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(kNewTable, table));
    db.execute(QStringLiteral("DROP TABLE %1").arg(table));
    db.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(kNewTable, table));
    for (const QString &index : indexes)
        db.execute(index);
}

} // namespace

QString upgradeOldSchema(Database &db)
{
    if (!needsUpgrade(db))
        return {};

    std::optional<FileState> before;
    QString copy;
    try {
        platform::Transaction transaction(db);
        before = stateOf(db);
        // Another program may have upgraded the file while this one waited for the write lock.
        if (before->objects.isEmpty()) {
            transaction.commit();
            return {};
        }
        copy = keepCopy(db);
        const QStringList tables = objectsWithCollation(db, QStringLiteral("table"));
        for (const QString &table : tables)
            rebuildTable(db, table);
        // Indexes that declared the collation on a table that did not.
        for (const QString &index : objectsWithCollation(db, QStringLiteral("index"))) {
            Database::checkedName(index);
            const QString sql
                = db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"), {index})
                      .toString();
            db.execute(QStringLiteral("DROP INDEX %1").arg(index));
            db.execute(withoutCollation(sql));
        }
        const QString check = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (check != QLatin1String("ok"))
            throw RuntimeError(platform::ErrorNumber::DatabaseFailure, kSource,
                QStringLiteral("The upgraded database fails its integrity check: %1").arg(check));
        transaction.commit();
        return copy;
    } catch (const RuntimeError &e) {
        // A program that never took the write lock changed nothing.
        const bool asItWas = !before || isAsItWas(db, *before);
        logErrors().append(QStringLiteral("upgradeOldSchema()"), e.source(), QString::number(e.number()),
            QStringLiteral("The database '%1' could not be upgraded (%2); %3")
                .arg(db.path(), e.description(),
                    asItWas              ? QStringLiteral("it was checked to be as it was")
                        : copy.isEmpty() ? QStringLiteral("it may have changed and no copy was made")
                                         : QStringLiteral("it may have changed; its copy is '%1'").arg(copy)),
            false);
        const QString path = QDir::toNativeSeparators(db.path());
        if (asItWas)
            throw RuntimeError(e.number() == platform::ErrorNumber::DatabaseBusy ? e.number() : ErrorNotUpgraded,
                kSource, messageText("bdd.noActualitzadaIgual").arg(path));
        if (copy.isEmpty())
            throw RuntimeError(ErrorNotUpgraded, kSource, messageText("bdd.noActualitzadaSenseCopia").arg(path));
        throw RuntimeError(ErrorNotUpgraded, kSource,
            messageText("bdd.noActualitzadaCopia").arg(path, QDir::toNativeSeparators(copy)));
    }
}

QString directoryIndexStatement()
{
    // The blanks by their code points, as the lookups trim them.
    const QString blanks = QStringLiteral("char(9, 10, 11, 12, 13, 32, 133, 160, 5760, 8192, 8193, 8194, 8195, "
                                          "8196, 8197, 8198, 8199, 8200, 8201, 8202, 8232, 8233, 8239, 8287, 12288)");
    return QStringLiteral("CREATE INDEX CI_RESPONSIBLEPARTY_TRIMMED_NAME_LENGTHS ON CI_RESPONSIBLEPARTY ("
                          "LENGTH(TRIM(COALESCE(INDIVIDUALNAME, ''), %1)), "
                          "LENGTH(TRIM(COALESCE(ORGANISATIONNAME, ''), %1)))")
        .arg(blanks);
}

namespace {

bool schemaHas(Database &db, const QString &type, const QString &name)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = ? AND name = ?"), {type, name})
               .toInt()
        > 0;
}

} // namespace

bool upgradeDirectoryIndex(Database &db)
{
    if (!schemaHas(db, QStringLiteral("table"), QStringLiteral("CI_RESPONSIBLEPARTY"))
        || schemaHas(db, QStringLiteral("index"), QStringLiteral("CI_RESPONSIBLEPARTY_TRIMMED_NAME_LENGTHS")))
        return false;
    try {
        platform::Transaction transaction(db);
        db.execute(QStringLiteral("DROP INDEX IF EXISTS CI_RESPONSIBLEPARTY_NAME_LENGTHS"));
        db.execute(directoryIndexStatement());
        transaction.commit();
        return true;
    } catch (const RuntimeError &e) {
        throw RuntimeError(e.number(), kSource,
            QStringLiteral("The contact directory's index of the database '%1' could not be made and the file is as "
                           "it was: %2")
                .arg(db.path(), e.description()));
    }
}

const QList<LookupIndex> &lookupIndexes()
{
    static const QList<LookupIndex> indexes = {
        {QStringLiteral("CI_CITATION_THESAURUS_TITLE_LENGTH"), QStringLiteral("CI_CITATION"),
            {QStringLiteral("TITLE"), QStringLiteral("ORIGEN")},
            QStringLiteral("CREATE INDEX CI_CITATION_THESAURUS_TITLE_LENGTH ON CI_CITATION "
                           "(LENGTH(COALESCE(TITLE, ''))) WHERE COALESCE(ORIGEN, '') <> ''")},
        {QStringLiteral("KEYWORDLIST_KEYWORD_LENGTH"), QStringLiteral("KEYWORDLIST"),
            {QStringLiteral("CITATION_ID"), QStringLiteral("KEYWORD")},
            QStringLiteral("CREATE INDEX KEYWORDLIST_KEYWORD_LENGTH ON KEYWORDLIST "
                           "(CITATION_ID, LENGTH(COALESCE(KEYWORD, '')))")},
    };
    return indexes;
}

QStringList upgradeLookupIndexes(Database &db)
{
    const auto hasColumns = [&db](const LookupIndex &index) {
        for (const QString &column : index.columns) {
            if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                      {index.table, column})
                    .toInt()
                == 0)
                return false;
        }
        return true;
    };
    QList<LookupIndex> missing;
    for (const LookupIndex &index : lookupIndexes()) {
        if (schemaHas(db, QStringLiteral("table"), index.table) && !schemaHas(db, QStringLiteral("index"), index.name)
            && hasColumns(index))
            missing << index;
    }
    if (missing.isEmpty())
        return {};
    QStringList made;
    try {
        platform::Transaction transaction(db);
        for (const LookupIndex &index : std::as_const(missing)) {
            // Another program may have made it while this one waited for the write lock.
            if (schemaHas(db, QStringLiteral("index"), index.name))
                continue;
            db.execute(index.statement);
            made << index.name;
        }
        transaction.commit();
        return made;
    } catch (const RuntimeError &e) {
        throw RuntimeError(e.number(), kSource,
            QStringLiteral("The lookup indexes of the database '%1' could not be made and the file is as it was: %2")
                .arg(db.path(), e.description()));
    }
}

namespace {

// Whether the table has an index whose first columns are these, in this order, or has the one
// column as its rowid.
bool indexLedBy(Database &db, const QString &table, const QStringList &columns)
{
    if (columns.size() == 1
        && db.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE pk > 0"), {table}).toInt() == 1
        && db.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE pk = 1 AND name = ? COLLATE "
                                    "NOCASE AND upper(type) = 'INTEGER'"),
                 {table, columns.first()})
                .toInt()
            == 1)
        return true;
    QStringList indexes;
    {
        platform::Cursor rows = db.query(QStringLiteral("SELECT name FROM pragma_index_list(?)"), {table});
        while (rows.next())
            indexes << rows.value(0).toString();
    }
    for (const QString &index : std::as_const(indexes)) {
        QStringList leading;
        platform::Cursor rows
            = db.query(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {index});
        while (rows.next() && leading.size() < columns.size())
            leading << rows.value(0).toString();
        if (leading.join(QLatin1Char(',')).compare(columns.join(QLatin1Char(',')), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool hasColumn(Database &db, const QString &table, const QString &column)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                 {table, column})
               .toInt()
        > 0;
}

} // namespace

namespace {

// An index the file lacks: the table it is made on and the statement that makes it.
struct PlannedIndex {
    QString table;
    QString statement;
};

// Every name an object of the file (a table, index, view or trigger, the program's or another
// tool's) has, folded as SQLite compares names.
QSet<QString> takenNames(Database &db)
{
    QSet<QString> names;
    platform::Cursor rows = db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE name IS NOT NULL"));
    while (rows.next())
        names.insert(rows.value(0).toString().toUpper());
    return names;
}

// The name given, or the first of name_2, name_3... that no object of the file has.
QString freeName(const QString &name, QSet<QString> &taken)
{
    QString free = name;
    for (int n = 2; taken.contains(free.toUpper()); ++n)
        free = name + QStringLiteral("_%1").arg(n);
    taken.insert(free.toUpper());
    return free;
}

QList<PlannedIndex> plannedKeyIndexes(Database &db)
{
    QList<PlannedIndex> planned;
    QStringList seen;
    QSet<QString> taken = takenNames(db);
    const auto need = [&](const QString &table, const QString &column) {
        const QString wanted = table + QLatin1Char('_') + column;
        if (seen.contains(wanted) || !hasColumn(db, table, column) || indexLedBy(db, table, {column}))
            return;
        seen << wanted;
        planned << PlannedIndex {table,
            QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                .arg(Database::checkedName(freeName(wanted, taken)), Database::checkedName(table),
                    Database::checkedName(column))};
    };
    for (const KeyedColumn &keyed : keyedColumns()) {
        for (const KeyHolder &holder : keyed.holders)
            need(QString::fromLatin1(holder.table), QString::fromLatin1(holder.column));
    }
    const QString texts = QString::fromLatin1(kTranslationsTable);
    if (hasColumn(db, texts, QStringLiteral("TAULA")) && hasColumn(db, texts, QStringLiteral("TAULA_PK"))
        && !indexLedBy(db, texts, {QStringLiteral("TAULA"), QStringLiteral("TAULA_PK")}))
        planned << PlannedIndex {texts,
            QStringLiteral("CREATE INDEX %1 ON TEXTIDIOMES (TAULA, TAULA_PK)")
                .arg(freeName(QStringLiteral("TEXTIDIOMES_OWNER_KEY"), taken))};
    return planned;
}

// The copy kept before the indexes are made stands under its incomplete name until they are
// committed, and gets its name only then: an attempt cut short (the program killed) leaves it under
// that name, where the next attempt removes it before it makes its own, so that the file never has
// more than the one copy for the one upgrade.
QString keepPendingCopy(const Database &db)
{
    const QString path = db.path();
    constexpr int kNames = 100;
    for (int n = 1; n <= kNames; ++n) {
        const QString copy
            = n == 1 ? path + QStringLiteral(".before-upgrade") : path + QStringLiteral(".before-upgrade-%1").arg(n);
        Database::removeIncompleteCopy(Database::incompleteCopyName(copy));
        Database::removeIncompleteCopy(copy);
        struct stat standing = {};
        if (::lstat(QFile::encodeName(copy).constData(), &standing) == 0)
            continue;
        if (db.copyCommittedTo(Database::incompleteCopyName(copy)))
            return copy;
    }
    throw RuntimeError(platform::ErrorNumber::DatabaseFailure, kSource,
        QStringLiteral(
            "No copy of '%1' was made: the names '%1.before-upgrade' to '%1.before-upgrade-%2' are all taken")
            .arg(path)
            .arg(kNames));
}

// What the file is, and the room its indexes were found to need, when they could not be made for
// want of room: kept in the installation's settings so that the next start, finding the same file
// of the same size and no more room, neither tries again nor tells it again.
const QString kRoomGroup = QStringLiteral("BDD");
const QString kRoomKey = QStringLiteral("INDEXOS_SENSE_ESPAI");

struct FileFacts {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
};

std::optional<FileFacts> factsOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileFacts {info.st_dev, info.st_ino, qint64(info.st_size)};
}

QString rememberedKey(const FileFacts &facts)
{
    return QStringLiteral("%1 %2 %3").arg(facts.device).arg(facts.inode).arg(facts.size);
}

// The file has its indexes: a want of room told for it is forgotten (one told for another file is
// kept for that file).
void forgetWantOfRoom(const Database &db)
{
    const QStringList remembered = configuracio().getClau(kRoomGroup, kRoomKey).split(QLatin1Char(' '));
    const std::optional<FileFacts> facts = factsOf(db.path());
    if (facts && remembered.size() == 4 && remembered.at(0) == QString::number(facts->device)
        && remembered.at(1) == QString::number(facts->inode))
        configuracio().borraClau(kRoomGroup, kRoomKey);
}

std::function<qint64(const QString &)> &freeRoomProbe()
{
    static std::function<qint64(const QString &)> probe;
    return probe;
}

// The room free to this user on the disk that holds the folder; -1 when the system does not say.
qint64 freeRoom(const QString &folder)
{
    if (freeRoomProbe())
        return freeRoomProbe()(folder);
    struct statvfs info = {};
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

// The room the upgrade needs beside what the file takes: its copy, and the indexes, each entry of
// an integer column about 24 bytes with its row's key, page overhead and the journal's pages, plus
// a page an index; a fifth more, since the estimate is rough.
qint64 roomNeeded(Database &db, const QList<PlannedIndex> &planned, qint64 fileSize)
{
    qint64 entries = 0;
    for (const PlannedIndex &index : planned)
        entries += db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Database::checkedName(index.table)))
                       .toLongLong();
    const qint64 pageSize = qMax<qint64>(512, db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong());
    const qint64 indexes = entries * 24 + qint64(planned.size()) * pageSize;
    return fileSize + indexes + indexes / 5;
}

} // namespace

QStringList missingKeyIndexes(Database &db)
{
    QStringList statements;
    for (const PlannedIndex &index : plannedKeyIndexes(db))
        statements << index.statement;
    return statements;
}

void setFreeRoomProbe(std::function<qint64(const QString &folder)> probe)
{
    freeRoomProbe() = std::move(probe);
}

QString upgradeKeyIndexes(Database &db)
{
    if (plannedKeyIndexes(db).isEmpty()) {
        forgetWantOfRoom(db);
        return {};
    }
    const QString folder = QFileInfo(db.path()).absolutePath();
    const std::optional<FileFacts> facts = factsOf(db.path());
    // Told once already: tried again only once the file changed or the disk has the room asked.
    const QStringList remembered = configuracio().getClau(kRoomGroup, kRoomKey).split(QLatin1Char(' '));
    if (facts && remembered.size() == 4
        && QStringList(remembered.mid(0, 3)).join(QLatin1Char(' ')) == rememberedKey(*facts)) {
        const qint64 asked = remembered.at(3).toLongLong();
        const qint64 free = freeRoom(folder);
        if (free >= 0 && free < asked)
            return {};
    }
    QString copy;
    QList<PlannedIndex> planned;
    try {
        platform::Transaction transaction(db);
        // Another program may have made them while this one waited for the write lock.
        planned = plannedKeyIndexes(db);
        if (planned.isEmpty()) {
            transaction.commit();
            forgetWantOfRoom(db);
            return {};
        }
        copy = keepPendingCopy(db);
        for (const PlannedIndex &index : std::as_const(planned))
            db.execute(index.statement);
        transaction.commit();
    } catch (const RuntimeError &e) {
        // The file is as it was: its copy would only be one more to wonder about.
        if (!copy.isEmpty() && db.transactionDepth() == 0)
            QFile::remove(Database::incompleteCopyName(copy));
        if (e.number() == platform::ErrorNumber::DatabaseFull && facts && db.transactionDepth() == 0) {
            qint64 needed = 0;
            try {
                needed = roomNeeded(db, planned, facts->size);
            } catch (const RuntimeError &) {
                needed = facts->size * 2;
            }
            const qint64 free = freeRoom(folder);
            configuracio().setClau(kRoomGroup, kRoomKey, rememberedKey(*facts) + QStringLiteral(" %1").arg(needed));
            throw UpgradeNeedsRoom(kSource,
                QStringLiteral("The indexes of the identifiers of the database '%1' could not be made for want of "
                               "room and the file is as it was: about %2 bytes are needed, %3 are free: %4")
                    .arg(db.path())
                    .arg(needed)
                    .arg(free)
                    .arg(e.description()),
                needed, free);
        }
        throw RuntimeError(e.number(), kSource,
            QStringLiteral("The indexes of the identifiers of the database '%1' could not be made and the file is as "
                           "it was: %2")
                .arg(db.path(), e.description()));
    }
    forgetWantOfRoom(db);
    // Committed: the copy gets its name, or keeps the one it has when another file took that one.
    return Database::completeCopy(copy) ? copy : Database::incompleteCopyName(copy);
}

} // namespace kelmo
