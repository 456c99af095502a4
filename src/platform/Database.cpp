#include "Database.h"

#include "DatabaseFile.h"
#include "FoundFile.h"
#include "HeldFiles.h"
#include "NameOrder.h"
#include "RuntimeError.h"
#include "SqliteFoundFile.h"
#include "Text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelmo::platform {

namespace {

const QString kSource = QStringLiteral("Kelmo.Database");

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.constData());
    return nullptr;
}

int compareByName(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    const QString left = wholeFromUtf8(QByteArrayView(static_cast<const char *>(a), lengthA));
    const QString right = wholeFromUtf8(QByteArrayView(static_cast<const char *>(b), lengthB));
    return compareNames(left, right);
}

// LIKE with the wildcards % and _, an optional escape character, and letters compared without
// regard to case, accented ones included (SQLite's own LIKE folds ASCII letters only).
bool likeMatches(QStringView pattern, QStringView text, QChar escape)
{
    qsizetype p = 0;
    qsizetype t = 0;
    qsizetype starP = -1;
    qsizetype starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const QChar c = pattern[p];
            if (!escape.isNull() && c == escape && p + 1 < pattern.size()) {
                if (pattern[p + 1] == text[t]) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (c == QLatin1Char('%')) {
                starP = p++;
                starT = t;
                continue;
            } else if (c == QLatin1Char('_') || c == text[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP + 1;
        t = ++starT;
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

void likeWithoutCase(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto text = [](sqlite3_value *value) {
        return wholeFromUtf8(
            QByteArrayView(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value)))
            .toCaseFolded();
    };
    QChar escape;
    if (argc == 3) {
        const QString given = text(argv[2]);
        if (given.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = given[0];
    }
    sqlite3_result_int(context, likeMatches(text(argv[0]), text(argv[1]), escape) ? 1 : 0);
}

std::atomic<int> &busyMilliseconds()
{
    static std::atomic<int> milliseconds {kDefaultBusyTimeout};
    return milliseconds;
}

std::function<void()> &busyWaitObserver()
{
    static std::function<void()> observer;
    return observer;
}

std::function<void(int)> &busyWaitTurn()
{
    static std::function<void(int)> turn;
    return turn;
}

std::function<void()> &busyWaitEndObserver()
{
    static std::function<void()> observer;
    return observer;
}

// How many times the user ended the waits; a wait compares it with the count as it began.
std::atomic<int> &busyWaitsCancelled()
{
    static std::atomic<int> cancelled {0};
    return cancelled;
}

// What the last wait of the thread came to: given up for the user, and the connection waiting now
// (null between waits), whose statements are refused while its wait lets the windows run.
thread_local bool t_waitCancelled = false;
thread_local sqlite3 *t_waiting = nullptr;
// How many waits began on the thread, and whether a call into SQLite that may wait runs on it now.
thread_local quint64 t_waitsBegun = 0;
thread_local bool t_inCall = false;

// A call into SQLite that may wait for another connection's lock (a statement's preparation or step,
// a script, a copy's step): a wait that began within it is over when it returns, done or refused.
// A call made from what the wait lets run is inside the first and ends no wait of its own.
class WaitingCall {
public:
    WaitingCall()
        : m_outer(std::exchange(t_inCall, true))
        , m_waitsBefore(t_waitsBegun)
    {
    }
    ~WaitingCall()
    {
        t_inCall = m_outer;
        if (m_outer || t_waitsBegun == m_waitsBefore)
            return;
        if (const std::function<void()> &observer = busyWaitEndObserver()) {
            try {
                observer();
            } catch (...) {
                // The wait's window goes with the next wait's end.
            }
        }
    }
    WaitingCall(const WaitingCall &) = delete;
    WaitingCall &operator=(const WaitingCall &) = delete;

private:
    bool m_outer;
    quint64 m_waitsBefore;
};

std::atomic<int> &writeTransactions()
{
    static std::atomic<int> open {0};
    return open;
}

// SQLite's busy handler: tells the observer once when a wait begins, then pauses, more at each
// attempt as SQLite's own timeout does, until the program's busy timeout has passed.
int waitForLock(void *handle, int attempt)
{
    static thread_local QElapsedTimer waiting;
    static thread_local int cancelledBefore = 0;
    if (attempt == 0) {
        waiting.start();
        ++t_waitsBegun;
        t_waitCancelled = false;
        cancelledBefore = busyWaitsCancelled();
        tellBusyWait();
    }
    const auto cancelled = [] {
        t_waitCancelled = busyWaitsCancelled() != cancelledBefore;
        return t_waitCancelled;
    };
    const qint64 left = busyMilliseconds() - waiting.elapsed();
    if (left <= 0 || cancelled())
        return 0;
    static constexpr int kPauses[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int pause = int(qMin<qint64>(attempt < int(std::size(kPauses)) ? kPauses[attempt] : 100, left));
    if (const std::function<void(int)> &turn = busyWaitTurn()) {
        sqlite3 *const outer = std::exchange(t_waiting, static_cast<sqlite3 *>(handle));
        try {
            turn(pause);
        } catch (...) {
            // The wait goes on without its window.
        }
        t_waiting = outer;
    } else {
        sqlite3_sleep(pause);
    }
    return cancelled() ? 0 : 1;
}

// The windows answer while a connection waits for a lock, never with a statement of their own on
// it: SQLite's wait must not be re-entered, by whichever way a statement reaches the connection.
void refuseWhileWaiting(sqlite3 *handle, const QString &sql)
{
    if (handle && handle == t_waiting)
        throw RuntimeError(ErrorNumber::DatabaseBusy, kSource,
            QStringLiteral("A statement started while the connection waits for a lock [%1]").arg(sql));
}

// The error number of a statement SQLite refused: a lock kept past the wait and a write to a file
// that cannot be written are told apart from every other failure.
long errorNumberOf(int code, const QString &reason)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrorNumber::DatabaseBusy;
    case SQLITE_READONLY:
        return ErrorNumber::DatabaseReadOnly;
    case SQLITE_FULL:
        return ErrorNumber::DatabaseFull;
    default:
        return reason.contains(QLatin1String("no such table")) ? ErrorNumber::NoSuchTable
                                                               : ErrorNumber::DatabaseFailure;
    }
}

// Who holds the lock a statement of `handle` waited for past its wait, as far as this computer shows
// it: programs of this computer that only read the database (each holds SQLite's shared lock, none
// its reserved, pending or exclusive one), another program of this computer that writes it or holds
// it whole, or nobody seen here (another computer, through a shared folder). Read from the system's
// table of locks, since a descriptor of the file opened to ask would drop this process's locks on it
// when closed. A database in WAL mode never keeps a writer waiting for its readers.
enum class LockHolder { NoneSeen, LocalReaders, LocalWriter };

LockHolder lockHolder(sqlite3 *handle)
{
    const char *file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (!file || !*file || ::access((QByteArray(file) + "-wal").constData(), F_OK) == 0)
        return LockHolder::NoneSeen;
    struct stat info = {};
    if (::stat(file, &info) != 0)
        return LockHolder::NoneSeen;
    // SQLite's lock bytes, as its file layer on this system places them.
    constexpr qint64 kPendingByte = 0x40000000;
    constexpr qint64 kSharedFirst = kPendingByte + 2;
    constexpr qint64 kSharedLast = kSharedFirst + 510 - 1;
    const QByteArray identity = QByteArray::number(qulonglong(major(info.st_dev)), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(qulonglong(minor(info.st_dev)), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(qulonglong(info.st_ino));
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return LockHolder::NoneSeen;
    const QByteArray own = QByteArray::number(qint64(::getpid()));
    bool readers = false;
    // Each line: "N: POSIX ADVISORY READ pid maj:min:inode start end"; a lock still waited for has
    // "->" before its kind, and holds nothing yet.
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || fields.at(1) == "->" || fields.at(5) != identity || fields.at(4) == own)
            continue;
        const qint64 start = fields.at(6).toLongLong();
        const qint64 end = fields.at(7) == "EOF" ? std::numeric_limits<qint64>::max() : fields.at(7).toLongLong();
        if (end < kPendingByte || start > kSharedLast)
            continue;
        if (fields.at(3) != "READ")
            return LockHolder::LocalWriter;
        readers = readers || (start <= kSharedLast && end >= kSharedFirst);
    }
    return readers ? LockHolder::LocalReaders : LockHolder::NoneSeen;
}

// Who kept the lock that a statement of `handle` was refused for, looked up while the connection
// has its file open; nobody when the user ended the wait, which is told as the user's own.
LockHolder refusingHolder(sqlite3 *handle)
{
    return t_waitCancelled ? LockHolder::NoneSeen : lockHolder(handle);
}

// A lock kept past the wait, told by who kept it (refusingHolder), or as the user's own when the
// user ended the wait.
[[noreturn]] void throwBusy(LockHolder holder, const QString &description)
{
    const long number = ErrorNumber::DatabaseBusy;
    if (t_waitCancelled) {
        t_waitCancelled = false;
        throw DatabaseWaitCancelled(number, kSource, description + QStringLiteral(" (the wait was cancelled)"));
    }
    switch (holder) {
    case LockHolder::LocalReaders:
        throw DatabaseBeingRead(number, kSource, description + QStringLiteral(" (held by programs reading it)"));
    case LockHolder::LocalWriter:
        throw DatabaseHeldLocally(
            number, kSource, description + QStringLiteral(" (held by another program of this computer)"));
    case LockHolder::NoneSeen:
        break;
    }
    throw RuntimeError(number, kSource, description);
}

// A statement of `handle` that SQLite refused, with its number; a lock kept past the wait is told as
// throwBusy tells it.
[[noreturn]] void throwRefused(sqlite3 *handle, int code, const QString &reason, const QString &description)
{
    const long number = errorNumberOf(code, reason);
    if (number == ErrorNumber::DatabaseBusy)
        throwBusy(refusingHolder(handle), description);
    throw RuntimeError(number, kSource, description);
}

// Why a database file could not be read when it was opened: another program's lock held past the
// wait, a journal left by a writer killed mid-transaction that a connection that only reads cannot
// play back, or a file that is no database; anything else is a failure.
long openingFailureNumber(int code)
{
    if (code == SQLITE_READONLY_ROLLBACK)
        return ErrorNumber::DatabaseNeedsRecovery;
    if (code == SQLITE_READONLY_RECOVERY)
        return ErrorNumber::SharedMemoryNeedsRecovery;
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrorNumber::DatabaseBusy;
    case SQLITE_NOTADB:
        return ErrorNumber::NotADatabase;
    default:
        return ErrorNumber::DatabaseFailure;
    }
}

// Write permission by the mode, for the superuser too, and by the system for this user.
bool writableEntry(const QByteArray &path)
{
    struct stat info = {};
    if (::stat(path.constData(), &info) != 0)
        return false;
    return (info.st_mode & 0222) != 0 && ::access(path.constData(), W_OK) == 0;
}

QString nextConnectionName()
{
    static std::atomic<int> counter {0};
    return QStringLiteral("kelmo-db-%1").arg(++counter);
}

// Every connection of this process still open, closed when the application object goes, before
// Qt's registry of connections goes after it: closed later, a connection would find it gone. Kept
// apart from the static objects that end with the process.
struct OpenConnections {
    std::mutex lock;
    std::vector<Database *> open;
    bool closedWithTheApplication = false;
};

OpenConnections &openConnections()
{
    static auto *const connections = new OpenConnections;
    return *connections;
}

void closeOpenConnections()
{
    std::vector<Database *> open;
    {
        OpenConnections &connections = openConnections();
        const std::lock_guard<std::mutex> held(connections.lock);
        open = connections.open;
        connections.closedWithTheApplication = false;
    }
    // Each closes in turn, unless closed along with one before it.
    for (Database *db : open) {
        bool stillOpen = false;
        {
            OpenConnections &connections = openConnections();
            const std::lock_guard<std::mutex> held(connections.lock);
            stillOpen = std::find(connections.open.cbegin(), connections.open.cend(), db) != connections.open.cend();
        }
        if (stillOpen)
            db->close();
    }
}

void countOpen(Database *db)
{
    OpenConnections &connections = openConnections();
    const std::lock_guard<std::mutex> held(connections.lock);
    connections.open.push_back(db);
    if (!connections.closedWithTheApplication && QCoreApplication::instance()) {
        qAddPostRoutine(closeOpenConnections);
        connections.closedWithTheApplication = true;
    }
}

void countClosed(Database *db)
{
    OpenConnections &connections = openConnections();
    const std::lock_guard<std::mutex> held(connections.lock);
    std::erase(connections.open, db);
}

// The text of a column as SQLite holds it, in UTF-8: no conversion by SQLite on the way.
QString columnText(sqlite3_stmt *statement, int index)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, index));
    return wholeFromUtf8(QByteArrayView(text, sqlite3_column_bytes(statement, index)));
}

