/*
 * Runs CMake on a copy of the project to check what building the default_database target does to
 * the database file in the build folder. SetUp copies and configures; the one test then builds
 * three times and compares files by digest and by query. Its stages form a chain: each starts from
 * the files the previous one left, so they cannot be reordered.
 */
#include "platform/Database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kelmo::test {

namespace {

// A copy of the project, configured and built in a folder of the build tree (so that a compiler
// cache finds the same relative paths at every run), of which only the default database and what
// makes it are built.
class DefaultDatabaseBuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        for (const char *folder : {"src", "db", "cmake"})
            copyFolder(QStringLiteral(KELMO_SOURCE_DIR "/") + QLatin1String(folder), source(folder));
        // QFile::copy creates no folders and overwrites nothing; the target folder exists by now
        // because copyFolder made it.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELMO_SOURCE_DIR "/CMakeLists.txt"), source("CMakeLists.txt")));
        // Tests are switched off, as their folder is not among those copied.
        QStringList arguments {QStringLiteral("-S"), source(""), QStringLiteral("-B"), build(""), QStringLiteral("-G"),
            QStringLiteral(KELMO_CMAKE_GENERATOR), QStringLiteral("-DCMAKE_MAKE_PROGRAM=" KELMO_MAKE_PROGRAM),
            QStringLiteral("-DCMAKE_C_COMPILER=" KELMO_C_COMPILER),
            QStringLiteral("-DCMAKE_CXX_COMPILER=" KELMO_CXX_COMPILER), QStringLiteral("-DKELMO_BUILD_TESTS=OFF")};
        if (const QString launcher = QStringLiteral(KELMO_C_COMPILER_LAUNCHER); !launcher.isEmpty())
            arguments << QStringLiteral("-DCMAKE_C_COMPILER_LAUNCHER=") + launcher;
        if (const QString launcher = QStringLiteral(KELMO_CXX_COMPILER_LAUNCHER); !launcher.isEmpty())
            arguments << QStringLiteral("-DCMAKE_CXX_COMPILER_LAUNCHER=") + launcher;
        cmake(arguments);
    }

    // The project copy itself lives in a folder src, so source("src") is src/src inside the work
    // folder.
    QString source(const char *relative) const
    {
        return m_work.filePath(QStringLiteral("src/") + QLatin1String(relative));
    }
    QString build(const char *relative) const
    {
        return m_work.filePath(QStringLiteral("build/") + QLatin1String(relative));
    }

    void buildDefaultDatabase()
    {
        cmake({QStringLiteral("--build"), build(""), QStringLiteral("--target"), QStringLiteral("default_database"),
            QStringLiteral("--parallel"), QStringLiteral("3")});
    }

    static void cmake(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(KELMO_CMAKE_COMMAND), arguments);
        // -1 removes the default limit of 30 seconds, which a build can exceed.
        ASSERT_TRUE(process.waitForFinished(-1));
        ASSERT_TRUE(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            << "cmake " << arguments.join(QLatin1Char(' ')).toStdString() << '\n'
            << process.readAll().toStdString();
    }

    static void copyFolder(const QString &from, const QString &to)
    {
        // Lists plain files only, so empty folders are not copied, nor hidden files, which would
        // need QDir::Hidden.
        QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).path());
            ASSERT_TRUE(QFile::copy(file, target)) << file.toStdString();
        }
    }

    static void append(const QString &file, const QByteArray &text)
    {
        // Closed, and so written out, when the function returns, before the next build looks at
        // the file.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::Append));
        out.write(text);
    }

    static QByteArray digest(const QString &file)
    {
        QFile in(file);
        // An unreadable file gives an empty array, which is why the test asserts that the database
        // exists before its first comparison.
        if (!in.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256);
    }

    static bool hasTable(const QString &file, const char *table)
    {
        // Opened read-only so that looking does not change the bytes that digest compares.
        platform::Database db(file, platform::Database::OpenMode::ReadOnly);
        return db.tableExists(QString::fromLatin1(table));
    }

    QTemporaryDir m_work {QStringLiteral(KELMO_BINARY_DIR "/tests/db-build-XXXXXX")};
};

TEST_F(DefaultDatabaseBuildTest, BuildsKeepTheWorkingDatabaseAndGiveAFolderWithoutOneTheDefault)
{
    const QString database = build("mdb/Kelmo.mdb");
    const QString templateFile = build("mdb/Kelmo.template.mdb");

    // A folder without a database gets the empty default.
    buildDefaultDatabase();
    ASSERT_TRUE(QFileInfo::exists(database));
    EXPECT_EQ(digest(database), digest(templateFile));

    {
        // The block closes the database before its digest is taken below.
        platform::Database db(database);
        db.execute(QStringLiteral("INSERT INTO MD_METADATA (FILEIDENTIFIER, DATESTAMP) VALUES (?, ?)"),
            {100001, QStringLiteral("2026-12-13")});
        EXPECT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM CI_RoleCode")).toInt(), 0);
    }
    const QByteArray stored = digest(database);
    const QDateTime makerBuilt = QFileInfo(build("tools/kelmo-mkdb")).lastModified();

    // A script of the database and the platform layer its maker links change.
    append(source("db/schema/summaries.sql"), "\nCREATE TABLE BUILD_PROBE (ID INTEGER);\n");
    // A comment changes no behaviour but makes the source newer, which is enough to have the maker
    // compiled and linked again.
    append(source("src/platform/Database.cpp"), "\n// changed by a test\n");
    buildDefaultDatabase();

    // Shows first that the maker and the template were made anew; otherwise an unchanged working
    // database would prove nothing.
    EXPECT_GT(QFileInfo(build("tools/kelmo-mkdb")).lastModified(), makerBuilt) << "the maker was not linked again";
    EXPECT_TRUE(hasTable(templateFile, "BUILD_PROBE")) << "the default database was not made again";
    EXPECT_EQ(digest(database), stored);
    EXPECT_FALSE(hasTable(database, "BUILD_PROBE"));
    {
        platform::Database db(database, platform::Database::OpenMode::ReadOnly);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT DATESTAMP FROM MD_METADATA WHERE FILEIDENTIFIER = ?"), {100001})
                      .toString(),
            QStringLiteral("2026-12-13"));
    }

    // A database removed by its user comes back empty, as the scripts now make it.
    ASSERT_TRUE(QFile::remove(database));
    // No source changed since the last build, so only the missing file can cause work here.
    buildDefaultDatabase();
    EXPECT_EQ(digest(database), digest(templateFile));
    EXPECT_TRUE(hasTable(database, "BUILD_PROBE"));
}

} // namespace

} // namespace kelmo::test
