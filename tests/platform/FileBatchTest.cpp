/*
 * Checks FileBatch as a set of pending file writes: content given through write or reserve stays
 * away from its target until commit puts it there, and drop or the end of the batch discards it.
 * The fixture supplies a temporary folder and helpers to create, read and list files, so the tests
 * can compare the folder before and after a commit. They also follow the generation number, a
 * commit that fails and the targets a batch refuses.
 */
#include "platform/FileBatch.h"

#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelmo::platform;

namespace {

class FileBatchTest : public ::testing::Test {
protected:
    QString path(const QString &name) const { return m_folder.filePath(name); }

    void put(const QString &name, const QByteArray &content) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A file that cannot be opened gives "(none)", which keeps a missing file apart from an empty
    // one.
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

    // Every file of the folder, hidden ones too.
    QStringList files() const
    {
        return QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir m_folder;
};

TEST_F(FileBatchTest, NothingChangesUntilTheCommitThenEveryFileAtOnce)
{
    put(QStringLiteral("a.xml"), "old a");
    FileBatch batch;
    batch.write(path(QStringLiteral("a.xml")), "new a");
    batch.write(path(QStringLiteral("b.xml")), "first b");
    // A second write to the same path replaces the pending content, so the size below is 3 (a, b
    // and c), not 4.
    batch.write(path(QStringLiteral("b.xml")), "new b");
    // With reserve the caller writes the content itself, at the path returned, and commit moves it
    // to c.zip.
    QFile reserved(batch.reserve(path(QStringLiteral("c.zip"))));
    ASSERT_TRUE(reserved.open(QIODevice::WriteOnly));
    reserved.write("new c");
    // Closing flushes what QFile still buffers; without it the commit could put an incomplete
    // c.zip in place.
    reserved.close();

    EXPECT_EQ(batch.size(), 3);
    EXPECT_EQ(read(QStringLiteral("a.xml")), "old a");
    EXPECT_EQ(read(QStringLiteral("b.xml")), "(none)");
    QFile pending(batch.location(path(QStringLiteral("b.xml"))));
    ASSERT_TRUE(pending.open(QIODevice::ReadOnly)) << "the content is read where the batch holds it";
    EXPECT_EQ(pending.readAll(), "new b");
    // Generation 0 is the one being filled. The commit below makes committed(0) true and moves the
    // number on to 1.
    EXPECT_EQ(batch.generation(), 0);
    EXPECT_FALSE(batch.committed(0));

    batch.commit();
    EXPECT_EQ(files(), (QStringList {"a.xml", "b.xml", "c.zip"}));
    EXPECT_EQ(read(QStringLiteral("a.xml")), "new a");
    EXPECT_EQ(read(QStringLiteral("b.xml")), "new b");
    EXPECT_EQ(read(QStringLiteral("c.zip")), "new c");
    // Once committed, the content is found at the target itself.
    EXPECT_EQ(batch.location(path(QStringLiteral("a.xml"))), path(QStringLiteral("a.xml")));
    EXPECT_TRUE(batch.committed(0));
    EXPECT_EQ(batch.generation(), 1);
}

TEST_F(FileBatchTest, DroppedAndDiscardedFilesLeaveTheOldOnesAndNoTrace)
{
    put(QStringLiteral("a.xml"), "old a");
    {
        FileBatch batch;
        batch.write(path(QStringLiteral("a.xml")), "new a");
        batch.write(path(QStringLiteral("b.xml")), "new b");
        batch.drop(path(QStringLiteral("a.xml")));
        // Dropping a path the batch does not hold is accepted and changes nothing.
        batch.drop(path(QStringLiteral("none.xml")));
        EXPECT_EQ(batch.paths(), QStringList {path(QStringLiteral("b.xml"))});
        batch.commit();

        // The batch can be filled again after a commit; this content is still pending when the
        // block ends and goes with the batch.
        batch.write(path(QStringLiteral("a.xml")), "newer a");
    } // never committed
    EXPECT_EQ(files(), (QStringList {"a.xml", "b.xml"}));
    EXPECT_EQ(read(QStringLiteral("a.xml")), "old a");
}

TEST_F(FileBatchTest, AFailedCommitLeavesEachFileWholeAndIsTold)
{
    put(QStringLiteral("b.xml"), "old b");
    FileBatch batch;
    batch.write(path(QStringLiteral("a.xml")), "new a");
    batch.write(path(QStringLiteral("b.xml")), "new b");
    // The temporary of b vanishes before the commit, as if another program removed it.
    ASSERT_TRUE(QFile::remove(batch.location(path(QStringLiteral("b.xml")))));
    // a.xml did reach its place, as the listing below shows: a failed commit does not take back
    // the files already moved.
    EXPECT_THROW(batch.commit(), RuntimeError);
    EXPECT_FALSE(batch.committed(0));
    // The failure empties the batch, so the next commit does not try a or b again.
    EXPECT_TRUE(batch.isEmpty());
    EXPECT_EQ(read(QStringLiteral("b.xml")), "old b");
    EXPECT_EQ(files(), (QStringList {"a.xml", "b.xml"})) << "no temporary is left";

    // The next generation is on its own.
    batch.write(path(QStringLiteral("b.xml")), "newer b");
    batch.commit();
    // The failed commit used up number 0, so this one is number 1, and 0 stays uncommitted for
    // good.
    EXPECT_TRUE(batch.committed(1));
    EXPECT_FALSE(batch.committed(0));
    EXPECT_EQ(read(QStringLiteral("b.xml")), "newer b");
}

// A file written in the place of the open database would take its name from it.
TEST_F(FileBatchTest, TheOpenDatabaseIsNeverReplaced)
{
    const QString database = path(QStringLiteral("Kelmo.mdb"));
    Database db(database, Database::OpenMode::Create);
    db.execute(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    const QString link = path(QStringLiteral("42.xml"));
    ASSERT_TRUE(QFile::link(database, link));
    // The link has a harmless name but leads to the database, so comparing path texts would not be
    // enough to refuse it.
    for (const QString &target : {database, link}) {
        FileBatch batch;
        EXPECT_THROW(batch.write(target, "<a/>"), RuntimeError);
        EXPECT_THROW(batch.reserve(target), RuntimeError);
        // The refused calls must have left nothing pending, so this commit has nothing to put in
        // place of the database or the link.
        batch.commit();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(FileBatchTest, AFolderThatDoesNotExistFailsAtTheWrite)
{
    FileBatch batch;
    // The error comes from write and reserve, not later from commit, and a refused path does not
    // count as pending.
    EXPECT_THROW(batch.write(path(QStringLiteral("missing/a.xml")), "a"), RuntimeError);
    EXPECT_THROW(batch.reserve(path(QStringLiteral("missing/a.zip"))), RuntimeError);
    EXPECT_TRUE(batch.isEmpty());
}

} // namespace
