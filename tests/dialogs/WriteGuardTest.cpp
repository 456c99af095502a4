/*
 * Runs writes through WriteGuard on a real database and checks what the user is told when a write
 * succeeds, meets a lock, meets a read-only connection or fails in another way. The fixture
 * creates the GUARDED table and installs a wait window maker that counts its windows and watches
 * the last one. The guard cases pass a lambda, then compare the returned flag with the recorded
 * dialogs and, where rows matter, with the table. The last case uses no guard and checks how
 * recorded boxes note an open write transaction.
 */
#include "core/MessageTexts.h"
#include "dialogs/WriteGuard.h"
#include "model/ModelFixture.h"
#include "platform/DatabaseFile.h"

#include <QLabel>
#include <QPointer>

namespace kelmo::test {
namespace {

class WriteGuardTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        db().execute(QStringLiteral("CREATE TABLE GUARDED (ID INTEGER)"));
        // The maker captures this fixture, so TearDown has to take it back; left installed, it
        // would write through a dangling pointer in a later test.
        setWaitWindowMaker([this](QWidget *) {
            ++m_waitWindows;
            auto window = std::make_unique<QLabel>(QStringLiteral("wait"));
            // The raw pointer is taken before ownership leaves; the QPointer turns null by itself
            // once the label is destroyed.
            m_lastWait = window.get();
            return window;
        });
    }

    void TearDown() override
    {
        setWaitWindowMaker(nullptr);
        platform::setBusyTimeout(platform::kDefaultBusyTimeout);
        ModelTest::TearDown();
    }

    platform::Database &db() const { return *m_globals->conn; }
    int rows() const { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM GUARDED")).toInt(); }
    QString log() const { return QString::fromUtf8(readFile(QStringLiteral("events.log"))); }

    // Two rows in one transaction: both or neither.
    static void insertTwo(platform::Database &into)
    {
        platform::Transaction write(into);
        into.execute(QStringLiteral("INSERT INTO GUARDED (ID) VALUES (?)"), {1});
        into.execute(QStringLiteral("INSERT INTO GUARDED (ID) VALUES (?)"), {2});
        write.commit();
    }

    int m_waitWindows = 0;
    QPointer<QWidget> m_lastWait;
};

TEST_F(WriteGuardTest, AWriteThatGoesThroughShowsNothing)
{
    EXPECT_TRUE(guardedWrite(nullptr, "test", [this] { insertTwo(db()); }));
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(m_waitWindows, 0) << "no wait, no wait window";
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
}

TEST_F(WriteGuardTest, ABusyDatabaseIsWaitedForWithTheWindowOnceThenToldInWordsAndNothingIsWritten)
{
    platform::setBusyTimeout(300);
    platform::Database other(db().path());
    platform::ReadTransaction read(other);
    // SQLite takes a reader's lock when a statement first steps, not at a plain BEGIN, so the
    // cursor is advanced once to make the second connection hold the database.
    platform::Cursor reading = other.query(QStringLiteral("SELECT ID FROM GUARDED"));
    reading.next();

    WriteGuard guard(nullptr);
    EXPECT_FALSE(guard.run("test.busy", [this] { insertTwo(db()); }));
    EXPECT_TRUE(guard.refused());
    EXPECT_EQ(m_waitWindows, 1);
    EXPECT_TRUE(m_lastWait.isNull()) << "the wait window is gone before the message";
    EXPECT_EQ(shownTexts(), QStringList({messageText("bdd.ocupada")}));
    EXPECT_TRUE(log().contains(QStringLiteral("database is locked"))) << "the log keeps what SQLite said";
    EXPECT_EQ(platform::openWriteTransactions(), 0);
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(rows(), 0);
}

TEST_F(WriteGuardTest, AReadOnlyDatabaseIsToldInWords)
{
    platform::Database readOnly(db().path(), platform::Database::OpenMode::ReadOnly);
    WriteGuard guard(nullptr);
    EXPECT_FALSE(guard.run("test.readOnly", [&readOnly] { insertTwo(readOnly); }));
    EXPECT_TRUE(guard.refused());
    ASSERT_EQ(m_dialogs->messages().size(), 1);
    const QString said = m_dialogs->messages().first().text;
    // The text is compared only up to its first placeholder, so the value filled in there does not
    // matter.
    EXPECT_TRUE(said.startsWith(messageText("bdd.desarNomesLectura").section(QLatin1Char('%'), 0, 0))) << said.toStdString();
    for (const char *jargon : {"INSERT", "readonly", "SQLite", "["})
        EXPECT_FALSE(said.contains(QLatin1String(jargon))) << said.toStdString();
    EXPECT_EQ(rows(), 0);
}

TEST_F(WriteGuardTest, OtherErrorsAreNotToldAsABusyDatabase)
{
    WriteGuard guard(nullptr);
    // A missing table also makes run() return false, but refused() stays false; that flag tells
    // the two kinds of failure apart.
    EXPECT_FALSE(guard.run("test.other", [this] { db().execute(QStringLiteral("INSERT INTO NO_SUCH_TABLE VALUES (1)")); }));
    EXPECT_FALSE(guard.refused());
    for (const QString &text : shownTexts())
        EXPECT_NE(text, messageText("bdd.ocupada"));
}

// The boxes record whether a write transaction was open while they waited for the user.
TEST_F(WriteGuardTest, ABoxShownInsideAWriteTransactionIsRecordedAsSuch)
{
    {
        platform::Transaction write(db());
        platform::dialogs().message(QStringLiteral("inside"));
        write.commit();
    }
    platform::dialogs().message(QStringLiteral("after"));
    ASSERT_EQ(m_dialogs->messages().size(), 2);
    EXPECT_TRUE(m_dialogs->messages()[0].duringWrite);
    EXPECT_FALSE(m_dialogs->messages()[1].duringWrite);
}

} // namespace
} // namespace kelmo::test