// The value of a column of the current row, of the types the program has always read: whole
// numbers as qlonglong, reals as double, texts as QString, blobs as QByteArray and NULL as a null
// QString value.
QVariant columnValue(sqlite3_stmt *statement, int index)
{
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, index));
    case SQLITE_BLOB:
        return QByteArray(
            static_cast<const char *>(sqlite3_column_blob(statement, index)), sqlite3_column_bytes(statement, index));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return columnText(statement, index);
    }
}

// A value that stands for no value: a null variant, or a null text, byte array, date or time.
bool isNullValue(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return static_cast<const QDateTime *>(value.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate *>(value.constData())->isNull();
    case QMetaType::QTime:
        return static_cast<const QTime *>(value.constData())->isNull();
    default:
        return false;
    }
}

// The names the program gives are mostly its own constants, held where the kept copies are: those
// match without their characters being compared.
// A table or column name without the quotes or brackets a statement may need.
QString unquotedName(const QString &name)
{
    if (name.size() > 1
        && ((name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            || (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))))
        return name.mid(1, name.size() - 2);
    return name;
}

// Whether a statement changes the schema (tables made, changed or dropped).
bool changesSchema(const QString &sql)
{
    const QStringView text = QStringView(sql).trimmed();
    for (const char *word : {"ALTER", "CREATE", "DROP"}) {
        if (text.startsWith(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool sameKeptName(const QString &kept, const QString &given)
{
    return kept.size() == given.size() && (kept.constData() == given.constData() || kept == given);
}

// At most this many bytes of UTF-8 for a text of that many UTF-16 code units.
constexpr qsizetype utf8Room(qsizetype units)
{
    return 3 * units;
}

// Texts are bound in UTF-8, the database's own encoding, so that SQLite converts nothing. A lone
// surrogate, which no encoding can hold, is written as U+FFFD. Answers the number of bytes
// written to `to`, which has utf8Room(text.size()) bytes.
qsizetype encodeText(QStringView text, char *to)
{
    // Most of what is stored is ASCII, copied eight characters at a time; a character of the basic
    // plane is written here; a surrogate, paired or lone, goes through the encoder alone.
    const char16_t *from = text.utf16();
    const char16_t *const end = from + text.size();
    char *out = to;
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    while (from != end) {
#if defined(__SSE2__)
        const __m128i nonAscii = _mm_set1_epi16(short(0xff80));
        const __m128i zero = _mm_setzero_si128();
        // The ASCII characters before the first other one are written too: `to` has room for
        // eight bytes more wherever eight characters are left.
        while (end - from >= 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
            const int ascii = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, nonAscii), zero));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(units, units));
            const int run = ascii == 0xffff ? 8 : std::countr_one(unsigned(ascii)) / 2;
            from += run;
            out += run;
            if (run < 8)
                break;
        }
        if (from == end)
            break;
#endif
        const char16_t unit = *from;
        if (unit < 0x80) {
            *out++ = char(unit);
            ++from;
        } else if (unit < 0x800) {
            *out++ = char(0xc0 | (unit >> 6));
            *out++ = char(0x80 | (unit & 0x3f));
            ++from;
        } else if (QChar::isSurrogate(unit)) {
            const qsizetype units
                = QChar::isHighSurrogate(unit) && end - from > 1 && QChar::isLowSurrogate(from[1]) ? 2 : 1;
            out = encoder.appendToBuffer(out, QStringView(from, units));
            from += units;
        } else {
            *out++ = char(0xe0 | (unit >> 12));
            *out++ = char(0x80 | ((unit >> 6) & 0x3f));
            *out++ = char(0x80 | (unit & 0x3f));
            ++from;
        }
    }
    return out - to;
}

