#pragma once

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kelmo::platform {

class FoundFile;
class SqliteFoundFile;

// One value of a row that Database::insert writes: a whole number, a real or a text held as what
// it is, so that nothing is asked of a variant for the values most rows hold; or any other value,
// bound as execute binds it. A null text is written as NULL.
using RowValue = std::variant<qint64, double, QString, QVariant>;

// A prepared statement that a connection keeps for reuse; busy while a cursor reads it. Null once
// its connection has closed.
struct PreparedStatement {
    PreparedStatement() = default;
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;
    void finalize();

    sqlite3_stmt *statement = nullptr;
    bool busy = false;
    // The first step ran when the statement was run, so that a failing statement fails there; the
    // cursor's first next() takes its answer.
    int firstStep = 0;
};

// Forward reading of one statement's result rows. Column values come back as stored: a NULL
// column is a null QVariant. The statement is given back to its connection when the cursor ends.
class Cursor {
public:
    explicit Cursor(std::shared_ptr<PreparedStatement> statement);
    ~Cursor();
    Cursor(Cursor &&other) noexcept;
    Cursor &operator=(Cursor &&other) noexcept;
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    bool next();
    bool hasColumn(const QString &column) const;
    int columnCount() const;
    QString columnName(int index) const;
    // Throws when the column does not exist or there is no current row.
    QVariant value(const QString &column) const;
    // The column of the current row, or a null value when the result has no such column: for the
    // columns that tables of older databases lack. Throws when there is no current row.
    QVariant valueIfPresent(const QString &column) const;
    QVariant value(int index) const;

    // Typed reading, for readers of many rows: the position of each column looked up once per
    // statement (column), then each value read by position as what it is stored as.
    enum class Kind { Null, Integer, Real, Text, Blob };
    // The position of a column as value(name) finds it, -1 for none.
    int column(const QString &name) const { return columnIndex(name); }
    // These throw as value(index) does when there is no current row or no such column.
    Kind kind(int index) const;
    qint64 integer(int index) const;
    double real(int index) const;
    // The stored text of a text column; the null QString for NULL.
    QString text(int index) const;
    // The bytes of a text (in UTF-8, as the database holds it) or blob column, without a copy or a
    // conversion; valid until the cursor moves. Empty for NULL.
    QByteArrayView bytes(int index) const;

private:
    sqlite3_stmt *current(int index) const;
    void release();
    // The position of a column, -1 for none; a name is looked up once, since the same names are
    // read at every row.
    int columnIndex(const QString &column) const;

    std::shared_ptr<PreparedStatement> m_statement;
    int m_columnCount = 0;
    mutable QHash<QString, int> m_columns;
    bool m_onRow = false;
};

// One connection to a SQLite database file. Every value that comes from outside the program is
// bound as a parameter ('?' placeholders); table and column names come from the program's own
// constants. Queries sort and compare names in the interface language's order, without regard to
// case, through the collation kNameCollation (NameOrder.h), registered on every connection; LIKE
// ignores case for every letter.
class Database {
public:
    // ReadOnly opens an existing file that the connection never writes, as SQLite opens any file.
    // SecondDatabase opens a database of others the same way, but through the file found and the
    // folder it was found in (SqliteFoundFile); the program's own database is never opened so.
    // SecondDatabaseAsItsFile opens it so too, but where its file holds all it committed (in WAL mode
    // with no log beside it), as that file alone: nothing made beside it and no lock taken, so that
    // whoever reads it checks afterwards that nothing changed the file (readAsItsFile()).
    enum class OpenMode { Existing, Create, ReadOnly, SecondDatabase, SecondDatabaseAsItsFile };

    // Throws RuntimeError when the path is missing (Existing, ReadOnly, SecondDatabase), is a
    // folder, or is not a database; SecondDatabaseRefused when the layer refused the file or one
    // of the files beside it.
    explicit Database(const QString &path, OpenMode mode = OpenMode::Existing);
    // The file found at path, opened through what was found (see FoundFile).
    Database(const FoundFile &found, const QString &path, OpenMode mode = OpenMode::Existing);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &path() const { return m_path; }
    bool isOpen() const;
    // Closes the connection, and first every connection closed along with it.
    void close();
    // Another connection, kept for this one's sake, to be closed when this one closes.
    void closeAlong(const std::shared_ptr<Database> &other);

    Cursor query(const QString &sql, const QVariantList &params = {});
    // Runs a statement that returns no rows; answers the number of rows it changed.
    int execute(const QString &sql, const QVariantList &params = {});
    // Inserts one row of values into the columns of a table, both names of the program's own
    // (checked as checkedName does). One prepared statement per table and list of columns is kept
    // for the connection's life, found again without the statement's text being made.
    void insert(const QString &table, std::span<const QString> columns, std::span<const RowValue> values);
    // The same with values of any type, each bound as execute binds it.
    void insert(const QString &table, const QStringList &columns, const QVariantList &values);
    // The text of that insert: "INSERT INTO T ( A,B ) VALUES ( ?,? );".
    static QString insertText(const QString &table, std::span<const QString> columns);
    // The first column of the first row, or a null value when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // Runs a script of several statements; only for the program's own SQL files.
    void executeScript(const QString &sql);
    // Makes a new database file at path from the program's SQL script files, in one transaction;
    // the file appears only when every script ran.
    static void createFromScripts(const QString &path, const QStringList &scriptFiles);
    bool tableExists(const QString &table);
    // The ordinary tables of the database, as the driver lists them, without SQLite's own.
    QStringList tables() const;
    // The column names of a table, in their order; empty when there is no such table.
    QStringList columns(const QString &table);
    // A table or column name of a database of others, as a quoted identifier: between double
    // quotes, with each double quote inside doubled, whatever characters it holds.
    static QString quotedName(const QString &name);

    // True when the path names, by whatever name or link, a database file that a connection of
    // this process has open, or one of the files SQLite keeps beside it (its journal, its log and
    // shared memory in WAL mode), present or still to come. Closing any descriptor of a file drops
    // every lock the process holds on it, SQLite's too, and those files hold the database's
    // contents and locks: whatever would open a file as another kind of file (an image, a
    // document, a package) asks this first. False for a path that names nothing; true for one that
    // holds a NUL, since the system would open only the part before it. The path is the bytes
    // given, or those Qt opens for a text (QFile::encodeName).
    static bool isOpenDatabaseFile(const QString &path);
    static bool isOpenDatabaseFile(const QByteArray &path);

    // Whether the database runs in WAL mode, which SQLite keeps in the file once any program set it.
    bool inWriteAheadLog();
    // Puts a database found in WAL mode back to a rollback journal, so that it needs no shared
    // memory (which a network share does not give). False, at once, when another connection keeps
    // it in WAL mode by having it open.
    bool leaveWriteAheadLog();

    // Writes the database as last committed into a new file at target, through SQLite's backup
    // from a second connection of this process, so that no descriptor of the file is opened and
    // closed beside SQLite. Inside this connection's write transaction, before it changes anything,
    // the copy is the file as it was before the transaction: no other program can commit meanwhile.
    // The copy is made only where nothing stands at target, never through a link; it gets the
    // database file's permissions, and its group where this user may give it. False, touching
    // nothing, when a file, a link or a folder has that name. It is written under
    // incompleteCopyName(target) and given its name only when whole. Throws RuntimeError when the
    // copy cannot be made; a partial copy is removed.
    bool copyCommittedTo(const QString &target) const;
    // Writes the whole database, as this connection reads it, into the empty file at target, which
    // the caller made where nothing stood: through SQLite's backup, a few pages at a step, telling
    // `progress` the pages copied and the pages in all after each step. Every step reads the one
    // committed state a read transaction holds from the first step to the last, whatever another
    // program commits meanwhile. The copy is a database in rollback mode, whatever mode the source
    // is in, and nothing is left beside it. Throws RuntimeError when the database cannot be read or
    // the copy written (ErrorNumber::DatabaseFull when the copy found no room).
    using CopyProgress = std::function<void(int copied, int pages)>;
    void backupInto(const QString &target, const CopyProgress &progress = {});
    // True when a database of others is read as its file alone (SecondDatabaseAsItsFile).
    bool readAsItsFile() const;
    static QString incompleteCopyName(const QString &target);
    // Removes what a copy to target cut short (the process killed) left under its temporary name:
    // only a plain file of one name that this user owns. True when one was removed.
    static bool removeIncompleteCopy(const QString &target);
    // Gives a copy made under incompleteCopyName(target) the name target, where nothing stands at
    // it, never through a link. False, with the copy left under its incomplete name, otherwise.
    static bool completeCopy(const QString &target);

    // Nested transactions: the outermost begin starts a write transaction, an inner one a
    // savepoint; commit and rollback act on the innermost open level. Once SQLite ended the
    // transaction by itself after a failure, an inner begin throws RuntimeError, a commit fails,
    // and a rollback only closes its level, which has nothing left to undo.
    void begin();
    // The same for work that only reads: the outermost level is a deferred transaction, which
    // takes no lock until its first read and never keeps a writer from starting.
    void beginRead();
    void commit();
    void rollback();
    int transactionDepth() const { return m_depth; }

    // The largest value stored in an integer key column, only among values below `below` when it
    // is given; nothing when there is none. Inside a write transaction a key that is the table's
    // INTEGER PRIMARY KEY is looked up once, then followed through the rows this connection
    // inserts; an update or delete of the table, a rollback and the end of the transaction make
    // it be looked up again. Outside a write transaction, and once SQLite ended one by itself
    // after a failure, every call looks it up.
    std::optional<qint64> largestKey(
        const QString &table, const QString &column, std::optional<qint64> below = std::nullopt);

    // A column that holds values of an identifier; when `whereColumn` is named, only on the rows
    // whose `whereColumn` holds the text `whereText`.
    struct HeldColumn {
        QString table;
        QString column;
        QString whereColumn;
        QString whereText;
    };
    // The largest value that the columns hold for the identifier keyed by table.column (only values
    // below `below` when it is given); nothing when none holds one. `held` names the columns and
    // is called only when they are looked up. Inside a write transaction they are looked up once,
    // in one statement, and the answer then follows every value this connection writes into them,
    // whatever the statement: SQLite shows each row to the connection before it is inserted or
    // updated. A value deleted is not taken away, so that the answer is never below a value held.
    // Forgotten when the transaction ends or a level of it is rolled back, and never kept across
    // transactions: outside a write transaction, and once SQLite ended one by itself, every call
    // looks them up.
    std::optional<qint64> largestHeld(const QString &table, const QString &column,
        const std::function<std::vector<HeldColumn>()> &held, std::optional<qint64> below = std::nullopt);
    // Whether the identifier of table.column (named as it was asked for, without a bound) was
    // looked up in this write transaction: then `largest` is what its columns held at that moment,
    // before anything the transaction wrote since. A row whose identifier is above it was made
    // since, and holds only what the transaction wrote under it.
    bool largestWhenLookedUp(const QString &table, const QString &column, std::optional<qint64> &largest) const;

    // A number the program keeps under a name of its own for the rest of the write transaction:
    // for what no other connection can change while the transaction lasts. Null outside a write
    // transaction and once SQLite ended it by itself; empty until the caller first sets it;
    // forgotten when the outermost level ends, committed or rolled back.
    std::optional<qint64> *transactionNote(const QString &name);

    // SQLite's count of the commits other connections made to the file, which this connection
    // sees change between two reads exactly when one was made.
    qint64 dataVersion();

    // While `aside` is set, a text of at least kLongText characters bound to a statement is not
    // stored: it goes at the end of `aside`, and the statement is given in its place a blob that
    // tells its place there (a text is never bound as a blob). For a private database that only
    // shows what a save would write, which a text of megabytes would otherwise cross in UTF-8
    // several times; nothing may read such a text back. Null stores every text again.
    static constexpr qsizetype kLongText = 64 * 1024;
    void putLongTextsAside(QList<QString> *aside) { m_aside = aside; }
    // The blob that stands for the text at `place` of the texts put aside.
    static QByteArray asideMark(qsizetype place);

    // Registers on a SQLite connection what the program's statements rely on: the collation
    // UNICODE_NOCASE and LIKE without regard to case. False when SQLite refuses.
    static bool registerFunctions(sqlite3 *handle);

    // Answers the table or column name unchanged, or throws RuntimeError when it is not a plain
    // SQL name ([NAME] and "NAME" included): names are spliced into statements, values never.
    static const QString &checkedName(const QString &name);

    // The text with the LIKE wildcards % and _ (and the escape character itself) escaped by
    // '\'; use it with "LIKE ? ESCAPE '\'".
    static QString escapeLike(const QString &text);

private:
    // The statement of execute and scalar, prepared once per connection and run again with new
    // values (preparing costs more than running most of the program's statements); it has taken
    // its first step, whose answer is returned.
    PreparedStatement &reusable(const QString &sql, const QVariantList &params);
    std::shared_ptr<PreparedStatement> prepare(const QString &sql);
    // Binds the values and takes the first step; throws when SQLite refuses either.
    void start(PreparedStatement &statement, const QString &sql, const QVariantList &params);
    [[noreturn]] void fail(const QString &reason, const QString &sql) const;
    void run(const QString &sql);
    // The savepoint of an inner level, refused once SQLite ended the transaction.
    void beginLevel();
    // Whether the connection holds the write transaction the program began: not once SQLite ended
    // it by itself, although the program has not rolled it back yet.
    bool inWriteTransaction() const;
    // Counts the connection among those holding a write transaction open, or no longer.
    void setWriting(bool writing);
    // The keys followed in the write transaction are forgotten.
    void forgetKeys()
    {
        m_keys.clear();
        m_hookTables.clear();
    }
    void forgetNotes() { m_notes.clear(); }
    // The identifiers followed in the write transaction are forgotten, and SQLite shows the
    // connection no more rows.
    void forgetHeld();
    // The position of each column of a table, its names in upper case; empty for a table that
    // does not exist.
    const QStringList &columnsOf(const QString &table);
    static void rowWritten(void *self, sqlite3 *handle, int operation, const char *database, const char *table,
        long long oldRowid, long long newRowid);

    bool isRowidColumn(const QString &table, const QString &column);
    static void rowChanged(void *self, int operation, const char *database, const char *table, long long rowid);

    // A key column followed through the rows inserted in the write transaction.
    struct FollowedKey {
        QByteArray table; // upper case
        QString column; // upper case
        std::optional<qint64> below;
        std::optional<qint64> largest;
        // The names as last asked for, compared as they are before anything is made of them.
        QString givenTable;
        QString givenColumn;
    };

    // An identifier followed through the rows written in the write transaction.
    struct FollowedIdentifier {
        QString givenTable; // the names as asked for, compared as they are
        QString givenColumn;
        std::optional<qint64> below;
        std::optional<qint64> largest;
        std::optional<qint64> lookedUp; // the largest when looked up
    };
    // A column of a table the connection writes that holds a followed identifier: its position,
    // and the position of the column that must hold whereText (-1 for none); the rowid when the
    // column is the table's INTEGER PRIMARY KEY.
    struct HeldPlace {
        std::size_t identifier;
        int column;
        bool rowid;
        int whereColumn;
        QByteArray whereText; // UTF-8
    };
    struct WatchedTable {
        QByteArray name; // upper case
        std::vector<HeldPlace> places;
    };
    std::vector<FollowedIdentifier> m_identifiers;
    std::vector<WatchedTable> m_watched;
    // The tables SQLite has named to the connection, found by the address of the name it hands
    // over (the name is compared too, should the schema be read again): their place in m_watched,
    // or -1 for one that holds nothing followed. Emptied whenever m_watched changes.
    struct SeenTable {
        const char *address;
        QByteArray name;
        int watched;
    };
    std::vector<SeenTable> m_seenTables;
    QHash<QString, QStringList> m_columns; // per table in upper case

    QString m_path;
    QString m_connectionName;
    // The file and the files beside it while the connection is open, for isOpenDatabaseFile.
    quint64 m_held = 0;
    // The file found, as SQLite reads it for a connection that only reads; kept until it closes.
    std::unique_ptr<SqliteFoundFile> m_found;
    QSqlDatabase m_db;
    int m_depth = 0;
    bool m_writing = false; // the outermost level is a write transaction
    sqlite3 *m_handle = nullptr;
    std::vector<FollowedKey> m_keys;
    std::unordered_map<QString, std::optional<qint64>> m_notes;
    // Per table (upper case): its INTEGER PRIMARY KEY column in upper case, empty when it has none.
    QHash<QString, QString> m_rowidColumns;
    std::unordered_map<QString, std::shared_ptr<PreparedStatement>> m_statements;
    std::unordered_map<QString, std::shared_ptr<PreparedStatement>> m_readers;
    // The inserts by the hash of their table and list of columns.
    struct Insert {
        QString table;
        QStringList columns;
        std::shared_ptr<PreparedStatement> statement;
    };
    std::unordered_multimap<size_t, Insert> m_inserts;
    // The UTF-8 bytes of the texts of the row being inserted.
    std::vector<char> m_insertText;
    QList<QString> *m_aside = nullptr;
    // Whether a text bound now goes aside rather than into the row: the one answer both for the
    // room reserved for the row's encoded texts and for the binding, which writes none of its
    // bytes there.
    bool goesAside(const QString &text) const { return m_aside && text.size() >= kLongText; }
    // Binds the text put aside, when it is one to put aside.
    bool boundAside(sqlite3_stmt *statement, int index, const QString &text, int &bound);
    // For each table rows went into: the keys followed for it, found by the address of the name
    // SQLite hands the update hook (the name is compared too, should the schema be read again);
    // emptied whenever the keys change.
    struct HookTable {
        const char *address;
        QByteArray name;
        std::vector<std::size_t> keys;
    };
    std::vector<HookTable> m_hookTables;
    // Every statement prepared on the connection and maybe still held by a cursor: finalized
    // before the connection closes, which SQLite refuses while any is alive.
    std::vector<std::weak_ptr<PreparedStatement>> m_prepared;
    std::vector<std::weak_ptr<Database>> m_closedAlong;
};

// A short read of a consistent state, ended when the scope ends: keep it around the reads alone,
// since even a read transaction keeps another connection's commit waiting on a shared file.
class ReadTransaction {
public:
    explicit ReadTransaction(Database &db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

private:
    Database &m_db;
};

// Rolls back the level it began unless it was committed: what one operation changes is stored
// whole or not at all, also when an exception leaves the scope.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    Database &m_db;
    bool m_open = true;
};

} // namespace kelmo::platform
