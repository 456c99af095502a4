// kelmo-source: reads a database of others for the program, which started it with bounds on its
// memory and processor time and kills it when it stalls (src/platform/SourceReader.h).
//
//   kelmo-source FOUND PATH BUSY copy TARGET   copies the source whole into the empty file TARGET
//   kelmo-source FOUND PATH BUSY check         names the source's tables
//
// FOUND is the name the system gives the descriptor, handed down by the program, of the file it
// found at PATH (the name given, for messages alone: /proc/self/fd/N); BUSY how long SQLite waits for another program's
// lock, in milliseconds. The standard input gives the files the program holds for its databases, which are refused here
// as there. Each file made beside the source, the copy's progress and the answer are written to the standard output as
// they come (writeSourceAnswer). Out of memory it ends with kReaderOutOfMemory.

#include "platform/Database.h"
#include "platform/DatabaseFile.h"
#include "platform/FoundFile.h"
#include "platform/HeldFiles.h"
#include "platform/RuntimeError.h"
#include "platform/SourceReader.h"
#include "platform/SqliteFoundFile.h"
#include "platform/StandardInput.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdlib>
#include <exception>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelmo::platform;

namespace {

QFile &output()
{
    static QFile *file = [] {
        auto *opened = new QFile;
        opened->open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
        return opened;
    }();
    return *file;
}

void tell(const SourceAnswer &answer)
{
    writeSourceAnswer(output(), answer);
}

// Told at once: should this process be ended the next moment, the program still removes the file.
void madeBeside(const SqliteFoundFile::MadeFile &made)
{
    SourceAnswer answer;
    answer.kind = SourceAnswer::Kind::Made;
    answer.made = made;
    tell(answer);
}

[[noreturn]] void outOfMemory()
{
    std::_Exit(kReaderOutOfMemory);
}

[[noreturn]] void ended()
{
    try {
        if (const std::exception_ptr thrown = std::current_exception())
            std::rethrow_exception(thrown);
    } catch (const std::bad_alloc &) {
        outOfMemory();
    } catch (...) {
    }
    std::_Exit(EXIT_FAILURE);
}

void readHeldFiles()
{
    const QByteArray bytes = readStandardInput(qint64(4) << 20);
    holdDescribedFiles(bytes);
}

// What shows that the file was not written while it was read as its file alone.
struct Written {
    timespec modified {};
    timespec changed {};
    off_t size = 0;
    bool operator==(const Written &other) const
    {
        return modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
            && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec && size == other.size;
    }
};

Written writtenOf(const FoundFile &found)
{
    struct stat info = {};
    ::fstat(found.descriptor(), &info);
    return {info.st_mtim, info.st_ctim, info.st_size};
}

// The pages copied in all, by every pass: the program counts the copy alive only while it grows.
qint64 g_copiedBefore = 0;
qint64 g_told = 0;

void progress(int copied, int)
{
    if (g_copiedBefore + copied <= g_told)
        return;
    g_told = g_copiedBefore + copied;
    SourceAnswer answer;
    answer.kind = SourceAnswer::Kind::Progress;
    answer.copied = g_told;
    tell(answer);
}

// The source copied whole. A source whose file holds all it committed is read as that file alone,
// making nothing beside it; should another program have written the file meanwhile, it is read
// again as any reader reads it, with SQLite's locks.
void copy(const FoundFile &found, const QString &path, const QString &target)
{
    const Written before = writtenOf(found);
    {
        Database source(found, path, Database::OpenMode::SecondDatabaseAsItsFile);
        source.backupInto(target, progress);
        if (!source.readAsItsFile() || writtenOf(found) == before)
            return;
    }
    g_copiedBefore = g_told;
    if (::truncate(QFile::encodeName(target).constData(), 0) != 0)
        throw RuntimeError(ErrorNumber::DatabaseFailure, QStringLiteral("kelmo-source"),
            QStringLiteral("The copy of '%1' could not be begun again").arg(path));
    Database source(found, path, Database::OpenMode::SecondDatabase);
    source.backupInto(target, progress);
}

} // namespace

int main(int argc, char **argv)
{
    std::set_new_handler(outOfMemory);
    std::set_terminate(ended);
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QByteArray given = arguments.value(1).toLatin1();
    bool numbered = false;
    const int fd = given.startsWith("/proc/self/fd/") ? given.mid(14).toInt(&numbered) : -1;
    bool waits = false;
    const int busy = arguments.value(3).toInt(&waits);
    const QString what = arguments.value(4);
    if (!numbered || fd < 0 || !waits || busy < 0
        || !((what == QLatin1String("copy") && arguments.size() == 6)
            || (what == QLatin1String("check") && arguments.size() == 5)))
        return EXIT_FAILURE;
    const QString path = arguments.value(2);
    readHeldFiles();
    setBusyTimeout(busy);
    SqliteFoundFile::setMadeObserver(madeBeside);
    const FoundFile found(QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd));
    SourceAnswer answer;
    try {
        if (what == QLatin1String("copy")) {
            copy(found, path, arguments.value(5));
            answer.kind = SourceAnswer::Kind::Copied;
        } else {
            Database source(found, path, Database::OpenMode::SecondDatabase);
            answer.tables = source.tables();
            answer.kind = SourceAnswer::Kind::Tables;
        }
    } catch (const SecondDatabaseRefused &e) {
        answer.number = e.number();
        answer.source = e.source();
        answer.description = e.description();
        answer.refusal = e.refusal();
    } catch (const RuntimeError &e) {
        answer.number = e.number();
        answer.source = e.source();
        answer.description = e.description();
    }
    tell(answer);
    // Every connection closed above, and with it what the layer made beside the source removed.
    std::_Exit(EXIT_SUCCESS);
}