// The bytes are made on the stack for short texts; SQLite copies them.
int bindText(sqlite3_stmt *statement, int index, QStringView text)
{
    QVarLengthArray<char, 512> bytes(utf8Room(text.size()));
    const qsizetype length = encodeText(text, bytes.data());
    return sqlite3_bind_text64(
        statement, index, bytes.constData(), sqlite3_uint64(length), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Binds a value as the connection has always stored it: texts as text, whole numbers and truth
// values as integers, dates with times in ISO form, anything else as its text.
int bindValue(sqlite3_stmt *statement, int index, const QVariant &given)
{
    if (isNullValue(given))
        return sqlite3_bind_null(statement, index);
    switch (given.typeId()) {
    case QMetaType::QByteArray: {
        const auto *bytes = static_cast<const QByteArray *>(given.constData());
        return sqlite3_bind_blob(statement, index, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, index, given.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, given.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, given.toLongLong());
    case QMetaType::QDateTime:
        return bindText(statement, index, given.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindText(statement, index, given.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    case QMetaType::QString:
        return bindText(statement, index, *static_cast<const QString *>(given.constData()));
    default:
        return bindText(statement, index, given.toString());
    }
}

} // namespace

void setBusyTimeout(int milliseconds)
{
    busyMilliseconds() = qMax(0, milliseconds);
}

int busyTimeout()
{
    return busyMilliseconds();
}

void setBusyWaitObserver(std::function<void()> observer)
{
    busyWaitObserver() = std::move(observer);
}

void setBusyWaitEndObserver(std::function<void()> observer)
{
    busyWaitEndObserver() = std::move(observer);
}

void setBusyWaitTurn(std::function<void(int milliseconds)> turn)
{
    busyWaitTurn() = std::move(turn);
}

void cancelBusyWait()
{
    ++busyWaitsCancelled();
}

void tellBusyWait()
{
    if (const std::function<void()> &observer = busyWaitObserver()) {
        try {
            observer();
        } catch (...) {
            // The wait goes on without its window.
        }
    }
}

int openWriteTransactions()
{
    return writeTransactions();
}

WriteAccess writeAccess(const QString &path)
{
    // SQLite keeps its journal beside the file that a link leads to, so that file's folder counts:
    // both are looked at by the system's own bytes for them, whatever their encoding.
    const QByteArray named = QFile::encodeName(path);
    const QByteArray real = realPathOf(named);
    const QByteArray file = real.isEmpty() ? named : real;
    struct stat info = {};
    if (::stat(file.constData(), &info) == 0 && !writableEntry(file))
        return WriteAccess::FileReadOnly;
    const qsizetype slash = file.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArrayLiteral(".")
        : slash == 0                    ? QByteArrayLiteral("/")
                                        : file.left(slash);
    if (!writableEntry(folder))
        return WriteAccess::FolderReadOnly;
    return WriteAccess::Writable;
}

PreparedStatement::~PreparedStatement()
{
    finalize();
}

void PreparedStatement::finalize()
{
    if (statement)
        sqlite3_finalize(statement);
    statement = nullptr;
}

Cursor::Cursor(std::shared_ptr<PreparedStatement> statement)
    : m_statement(std::move(statement))
    , m_columnCount(sqlite3_column_count(m_statement->statement))
{
}

Cursor::~Cursor()
{
    release();
}

Cursor::Cursor(Cursor &&other) noexcept
    : m_statement(std::move(other.m_statement))
    , m_columnCount(other.m_columnCount)
    , m_columns(std::move(other.m_columns))
    , m_onRow(other.m_onRow)
{
}

Cursor &Cursor::operator=(Cursor &&other) noexcept
{
    if (this != &other) {
        release();
        m_statement = std::move(other.m_statement);
        m_columnCount = other.m_columnCount;
        m_columns = std::move(other.m_columns);
        m_onRow = other.m_onRow;
    }
    return *this;
}

void Cursor::release()
{
    if (!m_statement)
        return;
    // Resetting lets SQLite drop the statement's read lock before the connection reuses it.
    if (m_statement->statement)
        sqlite3_reset(m_statement->statement);
    m_statement->busy = false;
    m_statement.reset();
}

bool Cursor::next()
{
    if (!m_statement)
        return m_onRow = false;
    sqlite3_stmt *statement = m_statement->statement;
    if (!statement)
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource, QStringLiteral("The database is closed"));
    int step = m_statement->firstStep;
    m_statement->firstStep = 0;
    if (step == 0) {
        const WaitingCall call;
        step = sqlite3_step(statement);
    }
    if (step == SQLITE_ROW)
        return m_onRow = true;
    m_onRow = false;
    if (step == SQLITE_DONE)
        return false;
    const QString reason = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement)));
    const int code = sqlite3_extended_errcode(sqlite3_db_handle(statement));
    const QString sql = QString::fromUtf8(sqlite3_sql(statement));
    sqlite3 *handle = sqlite3_db_handle(statement);
    release();
    throwRefused(handle, code, reason, QStringLiteral("%1 [%2]").arg(reason, sql));
}

int Cursor::columnIndex(const QString &column) const
{
    const auto known = m_columns.constFind(column);
    if (known != m_columns.constEnd())
        return *known;
    // As the names of a result were always matched: without regard to case, and "TABLE.COLUMN"
    // as the column of that table.
    int index = -1;
    const qsizetype dot = column.indexOf(QLatin1Char('.'));
    for (int i = 0; i < m_columnCount && index < 0 && m_statement && m_statement->statement; ++i) {
        const QString name = columnName(i);
        if (column.compare(name, Qt::CaseInsensitive) == 0)
            index = i;
        else if (dot >= 0 && QStringView(column).mid(dot + 1).compare(name, Qt::CaseInsensitive) == 0) {
            const auto *table = static_cast<const QChar *>(sqlite3_column_table_name16(m_statement->statement, i));
            if (table
                && QStringView(column).left(dot).compare(QString(table).remove(QLatin1Char('"')), Qt::CaseInsensitive)
                    == 0)
                index = i;
        }
    }
    m_columns.insert(column, index);
    return index;
}

bool Cursor::hasColumn(const QString &column) const
{
    return columnIndex(column) >= 0;
}

int Cursor::columnCount() const
{
    return m_columnCount;
}

QString Cursor::columnName(int index) const
{
    if (!m_statement || !m_statement->statement || index < 0 || index >= m_columnCount)
        return {};
    return QString(static_cast<const QChar *>(sqlite3_column_name16(m_statement->statement, index)))
        .remove(QLatin1Char('"'));
}

QVariant Cursor::value(const QString &column) const
{
    const int index = columnIndex(column);
    if (index < 0)
        throw RuntimeError(
            ErrorNumber::InvalidArgument, kSource, QStringLiteral("No column '%1' in the result").arg(column));
    return value(index);
}

QVariant Cursor::valueIfPresent(const QString &column) const
{
    const int index = columnIndex(column);
    if (index < 0) {
        if (!m_onRow)
            throw RuntimeError(ErrorNumber::InvalidArgument, kSource, QStringLiteral("No current row"));
        return {};
    }
    return value(index);
}

sqlite3_stmt *Cursor::current(int index) const
{
    if (!m_onRow || !m_statement || !m_statement->statement)
        throw RuntimeError(ErrorNumber::InvalidArgument, kSource, QStringLiteral("No current row"));
    if (index < 0 || index >= m_columnCount)
        throw RuntimeError(
            ErrorNumber::InvalidArgument, kSource, QStringLiteral("No column %1 in the result").arg(index));
    return m_statement->statement;
}

QVariant Cursor::value(int index) const
{
    return columnValue(current(index), index);
}

Cursor::Kind Cursor::kind(int index) const
{
    switch (sqlite3_column_type(current(index), index)) {
    case SQLITE_NULL:
        return Kind::Null;
    case SQLITE_INTEGER:
        return Kind::Integer;
    case SQLITE_FLOAT:
        return Kind::Real;
    case SQLITE_BLOB:
        return Kind::Blob;
    default:
        return Kind::Text;
    }
}

qint64 Cursor::integer(int index) const
{
    return sqlite3_column_int64(current(index), index);
}

double Cursor::real(int index) const
{
    return sqlite3_column_double(current(index), index);
}

QString Cursor::text(int index) const
{
    sqlite3_stmt *statement = current(index);
    return sqlite3_column_type(statement, index) == SQLITE_NULL ? QString() : columnText(statement, index);
}

QByteArrayView Cursor::bytes(int index) const
{
    sqlite3_stmt *statement = current(index);
    // The value first, then its length, as SQLite asks: the length is then that of the bytes given.
    const auto *data = sqlite3_column_type(statement, index) == SQLITE_BLOB
        ? static_cast<const char *>(sqlite3_column_blob(statement, index))
        : reinterpret_cast<const char *>(sqlite3_column_text(statement, index));
    return QByteArrayView(data, sqlite3_column_bytes(statement, index));
}

Database::Database(const QString &path, OpenMode mode)
    : Database(FoundFile(path), path, mode)
{
}

