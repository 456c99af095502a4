#include "platform/FoundFile.h"

#include "platform/Database.h"
#include "platform/HeldFiles.h"
#include "support/ProcessLocks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelmo::platform;

namespace {

QByteArray bytesOf(const QString &path)
{
    return QFile::encodeName(path);
}

// A database open in WAL mode at a path of exactly `length` bytes, with a write transaction begun,
// so that its locks stand on the file and in its shared memory.
class HeldDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QString folder = m_dir.path() + QStringLiteral("/held");
        const int wanted = 200 - int(QStringLiteral("/t.db").size());
        while (folder.size() < wanted)
            folder += QLatin1Char(folder.size() % 50 == 0 ? '/' : 'f');
        folder.truncate(wanted);
        if (folder.endsWith(QLatin1Char('/')))
            folder[folder.size() - 1] = QLatin1Char('g');
        ASSERT_TRUE(QDir().mkpath(folder));
        m_path = folder + QStringLiteral("/t.db");
        ASSERT_EQ(bytesOf(m_path).size(), 200);
        m_db = std::make_unique<Database>(m_path, Database::OpenMode::Create);
        m_db->execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY)"));
        ASSERT_EQ(m_db->scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
        m_db->execute(QStringLiteral("BEGIN IMMEDIATE"));
        m_db->execute(QStringLiteral("INSERT INTO T (ID) VALUES (1)"));
        ASSERT_TRUE(QFileInfo::exists(m_path + QStringLiteral("-shm")));
        ASSERT_EQ(kelmo::test::whatAnotherProcessFinds(m_path), QStringLiteral("locked"));
    }

    void TearDown() override
    {
        if (m_db)
            m_db->execute(QStringLiteral("ROLLBACK"));
        m_db.reset();
    }

    // A descriptor this process (SQLite, the test) has open of the file at the path.
    static int descriptorOf(const QString &path)
    {
        struct stat wanted = {};
        if (::stat(bytesOf(path).constData(), &wanted) != 0)
            return -1;
        DIR *fds = ::opendir("/proc/self/fd");
        int found = -1;
        while (dirent *entry = fds ? ::readdir(fds) : nullptr) {
            struct stat info = {};
            const int fd = std::atoi(entry->d_name);
            if (entry->d_name[0] != '.' && fd != ::dirfd(fds) && ::fstat(fd, &info) == 0
                && info.st_dev == wanted.st_dev && info.st_ino == wanted.st_ino)
                found = fd;
        }
        if (fds)
            ::closedir(fds);
        return found;
    }

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Database> m_db;
};

