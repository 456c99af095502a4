#include "SourceReader.h"

#include "Database.h"
#include "DatabaseFile.h"
#include "FoundFile.h"
#include "HeldFiles.h"
#include "RuntimeError.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iterator>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kelmo::platform {

namespace {

const QString kReaderSource = QStringLiteral("SourceReader");
constexpr quint32 kAnswerMagic = 0x4b535231; // "KSR1"
// The folders of the copies, in the system's temporary folder.
const QString kFolderPattern = QStringLiteral("kelmo-source-??????");

QString &readerInPlace()
{
    static QString path;
    return path;
}

SourceWaitMaker &sourceWaitMaker()
{
    static SourceWaitMaker maker;
    return maker;
}

// How the reading under way is cancelled; empty when none is.
std::function<void()> &cancelReading()
{
    static std::function<void()> cancel;
    return cancel;
}

// The window that asks for the readings started now.
QPointer<QObject> &readingAsker()
{
    static QPointer<QObject> asker;
    return asker;
}

// What a copy folder holds: the mark written at its making, the copy, and the files SQLite keeps
// beside the copy while it writes or reads it.
const char kMark[] = ".kelmo-source";
const char *const kCopyFiles[] = {"source.db", "source.db-journal", "source.db-wal", "source.db-shm"};

// The copy folder at `folder`, this user's own and no link, with its lock taken for the caller; -1
// when it is another's, another program holds it, or it is gone.
int lockedFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the folder held by `fd` is one this program made: nothing in it, or its mark beside
// nothing but the copy and SQLite's files of it, each a plain file.
bool madeHere(int fd)
{
    const int listed = ::dup(fd);
    DIR *entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return false;
    }
    ::rewinddir(entries);
    bool marked = false;
    bool others = false;
    bool any = false;
    while (const struct dirent *entry = ::readdir(entries)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        any = true;
        struct stat info = {};
        const bool plain = ::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode);
        const bool copyFile = std::any_of(std::begin(kCopyFiles), std::end(kCopyFiles),
            [name](const char *file) { return std::strcmp(name, file) == 0; });
        if (plain && std::strcmp(name, kMark) == 0)
            marked = true;
        else if (!plain || !copyFile)
            others = true;
    }
    ::closedir(entries);
    return !any || (marked && !others);
}