Database::Database(const FoundFile &found, const QString &path, OpenMode mode)
    : m_path(path)
    , m_connectionName(nextConnectionName())
{
    if (path.isEmpty())
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource, QStringLiteral("No database file was named"));
    // The system would open the part of the name before a NUL.
    if (holdsNul(path) || found.refusal() == FileRefusal::HoldsNul)
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource,
            QStringLiteral("'%1' holds a NUL character, which no file name can hold").arg(path));
    const bool stands = found.descriptor() >= 0;
    if (stands && S_ISDIR(found.status().st_mode))
        throw RuntimeError(
            ErrorNumber::DatabaseFailure, kSource, QStringLiteral("'%1' is a folder, not a database file").arg(path));
    if (mode != OpenMode::Create && !stands)
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource,
            found.refusal() == FileRefusal::Missing
                ? QStringLiteral("The database file '%1' does not exist").arg(path)
                : QStringLiteral("The database file '%1' cannot be reached: %2")
                      .arg(path, QString::fromLocal8Bit(std::strerror(found.error()))));
    // SQLite shares its locks between its connections to one file, but a connection to a file it
    // keeps beside an open database would close it beside SQLite and drop them; a pipe or a device
    // is no database. A name that leads to nothing yet is one to be made.
    if (found.held() == HeldKind::Companion
        || (!stands && mode == OpenMode::Create && heldKindOf(path) == HeldKind::Companion))
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource,
            QStringLiteral("'%1' is a file SQLite keeps beside a database this program has open").arg(path));
    if (stands && !S_ISREG(found.status().st_mode))
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource, QStringLiteral("'%1' is not a plain file").arg(path));

    SqliteFoundFile::install();
    const bool second = mode == OpenMode::SecondDatabase || mode == OpenMode::SecondDatabaseAsItsFile;
    const bool readOnly = mode == OpenMode::ReadOnly || second;
    // A database of others is read as the file found, its journal and log looked for in the
    // folder it was found in, whatever has been put at the names on its path since (see
    // SqliteFoundFile). The open database itself SQLite shares between its connections, and the
    // program's own database is SQLite's alone, with its files beside it.
    if (stands && second && found.allowed()) {
        m_found = std::make_unique<SqliteFoundFile>(found.systemName(),
            mode == OpenMode::SecondDatabaseAsItsFile ? SqliteFoundFile::Reading::AsItsFile
                                                      : SqliteFoundFile::Reading::Shared);
        if (!m_found->valid())
            throw RuntimeError(ErrorNumber::DatabaseFailure, kSource,
                QStringLiteral("'%1' is no longer the file that was found at its name: %2")
                    .arg(path, QString::fromLocal8Bit(std::strerror(m_found->error()))));
    }

    countOpen(this);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    const QString busy = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeout());
    m_db.setConnectOptions(readOnly ? busy + QStringLiteral(";QSQLITE_OPEN_READONLY") : busy);
    // The file found is the file opened, whatever has been put at the name given since: SQLite is
    // given the name of the descriptor that found it, which it follows to the file's own path (it
    // opens no link itself), and never makes a file there. A file found and then removed from
    // every folder is not opened at all.
    if (m_found) {
        m_db.setConnectOptions(busy + QStringLiteral(";QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        m_db.setDatabaseName(m_found->uri());
    } else if (stands) {
        m_db.setConnectOptions(busy + QStringLiteral(";QSQLITE_OPEN_URI")
            + (readOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
        m_db.setDatabaseName(
            QStringLiteral("file:%1?mode=%2")
                .arg(QString::fromLatin1(found.systemName()), readOnly ? QStringLiteral("ro") : QStringLiteral("rw")));
    } else {
        m_db.setDatabaseName(path);
    }
    // A file the layer refused is the cause, whatever SQLite made of it: a journal it could not
    // open is, to SQLite, one left by a writer stopped mid-change. A lock kept past the wait is told
    // by who kept it, as a statement's is, looked up before the connection lets the file go.
    const auto failOpening = [this](long number, const QString &description) {
        const std::optional<SqliteFoundFile::Refusal> refused = m_found ? m_found->refusal() : std::nullopt;
        const LockHolder holder = number == ErrorNumber::DatabaseBusy && !refused && m_db.isOpen()
            ? refusingHolder(sqliteHandle(m_db))
            : LockHolder::NoneSeen;
        close();
        if (refused)
            throw SecondDatabaseRefused(ErrorNumber::FoundFileRefused, kSource,
                description + QStringLiteral(" (refused: '%1')").arg(QFile::decodeName(refused->path)), *refused);
        if (number == ErrorNumber::DatabaseBusy)
            throwBusy(holder, description);
        throw RuntimeError(number, kSource, description);
    };
    if (!m_db.open()) {
        const QString reason = m_db.lastError().text();
        failOpening(ErrorNumber::DatabaseFailure, QStringLiteral("Cannot open '%1': %2").arg(path, reason));
    }
    if (!registerFunctions(sqliteHandle(m_db))) {
        close();
        throw RuntimeError(
            ErrorNumber::DatabaseFailure, kSource, QStringLiteral("Cannot prepare the connection to '%1'").arg(path));
    }
    // SQLite reads the file header lazily; reading the schema version proves it is a database. It
    // waits for another program's lock as every statement does, with the wait window.
    m_handle = sqliteHandle(m_db);
    sqlite3_busy_handler(m_handle, waitForLock, m_handle);
    char *message = nullptr;
    int readable;
    {
        const WaitingCall call;
        readable = sqlite3_exec(m_handle, "PRAGMA schema_version", nullptr, nullptr, &message);
    }
    if (readable != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(m_handle);
        const QString reason = QString::fromUtf8(message ? message : sqlite3_errmsg(m_handle));
        sqlite3_free(message);
        failOpening(openingFailureNumber(code),
            QStringLiteral("'%1' cannot be read as a database (SQLite code %2): %3").arg(path).arg(code).arg(reason));
    }
    sqlite3_update_hook(m_handle, &Database::rowChanged, this);
    // The names of the files beside it are SQLite's own: those of the file it opened, links
    // followed. A database in memory has none.
    const char *opened = sqlite3_db_filename(m_handle, "main");
    if (opened && *opened) {
        const QByteArray file(opened);
        m_held = holdDatabaseFile(file, {file + "-journal", file + "-wal", file + "-shm"});
    }
}

namespace {

// Gives a whole file a new name only where nothing stands at it, never following a link: in one
// step where the file system can rename without replacing; else through a second name made where
// nothing stands and the first removed; on a file system that can do neither, by a plain rename
// once nothing is found at the name. Every way gives the file its name in one step, so nothing
// half-written ever stands there; the last leaves only the moment between the look and the rename
// to a file another program would make at that very name. False with errno set (EEXIST when
// something stands there) when the file keeps its name.
bool moveWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
    struct stat standing = {};
    if (::lstat(to.constData(), &standing) == 0) {
        errno = EEXIST;
        return false;
    }
    return errno == ENOENT && ::rename(from.constData(), to.constData()) == 0;
}

} // namespace

bool Database::isOpenDatabaseFile(const QString &path)
{
    return isHeldDatabaseFile(path);
}

bool Database::isOpenDatabaseFile(const QByteArray &path)
{
    return isHeldDatabaseFile(path);
}

bool Database::inWriteAheadLog()
{
    return scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive)
        == 0;
}

bool Database::leaveWriteAheadLog()
{
    if (!inWriteAheadLog())
        return true;
    // Another connection that has the file open keeps it in WAL mode: no wait changes that.
    sqlite3_busy_handler(m_handle, nullptr, nullptr);
    QString mode;
    try {
        mode = scalar(QStringLiteral("PRAGMA journal_mode = DELETE")).toString();
    } catch (const RuntimeError &) {
        // Refused while another connection has the file open; the mode is as it was.
    }
    sqlite3_busy_handler(m_handle, waitForLock, m_handle);
    return mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) == 0;
}

QString Database::incompleteCopyName(const QString &target)
{
    return target + QStringLiteral(".incomplete");
}

bool Database::removeIncompleteCopy(const QString &target)
{
    // Only a plain file of one name that this user made: what a copy killed half-written leaves.
    const QByteArray name = QFile::encodeName(incompleteCopyName(target));
    struct stat left = {};
    if (::lstat(name.constData(), &left) != 0 || !S_ISREG(left.st_mode) || left.st_nlink != 1
        || left.st_uid != ::geteuid())
        return false;
    return ::unlink(name.constData()) == 0;
}

bool Database::completeCopy(const QString &target)
{
    return moveWithoutReplacing(QFile::encodeName(incompleteCopyName(target)), QFile::encodeName(target));
}