// What the system finds at each kind of name, refused without opening what is no plain file.
TEST(FoundFile, TellsWhatStandsAtANameWithoutOpeningIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("bytes");
    file.close();
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(bytesOf(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("loopB")), dir.filePath(QStringLiteral("loopA"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("loopA")), dir.filePath(QStringLiteral("loopB"))));
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const QString idlePipe = QStringLiteral("/proc/self/fd/%1").arg(pipeEnds[0]);

    const struct {
        QString name;
        FileRefusal refusal;
    } cases[] = {
        {plain, FileRefusal::None},
        {QStringLiteral("/dev/fd/%1").arg(::open(bytesOf(plain).constData(), O_RDONLY | O_CLOEXEC)), FileRefusal::None},
        {dir.path(), FileRefusal::Folder},
        {fifo, FileRefusal::NotPlain},
        {idlePipe, FileRefusal::NotPlain},
        {QStringLiteral("/dev/null"), FileRefusal::NotPlain},
        {dir.filePath(QStringLiteral("missing")), FileRefusal::Missing},
        {QString(), FileRefusal::Missing},
        {plain + QStringLiteral("/x"), FileRefusal::NotAFolderOnTheWay},
        {dir.filePath(QString(4100, QLatin1Char('n'))), FileRefusal::NameTooLong},
        {dir.filePath(QStringLiteral("loopA")), FileRefusal::TooManyLinks},
        {plain + QChar(0) + QStringLiteral("x"), FileRefusal::HoldsNul},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.left(120).toStdString());
        const FoundFile found(c.name);
        EXPECT_EQ(found.refusal(), c.refusal);
        EXPECT_EQ(found.allowed(), c.refusal == FileRefusal::None);
        if (found.allowed()) {
            EXPECT_EQ(found.readAll(1024), std::optional<QByteArray>("bytes"));
        } else {
            EXPECT_FALSE(found.readAll(1024));
            EXPECT_EQ(found.openDescriptor(), -1);
        }
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

// A file is read no further than the size the system gave when it was found: what it grew by is not
// read, one larger than the reader's bound is refused for its size, and one that gives its size as
// 0 yet reads more (most of /proc, which may never end) is refused, as an empty file is not.
TEST(FoundFile, IsReadNoFurtherThanTheSizeItWasFoundWith)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto made = [&](const char *name, const QByteArray &bytes, qint64 size) {
        const QString file = dir.filePath(QLatin1String(name));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        if (size > bytes.size()) {
            EXPECT_TRUE(out.resize(size));
        }
        return file;
    };
    const QString grown = made("grown.xml", "<a>els primers bytes</a>", 0);
    const QString sparse = made("sparse.png", QByteArray(), qint64(8) << 30);
    struct Case {
        const char *shows;
        QString name;
        qint64 bound;
        std::optional<QByteArray> read;
        FileRefusal why;
    };
    const Case cases[] = {
        {"a file of its bound", made("whole.css", "p { color: red }", 0), 16, QByteArray("p { color: red }"),
            FileRefusal::None},
        {"an empty file", made("empty.css", QByteArray(), 0), 16, QByteArray(), FileRefusal::None},
        {"a file past its bound", made("large.css", QByteArray(17, 'x'), 0), 16, std::nullopt, FileRefusal::TooLarge},
        {"a sparse file of 8 GB", sparse, qint64(1) << 30, std::nullopt, FileRefusal::TooLarge},
        {"a file of /proc that gives no size", QStringLiteral("/proc/self/pagemap"), qint64(1) << 30, std::nullopt,
            FileRefusal::NoSizeGiven},
        {"a file that grew after it was found", grown, 1024, QByteArray("<a>els primers bytes</a>"), FileRefusal::None},
        {"a folder", dir.path(), 1024, std::nullopt, FileRefusal::Folder},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        const FoundFile found(c.name);
        if (c.name == grown) {
            QFile more(grown);
            ASSERT_TRUE(more.open(QIODevice::Append));
            more.write("<b>afegit després</b>");
        }
        FileRefusal why = FileRefusal::Other;
        EXPECT_EQ(found.readAll(c.bound, &why), c.read);
        EXPECT_EQ(why, c.why);
    }
}

// The database and its working files, named by /proc/self/fd/N and /dev/fd/N of the descriptors
// this process holds of them while the database's path is 200 bytes long, are known for what they
// are, both when found and by their path; nothing drops the locks held on them.
TEST_F(HeldDatabaseTest, MagicLinksToTheHeldFilesAreKnownWhateverTheTargetsLength)
{
    const struct {
        const char *suffix;
        HeldKind kind;
    } files[] = {{"", HeldKind::Database}, {"-wal", HeldKind::Companion}, {"-shm", HeldKind::Companion}};
    for (const auto &file : files) {
        const int fd = descriptorOf(m_path + QLatin1String(file.suffix));
        ASSERT_GE(fd, 0) << file.suffix;
        for (const QString &name : {QStringLiteral("/proc/self/fd/%1").arg(fd), QStringLiteral("/dev/fd/%1").arg(fd)}) {
            SCOPED_TRACE(name.toStdString() + " " + file.suffix);
            struct stat link = {};
            ASSERT_EQ(::lstat(bytesOf(name).constData(), &link), 0);
            const FoundFile found(name);
            EXPECT_EQ(found.held(), file.kind);
            EXPECT_FALSE(found.allowed());
            EXPECT_FALSE(found.readAll(1024));
            EXPECT_EQ(heldKindOf(name), file.kind) << "the link's target is read whole";
            EXPECT_EQ(ResolvedPath(name).file(), found.identity());
        }
    }
    EXPECT_EQ(kelmo::test::whatAnotherProcessFinds(m_path), QStringLiteral("locked"));
}

