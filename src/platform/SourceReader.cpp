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
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kelmo::platform {

namespace {

const QString kReaderSource = QStringLiteral("SourceReader");
constexpr quint32 kAnswerMagic = 0x4b535231; // "KSR1"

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
    case SourceAnswer::Kind::Progress:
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
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kelmo-source");
}

SourceCopy::~SourceCopy()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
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
        std::shared_ptr<SourceCopy> copy(new SourceCopy);
        // A folder only this user may enter, and in it a file made where nothing stood, readable and
        // writable by this user alone.
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kelmo-source-XXXXXX"));
        if (!folder.isValid())
            throw RuntimeError(ErrorNumber::DatabaseFailure, kReaderSource,
                QStringLiteral("No private folder could be made for a copy of '%1': %2")
                    .arg(m_path, folder.errorString()));
        folder.setAutoRemove(false);
        copy->m_folder = folder.path();
        const QString target = folder.filePath(QStringLiteral("source.db"));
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
        // The reader is handed the descriptor that found the file, by the name the system gives it,
        // which leads there in the reader too.
        const int fd = m_found.descriptor();
        const QByteArray systemName = m_found.systemName();
        QProcess process;
        process.setProgram(sourceReaderPath());
        process.setArguments(
            QStringList {QString::fromLatin1(systemName), m_path, QString::number(busyTimeout())} + command);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.setStandardErrorFile(QProcess::nullDevice());
        process.setChildProcessModifier([fd] {
            // Only what may be called between fork and exec: the reader ends with the program that
            // started it, bounded in memory and processor time, and is handed the source found.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (kLimitAddressSpace) {
                const struct rlimit memory = {rlim_t(kSourceBounds.memoryBytes), rlim_t(kSourceBounds.memoryBytes)};
                ::setrlimit(RLIMIT_AS, &memory);
            }
            const struct rlimit seconds
                = {rlim_t(kSourceBounds.processorSeconds), rlim_t(kSourceBounds.processorSeconds)};
            ::setrlimit(RLIMIT_CPU, &seconds);
            ::fcntl(fd, F_SETFD, 0);
        });
        QEventLoop loop;
        QTimer silence;
        silence.setSingleShot(true);
        // SQLite's own wait for another program's lock is no stall.
        const auto silenceBound = std::chrono::milliseconds(busyTimeout()) + kSourceBounds.silence;
        QByteArray output;
        std::optional<SourceAnswer> answer;
        bool broken = false;
        const auto readOutput = [&] {
            output += process.readAllStandardOutput();
            if (output.size() > kSourceBounds.answerBytes) {
                broken = true;
                process.kill();
                return;
            }
            while (!broken && !answer) {
                std::optional<SourceAnswer> taken = takeSourceAnswer(output, broken);
                if (!taken)
                    break;
                silence.start(silenceBound);
                if (taken->kind == SourceAnswer::Kind::Made)
                    m_made.push_back(taken->made);
                else if (taken->kind != SourceAnswer::Kind::Progress)
                    answer = std::move(taken);
            }
            if (broken)
                process.kill();
        };
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, readOutput);
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&silence, &QTimer::timeout, &loop, [&] {
            m_stalled = true;
            process.kill();
        });
        // The windows show their wait window while the reading lasts longer than a moment.
        QTimer waitWindow;
        waitWindow.setSingleShot(true);
        QObject::connect(&waitWindow, &QTimer::timeout, &loop, [] { tellBusyWait(); });
        process.start(QIODevice::ReadWrite);
        // Only the start itself is waited for, a moment at most.
        if (process.waitForStarted(-1)) {
            silence.start(silenceBound);
            waitWindow.start(300);
            process.write(describeHeldFiles());
            process.closeWriteChannel();
            loop.exec();
        }
        silence.stop();
        waitWindow.stop();
        // A process stopped is taken once it ended, so that nothing of it holds the source when what
        // it made is removed.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
        }
        readOutput();
        SqliteFoundFile::removeMadeBeside(m_found, m_made);
        m_failedToStart = process.error() == QProcess::FailedToStart;
        m_crashed = process.exitStatus() == QProcess::CrashExit;
        m_exitCode = process.exitCode();
        m_broken = broken;
        if (answer && answer->kind == SourceAnswer::Kind::Failed && !broken) {
            if (answer->refusal)
                throw SecondDatabaseRefused(answer->number, answer->source, answer->description, *answer->refusal);
            throw RuntimeError(answer->number, answer->source, answer->description);
        }
        return answer && !broken ? *answer : SourceAnswer {};
    }

    [[noreturn]] void stoppedWithoutAnswer(SourceAnswer::Kind wanted) const
    {
        const QString what = wanted == SourceAnswer::Kind::Copied ? QStringLiteral("copy") : QStringLiteral("check");
        if (m_failedToStart)
            throw RuntimeError(ErrorNumber::SourceReaderMissing, kReaderSource,
                QStringLiteral("The reader of '%1' (%2) could not start").arg(m_path, sourceReaderPath()));
        if (m_stalled)
            throw RuntimeError(ErrorNumber::SourceReaderStopped, kReaderSource,
                QStringLiteral("The %1 of '%2' said nothing for its bound and was stopped").arg(what, m_path));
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
    std::vector<SqliteFoundFile::MadeFile> m_made;
    bool m_stalled = false;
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