bool Database::copyCommittedTo(const QString &target) const
{
    bool full = false;
    const auto failure = [&](const QString &reason) {
        return RuntimeError(full ? ErrorNumber::DatabaseFull : ErrorNumber::DatabaseFailure, kSource,
            QStringLiteral("No copy of '%1' could be made at '%2': %3").arg(m_path, target, reason));
    };
    struct stat database = {};
    if (::stat(QFile::encodeName(m_path).constData(), &database) != 0)
        throw failure(QString::fromLocal8Bit(std::strerror(errno)));
    const QByteArray targetName = QFile::encodeName(target);
    struct stat standing = {};
    if (::lstat(targetName.constData(), &standing) == 0)
        return false;
    // The copy is written under a name of its own beside the target, only where nothing stands
    // (a link is never followed), readable by its owner alone until it is whole; then it gets the
    // database's group, where this user may give it, and its permissions, and only then its name,
    // where still nothing stands: a copy cut short never stands at the target.
    const QByteArray temporaryName = QFile::encodeName(incompleteCopyName(target));
    struct Made {
        int fd = -1;
        ~Made()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } made;
    made.fd = ::open(temporaryName.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (made.fd < 0) {
        if (errno == EEXIST)
            return false;
        throw failure(QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat madeInfo = {};
    [[maybe_unused]] const int grouped = fchown(made.fd, uid_t(-1), database.st_gid);
    if (fstat(made.fd, &madeInfo) != 0)
        throw failure(QString::fromLocal8Bit(std::strerror(errno)));
    // A name is removed after a failure only while it still leads to the file made here.
    const auto leadsToMade = [&](const QByteArray &name) {
        struct stat now = {};
        return ::lstat(name.constData(), &now) == 0 && now.st_dev == madeInfo.st_dev && now.st_ino == madeInfo.st_ino;
    };

    struct Connection {
        sqlite3 *handle = nullptr;
        ~Connection() { sqlite3_close_v2(handle); }
    } source, copy;
    // SQLite keeps the descriptor of a connection that closes while another connection of this
    // process holds a lock on the file, and closes it only once the last lock is released.
    int code = sqlite3_open_v2(QFile::encodeName(m_path).constData(), &source.handle, SQLITE_OPEN_READONLY, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_busy_timeout(source.handle, busyTimeout());
        code = sqlite3_open_v2(
            temporaryName.constData(), &copy.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    }
    QString reason;
    if (code == SQLITE_OK && !leadsToMade(temporaryName)) {
        code = SQLITE_CANTOPEN;
        reason = QStringLiteral("another file took its name");
    }
    // The copy's journal stays in memory: no file is made beside it.
    if (code == SQLITE_OK)
        code = sqlite3_exec(copy.handle, "PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(copy.handle, "main", source.handle, "main");
        if (!backup) {
            code = sqlite3_errcode(copy.handle);
        } else {
            const int stepped = sqlite3_backup_step(backup, -1);
            code = sqlite3_backup_finish(backup);
            if (stepped != SQLITE_DONE && stepped != SQLITE_OK)
                code = stepped;
        }
    }
    sqlite3_close_v2(copy.handle);
    copy.handle = nullptr;
    if (code == SQLITE_OK && (fchmod(made.fd, database.st_mode & 0777) != 0 || fsync(made.fd) != 0)) {
        code = SQLITE_IOERR;
        reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    bool taken = false;
    if (code == SQLITE_OK && !leadsToMade(temporaryName)) {
        code = SQLITE_CANTOPEN;
        reason = QStringLiteral("another file took its name");
    }
    if (code == SQLITE_OK && !moveWithoutReplacing(temporaryName, targetName)) {
        taken = errno == EEXIST;
        code = SQLITE_CANTOPEN;
        reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (code == SQLITE_OK) {
        if (leadsToMade(temporaryName))
            ::unlink(temporaryName.constData());
        return true;
    }
    if (reason.isEmpty())
        reason = QString::fromUtf8(sqlite3_errstr(code));
    full = (code & 0xff) == SQLITE_FULL;
    if (leadsToMade(temporaryName))
        ::unlink(temporaryName.constData());
    if (taken)
        return false;
    throw failure(reason);
}

void Database::backupInto(const QString &target, const CopyProgress &progress)
{
    if (!m_handle)
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource, QStringLiteral("'%1' is not open").arg(m_path));
    struct Connection {
        sqlite3 *handle = nullptr;
        ~Connection() { sqlite3_close_v2(handle); }
    } copy;
    // The file the caller made, never one put at its name through a link; its journal stays in
    // memory, so that nothing is made beside it.
    int code = sqlite3_open_v2(
        QFile::encodeName(target).constData(), &copy.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_exec(copy.handle, "PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr);
    // One read transaction holds the source across the whole backup: every step reads the same
    // committed state, so the copy ends whatever its owner commits meanwhile. Without it each step
    // takes a read of its own and the backup begins again at its first page whenever the source
    // changed (or, reading a log whose shared memory it may not write, at every step).
    struct Snapshot {
        sqlite3 *handle = nullptr;
        ~Snapshot()
        {
            if (handle && !sqlite3_get_autocommit(handle))
                sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    } snapshot;
    if (code == SQLITE_OK) {
        code = sqlite3_exec(m_handle, "BEGIN", nullptr, nullptr, nullptr);
        if (code == SQLITE_OK) {
            snapshot.handle = m_handle;
            code = sqlite3_exec(m_handle, "SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr);
        }
    }
    if (code == SQLITE_OK) {
        sqlite3_backup *backup = sqlite3_backup_init(copy.handle, "main", m_handle, "main");
        if (!backup) {
            code = sqlite3_errcode(copy.handle);
        } else {
            // A few megabytes at a step, so that whoever waits sees the copy go on.
            constexpr int kPagesAtAStep = 1024;
            int stepped = SQLITE_OK;
            do {
                stepped = sqlite3_backup_step(backup, kPagesAtAStep);
                if (progress && (stepped == SQLITE_OK || stepped == SQLITE_DONE)) {
                    const int pages = sqlite3_backup_pagecount(backup);
                    progress(pages - sqlite3_backup_remaining(backup), pages);
                }
            } while (stepped == SQLITE_OK);
            code = sqlite3_backup_finish(backup);
            if (stepped != SQLITE_DONE)
                code = stepped;
        }
    }
    // A source in WAL mode hands the copy its header's versions: the copy is put back to a rollback
    // journal, so that reading it makes no file beside it.
    if (code == SQLITE_OK)
        code = sqlite3_exec(copy.handle, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        const QString reason = QString::fromUtf8(sqlite3_errstr(code));
        // The source's own failure is the cause: a lock kept past the wait, a log that cannot be read.
        const int sourceCode = sqlite3_extended_errcode(m_handle);
        const int told = (sourceCode & 0xff) != SQLITE_OK && (sourceCode & 0xff) != SQLITE_ROW
                && (sourceCode & 0xff) != SQLITE_DONE
            ? sourceCode
            : code;
        const QString description
            = QStringLiteral("'%1' could not be copied (SQLite code %2): %3").arg(m_path).arg(told).arg(reason);
        // The copy's own disk full, which the source has no part in.
        if ((told & 0xff) == SQLITE_FULL)
            throw RuntimeError(ErrorNumber::DatabaseFull, kSource, description);
        if (const std::optional<SqliteFoundFile::Refusal> refused = m_found ? m_found->refusal() : std::nullopt)
            throw SecondDatabaseRefused(ErrorNumber::FoundFileRefused, kSource,
                description + QStringLiteral(" (refused: '%1')").arg(QFile::decodeName(refused->path)), *refused);
        throw RuntimeError(openingFailureNumber(told), kSource, description);
    }
}

bool Database::readAsItsFile() const
{
    return m_found && m_found->asItsFile();
}

bool Database::registerFunctions(sqlite3 *handle)
{
    return handle && sqlite3_create_collation(handle, kNameCollation, SQLITE_UTF8, nullptr, compareByName) == SQLITE_OK
        && sqlite3_create_function(
               handle, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeWithoutCase, nullptr, nullptr)
        == SQLITE_OK
        && sqlite3_create_function(
               handle, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, likeWithoutCase, nullptr, nullptr)
        == SQLITE_OK;
}

Database::~Database()
{
    close();
}

bool Database::isOpen() const
{
    return m_db.isOpen();
}

void Database::closeAlong(const std::shared_ptr<Database> &other)
{
    m_closedAlong.push_back(other);
}

void Database::close()
{
    for (const std::weak_ptr<Database> &along : std::exchange(m_closedAlong, {})) {
        if (const std::shared_ptr<Database> other = along.lock())
            other->close();
    }
    if (m_connectionName.isEmpty())
        return;
    for (const std::weak_ptr<PreparedStatement> &prepared : m_prepared) {
        if (const std::shared_ptr<PreparedStatement> statement = prepared.lock())
            statement->finalize();
    }
    m_prepared.clear();
    m_statements.clear();
    m_readers.clear();
    m_inserts.clear();
    if (m_handle)
        sqlite3_update_hook(m_handle, nullptr, nullptr);
    forgetHeld();
    m_handle = nullptr;
    forgetKeys();
    m_rowidColumns.clear();
    m_columns.clear();
    setWriting(false);
    if (m_db.isOpen())
        m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
    countClosed(this);
    m_depth = 0;
    releaseDatabaseFile(m_held);
    m_held = 0;
    m_found.reset();
}

std::shared_ptr<PreparedStatement> Database::prepare(const QString &sql)
{
    if (!m_handle)
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource, QStringLiteral("The database is closed"));
    auto prepared = std::make_shared<PreparedStatement>();
    const void *tail = nullptr;
    int prepared16;
    {
        const WaitingCall call;
        prepared16 = sqlite3_prepare16_v2(
            m_handle, sql.utf16(), int((sql.size() + 1) * qsizetype(sizeof(QChar))), &prepared->statement, &tail);
    }
    if (prepared16 != SQLITE_OK) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(m_handle));
        prepared->finalize();
        fail(reason, sql);
    }
    if (!prepared->statement)
        fail(QStringLiteral("No statement to run"), sql);
    if (tail && !QString(static_cast<const QChar *>(tail)).trimmed().isEmpty())
        fail(QStringLiteral("Unable to execute multiple statements at a time"), sql);
    // The list of statements that may outlive their maps is kept short as it grows.
    if (m_prepared.size() >= 64 && m_prepared.size() == m_prepared.capacity())
        std::erase_if(m_prepared, [](const std::weak_ptr<PreparedStatement> &kept) { return kept.expired(); });
    m_prepared.push_back(prepared);
    return prepared;
}

qint64 Database::dataVersion()
{
    return scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
}

QByteArray Database::asideMark(qsizetype place)
{
    return QByteArrayLiteral("\0text put aside\0") + QByteArray::number(place);
}

bool Database::boundAside(sqlite3_stmt *statement, int index, const QString &text, int &bound)
{
    if (!goesAside(text))
        return false;
    const QByteArray mark = asideMark(m_aside->size());
    m_aside->append(text);
    bound = sqlite3_bind_blob(statement, index, mark.constData(), int(mark.size()), SQLITE_TRANSIENT);
    return true;
}

void Database::start(PreparedStatement &prepared, const QString &sql, const QVariantList &params)
{
    refuseWhileWaiting(m_handle, sql);
    sqlite3_stmt *statement = prepared.statement;
    sqlite3_reset(statement);
    prepared.firstStep = 0;
    if (sqlite3_bind_parameter_count(statement) != params.size())
        fail(QStringLiteral("Parameter count mismatch"), sql);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &value = params[i];
        int bound = SQLITE_OK;
        if (!(value.typeId() == QMetaType::QString
                && boundAside(statement, i + 1, *static_cast<const QString *>(value.constData()), bound)))
            bound = bindValue(statement, i + 1, value);
        if (bound != SQLITE_OK)
            fail(QString::fromUtf8(sqlite3_errmsg(m_handle)), sql);
    }
    int step;
    {
        const WaitingCall call;
        step = sqlite3_step(statement);
    }
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(m_handle));
        sqlite3_reset(statement);
        fail(reason, sql);
    }
    prepared.firstStep = step;
}

Cursor Database::query(const QString &sql, const QVariantList &params)
{
    if (!m_handle)
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource, QStringLiteral("The database is closed"));
    // A statement still read by another cursor (a nested load of the same kind) is not disturbed:
    // that read gets a statement of its own.
    std::shared_ptr<PreparedStatement> &kept = m_readers[sql];
    std::shared_ptr<PreparedStatement> statement = kept && !kept->busy ? kept : nullptr;
    if (!statement) {
        try {
            statement = prepare(sql);
        } catch (const RuntimeError &) {
            if (!kept)
                m_readers.erase(sql);
            throw;
        }
        if (!kept) {
            if (m_readers.size() > 512) {
                m_readers.clear();
                m_readers[sql] = statement;
            } else {
                kept = statement;
            }
        }
    }
    start(*statement, sql, params);
    statement->busy = true;
    return Cursor(statement);
}

PreparedStatement &Database::reusable(const QString &sql, const QVariantList &params)
{
    if (!m_handle)
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource, QStringLiteral("The database is closed"));
    std::shared_ptr<PreparedStatement> &statement = m_statements[sql];
    if (!statement) {
        // The program's statements are few; a connection fed many different texts starts over.
        if (m_statements.size() > 512) {
            m_statements.clear();
            return reusable(sql, params);
        }
        try {
            statement = prepare(sql);
        } catch (const RuntimeError &) {
            m_statements.erase(sql);
            throw;
        }
    }
    start(*statement, sql, params);
    return *statement;
}

int Database::execute(const QString &sql, const QVariantList &params)
{
    PreparedStatement &statement = reusable(sql, params);
    const int changed = sqlite3_changes(m_handle);
    sqlite3_reset(statement.statement);
    // SQLite empties a table deleted whole without telling the update hook.
    if (!m_keys.empty() && changed > 0 && sql.trimmed().startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive)
        && !sql.contains(QLatin1String("WHERE"), Qt::CaseInsensitive))
        forgetKeys();
    // The places of the columns that hold identifiers may have moved.
    if (!m_columns.isEmpty() && changesSchema(sql)) {
        forgetHeld();
        m_columns.clear();
    }
    return changed;
}