// Stand-ins for another program that puts the database's shared memory at the name between the
// look and the opening.
QString &swappedName()
{
    static QString name;
    return name;
}

QString &swappedTo()
{
    static QString target;
    return target;
}

void swapToSharedMemory(const QByteArray &name)
{
    if (QFile::encodeName(swappedName()) != name)
        return;
    const QString link = swappedName() + QStringLiteral(".link");
    QFile::link(swappedTo(), link);
    ::rename(QFile::encodeName(link).constData(), name.constData());
}

// The file opened is the file found: a name put on the database's shared memory between the look and
// the opening leads the opening nowhere new, and the locks stand.
TEST_F(HeldDatabaseTest, TheFileOpenedIsTheFileFoundWhenTheNameIsSwappedBetween)
{
    const QString name = m_dir.filePath(QStringLiteral("picture.png"));
    QFile picture(name);
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("picture bytes");
    picture.close();
    swappedName() = name;
    swappedTo() = m_path + QStringLiteral("-shm");
    setBetweenFindAndOpenHook(swapToSharedMemory);
    const FoundFile found(name);
    ASSERT_TRUE(found.allowed());
    const std::optional<QByteArray> read = found.readAll(1024);
    setBetweenFindAndOpenHook(nullptr);
    EXPECT_TRUE(QFileInfo(name).isSymLink()) << "the name was swapped";
    EXPECT_EQ(read, std::optional<QByteArray>("picture bytes"));
    EXPECT_EQ(kelmo::test::whatAnotherProcessFinds(m_path), QStringLiteral("locked"));
    EXPECT_EQ(FoundFile(name).refusal(), FileRefusal::HeldCompanion) << "found again, it is the shared memory";
}

// A new file is made only where nothing stands, never through a link, and never at the name of a
// working file the open database has or will have, by whatever folder link it is reached.
TEST_F(HeldDatabaseTest, ANewFileIsMadeOnlyWhereNothingStands)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(folder, elsewhere + QStringLiteral("/toHeld")));
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/target"), elsewhere + QStringLiteral("/dangling")));
    const struct {
        QString path;
        FileRefusal refusal;
    } cases[] = {
        {elsewhere + QStringLiteral("/new.xml"), FileRefusal::None},
        {elsewhere + QStringLiteral("/dangling"), FileRefusal::Other},
        {elsewhere + QStringLiteral("/toHeld/t.db-journal"), FileRefusal::HeldCompanion},
        {m_path + QStringLiteral("-journal"), FileRefusal::HeldCompanion},
        {m_path + QStringLiteral("-shm"), FileRefusal::HeldCompanion},
        {m_path, FileRefusal::Other},
        {elsewhere + QStringLiteral("/missing/new.xml"), FileRefusal::Missing},
        {elsewhere + QLatin1Char('/') + QString(300, QLatin1Char('n')), FileRefusal::NameTooLong},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        FileRefusal refusal = FileRefusal::Missing;
        const int fd = createNewFile(c.path, 0640, refusal);
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(fd >= 0, c.refusal == FileRefusal::None);
        if (fd >= 0) {
            struct stat info = {};
            ASSERT_EQ(::fstat(fd, &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0640u & ~[] { const mode_t mask = ::umask(0); ::umask(mask); return mask; }());
            ::close(fd);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(elsewhere + QStringLiteral("/target"))) << "no link followed";
    EXPECT_FALSE(QFileInfo::exists(m_path + QStringLiteral("-journal")));
    EXPECT_EQ(kelmo::test::whatAnotherProcessFinds(m_path), QStringLiteral("locked"));
}

} // namespace