// Writes the mark of a copy folder this program made, held by `fd`; false when it could not.
bool markCopyFolder(int fd)
{
    const int mark = ::openat(fd, kMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (mark < 0)
        return false;
    ::close(mark);
    return true;
}

// Removes the copy folder at `folder`, held by `fd`, by the names this program gives its files
// there alone: should anything else stand in it, the folder stays.
void removeCopyFolder(int fd, const QString &folder)
{
    for (const char *name : kCopyFiles)
        ::unlinkat(fd, name, 0);
    ::unlinkat(fd, kMark, 0);
    ::rmdir(QFile::encodeName(folder).constData());
}

// Whether `fd` is still the folder at `folder`, which another program's sweep did not remove
// between its making and its locking.
bool stillAt(int fd, const QString &folder)
{
    struct stat held = {};
    struct stat named = {};
    return ::fstat(fd, &held) == 0 && ::lstat(QFile::encodeName(folder).constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer reserves terabytes of address space for its own bookkeeping: an
// address-space limit would stop the reader before it starts.
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif

} // namespace

bool writeSourceAnswer(QIODevice &device, const SourceAnswer &answer)
{
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << kAnswerMagic << qint8(answer.kind);
        switch (answer.kind) {
        case SourceAnswer::Kind::Made:
            out << answer.made.path << quint64(answer.made.identity.device) << quint64(answer.made.identity.inode);
            break;
        case SourceAnswer::Kind::Progress:
            out << qint64(answer.copied);
            break;
        case SourceAnswer::Kind::Copied:
            break;
        case SourceAnswer::Kind::Tables:
            out << answer.tables;
            break;
        case SourceAnswer::Kind::Failed:
            out << qint64(answer.number) << answer.source << answer.description << bool(answer.refusal);
            if (answer.refusal)
                out << qint32(answer.refusal->cause) << answer.refusal->path;
            break;
        }
    }
    QDataStream out(&device);
    out.setVersion(QDataStream::Qt_6_0);
    out << body;
    return out.status() == QDataStream::Ok;
}

std::optional<SourceAnswer> takeSourceAnswer(QByteArray &bytes, bool &broken)
{
    broken = false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(QDataStream::Qt_6_0);
    in.startTransaction();
    QByteArray body;
    in >> body;
    if (!in.commitTransaction())
        return std::nullopt;
    bytes.remove(0, buffer.pos());
    QDataStream read(body);
    read.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint8 kind = -1;
    read >> magic >> kind;
    SourceAnswer answer;
    answer.kind = SourceAnswer::Kind(kind);
    switch (answer.kind) {
    case SourceAnswer::Kind::Made: {
        quint64 device = 0;
        quint64 inode = 0;
        read >> answer.made.path >> device >> inode;
        answer.made.identity = {dev_t(device), ino_t(inode)};
        break;
    }
    case SourceAnswer::Kind::Progress: {
        qint64 copied = 0;
        read >> copied;
        answer.copied = copied;
        break;
    }
    case SourceAnswer::Kind::Copied:
        break;
    case SourceAnswer::Kind::Tables:
        read >> answer.tables;
        break;
    case SourceAnswer::Kind::Failed: {
        qint64 number = 0;
        bool refused = false;
        read >> number >> answer.source >> answer.description >> refused;
        answer.number = long(number);
        if (refused) {
            qint32 cause = -1;
            QByteArray path;
            read >> cause >> path;
            if (cause < qint32(SqliteFoundFile::Cause::Link) || cause > qint32(SqliteFoundFile::Cause::CannotMake))
                broken = true;
            answer.refusal = SqliteFoundFile::Refusal {SqliteFoundFile::Cause(cause), path};
        }
        break;
    }
    default:
        broken = true;
    }
    if (read.status() != QDataStream::Ok || magic != kAnswerMagic)
        broken = true;
    if (broken)
        return std::nullopt;
    return answer;
}

QString sourceReaderPath()
{
    return readerInPlace().isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/kelmo-source")
                                     : readerInPlace();
}

void setSourceReaderPath(const QString &path)
{
    readerInPlace() = path;
}

void setSourceWaitMaker(SourceWaitMaker maker)
{
    sourceWaitMaker() = std::move(maker);
}

void cancelSourceReading()
{
    if (const std::function<void()> &cancel = cancelReading())
        cancel();
}

SourceReadingAsker::SourceReadingAsker(QObject *window)
    : m_before(readingAsker())
{
    readingAsker() = window;
}

SourceReadingAsker::~SourceReadingAsker()
{
    readingAsker() = m_before;
}

SourceCopy::~SourceCopy()
{
    // Its lock goes last, so that no other program takes the folder for a leftover while it is removed.
    if (m_lock >= 0) {
        removeCopyFolder(m_lock, m_folder);
        ::close(m_lock);
    }
}

void removeLeftoverSourceCopies()
{
    // A folder of that name is removed only when it is one this program made: the user's own folder
    // of the name, a link, another user's folder, and one a living program holds stay whole.
    const QDir temporary(QDir::tempPath());
    for (const QString &name : temporary.entryList({kFolderPattern}, QDir::Dirs | QDir::Hidden | QDir::System)) {
        const QString folder = temporary.filePath(name);
        const int fd = lockedFolder(folder);
        if (fd < 0)
            continue;
        if (madeHere(fd))
            removeCopyFolder(fd, folder);
        ::close(fd);
    }
}

// One run of the reader: started, listened to with the window's events running, stopped at its
// bounds, and what it made beside the source removed once it ended.
class SourceReading {
public:
    SourceReading(const FoundFile &found, const QString &path)
        : m_found(found)
        , m_path(path)
    {
    }

    std::shared_ptr<SourceCopy> copy()
    {
        removeLeftoverSourceCopies();
        // The copy takes as much room as the source: a source larger than the temporary folder's
        // room (a sparse file among them) is refused before anything is written.
        const QString temporary = QDir::tempPath();
        const qint64 needed = m_found.status().st_size;
        struct statvfs room = {};
        if (::statvfs(QFile::encodeName(temporary).constData(), &room) == 0
            && qint64(room.f_bavail) * qint64(room.f_frsize) < needed)
            throw SourceCopyNoRoom(QStringLiteral("'%1' (%2 bytes) is not copied: '%3' has %4 bytes free")
                                       .arg(m_path)
                                       .arg(needed)
                                       .arg(temporary)
                                       .arg(qint64(room.f_bavail) * qint64(room.f_frsize)),
                temporary, needed, qint64(room.f_bavail) * qint64(room.f_frsize));
        std::shared_ptr<SourceCopy> copy(new SourceCopy);
        // A folder only this user may enter, locked while the copy lives, and in it a file made where
        // nothing stood, readable and writable by this user alone. Another program's sweep may
        // remove a folder made between its making and its locking: another is made then.
        for (int attempt = 0; attempt < 3 && copy->m_lock < 0; ++attempt) {
            QTemporaryDir folder(temporary + QStringLiteral("/kelmo-source-XXXXXX"));
            if (!folder.isValid())
                throw RuntimeError(ErrorNumber::DatabaseFailure, kReaderSource,
                    QStringLiteral("No private folder could be made for a copy of '%1': %2")
                        .arg(m_path, folder.errorString()));
            const int lock = lockedFolder(folder.path());
            if (lock >= 0 && stillAt(lock, folder.path())) {
                folder.setAutoRemove(false);
                copy->m_folder = folder.path();
                copy->m_lock = lock;
            } else if (lock >= 0) {
                ::close(lock);
            }
        }
        if (copy->m_lock < 0)
            throw RuntimeError(ErrorNumber::DatabaseFailure, kReaderSource,
                QStringLiteral("No private folder could be kept for a copy of '%1'").arg(m_path));
        // The mark tells a later sweep that this program made the folder.
        if (!markCopyFolder(copy->m_lock))
            throw RuntimeError(ErrorNumber::DatabaseFailure, kReaderSource,
                QStringLiteral("No private folder could be marked for a copy of '%1'").arg(m_path));
        const QString target = QDir(copy->m_folder).filePath(QStringLiteral("source.db"));
        FileRefusal refusal = FileRefusal::None;
        const int made = createNewFile(target, 0600, refusal);
        if (made < 0)
            throw RuntimeError(ErrorNumber::DatabaseFailure, kReaderSource,
                QStringLiteral("No private copy of '%1' could be made at '%2'").arg(m_path, target));
        ::close(made);
        copy->m_path = target;
        const SourceAnswer answer = run({QStringLiteral("copy"), target});
        if (answer.kind != SourceAnswer::Kind::Copied)
            stoppedWithoutAnswer(SourceAnswer::Kind::Copied);
        return copy;
    }

    QStringList tables()
    {
        const SourceAnswer answer = run({QStringLiteral("check")});
        if (answer.kind != SourceAnswer::Kind::Tables)
            stoppedWithoutAnswer(SourceAnswer::Kind::Tables);
        return answer.tables;
    }

private:
    // Runs the reader through its steps: started, listened to until it ended or was stopped, and
    // what it made removed once it ended.
    SourceAnswer run(const QStringList &command)
    {
        static bool running = false;
        if (running)
            throw RuntimeError(ErrorNumber::SourceReaderBusy, kReaderSource,
                QStringLiteral("'%1' is not read while another database is being read").arg(m_path));
        running = true;
        struct Done {
            ~Done() { running = false; }
        } done;
        if (start(command))
            listen();
        return finish();
    }

    // Starts the reader, bounded, on the source found; false when it could not start.
    bool start(const QStringList &command)
    {
        // The reader is handed the descriptor that found the file, by the name the system gives it,
        // which leads there in the reader too.
        const int fd = m_found.descriptor();
        const QByteArray systemName = m_found.systemName();
        m_process.setProgram(sourceReaderPath());
        m_process.setArguments(
            QStringList {QString::fromLatin1(systemName), m_path, QString::number(busyTimeout())} + command);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.setChildProcessModifier([fd] {
            // Only what may be called between fork and exec: the reader ends with the program that
            // started it, bounded in memory and processor time, and is handed the source found.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (kLimitAddressSpace) {
                const struct rlimit memory = {rlim_t(kSourceBounds.memoryBytes), rlim_t(kSourceBounds.memoryBytes)};
                ::setrlimit(RLIMIT_AS, &memory);
            }
            // At the bound the system sends SIGXCPU, which tells that bound from any other end.
            const struct rlimit seconds
                = {rlim_t(kSourceBounds.processorSeconds), rlim_t(kSourceBounds.processorSeconds + 5)};
            ::setrlimit(RLIMIT_CPU, &seconds);
            ::fcntl(fd, F_SETFD, 0);
        });
        m_process.start(QIODevice::ReadWrite);
        // Only the start itself is waited for, a moment at most.
        if (!m_process.waitForStarted(-1))
            return false;
        m_process.write(describeHeldFiles());
        m_process.closeWriteChannel();
        return true;
    }

    // Reads the reader's answers as they come, with the windows' events running, until it ended:
    // it is stopped when it stalls, answers past its bound, is cancelled, or the window that asked
    // for the reading is closed or goes.
    void listen()
    {
        QEventLoop loop;
        QTimer silence;
        silence.setSingleShot(true);
        m_silence = &silence;
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, [this] { readOutput(); });
        QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&silence, &QTimer::timeout, &loop, [this] {
            m_stalled = true;
            m_process.kill();
        });
        // The windows show their wait window while the reading lasts longer than a moment, with a
        // button that stops it at once; it is the asking window's own.
        const QPointer<QObject> asker = readingAsker();
        QTimer waitWindow;
        waitWindow.setSingleShot(true);
        QObject::connect(&waitWindow, &QTimer::timeout, &loop, [this, asker] {
            if (sourceWaitMaker())
                m_shown = sourceWaitMaker()(asker.data());
            else
                tellBusyWait();
        });
        const auto cancel = [this] {
            m_cancelled = true;
            m_process.kill();
        };
        cancelReading() = cancel;
        struct Uncancellable {
            ~Uncancellable() { cancelReading() = nullptr; }
        } uncancellable;
        // The wait window goes with the window that asked: the reading is cancelled with it.
        AskerWatch watch(cancel);
        if (asker) {
            asker->installEventFilter(&watch);
            QObject::connect(asker.data(), &QObject::destroyed, &watch, cancel);
        }
        silence.start(silenceBound());
        waitWindow.start(300);
        loop.exec();
        m_silence = nullptr;
    }

    // Takes the reader once it ended, removes what it made beside the source, and gives its answer
    // or throws the cause it ended with.
    SourceAnswer finish()
    {
        cancelReading() = nullptr;
        // Unless it went with the window that asked.
        delete m_shown.data();
        // A process stopped is taken once it ended, so that nothing of it holds the source when what
        // it made is removed.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
        readOutput();
        SqliteFoundFile::removeMadeBeside(m_found, m_made);
        m_failedToStart = m_process.error() == QProcess::FailedToStart;
        m_crashed = m_process.exitStatus() == QProcess::CrashExit;
        if (m_cancelled || m_tooMuch)
            m_answer.reset();
        m_exitCode = m_process.exitCode();
        if (m_answer && m_answer->kind == SourceAnswer::Kind::Failed && !m_broken) {
            if (m_answer->refusal)
                throw SecondDatabaseRefused(
                    m_answer->number, m_answer->source, m_answer->description, *m_answer->refusal);
            throw RuntimeError(m_answer->number, m_answer->source, m_answer->description);
        }
        return m_answer && !m_broken ? *m_answer : SourceAnswer {};
    }

    // SQLite's own wait for another program's lock is no stall.
    static std::chrono::milliseconds silenceBound()
    {
        return std::chrono::milliseconds(busyTimeout()) + kSourceBounds.silence;
    }

    void readOutput()
    {
        // The answers in all are bounded, not only those still unread: a reader that answers
        // without end is stopped, and nothing more of it is read.
        if (m_tooMuch)
            return;
        const QByteArray more = m_process.read(kSourceBounds.answerBytes - m_received + 1);
        m_received += more.size();
        m_output += more;
        if (m_received > kSourceBounds.answerBytes) {
            m_tooMuch = true;
            m_process.kill();
            return;
        }
        while (!m_broken && !m_answer) {
            std::optional<SourceAnswer> taken = takeSourceAnswer(m_output, m_broken);
            if (!taken)
                break;
            if (taken->kind == SourceAnswer::Kind::Made) {
                m_made.push_back(taken->made);
            } else if (taken->kind == SourceAnswer::Kind::Progress) {
                // Only a copy that moved forward is no stall.
                if (taken->copied > m_copied) {
                    m_copied = taken->copied;
                    if (m_silence)
                        m_silence->start(silenceBound());
                }
            } else {
                m_answer = std::move(taken);
            }
        }
        if (m_broken)
            m_process.kill();
    }

    // Cancels the reading when the window that asked for it is closed.
    class AskerWatch : public QObject {
    public:
        explicit AskerWatch(std::function<void()> cancel)
            : m_cancel(std::move(cancel))
        {
        }

    protected:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // A window the window system hides (minimised) is still there.
            if (event->type() == QEvent::Hide && !event->spontaneous())
                m_cancel();
            return QObject::eventFilter(watched, event);
        }

    private:
        std::function<void()> m_cancel;
    };

    [[noreturn]] void stoppedWithoutAnswer(SourceAnswer::Kind wanted) const
    {
        const QString what = wanted == SourceAnswer::Kind::Copied ? QStringLiteral("copy") : QStringLiteral("check");
        if (m_failedToStart)
            throw RuntimeError(ErrorNumber::SourceReaderMissing, kReaderSource,
                QStringLiteral("The reader of '%1' (%2) could not start").arg(m_path, sourceReaderPath()));
        if (m_cancelled)
            throw RuntimeError(ErrorNumber::SourceReaderCancelled, kReaderSource,
                QStringLiteral("The %1 of '%2' was cancelled").arg(what, m_path));
        if (m_tooMuch)
            throw RuntimeError(ErrorNumber::SourceReaderAnswers, kReaderSource,
                QStringLiteral("The %1 of '%2' answered past %3 bytes and was stopped")
                    .arg(what, m_path)
                    .arg(kSourceBounds.answerBytes));
        if (m_stalled)
            throw RuntimeError(ErrorNumber::SourceReaderStopped, kReaderSource,
                QStringLiteral("The %1 of '%2' said nothing for its bound and was stopped").arg(what, m_path));
        if (m_crashed && m_exitCode == SIGXCPU)
            throw RuntimeError(ErrorNumber::SourceReaderProcessorTime, kReaderSource,
                QStringLiteral("The %1 of '%2' spent its %3 s of processor time")
                    .arg(what, m_path)
                    .arg(kSourceBounds.processorSeconds));
        if (!m_crashed && m_exitCode == kReaderOutOfMemory)
            throw RuntimeError(ErrorNumber::SourceReaderOutOfMemory, kReaderSource,
                QStringLiteral("The %1 of '%2' ran out of its memory").arg(what, m_path));
        throw RuntimeError(ErrorNumber::SourceReaderEnded, kReaderSource,
            QStringLiteral("The %1 of '%2' ended without an answer (%3 %4)")
                .arg(what, m_path, m_crashed ? QStringLiteral("ended by signal") : QStringLiteral("exit code"))
                .arg(m_exitCode));
    }

    const FoundFile &m_found;
    QString m_path;
    QProcess m_process;
    QTimer *m_silence = nullptr;
    QPointer<QObject> m_shown;
    QByteArray m_output;
    qint64 m_received = 0;
    qint64 m_copied = 0;
    std::optional<SourceAnswer> m_answer;
    std::vector<SqliteFoundFile::MadeFile> m_made;
    bool m_stalled = false;
    bool m_cancelled = false;
    bool m_tooMuch = false;
    bool m_failedToStart = false;
    bool m_crashed = false;
    bool m_broken = false;
    int m_exitCode = 0;
};

std::shared_ptr<SourceCopy> copySource(const FoundFile &found, const QString &path)
{
    return SourceReading(found, path).copy();
}

std::shared_ptr<Database> openSourceCopy(const FoundFile &found, const QString &path)
{
    const std::shared_ptr<SourceCopy> copy = copySource(found, path);
    auto *connection = new Database(copy->path(), Database::OpenMode::ReadOnly);
    return std::shared_ptr<Database>(connection, [copy](Database *db) { delete db; });
}

QStringList sourceTables(const FoundFile &found, const QString &path)
{
    return SourceReading(found, path).tables();
}

} // namespace kelmo::platform