QString Database::insertText(const QString &table, std::span<const QString> columns)
{
    QString names;
    QString placeholders;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            names += QLatin1Char(',');
            placeholders += QLatin1Char(',');
        }
        names += columns[i];
        placeholders += QLatin1Char('?');
    }
    return QStringLiteral("INSERT INTO %1 ( %2 ) VALUES ( %3 );").arg(table, names, placeholders);
}

void Database::insert(const QString &table, std::span<const QString> columns, std::span<const RowValue> values)
{
    if (!m_handle)
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource, QStringLiteral("The database is closed"));
    // A light hash of the names' lengths and ends: the few inserts of a program seldom share one,
    // and a match is confirmed by comparing the names in full.
    const auto mix = [](size_t hash, const QString &name) {
        const size_t ends = name.isEmpty() ? 0 : (size_t(name.front().unicode()) << 16 | name.back().unicode());
        return (hash * 1000003) ^ (size_t(name.size()) << 32 | ends);
    };
    size_t hash = mix(0, table);
    for (const QString &column : columns)
        hash = mix(hash, column);
    const auto sameColumns = [columns](const QStringList &kept) {
        if (std::size_t(kept.size()) != columns.size())
            return false;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (!sameKeptName(kept[qsizetype(i)], columns[i]))
                return false;
        }
        return true;
    };
    PreparedStatement *found = nullptr;
    for (auto [at, end] = m_inserts.equal_range(hash); at != end && !found; ++at) {
        if (sameKeptName(at->second.table, table) && sameColumns(at->second.columns))
            found = at->second.statement.get();
    }
    if (!found) {
        // Names are spliced into the statement, so they are checked before it is made.
        checkedName(table);
        for (const QString &column : columns)
            checkedName(column);
        if (m_inserts.size() > 512)
            m_inserts.clear();
        QStringList kept(columns.begin(), columns.end());
        found = m_inserts.emplace(hash, Insert {table, std::move(kept), prepare(insertText(table, columns))})
                    ->second.statement.get();
    }
    // Every statement here is reset once stepped, also when it fails: it is ready to be bound.
    sqlite3_stmt *handle = found->statement;
    const auto failed = [&](const QString &reason) {
        sqlite3_reset(handle);
        fail(reason, insertText(table, columns));
    };
    if (std::size_t(sqlite3_bind_parameter_count(handle)) != values.size())
        failed(QStringLiteral("Parameter count mismatch"));
    // The texts are encoded into the connection's buffer and bound without SQLite copying them
    // (which costs it an allocation each): the row is stepped before the buffer is used again, and
    // every value is bound afresh before the statement is stepped again.
    qsizetype room = 1; // an empty text is bound from a real address, never as NULL
    // A text put aside is bound as its mark, never encoded here.
    const auto roomFor = [this](const QString &text) { return goesAside(text) ? 0 : utf8Room(text.size()); };
    for (const RowValue &value : values) {
        if (const auto *text = std::get_if<QString>(&value))
            room += roomFor(*text);
        else if (const auto *other = std::get_if<QVariant>(&value); other && other->typeId() == QMetaType::QString)
            room += roomFor(*static_cast<const QString *>(other->constData()));
    }
    if (m_insertText.size() < std::size_t(room))
        m_insertText.resize(std::size_t(room));
    char *next = m_insertText.data();
    const auto bindText = [&](int index, const QString &text) {
        if (int bound = SQLITE_OK; boundAside(handle, index, text, bound))
            return bound;
        const qsizetype length = encodeText(text, next);
        const int bound = sqlite3_bind_text64(handle, index, next, sqlite3_uint64(length), SQLITE_STATIC, SQLITE_UTF8);
        next += length;
        return bound;
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int index = int(i) + 1;
        const RowValue &value = values[i];
        int bound = SQLITE_OK;
        if (const auto *number = std::get_if<qint64>(&value)) {
            bound = sqlite3_bind_int64(handle, index, *number);
        } else if (const auto *real = std::get_if<double>(&value)) {
            bound = sqlite3_bind_double(handle, index, *real);
        } else if (const auto *text = std::get_if<QString>(&value)) {
            bound = text->isNull() ? sqlite3_bind_null(handle, index) : bindText(index, *text);
        } else {
            // A variant holding a text is null exactly when its text is.
            const QVariant &other = *std::get_if<QVariant>(&value);
            if (other.typeId() == QMetaType::QString && !static_cast<const QString *>(other.constData())->isNull())
                bound = bindText(index, *static_cast<const QString *>(other.constData()));
            else
                bound = bindValue(handle, index, other);
        }
        if (bound != SQLITE_OK)
            failed(QString::fromUtf8(sqlite3_errmsg(m_handle)));
    }
    int step;
    {
        const WaitingCall call;
        step = sqlite3_step(handle);
    }
    if (step != SQLITE_DONE && step != SQLITE_ROW)
        failed(QString::fromUtf8(sqlite3_errmsg(m_handle)));
    sqlite3_reset(handle);
}

void Database::insert(const QString &table, const QStringList &columns, const QVariantList &values)
{
    const QVarLengthArray<RowValue, 16> row(values.begin(), values.end());
    insert(table, std::span(columns.constData(), std::size_t(columns.size())), row);
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    PreparedStatement &statement = reusable(sql, params);
    const QVariant value = statement.firstStep == SQLITE_ROW && sqlite3_column_count(statement.statement) > 0
        ? columnValue(statement.statement, 0)
        : QVariant();
    sqlite3_reset(statement.statement);
    return value;
}

void Database::executeScript(const QString &sql)
{
    sqlite3 *handle = sqliteHandle(m_db);
    if (!handle)
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource, QStringLiteral("The database is closed"));
    forgetKeys();
    forgetHeld();
    m_columns.clear();
    refuseWhileWaiting(handle, sql);
    char *message = nullptr;
    int done;
    {
        const WaitingCall call;
        done = sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &message);
    }
    if (done != SQLITE_OK) {
        const QString reason = QString::fromUtf8(message ? message : "unknown error");
        sqlite3_free(message);
        throwRefused(handle, sqlite3_extended_errcode(handle), reason, reason);
    }
}

void Database::createFromScripts(const QString &path, const QStringList &scriptFiles)
{
    const QString temporary = path + QStringLiteral(".new");
    QFile::remove(temporary);
    const auto runScripts = [&] {
        Database db(temporary, OpenMode::Create);
        db.begin();
        for (const QString &name : scriptFiles) {
            QFile script(name);
            if (!script.open(QIODevice::ReadOnly))
                throw RuntimeError(
                    ErrorNumber::DatabaseFailure, kSource, QStringLiteral("Cannot read the script '%1'").arg(name));
            try {
                db.executeScript(QString::fromUtf8(script.readAll()));
            } catch (const RuntimeError &e) {
                throw RuntimeError(e.number(), e.source(), QStringLiteral("%1: %2").arg(name, e.description()));
            }
        }
        db.commit();
    };
    try {
        runScripts();
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    QFile::remove(path);
    if (!QFile::rename(temporary, path))
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource, QStringLiteral("Cannot create '%1'").arg(path));
}

bool Database::tableExists(const QString &table)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ? "
                                 "COLLATE NOCASE"),
               {table})
               .toInt()
        > 0;
}

QStringList Database::tables() const
{
    if (!m_handle)
        return {};
    // Read from the schema as any statement reads, so that a schema that cannot be read fails with
    // its cause instead of reading as a database without tables.
    static const QByteArray sql = QByteArrayLiteral("SELECT name FROM sqlite_master WHERE type = 'table' UNION ALL "
                                                    "SELECT name FROM sqlite_temp_master WHERE type = 'table'");
    refuseWhileWaiting(m_handle, QString::fromLatin1(sql));
    const WaitingCall call;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_handle, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK) {
        const QString reason = QString::fromUtf8(sqlite3_errmsg(m_handle));
        sqlite3_finalize(statement);
        fail(reason, QString::fromLatin1(sql));
    }
    QStringList names;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        const QString name = columnText(statement, 0);
        if (!name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            names << name;
    }
    const QString reason = QString::fromUtf8(sqlite3_errmsg(m_handle));
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE)
        fail(reason, QString::fromLatin1(sql));
    return names;
}

QStringList Database::columns(const QString &table)
{
    // The table-valued pragma takes the name as a bound value: no quoting to get wrong.
    QStringList names;
    Cursor rows = query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
    while (rows.next())
        names << rows.value(0).toString();
    return names;
}

QString Database::quotedName(const QString &name)
{
    // Not the driver's escaping: it leaves names holding brackets or enclosing quotes as they are
    // and splits names at dots.
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void Database::setWriting(bool writing)
{
    if (writing != m_writing)
        writeTransactions() += writing ? 1 : -1;
    m_writing = writing;
}

void Database::run(const QString &sql)
{
    execute(sql);
}

void Database::begin()
{
    if (m_depth == 0) {
        // A transaction waits for other connections as long as the program says at that moment.
        run(QStringLiteral("BEGIN IMMEDIATE"));
        forgetKeys();
        forgetHeld();
        forgetNotes();
        setWriting(true);
    } else {
        beginLevel();
    }
    ++m_depth;
}

void Database::beginRead()
{
    if (m_depth == 0) {
        run(QStringLiteral("BEGIN"));
        forgetKeys();
        forgetHeld();
        setWriting(false);
    } else {
        beginLevel();
    }
    ++m_depth;
}

void Database::beginLevel()
{
    // Outside a transaction a savepoint would start a new one, deferred, which another connection
    // may write before: the work of the level would not be part of the transaction begun, and its
    // release would commit it.
    if (m_handle && sqlite3_get_autocommit(m_handle))
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource,
            QStringLiteral("The transaction ended after a failure; roll it back before beginning again"));
    run(QStringLiteral("SAVEPOINT level%1").arg(m_depth));
}

void Database::commit()
{
    if (m_depth == 0)
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource, QStringLiteral("No transaction to commit"));
    if (m_depth == 1) {
        run(QStringLiteral("COMMIT"));
        forgetKeys();
        forgetHeld();
        forgetNotes();
        setWriting(false);
    } else {
        run(QStringLiteral("RELEASE level%1").arg(m_depth - 1));
    }
    --m_depth;
}

void Database::rollback()
{
    if (m_depth == 0)
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource, QStringLiteral("No transaction to roll back"));
    --m_depth;
    // What the rolled-back level inserted is gone: the keys are looked up again.
    forgetKeys();
    forgetHeld();
    if (m_depth == 0) {
        forgetNotes();
        setWriting(false);
    }
    // SQLite ends the transaction by itself after some failures; then no level has anything to undo.
    if (m_handle && sqlite3_get_autocommit(m_handle))
        return;
    if (m_depth == 0) {
        run(QStringLiteral("ROLLBACK"));
    } else {
        run(QStringLiteral("ROLLBACK TO level%1").arg(m_depth));
        run(QStringLiteral("RELEASE level%1").arg(m_depth));
    }
}

bool Database::inWriteTransaction() const
{
    // SQLite may have ended the transaction by itself after a failure, before the program rolls it
    // back: then another connection may write meanwhile.
    return m_writing && m_depth > 0 && m_handle && !sqlite3_get_autocommit(m_handle);
}

std::optional<qint64> Database::largestKey(const QString &table, const QString &column, std::optional<qint64> below)
{
    const bool inWrite = inWriteTransaction();
    if (inWrite) {
        // A save asks for the same few keys, named the same way, before each of its rows; mostly
        // keys it began to follow lately, so the latest are looked at first.
        for (auto key = m_keys.rbegin(); key != m_keys.rend(); ++key) {
            if (key->below == below && sameKeptName(key->givenTable, table) && sameKeptName(key->givenColumn, column))
                return key->largest;
        }
    }
    const QString upperTable = checkedName(table).toUpper();
    const QString upperColumn = checkedName(column).toUpper();
    const bool follow = inWrite && isRowidColumn(upperTable, upperColumn);
    const QByteArray tableName = upperTable.toUtf8();
    if (follow) {
        for (FollowedKey &key : m_keys) {
            if (key.table == tableName && key.column == upperColumn && key.below == below) {
                key.givenTable = table;
                key.givenColumn = column;
                return key.largest;
            }
        }
    }
    const QVariant max = below
        ? scalar(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %1 < ?").arg(column, table), {*below})
        : scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(column, table));
    const std::optional<qint64> largest = max.isNull() ? std::nullopt : std::optional<qint64>(max.toLongLong());
    if (follow) {
        m_keys.push_back({tableName, upperColumn, below, largest, table, column});
        m_hookTables.clear();
    }
    return largest;
}

std::optional<qint64> *Database::transactionNote(const QString &name)
{
    if (!inWriteTransaction())
        return nullptr;
    return &m_notes[name];
}

std::optional<qint64> Database::largestHeld(const QString &table, const QString &column,
    const std::function<std::vector<HeldColumn>()> &held, std::optional<qint64> below)
{
    const bool inWrite = inWriteTransaction();
    if (inWrite) {
        // A save asks for the same few identifiers, named the same way, before each of its rows;
        // mostly ones it began to follow lately, so the latest are looked at first.
        for (auto known = m_identifiers.rbegin(); known != m_identifiers.rend(); ++known) {
            if (known->below == below && sameKeptName(known->givenTable, table)
                && sameKeptName(known->givenColumn, column))
                return known->largest;
        }
    } else if (!m_identifiers.empty()) {
        forgetHeld();
    }
    const std::vector<HeldColumn> columns = held();
    // One statement for all the columns, each maximum one step into its index.
    QStringList parts;
    QVariantList params;
    for (const HeldColumn &holder : columns) {
        QString part
            = QStringLiteral("SELECT MAX(%1) AS v FROM %2").arg(checkedName(holder.column), checkedName(holder.table));
        QStringList conditions;
        if (!holder.whereColumn.isEmpty()) {
            conditions << QStringLiteral("%1 = ?").arg(checkedName(holder.whereColumn));
            params << holder.whereText;
        }
        if (below) {
            conditions << QStringLiteral("%1 < ?").arg(holder.column);
            params << *below;
        }
        if (!conditions.isEmpty())
            part += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        parts << part;
    }
    if (parts.isEmpty())
        return std::nullopt;
    const QVariant max
        = scalar(QStringLiteral("SELECT MAX(v) FROM (%1)").arg(parts.join(QStringLiteral(" UNION ALL "))), params);
    const std::optional<qint64> largest = max.isNull() ? std::nullopt : std::optional<qint64>(max.toLongLong());
    if (!inWrite)
        return largest;
    const std::size_t identifier = m_identifiers.size();
    m_identifiers.push_back({table, column, below, largest, largest});
    for (const HeldColumn &holder : columns) {
        const QString upperTable = unquotedName(holder.table).toUpper();
        const QStringList &names = columnsOf(upperTable);
        const QString upperColumn = unquotedName(holder.column).toUpper();
        HeldPlace place {identifier, int(names.indexOf(upperColumn)), isRowidColumn(upperTable, upperColumn), -1, {}};
        if (!holder.whereColumn.isEmpty()) {
            place.whereColumn = int(names.indexOf(unquotedName(holder.whereColumn).toUpper()));
            place.whereText = holder.whereText.toUtf8();
        }
        // A column the table lacks was refused by the look-up above.
        if (place.column < 0 || (!holder.whereColumn.isEmpty() && place.whereColumn < 0))
            continue;
        const QByteArray name = upperTable.toUtf8();
        auto watched = std::find_if(
            m_watched.begin(), m_watched.end(), [&name](const WatchedTable &known) { return known.name == name; });
        if (watched == m_watched.end())
            watched = m_watched.insert(m_watched.end(), WatchedTable {name, {}});
        watched->places.push_back(std::move(place));
    }
    m_seenTables.clear();
    if (identifier == 0)
        sqlite3_preupdate_hook(m_handle, &Database::rowWritten, this);
    return largest;
}

bool Database::largestWhenLookedUp(const QString &table, const QString &column, std::optional<qint64> &largest) const
{
    if (!inWriteTransaction())
        return false;
    for (auto known = m_identifiers.rbegin(); known != m_identifiers.rend(); ++known) {
        if (!known->below && sameKeptName(known->givenTable, table) && sameKeptName(known->givenColumn, column)) {
            largest = known->lookedUp;
            return true;
        }
    }
    return false;
}

void Database::forgetHeld()
{
    if (m_handle && !m_identifiers.empty())
        sqlite3_preupdate_hook(m_handle, nullptr, nullptr);
    m_identifiers.clear();
    m_watched.clear();
    m_seenTables.clear();
}

const QStringList &Database::columnsOf(const QString &table)
{
    auto found = m_columns.constFind(table);
    if (found == m_columns.constEnd()) {
        QStringList names;
        Cursor columns = query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
        while (columns.next())
            names << columns.value(0).toString().toUpper();
        found = m_columns.insert(table, names);
    }
    return *found;
}

void Database::rowWritten(
    void *self, sqlite3 *handle, int operation, const char *database, const char *table, long long, long long newRowid)
{
    // A value deleted leaves the largest as it is: never below a value held.
    if (operation == SQLITE_DELETE || qstrcmp(database, "main") != 0)
        return;
    auto *db = static_cast<Database *>(self);
    auto seen = std::find_if(db->m_seenTables.begin(), db->m_seenTables.end(),
        [table](const SeenTable &known) { return known.address == table && qstrcmp(known.name, table) == 0; });
    if (seen == db->m_seenTables.end()) {
        int watched = -1;
        for (std::size_t i = 0; i < db->m_watched.size(); ++i) {
            if (qstricmp(db->m_watched[i].name.constData(), table) == 0)
                watched = int(i);
        }
        seen = db->m_seenTables.insert(db->m_seenTables.end(), SeenTable {table, QByteArray(table), watched});
    }
    if (seen->watched < 0)
        return;
    for (const HeldPlace &place : db->m_watched[std::size_t(seen->watched)].places) {
        if (place.whereColumn >= 0) {
            sqlite3_value *where = nullptr;
            if (sqlite3_preupdate_new(handle, place.whereColumn, &where) != SQLITE_OK || !where
                || sqlite3_value_type(where) != SQLITE_TEXT)
                continue;
            const int bytes = sqlite3_value_bytes(where);
            const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(where));
            if (bytes != place.whereText.size() || !text || std::memcmp(text, place.whereText.constData(), bytes) != 0)
                continue;
        }
        qint64 value = newRowid;
        if (!place.rowid) {
            sqlite3_value *held = nullptr;
            if (sqlite3_preupdate_new(handle, place.column, &held) != SQLITE_OK || !held)
                continue;
            const int type = sqlite3_value_type(held);
            if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
                continue;
            value = sqlite3_value_int64(held);
        }
        FollowedIdentifier &identifier = db->m_identifiers[place.identifier];
        if ((!identifier.below || value < *identifier.below) && (!identifier.largest || value > *identifier.largest))
            identifier.largest = value;
    }
}

bool Database::isRowidColumn(const QString &table, const QString &column)
{
    auto found = m_rowidColumns.constFind(table);
    if (found == m_rowidColumns.constEnd()) {
        // The one primary-key column declared INTEGER is the rowid, which the update hook reports.
        QString rowidColumn;
        int keyColumns = 0;
        Cursor columns = query(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"), {table});
        while (columns.next()) {
            if (columns.value(2).toInt() == 0)
                continue;
            ++keyColumns;
            if (columns.value(1).toString().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                rowidColumn = columns.value(0).toString().toUpper();
        }
        if (keyColumns != 1)
            rowidColumn.clear();
        found = m_rowidColumns.insert(table, rowidColumn);
    }
    return !found->isEmpty() && *found == column;
}

void Database::rowChanged(void *self, int operation, const char *, const char *table, long long rowid)
{
    auto *db = static_cast<Database *>(self);
    if (db->m_keys.empty())
        return;
    if (operation == SQLITE_INSERT) {
        // Rows go into a few tables by turns: each table's keys are found once.
        std::vector<HookTable> &tables = db->m_hookTables;
        auto known = std::find_if(tables.begin(), tables.end(),
            [table](const HookTable &seen) { return seen.address == table && qstrcmp(seen.name, table) == 0; });
        if (known == tables.end()) {
            HookTable seen {table, QByteArray(table), {}};
            for (std::size_t i = 0; i < db->m_keys.size(); ++i) {
                if (qstricmp(db->m_keys[i].table.constData(), table) == 0)
                    seen.keys.push_back(i);
            }
            known = tables.insert(tables.end(), std::move(seen));
        }
        for (const std::size_t i : known->keys) {
            FollowedKey &key = db->m_keys[i];
            if (!key.below || rowid < *key.below)
                key.largest = key.largest ? std::max<qint64>(*key.largest, rowid) : qint64(rowid);
        }
        return;
    }
    // A key updated or deleted may lower the largest: the table's keys are looked up again.
    db->m_hookTables.clear();
    std::erase_if(db->m_keys, [table](const FollowedKey &key) { return qstricmp(key.table.constData(), table) == 0; });
}

const QString &Database::checkedName(const QString &name)
{
    // A plain name: a letter or "_", then letters, digits and "_"; or such a name between square
    // brackets or double quotes. Checked by hand, since it runs for every name of every statement made.
    const auto isLetter = [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || c == QLatin1Char('_');
    };
    QStringView plain(name);
    if (plain.size() >= 2
        && ((plain.front() == QLatin1Char('[') && plain.back() == QLatin1Char(']'))
            || (plain.front() == QLatin1Char('"') && plain.back() == QLatin1Char('"'))))
        plain = plain.mid(1, plain.size() - 2);
    bool plainName = !plain.isEmpty() && isLetter(plain.front());
    for (qsizetype i = 1; plainName && i < plain.size(); ++i)
        plainName = isLetter(plain[i]) || (plain[i] >= QLatin1Char('0') && plain[i] <= QLatin1Char('9'));
    if (!plainName)
        throw RuntimeError(
            ErrorNumber::InvalidArgument, kSource, QStringLiteral("'%1' is not a table or column name").arg(name));
    return name;
}

QString Database::escapeLike(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

void Database::fail(const QString &reason, const QString &sql) const
{
    // The connection still holds the code of the statement that failed (a reset repeats it).
    const int code = m_handle ? sqlite3_extended_errcode(m_handle) : 0;
    const QString description = QStringLiteral("%1 [%2]").arg(reason, sql);
    // A file beside a database of others that the layer refused is the cause, whatever SQLite made
    // of it.
    if (const std::optional<SqliteFoundFile::Refusal> refused = m_found ? m_found->refusal() : std::nullopt)
        throw SecondDatabaseRefused(ErrorNumber::FoundFileRefused, kSource,
            description + QStringLiteral(" (refused: '%1')").arg(QFile::decodeName(refused->path)), *refused);
    throwRefused(m_handle, code, reason, description);
}

ReadTransaction::ReadTransaction(Database &db)
    : m_db(db)
{
    m_db.beginRead();
}

ReadTransaction::~ReadTransaction()
{
    try {
        m_db.commit();
    } catch (const RuntimeError &) {
        // A read has nothing to keep: ending the level any way at all is enough.
        try {
            m_db.rollback();
        } catch (const RuntimeError &) {
        }
    }
}

Transaction::Transaction(Database &db)
    : m_db(db)
{
    m_db.begin();
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            m_db.rollback();
        } catch (const RuntimeError &) {
            // Nothing more can be undone; the error that left the scope is the one that matters.
        }
    }
}

void Transaction::commit()
{
    m_db.commit();
    m_open = false;
}

} // namespace kelmo::platform
