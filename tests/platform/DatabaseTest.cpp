/*
 * Checks the SQLite wrapper `Database` and its cursors, transactions and locks against real files
 * in a temporary folder. Most tests run on a fixture that creates one small table and then compare
 * what the wrapper answers with what a plain query of the stored rows gives. Where two connections
 * matter, a second `Database` on the same path, or a helper that holds a lock, plays the other
 * program, so the order in which transactions begin and end is part of those tests. Several tests
 * change state that belongs to the process (umask, name-order language, busy timeout, wait
 * observer) and set it again before they end. The later tests follow largest keys, largest held
 * values and notes through nested levels, rollbacks and transactions that SQLite ended by itself.
 */
#include "platform/Database.h"

#include "platform/DatabaseFile.h"
#include "platform/NameOrder.h"
#include "platform/RuntimeError.h"
#include "support/LockHolder.h"
#include "support/ShellHolding.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelmo::platform;

namespace {

// GoogleTest builds a new fixture object for each test, so every test gets its own folder and
// file, and no row, open level or kept answer passes from one test to the next.
class DatabaseTest : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, so the tests can use `m_db` without
    // checking it.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_db = std::make_unique<Database>(m_dir.filePath(QStringLiteral("test.db")), Database::OpenMode::Create);
        // `INTEGER PRIMARY KEY` makes ID the table's rowid. Tests below rely on this: a repeated
        // ID is refused, an insert without an ID gets a number from SQLite, and the largest-key
        // tests can be followed by rowid.
        m_db->execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT)"));
    }

    // Goes through `execute` with bound values, not through the insert that takes a list of
    // columns; tests about that other route call `m_db->insert` themselves. A repeated id makes it
    // throw `RuntimeError`.
    void insert(int id, const QString &name = QStringLiteral("x"))
    {
        m_db->execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, ?)"), {id, name});
    }

    // Reads through the fixture's own connection, so inside a transaction it also counts rows not
    // yet committed.
    int count() { return m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(); }

    // Declared before `m_db` because members are destroyed in reverse order: the connection closes
    // first, and only then is the folder removed with the file in it.
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
};

// The open database is known by whatever name reaches it, and so are the files SQLite keeps beside
// it, whether they exist at the moment or not; only while a connection has it open.
TEST_F(DatabaseTest, TheOpenDatabaseAndItsCompanionsAreKnownByAnyNameWhileItIsOpen)
{
    const QString file = m_db->path();
    const QString link = m_dir.filePath(QStringLiteral("link.jpg"));
    const QString second = m_dir.filePath(QStringLiteral("second.xml"));
    const QString other = m_dir.filePath(QStringLiteral("other.db"));
    const QString toJournal = m_dir.filePath(QStringLiteral("journal.png"));
    const QString toShm = m_dir.filePath(QStringLiteral("shm.png"));
    const QString chain = m_dir.filePath(QStringLiteral("chain.png"));
    ASSERT_TRUE(QFile::link(file, link));
    // `QFile::link` makes a symbolic link, while `::link` makes a hard link, which has no target
    // to follow. Nothing in the path leads back to the database, so it has to be recognised by the
    // identity of the file itself.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()), 0);
    // The copy has the same bytes but is a file of its own, so content alone must not make it
    // count as the open database.
    ASSERT_TRUE(QFile::copy(file, other));
    ASSERT_TRUE(QFile::link(file + QStringLiteral("-journal"), toJournal)) << "a link to a name still free";
    // Two steps lead to a name where nothing stands yet: chain.png to journal.png to
    // test.db-journal. Both links dangle, so an answer that needs an existing target would miss
    // them.
    ASSERT_TRUE(QFile::link(toJournal, chain));
    // A shared-memory file that stands there, reached by a second name.
    QFile shm(file + QStringLiteral("-shm"));
    // Creates an empty file only so that the hard link below has something to point to; `::link`
    // needs an existing file.
    ASSERT_TRUE(shm.open(QIODevice::WriteOnly));
    shm.close();
    ASSERT_EQ(::link(QFile::encodeName(shm.fileName()).constData(), QFile::encodeName(toShm).constData()), 0);
    const struct {
        const char *shows;
        QString path;
        bool open;
    } names[] = {
        {"its path", file, true},
        {"a symbolic link", link, true},
        {"a second name (a hard link)", second, true},
        {"its journal, not there now", file + QStringLiteral("-journal"), true},
        {"its WAL log, not there now", file + QStringLiteral("-wal"), true},
        {"its shared memory", file + QStringLiteral("-shm"), true},
        {"its journal by a path through another folder name",
            m_dir.filePath(QStringLiteral("./../%1/test.db-journal")).arg(QDir(m_dir.path()).dirName()), true},
        {"a link to its journal", toJournal, true},
        {"a link to a link to its journal", chain, true},
        {"a second name of its shared memory", toShm, true},
        {"another file's journal", other + QStringLiteral("-journal"), false},
        {"a copy", other, false},
        {"a name of nothing", m_dir.filePath(QStringLiteral("gone.db")), false},
        {"no name", QString(), false},
    };
    for (const auto &name : names)
        EXPECT_EQ(Database::isOpenDatabaseFile(name.path), name.open) << name.shows;
    {
        // Opened through the symbolic link and before `m_db` closes, so the file is never without
        // a connection. The checks then ask by the real path, which is not the path this
        // connection was given.
        Database again(link);
        m_db->close();
        EXPECT_TRUE(Database::isOpenDatabaseFile(file)) << "while another connection has it open";
        EXPECT_TRUE(Database::isOpenDatabaseFile(toJournal)) << "while another connection has it open";
    }
    // The second connection ended with its block. The same names that answered true a moment ago
    // must now answer false, so nothing is remembered beyond the last close.
    EXPECT_FALSE(Database::isOpenDatabaseFile(file)) << "once every connection closed";
    EXPECT_FALSE(Database::isOpenDatabaseFile(toJournal)) << "once every connection closed";
}

// A copy of the database is as private as the file: it gets the file's mode whatever this user's
// umask, and it is made only where nothing stands, so that no link leads it into another's file
// or folder.
TEST_F(DatabaseTest, ACopyHasTheFilesModeAndIsMadeOnlyWhereNothingStands)
{
    insert(1, QStringLiteral("secret"));
    const QString file = m_db->path();
    // With a umask of 0 the system takes no permission bits away, so a copy created with wider
    // rights than the file would show them. The previous umask is put back after the loop.
    const mode_t umaskBefore = ::umask(0);
    // Three widths of access: the owner alone, the group reading, and the group reading and
    // writing. A fixed mode given to copies could match only one of them.
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0660)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
        // The mode is written in octal, so 0600 gives copy-600.db. Each round needs a name of its
        // own because a copy is refused where something already stands.
        const QString copy = m_dir.filePath(QStringLiteral("copy-%1.db").arg(mode, 0, 8));
        ASSERT_TRUE(m_db->copyCommittedTo(copy));
        struct stat made = {};
        // `lstat` does not follow a link, so the checks of mode and type speak of what stands at
        // the copy's own name.
        ASSERT_EQ(::lstat(QFile::encodeName(copy).constData(), &made), 0);
        // The mask keeps the permission bits with setuid, setgid and sticky, and drops the bits
        // for the file type, which is checked separately.
        EXPECT_EQ(made.st_mode & 07777, mode);
        EXPECT_TRUE(S_ISREG(made.st_mode));
        EXPECT_EQ(Database(copy, Database::OpenMode::ReadOnly).scalar(QStringLiteral("SELECT NAME FROM T")),
            QStringLiteral("secret"));
        // The copy must be complete in one file; a journal left beside it would still belong to
        // its content.
        EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("-journal")));
    }
    ::umask(umaskBefore);

    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString othersFile = m_dir.filePath(QStringLiteral("elsewhere/theirs.txt"));
    QFile theirs(othersFile);
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.write("theirs");
    theirs.close();
    const struct {
        const char *shows;
        std::function<void(const QString &)> plant;
    } obstacles[] = {
        {"a dangling link",
            [&](const QString &at) { ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/planted.db"), at)); }},
        {"a link to another file", [&](const QString &at) { ASSERT_TRUE(QFile::link(othersFile, at)); }},
        {"a folder", [](const QString &at) { ASSERT_TRUE(QDir().mkpath(at)); }},
    };
    // Gives each obstacle a fresh name: taken-1.db, taken-2.db, taken-3.db.
    int round = 0;
    for (const auto &obstacle : obstacles) {
        SCOPED_TRACE(obstacle.shows);
        const QString copy = m_dir.filePath(QStringLiteral("taken-%1.db").arg(++round));
        // The assertions inside these functions leave only the function itself, which is why they
        // return void; the loop goes on after them.
        obstacle.plant(copy);
        const QFileInfo before(copy);
        EXPECT_FALSE(m_db->copyCommittedTo(copy));
        const QFileInfo after(copy);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
    }
    // Creating a file through the dangling link would have made this target, so its absence shows
    // that the link was not followed.
    EXPECT_FALSE(QFileInfo::exists(elsewhere + QStringLiteral("/planted.db")));
    ASSERT_TRUE(theirs.open(QIODevice::ReadOnly));
    EXPECT_EQ(theirs.readAll(), QByteArray("theirs"));
    // The listing shows that nothing was added to the folder either, besides the neighbour's text
    // being as it was.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), QStringList {QStringLiteral("theirs.txt")});
}

// A file left in WAL mode by another tool goes back to a rollback journal when no other connection
// has it open; while one has, the mode stays, and the answer comes without waiting for it.
TEST_F(DatabaseTest, AFileInWalModeGoesBackToARollbackJournalUnlessAnotherConnectionKeepsIt)
{
    const QString file = m_db->path();
    // WAL mode is recorded in the database file itself, so it outlasts this connection and the
    // ones opened below find it.
    m_db->execute(QStringLiteral("PRAGMA journal_mode = WAL"));
    insert(1);
    m_db->close();
    {
        Database other(file);
        // SQLite reaches the file only when a statement needs it. This read makes the connection
        // really take part in the log, so that it stands in the way of the change of mode.
        other.scalar(QStringLiteral("SELECT COUNT(*) FROM T"));
        Database db(file);
        EXPECT_TRUE(db.inWriteAheadLog());
        // Being unable to leave is an ordinary answer, false, and not an exception. The mode is
        // asked again afterwards to show that the attempt changed nothing.
        EXPECT_FALSE(db.leaveWriteAheadLog());
        EXPECT_TRUE(db.inWriteAheadLog());
    }
    // Both connections of the block are closed by now, so this one is alone and the change of mode
    // can have the file to itself.
    Database db(file);
    EXPECT_TRUE(db.leaveWriteAheadLog());
    EXPECT_FALSE(db.inWriteAheadLog());
    // The row was written while the file was in WAL mode; it must have reached the main file
    // before the log goes away.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-shm")));
}

// 0xD800 is the first half of a pair and announces a second half that never comes. An encoder that
// takes the next unit as that half would lose the "b". Here the lone half alone becomes U+FFFD, so
// five characters' worth of mistakes cannot hide: "a", U+FFFD, "b", "c" come back.
TEST_F(DatabaseTest, AStoredTextNeverSwallowsTheCharacterAfterALoneSurrogate)
{
    insert(1, QStringLiteral("a") + QChar(0xD800) + QStringLiteral("bc"));
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT NAME FROM T")).toString(),
        QStringLiteral("a") + QChar(QChar::ReplacementCharacter) + QStringLiteral("bc"));
}

// A text is stored as the UTF-8 the encoder makes of it whole, whatever its characters and wherever
// they fall among the runs of ASCII copied together, bound to a statement or to an insert.
TEST_F(DatabaseTest, AStoredTextIsTheUtf8OfItsCharactersWhereverTheyFall)
{
    // The two halves of one character, 0xD83D followed by 0xDE00 making U+1F600. Apart or in the
    // wrong order each is a lone surrogate, while together they must give one character of four
    // bytes.
    const QString high(QChar(0xD83D));
    const QString low(QChar(0xDE00));
    // Eight letters, cut to seven, whole, or with more added, so that the first character outside
    // ASCII falls before, at and after the end of a run of eight, and after sixteen.
    const QString ascii = QStringLiteral("abcdefgh");
    QString long_;
    for (int line = 0; long_.size() < 100000; ++line)
        long_ += QStringLiteral("Línia %1 ortofoto\r\n 測量 😀 de píxel\u00a0\u2028").arg(line)
            + (line % 7 ? QString() : high);
    const QStringList texts = {
        QString(),
        QStringLiteral("a"),
        ascii.left(7),
        ascii,
        ascii + QStringLiteral("i"),
        ascii + ascii + QStringLiteral("é"),
        ascii.left(7) + QStringLiteral("é") + ascii,
        QStringLiteral("àèéíòóú ñ ç l·l \u0080\u07ff\u0800\uffff"),
        QStringLiteral("測量 地図 ") + ascii,
        ascii.left(7) + high + low + ascii,
        ascii + high,
        ascii.left(7) + high,
        high + ascii,
        low + ascii,
        high + high + low + low,
        ascii + low + high,
        long_,
    };
    m_db->execute(QStringLiteral("CREATE TABLE U (ID INTEGER, NAME TEXT)"));
    // Stateless, so each text is encoded on its own. An encoder with state would keep the high
    // half that ends one text and join it to the beginning of the next.
    QStringEncoder reference(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    for (int i = 0; i < texts.size(); ++i) {
        // The same text goes in by both routes, a bound statement into T and the insert by columns
        // into U, under the same ID, so one list of expectations serves both tables.
        insert(i, texts[i]);
        m_db->insert(QStringLiteral("U"), {QStringLiteral("ID"), QStringLiteral("NAME")}, {i, texts[i]});
    }
    for (const char *table : {"T", "U"}) {
        // Read as a blob, the stored bytes come back undecoded. Comparing decoded texts could hide
        // a wrong encoding that the reading happens to undo.
        Cursor read
            = m_db->query(QStringLiteral("SELECT CAST(NAME AS BLOB) FROM %1 ORDER BY ID").arg(QLatin1String(table)));
        for (const QString &text : texts) {
            SCOPED_TRACE(std::string(table) + ": " + text.left(20).toStdString());
            ASSERT_TRUE(read.next());
            // The first text is a null string, stored as NULL. Its bytes are empty, as is its
            // encoding, so it passes through the same comparison as the others.
            const QByteArray expected = reference.encode(text);
            EXPECT_EQ(QByteArray(read.bytes(0).data(), read.bytes(0).size()), expected);
        }
    }
}

// A text pasted from a file saved with a byte-order mark begins with U+FEFF: it is a character of
// the text, and comes back as stored by every way of reading, and is compared as itself.
TEST_F(DatabaseTest, ATextBeginningWithAByteOrderMarkComesBackWhole)
{
    // In UTF-8 this character is the bytes EF BB BF, which decoders often take for a signature and
    // drop when they come first. The cases place it where that would show.
    const QString mark(QChar(0xFEFF));
    QString long_;
    // Past 200000 units, and used twice in the last case, so the mark is also met inside a text of
    // over 400000.
    while (long_.size() < 200000)
        long_ += QStringLiteral("Ortofoto de la conca del Ter, full %1; 測量 😀\n").arg(long_.size());
    const struct {
        const char *name;
        QString text;
    } cases[] = {
        {"the mark alone", mark},
        {"the mark twice", mark + mark},
        {"the mark first", mark + QStringLiteral("Mapa topogràfic")},
        {"the mark in the middle", QStringLiteral("Mapa") + mark + QStringLiteral(" topogràfic")},
        {"the mark last", QStringLiteral("Mapa topogràfic") + mark},
        {"a long text with the mark first and inside", mark + long_ + mark + long_},
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        insert(i, cases[i].text);
        // The same row is read in three ways, `scalar`, `value` and `text`, since each could
        // decode on its own path.
        EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT NAME FROM T WHERE ID = ?"), {i}).toString(), cases[i].text);
        Cursor read = m_db->query(QStringLiteral("SELECT NAME FROM T WHERE ID = ?"), {i});
        ASSERT_TRUE(read.next());
        EXPECT_EQ(read.value(0).toString(), cases[i].text);
        EXPECT_EQ(read.text(0), cases[i].text);
        // Found by itself and not by the text without its mark, in comparisons by name as well.
        EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE NAME = ? COLLATE UNICODE_NOCASE"),
                          {cases[i].text})
                      .toInt(),
            1);
        // Unicode collations commonly ignore U+FEFF, which would make the marked and the unmarked
        // name equal. Here the unmarked text must find no row, even under the comparison by name.
        const QString unmarked = QString(cases[i].text).remove(mark);
        EXPECT_EQ(
            m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE NAME = ? COLLATE UNICODE_NOCASE"), {unmarked})
                .toInt(),
            0);
        // The counts above run over the whole table, so each case must find only its own row
        // there.
        m_db->execute(QStringLiteral("DELETE FROM T"));
    }
}

// A long text bound while texts are put aside is kept aside in the order bound, by a statement or
// an insert, and the row holds the blob that tells its place; a shorter text is stored; and once
// texts are no longer put aside, a long one is stored too.
TEST_F(DatabaseTest, LongTextsPutAsideAreKeptInTheOrderBoundAndMarkedInTheirRows)
{
    // The length is measured in UTF-16 units, not bytes: each "é" takes two bytes, so `shorter`,
    // one unit below the limit, has nearly twice the limit in bytes and is still stored as text.
    const QString longText(Database::kLongText, u'é');
    const QString longer = longText + QStringLiteral("!");
    const QString shorter = longText.left(Database::kLongText - 1);
    QList<QString> aside;
    // The list is only lent: long texts are added to it until the call with nullptr, so it has to
    // live at least that long.
    m_db->putLongTextsAside(&aside);
    // Rows 1 and 3 go aside at places 0 and 1, row 2 is under the limit, and row 4 is bound after
    // putting aside has ended. Place numbers count the texts put aside, not the rows.
    insert(1, longText);
    insert(2, shorter);
    m_db->insert(QStringLiteral("T"), {QStringLiteral("ID"), QStringLiteral("NAME")}, {3, longer});
    m_db->putLongTextsAside(nullptr);
    insert(4, longText);
    EXPECT_EQ(aside, (QList<QString> {longText, longer}));
    EXPECT_EQ(aside.constFirst().constData(), longText.constData()) << "the text is kept, not copied";
    Cursor read = m_db->query(QStringLiteral("SELECT ID, NAME FROM T ORDER BY ID"));
    // The kind is checked as well as the bytes: a mark is a blob and a stored text is text, so no
    // text a user writes can be taken for a mark.
    const struct {
        Cursor::Kind kind;
        QByteArray bytes;
    } expected[] = {
        {Cursor::Kind::Blob, Database::asideMark(0)},
        {Cursor::Kind::Text, shorter.toUtf8()},
        {Cursor::Kind::Blob, Database::asideMark(1)},
        {Cursor::Kind::Text, longText.toUtf8()},
    };
    for (const auto &row : expected) {
        ASSERT_TRUE(read.next());
        SCOPED_TRACE(read.integer(0));
        EXPECT_EQ(read.kind(1), row.kind);
        EXPECT_EQ(QByteArray(read.bytes(1).data(), read.bytes(1).size()), row.bytes);
    }
    // Two rows whose long texts differ in place must differ in what they store, or comparing rows
    // would take them for the same.
    EXPECT_NE(Database::asideMark(0), Database::asideMark(1));
}

// The sets of columns alternate, so a statement made for one set is used again after others have
// run. A value left bound from an earlier row would show: row 5 uses the statement of row 2, and
// rows 3 and 7 that of row 1.
TEST_F(DatabaseTest, InsertsOfChangingColumnsStoreEachRowAsGivenAndReadBackTyped)
{
    m_db->execute(QStringLiteral("CREATE TABLE U (ID INTEGER, NAME TEXT, SIZE REAL, DAY TEXT)"));
    // A lone low half at the very end of the text, expected back as U+FFFD.
    const QString lone = QStringLiteral("fi") + QChar(0xDC00);
    // One statement per set of columns, taken again for the same set; every value bound afresh.
    const struct {
        QStringList columns;
        QVariantList values;
    } rows[] = {
        {{"ID", "NAME"}, {1, QStringLiteral("Lleida àèé")}},
        {{"ID", "SIZE"}, {2, 2.5}},
        {{"ID", "NAME"}, {3, QStringLiteral("Ñandú 😀")}},
        {{"ID", "NAME", "DAY"}, {4, lone, QDate(2026, 12, 13)}},
        {{"ID", "SIZE"}, {5, 7}},
        {{"ID", "NAME", "DAY"}, {6, QStringLiteral("àé"), QStringLiteral("dia ü")}},
        {{"ID", "NAME"}, {7, QStringLiteral("")}},
    };
    for (const auto &row : rows)
        m_db->insert(QStringLiteral("U"), row.columns, row.values);
    // One value for two columns is refused rather than leaving the second one NULL. In the next
    // line the column name itself is refused, because names go into the statement as text and
    // cannot be bound.
    EXPECT_THROW(m_db->insert(QStringLiteral("U"), {QStringLiteral("ID"), QStringLiteral("NAME")}, {6}), RuntimeError);
    EXPECT_THROW(m_db->insert(QStringLiteral("U"), {QStringLiteral("ID) --")}, {6}), RuntimeError);

    Cursor read = m_db->query(QStringLiteral("SELECT ID, NAME, SIZE, DAY FROM U ORDER BY ID"));
    // A column is found by its name qualified with the table and in any case; a name not in the
    // result gives -1 and does not throw.
    const int name = read.column(QStringLiteral("U.NAME"));
    const int size = read.column(QStringLiteral("size"));
    EXPECT_EQ(name, 1);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(read.column(QStringLiteral("NONE")), -1);
    // Row 5 was given the integer 7, but SIZE is declared REAL, so SQLite stores it as a real
    // number. Rows without a size read as NULL.
    const struct {
        qint64 id;
        QString name;
        Cursor::Kind size;
    } expected[] = {
        {1, QStringLiteral("Lleida àèé"), Cursor::Kind::Null},
        {2, QString(), Cursor::Kind::Real},
        {3, QStringLiteral("Ñandú 😀"), Cursor::Kind::Null},
        {4, QStringLiteral("fi") + QChar(QChar::ReplacementCharacter), Cursor::Kind::Null},
        {5, QString(), Cursor::Kind::Real},
        {6, QStringLiteral("àé"), Cursor::Kind::Null},
        {7, QStringLiteral(""), Cursor::Kind::Null},
    };
    for (const auto &row : expected) {
        ASSERT_TRUE(read.next());
        EXPECT_EQ(read.kind(0), Cursor::Kind::Integer);
        EXPECT_EQ(read.integer(0), row.id);
        EXPECT_EQ(read.text(name), row.name) << row.id;
        // Qt compares a null string and an empty one as equal, so the line above cannot tell row
        // 2, which has no name, from row 7, whose name is empty. This one can.
        EXPECT_EQ(read.text(name).isNull(), row.name.isNull()) << row.id;
        EXPECT_EQ(read.kind(size), row.size) << row.id;
        EXPECT_EQ(read.value(name), row.name.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(row.name));
    }
    // The end after seven rows also shows that the two refused inserts stored nothing. From here
    // on there is no current row, and reading a column throws.
    EXPECT_FALSE(read.next());
    EXPECT_THROW(read.text(name), RuntimeError);
    // A date is stored as ISO text, so it reads back as such and sorts by day.
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT DAY FROM U WHERE ID = 4")).toString(), QStringLiteral("2026-12-13"));
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT DAY FROM U WHERE ID = 6")).toString(), QStringLiteral("dia ü"));
}

// Inserts are found again by a light hash of the names' lengths and first and last letters: names
// alike in those (NAME and NOME, U1A and U2A) share it, and each row still goes into its own table
// and column, the first time and when its insert is found again.
TEST_F(DatabaseTest, InsertsOfNamesAlikeInLengthAndEndsKeepToTheirOwnColumns)
{
    const QString tables[] = {QStringLiteral("U1A"), QStringLiteral("U2A")};
    const QString columns[] = {QStringLiteral("NAME"), QStringLiteral("NOME")};
    for (const QString &table : tables)
        m_db->execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER, NAME TEXT, NOME TEXT)").arg(table));
    int id = 0;
    // The first round makes the four inserts and the second finds them again, which is where names
    // sharing a hash could be confused.
    for (int round = 0; round < 2; ++round) {
        for (const QString &table : tables) {
            for (const QString &column : columns) {
                ++id;
                // The text says where it belongs, such as "U1ANOME", so a row that went astray
                // shows which insert it came from.
                m_db->insert(table, {QStringLiteral("ID"), column}, {id, table + column});
            }
        }
    }
    // Starting again from 0 makes this walk meet the same ids in the same order: U1A holds 1, 2, 5
    // and 6, and U2A holds 3, 4, 7 and 8.
    id = 0;
    for (int round = 0; round < 2; ++round) {
        for (const QString &table : tables) {
            for (const QString &column : columns) {
                ++id;
                const QString stored = table + column;
                Cursor row = m_db->query(QStringLiteral("SELECT NAME, NOME FROM %1 WHERE ID = ?").arg(table), {id});
                ASSERT_TRUE(row.next()) << stored.toStdString();
                // The column not named in the insert stays NULL and reads as a null string, so a
                // value in the wrong column fails here even when the right one is filled too.
                EXPECT_EQ(row.value(0).toString(), column == columns[0] ? stored : QString()) << stored.toStdString();
                EXPECT_EQ(row.value(1).toString(), column == columns[1] ? stored : QString()) << stored.toStdString();
            }
        }
    }
    for (const QString &table : tables)
        EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 4);
}

// Only the second row belongs to the inner level. Its rollback takes the depth from 2 to 1 and
// leaves the first row pending, which the outer commit then stores.
TEST_F(DatabaseTest, RollbackOfAnInnerLevelKeepsTheOuterLevelsWork)
{
    m_db->begin();
    insert(1);
    m_db->begin();
    insert(2);
    m_db->rollback();
    EXPECT_EQ(m_db->transactionDepth(), 1);
    m_db->commit();
    EXPECT_EQ(count(), 1);
}

// Committing an inner level only hands its work to the level around it. Nothing is final until the
// outermost commit, so the rollback here removes both rows.
TEST_F(DatabaseTest, RollbackOfTheOuterLevelUndoesEverything)
{
    m_db->begin();
    insert(1);
    m_db->begin();
    insert(2);
    m_db->commit();
    m_db->rollback();
    EXPECT_EQ(m_db->transactionDepth(), 0);
    EXPECT_EQ(count(), 0);
}

// The second insert throws, `commit` is not reached, and `transaction` is destroyed as the
// exception leaves the block. That destruction rolls back, so the first row is gone too and the
// depth is 0 again.
TEST_F(DatabaseTest, FailedStatementInsideATransactionLeavesNothingBehind)
{
    try {
        Transaction transaction(*m_db);
        insert(1);
        insert(1); // duplicate key
        transaction.commit();
        FAIL() << "the duplicate key was accepted";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), ErrorNumber::DatabaseFailure);
    }
    EXPECT_EQ(m_db->transactionDepth(), 0);
    EXPECT_EQ(count(), 0);
}

// Spliced into the statement, the quote would end the literal and the rest would run as SQL.
// Bound, it is stored letter by letter, and the table is still there to be read.
TEST_F(DatabaseTest, ValuesAreBoundNeverSpliced)
{
    const QString hostile = QStringLiteral("x'); DROP TABLE T; --");
    insert(1, hostile);
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT NAME FROM T WHERE ID = ?"), {1}).toString(), hostile);
}

TEST_F(DatabaseTest, QueriesCompareAndSortNamesWithoutRegardToCaseInTheInterfaceLanguage)
{
    insert(1, QStringLiteral("Àrea"));
    insert(2, QStringLiteral("ÉS"));
    insert(3, QStringLiteral("zona"));
    insert(4, QStringLiteral("Ñandú"));
    insert(5, QStringLiteral("nube"));
    // Gives a null value when no row matches, which is how the checks below tell "not found" from
    // an id.
    const auto idOf = [&](const char *name) {
        return m_db->scalar(
            QStringLiteral("SELECT ID FROM T WHERE NAME = ? COLLATE UNICODE_NOCASE"), {QString::fromUtf8(name)});
    };
    EXPECT_EQ(idOf("àREA").toInt(), 1);
    EXPECT_EQ(idOf("és").toInt(), 2);
    // Only case is ignored, not accents: "area" does not match "Àrea".
    EXPECT_TRUE(idOf("area").isNull());
    // Without the program's collation the column compares as stored.
    EXPECT_TRUE(m_db->scalar(QStringLiteral("SELECT ID FROM T WHERE NAME = ?"), {QStringLiteral("àREA")}).isNull());

    // The language is changed between two runs of the same query on the same connection. In
    // Spanish "Ñ" is a letter after "N", so "nube" comes before "Ñandú"; in English it sorts as an
    // accented "n", and "Ña" comes before "nu".
    const auto order = [&](const char *language) {
        setNameOrderLanguage(QString::fromLatin1(language));
        QStringList names;
        Cursor rows = m_db->query(QStringLiteral("SELECT NAME FROM T ORDER BY NAME COLLATE UNICODE_NOCASE"));
        while (rows.next())
            names << rows.value(0).toString();
        return names.join(QLatin1Char(' '));
    };
    EXPECT_EQ(order("ES"), QStringLiteral("Àrea ÉS nube Ñandú zona"));
    EXPECT_EQ(order("EN"), QStringLiteral("Àrea ÉS Ñandú nube zona"));
    // The language is set for the process and not for a connection, so it is left at English
    // whatever the last call of `order` used.
    setNameOrderLanguage(QStringLiteral("EN"));
}

TEST_F(DatabaseTest, LikeSearchTakesWildcardsInTheUsersTextLiterally)
{
    insert(1, QStringLiteral("100% pure"));
    insert(2, QStringLiteral("100 pure"));
    // The text "0%" is escaped and then put between two real wildcards. It finds "100% pure" only;
    // without the escape its percent sign would match anything, and "100 pure" would be found as
    // well.
    const QString pattern = QLatin1Char('%') + Database::escapeLike(QStringLiteral("0%")) + QLatin1Char('%');
    Cursor rows = m_db->query(QStringLiteral("SELECT ID FROM T WHERE NAME LIKE ? ESCAPE '\\' ORDER BY ID"), {pattern});
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toInt(), 1);
    EXPECT_FALSE(rows.next());
}

// Statements are kept for reuse by their text, so a query may ask for one that a cursor is still
// reading. It must then get another, or the inner read would restart the outer one.
TEST_F(DatabaseTest, AStatementReadByOneCursorIsNotDisturbedByTheSameStatementElsewhere)
{
    for (int id = 1; id <= 3; ++id)
        insert(id, QString::number(id));
    const QString sql = QStringLiteral("SELECT ID FROM T WHERE ID >= ? ORDER BY ID");
    QList<int> pairs;
    // A nested read of the same statement, as a tree of nested items loads itself.
    Cursor outer = m_db->query(sql, {1});
    while (outer.next()) {
        // Starts at the outer row, so outer 1 gives 11, 12 and 13, outer 2 gives 22 and 23, and
        // outer 3 gives 33. A disturbed outer cursor would repeat or skip a group.
        Cursor inner = m_db->query(sql, {outer.value(0).toInt()});
        while (inner.next())
            pairs << outer.value(0).toInt() * 10 + inner.value(0).toInt();
    }
    EXPECT_EQ(pairs, (QList<int> {11, 12, 13, 22, 23, 33}));

    // Once the cursors are gone the statement serves again, with new values, also inside a
    // transaction that then commits.
    m_db->begin();
    Cursor again = m_db->query(sql, {3});
    ASSERT_TRUE(again.next());
    EXPECT_EQ(again.value(0).toInt(), 3);
    insert(4);
    // The cursor `again` still stands on its row here: an open read of the same connection must
    // not keep the transaction from committing.
    m_db->commit();
    EXPECT_EQ(count(), 4);
}

// SQLite's own LIKE ignores case for ASCII letters only, so "%àrea%" would not find "Àrea".
// Accents still count, so it finds row 1 and not row 2. An underscore stands for one character,
// accented or not, and a pattern without wildcards has to match the whole text.
TEST_F(DatabaseTest, LikeComparesEveryLetterWithoutRegardToCase)
{
    insert(1, QStringLiteral("Àrea d'ÉS"));
    insert(2, QStringLiteral("area d'es"));
    const struct {
        const char *pattern;
        QList<int> ids;
    } cases[] = {
        {"%àrea%", {1}},
        {"%ÀREA D'és", {1}},
        {"_rea%", {1, 2}},
        {"%A D'ES", {2}},
        {"%é_", {1}},
        {"%x%", {}},
        {"%", {1, 2}},
        {"àrea", {}},
    };
    for (const auto &c : cases) {
        Cursor rows = m_db->query(
            QStringLiteral("SELECT ID FROM T WHERE NAME LIKE ? ORDER BY ID"), {QString::fromUtf8(c.pattern)});
        QList<int> ids;
        while (rows.next())
            ids << rows.value(0).toInt();
        EXPECT_EQ(ids, c.ids) << c.pattern;
    }
}

// Both statements fail when they are prepared, so `query` itself throws, before any row is asked
// for. Callers can tell a table that is not there by its own error number, while an unknown column
// is a general failure.
TEST_F(DatabaseTest, MissingTableIsClassifiedApartFromOtherErrors)
{
    try {
        m_db->query(QStringLiteral("SELECT * FROM NOWHERE"));
        FAIL();
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), ErrorNumber::NoSuchTable);
    }
    try {
        m_db->query(QStringLiteral("SELECT NOCOLUMN FROM T"));
        FAIL();
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), ErrorNumber::DatabaseFailure);
    }
}

TEST_F(DatabaseTest, CursorReadsForwardAndRefusesMissingColumns)
{
    insert(1);
    // The second row has no name, which is needed below to set a stored NULL against a column that
    // is not in the result.
    m_db->execute(QStringLiteral("INSERT INTO T (ID) VALUES (2)"));
    Cursor rows = m_db->query(QStringLiteral("SELECT * FROM T ORDER BY ID"));
    EXPECT_THROW(rows.value(QStringLiteral("ID")), RuntimeError); // before the first row
    // Having no current row is an error even for the lenient reading; only once the cursor stands
    // on a row does an absent column give null.
    EXPECT_THROW(rows.valueIfPresent(QStringLiteral("MISSING")), RuntimeError);
    ASSERT_TRUE(rows.next());
    EXPECT_TRUE(rows.hasColumn(QStringLiteral("name")));
    EXPECT_EQ(rows.value(QStringLiteral("NAME")).toString(), QStringLiteral("x"));
    EXPECT_EQ(rows.valueIfPresent(QStringLiteral("NAME")).toString(), QStringLiteral("x"));
    EXPECT_THROW(rows.value(QStringLiteral("MISSING")), RuntimeError);
    EXPECT_FALSE(rows.hasColumn(QStringLiteral("MISSING")));
    // Null alone does not say why: an absent column and a stored NULL look the same here, and
    // `hasColumn` tells them apart.
    EXPECT_TRUE(rows.valueIfPresent(QStringLiteral("MISSING")).isNull());
    ASSERT_TRUE(rows.next());
    EXPECT_TRUE(rows.value(QStringLiteral("NAME")).isNull());
    EXPECT_FALSE(rows.next());
}

TEST(DatabaseOpenTest, BadPathsGiveAClearError)
{
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // SQLite's file header takes 100 bytes and one of these lines is shorter. Twenty of them make
    // the file long enough to be judged by its content and not by its size.
    text.write(
        QByteArray("This is not a database, just some text that is long enough to fill a header.\n").repeated(20));
    text.close();

    const struct {
        const char *what;
        QString path;
        const char *expected;
    } cases[] = {
        {"a folder", dir.path(), "folder"},
        {"a missing file", dir.filePath(QStringLiteral("missing.mdb")), "does not exist"},
        {"a text file", text.fileName(), "not a database"},
        {"no path", QString(), "No database"},
    };
    for (const auto &c : cases) {
        try {
            Database db(c.path);
            // `ADD_FAILURE` lets the loop go on, so one path wrongly opened does not hide the
            // others.
            ADD_FAILURE() << c.what << " was opened";
        } catch (const RuntimeError &e) {
            EXPECT_TRUE(e.description().contains(QLatin1String(c.expected))) << c.what << ": " << e.what();
        }
    }
    // SQLite can create a database where none is. Opening in the default mode must not, or a
    // mistyped path would leave an empty file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.mdb"))));
}

TEST_F(DatabaseTest, OtherDatabasesTablesAreListedAndReachedWhateverTheirNames)
{
    // Names that SQL would read otherwise: a bracketed name is another table's, a dot a schema.
    const QStringList names {QStringLiteral("[T]"), QStringLiteral("a.b"), QStringLiteral("say \"hi\"; --")};
    for (const QString &name : names) {
        m_db->execute(QStringLiteral("CREATE TABLE %1 (Ca TEXT, type INTEGER)").arg(Database::quotedName(name)));
        m_db->execute(QStringLiteral("INSERT INTO %1 VALUES ('x', 1)").arg(Database::quotedName(name)));
    }
    // AUTOINCREMENT makes SQLite keep a table of its own, sqlite_sequence, in the same file. It
    // must not appear among the tables listed below.
    m_db->execute(QStringLiteral("CREATE TABLE Auto (ID INTEGER PRIMARY KEY AUTOINCREMENT)"));
    m_db->execute(QStringLiteral("INSERT INTO Auto DEFAULT VALUES"));
    // T gets two rows while the table really named "[T]" has one. If the quoting failed and the
    // brackets were read as SQL quotes, the count below would be 2 and not 1.
    insert(1);
    insert(2);

    // The tables are expected in the order they were created, with their names exactly as given.
    EXPECT_EQ(m_db->tables(), (QStringList {QStringLiteral("T")} + names + QStringList {QStringLiteral("Auto")}));
    for (const QString &name : names) {
        EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Database::quotedName(name))).toInt(), 1);
        EXPECT_EQ(m_db->columns(name), (QStringList {QStringLiteral("Ca"), QStringLiteral("type")}));
    }
    // An unknown table has an empty list of columns and is not an error, unlike a query on it.
    EXPECT_TRUE(m_db->columns(QStringLiteral("Missing")).isEmpty());
}

TEST_F(DatabaseTest, ReadOnlyConnectionReadsAndRefusesEveryWrite)
{
    insert(1);
    Database reader(m_db->path(), Database::OpenMode::ReadOnly);
    EXPECT_EQ(reader.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
    EXPECT_THROW(reader.execute(QStringLiteral("INSERT INTO T (ID) VALUES (2)")), RuntimeError);
    EXPECT_THROW(reader.execute(QStringLiteral("CREATE TABLE U (A)")), RuntimeError);
    // Asked of the writing connection, so it shows that the refused insert did not reach the file.
    EXPECT_EQ(count(), 1);

    const QString missing = m_dir.filePath(QStringLiteral("missing.sqlite"));
    EXPECT_THROW(Database(missing, Database::OpenMode::ReadOnly), RuntimeError);
    EXPECT_FALSE(QFile::exists(missing));
}

// The good script runs first, so there is already a table and a row when the second one fails.
// Neither the target nor the file with .new added to its name may remain.
TEST(DatabaseOpenTest, ScriptsThatFailLeaveNoDatabaseFile)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.sql"));
    const QString bad = dir.filePath(QStringLiteral("bad.sql"));
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CREATE TABLE A (ID INTEGER); INSERT INTO A VALUES (1);");
    }
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("INSERT INTO NOWHERE VALUES (1);");
    }
    const QString target = dir.filePath(QStringLiteral("out.mdb"));
    EXPECT_THROW(Database::createFromScripts(target, {good, bad}), RuntimeError);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".new")));

    // The same target is used again, which shows that the failed attempt left nothing in the way.
    Database::createFromScripts(target, {good});
    Database db(target);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM A")).toInt(), 1);
}

// The collation in SQL and `compareNames` in the program must give the same order, or a list
// sorted by one and searched by the other would go wrong.
TEST_F(DatabaseTest, NamesSortAndMatchWithoutCaseAccentedOrNot)
{
    const QStringList names {QStringLiteral("abc"), QStringLiteral("ABD"), QStringLiteral("ab"), QStringLiteral("Àb"),
        QStringLiteral("àB"), QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("Ab"), QStringLiteral("a_"),
        QStringLiteral("é")};
    for (int i = 0; i < names.size(); ++i)
        insert(i + 1, names[i]);
    QStringList sorted;
    // Names equal without case, such as "ab" and "Ab", are ordered by ID here. The stable sort
    // below keeps them in the order of the list, which is the same order, so ties cannot make the
    // two results differ.
    Cursor rows = m_db->query(QStringLiteral("SELECT NAME FROM T ORDER BY NAME COLLATE UNICODE_NOCASE, ID"));
    while (rows.next())
        sorted << rows.value(0).toString();
    QStringList expected = names;
    std::stable_sort(
        expected.begin(), expected.end(), [](const QString &a, const QString &b) { return compareNames(a, b) < 0; });
    EXPECT_EQ(sorted, expected);
    // "AB" matches "ab" and "Ab", and "ÀB" matches "Àb" and "àB": two each, because the accent
    // separates them.
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE NAME = ? COLLATE UNICODE_NOCASE"),
                      {QStringLiteral("AB")})
                  .toInt(),
        2);
    EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE NAME = ? COLLATE UNICODE_NOCASE"),
                      {QStringLiteral("ÀB")})
                  .toInt(),
        2);
}

TEST_F(DatabaseTest, AReadTransactionLetsAnotherConnectionWriteMeanwhile)
{
    insert(1);
    Database other(m_dir.filePath(QStringLiteral("test.db")));
    {
        // A reader's shared lock allows another connection to prepare a write, but not to finish
        // it. That is why `other` begins and inserts inside this block but commits only after it.
        ReadTransaction read(*m_db);
        EXPECT_EQ(count(), 1);
        other.begin();
        other.execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (2, 'y')"));
        EXPECT_EQ(count(), 1) << "the read sees one state throughout";
    }
    EXPECT_EQ(m_db->transactionDepth(), 0);
    other.commit();
    EXPECT_EQ(count(), 2);
}

TEST_F(DatabaseTest, ValuesComeBackAsTheyWereBound)
{
    // X is declared without a type, so SQLite does not convert what is stored and the values come
    // back in the kind they were bound.
    m_db->execute(QStringLiteral("CREATE TABLE V (ID INTEGER PRIMARY KEY, X)"));
    // Pairs of what is bound and what is read. Every integer comes back as 64 bits and a truth
    // value as 1; one value is 2 to the power of 40, which would not fit in 32 bits, and the bytes
    // include a zero.
    const QList<QPair<QVariant, QVariant>> cases {
        {QVariant(QString()), QVariant()}, // a null text is NULL
        {QVariant(QStringLiteral("")), QVariant(QStringLiteral(""))}, // an empty one is not
        {QVariant(QStringLiteral("Camí ∑")), QVariant(QStringLiteral("Camí ∑"))},
        {QVariant(qint64(1) << 40), QVariant(qlonglong(qint64(1) << 40))},
        {QVariant(7), QVariant(qlonglong(7))},
        {QVariant(true), QVariant(qlonglong(1))},
        {QVariant(2.5), QVariant(2.5)},
        {QVariant(QByteArray("\x00\x01", 2)), QVariant(QByteArray("\x00\x01", 2))},
    };
    for (int i = 0; i < cases.size(); ++i) {
        m_db->execute(QStringLiteral("INSERT INTO V (ID, X) VALUES (?, ?)"), {i, cases[i].first});
        const QVariant read = m_db->scalar(QStringLiteral("SELECT X FROM V WHERE ID = ?"), {i});
        SCOPED_TRACE(i);
        if (cases[i].second.isNull()) {
            EXPECT_TRUE(read.isNull());
            // A NULL column reads as a null text, as callers converting it expect.
            EXPECT_EQ(read.typeId(), QMetaType::QString);
        } else {
            // Variants holding numbers of different types can compare as equal, so the type is
            // checked on its own before the value.
            EXPECT_EQ(read.typeId(), cases[i].second.typeId());
            EXPECT_EQ(read, cases[i].second);
        }
    }
}

TEST_F(DatabaseTest, StatementsThatCannotRunFailClearly)
{
    insert(1);
    // The wrong number of values, two statements in one text, a failing first step.
    EXPECT_THROW(m_db->execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, ?)"), {2}), RuntimeError);
    // SQLite prepares only the first statement of a text and leaves the rest. The wrapper refuses
    // such a text whole, and the count below shows that not even the first DELETE ran.
    EXPECT_THROW(m_db->execute(QStringLiteral("DELETE FROM T; DELETE FROM T")), RuntimeError);
    // The repeated key is found only when the statement runs, and `query` reports it at once and
    // does not wait for `next`.
    EXPECT_THROW(m_db->query(QStringLiteral("INSERT INTO T (ID) VALUES (1)")), RuntimeError);
    EXPECT_EQ(count(), 1);
    // A cursor left open when its connection closes says so instead of reading a closed file.
    Cursor rows = m_db->query(QStringLiteral("SELECT ID FROM T"));
    m_db->close();
    EXPECT_THROW(rows.next(), RuntimeError);
}

using kelmo::test::LockHolder;

// The busy timeout is set for the process, not for a connection. TearDown runs after a failed
// assertion too, so a short wait chosen by one test does not reach the next.
class BusyDatabaseTest : public DatabaseTest {
protected:
    void TearDown() override { setBusyTimeout(kDefaultBusyTimeout); }
};

TEST_F(BusyDatabaseTest, AWriteThatCannotEndWhileAnotherConnectionReadsFailsAsBusyAndLeavesNothing)
{
    insert(1);
    // The wait is sure to run out in this test, so it is kept short.
    setBusyTimeout(200);
    Database reader(m_db->path());
    ReadTransaction read(reader);
    // The cursor is left in the middle of its read, which keeps the reader's shared lock on the
    // file until the end of the test.
    Cursor open = reader.query(QStringLiteral("SELECT ID FROM T"));
    ASSERT_TRUE(open.next());
    try {
        Transaction transaction(*m_db);
        insert(2);
        // The insert succeeds, since it only reserves the right to write. The commit needs the
        // file without readers, waits its 200 milliseconds and throws; destroying `transaction`
        // then rolls the row back.
        transaction.commit();
        FAIL() << "the commit cannot end while the other connection reads";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), ErrorNumber::DatabaseBusy) << e.description().toStdString();
    }
    EXPECT_EQ(m_db->transactionDepth(), 0);
    EXPECT_EQ(count(), 1);
}

TEST_F(BusyDatabaseTest, ALockReleasedWithinTheWaitIsWaitedFor)
{
    insert(1);
    // Far longer than the 300 given to the holder below, so the wait ends because the lock is
    // released and not because time ran out.
    setBusyTimeout(10000);
    {
        // Another program writing: nobody reads until it ends.
        LockHolder writer(m_db->path(), QStringLiteral("BEGIN EXCLUSIVE"), QStringLiteral("T"), 300);
        EXPECT_EQ(count(), 1);
        // A connection opened while the lock is held has to wait as well, not only one that is
        // already open.
        Database opened(m_db->path());
        EXPECT_EQ(opened.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 1);
    }
    {
        // Now the proportion is reversed, 50 against 1000, and the wait runs out first.
        setBusyTimeout(50);
        LockHolder writer(m_db->path(), QStringLiteral("BEGIN EXCLUSIVE"), QStringLiteral("T"), 1000);
        try {
            Database opened(m_db->path());
            // The lock may be met in the opening or in this first read; both stand inside the try,
            // and either must be reported as busy.
            opened.scalar(QStringLiteral("SELECT COUNT(*) FROM T"));
            FAIL() << "the file stays locked past the wait";
        } catch (const RuntimeError &e) {
            EXPECT_EQ(e.number(), ErrorNumber::DatabaseBusy) << e.description().toStdString();
        }
    }
}

// A database that another program of this computer holds whole as it is opened is refused as a
// statement is, naming that program, in each mode the program opens its own file; a wait the user
// ends is told as the user's own.
TEST_F(BusyDatabaseTest, AnOpeningRefusedForAnotherProgramOfThisComputerNamesIt)
{
    insert(1);
    const QString path = m_db->path();
    const kelmo::test::ShellHolding other(path, QStringLiteral("BEGIN EXCLUSIVE;"));
    setBusyTimeout(100);
    for (const Database::OpenMode mode : {Database::OpenMode::Existing, Database::OpenMode::ReadOnly}) {
        SCOPED_TRACE(mode == Database::OpenMode::Existing ? "to write" : "to read");
        try {
            // The handler for the refusal that names the other program stands first. The general
            // one below it then receives only refusals that do not, and counts them as failures.
            Database opened(path, mode);
            ADD_FAILURE() << "opened while another program holds it whole";
        } catch (const DatabaseHeldLocally &e) {
            EXPECT_EQ(e.number(), ErrorNumber::DatabaseBusy);
        } catch (const RuntimeError &e) {
            ADD_FAILURE() << "not named as another program of this computer: " << e.description().toStdString();
        }
    }
    // Long enough that the wait does not run out by itself: what ends it is the observer, called
    // during the wait, which cancels it.
    setBusyTimeout(10000);
    setBusyWaitObserver([] { cancelBusyWait(); });
    EXPECT_THROW(Database opened(path), DatabaseWaitCancelled);
    // TearDown restores the timeout only, so the observer is taken off here; left in place it
    // would cancel the waits of later tests.
    setBusyWaitObserver({});
}

TEST_F(DatabaseTest, AFileOrFolderWithoutWritePermissionIsReadOnlyAndItsWritesAreToldApart)
{
    insert(1);
    const QString path = m_db->path();
    EXPECT_EQ(writeAccess(path), WriteAccess::Writable);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(writeAccess(path), WriteAccess::FileReadOnly);
    // The right to write is given back before the next step, so the copy made below starts from a
    // writable file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    QDir(m_dir.path()).mkdir(QStringLiteral("shared"));
    const QString inFolder = m_dir.filePath(QStringLiteral("shared/test.db"));
    ASSERT_TRUE(QFile::copy(path, inFolder));
    const QString folder = m_dir.filePath(QStringLiteral("shared"));
    // SQLite creates its journal beside the database, so a writable file in a folder that allows
    // no new files still cannot be written. The answer names the folder and not the file.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    EXPECT_EQ(writeAccess(inFolder), WriteAccess::FolderReadOnly);
    // Without this the temporary folder could not remove the file inside when the test ends.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    Database reader(path, Database::OpenMode::ReadOnly);
    try {
        reader.execute(QStringLiteral("INSERT INTO T (ID) VALUES (2)"));
        FAIL() << "a read-only connection writes nothing";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), ErrorNumber::DatabaseReadOnly) << e.description().toStdString();
    }
    EXPECT_EQ(count(), 1);
}

// Inside a write transaction the largest key is followed through the connection's own changes
// rather than looked up again; whatever changes the rows, the answer is the stored largest.
TEST_F(DatabaseTest, LargestKeyFollowsEveryChangeOfTheTransaction)
{
    // The bound is exclusive, and with no bound the whole column is considered.
    const auto largest = [this](std::optional<qint64> below = std::nullopt) {
        return m_db->largestKey(QStringLiteral("T"), QStringLiteral("ID"), below);
    };
    EXPECT_EQ(largest(), std::nullopt) << "empty table, outside a transaction";
    m_db->begin();
    EXPECT_EQ(largest(), std::nullopt);
    insert(4);
    // The look-up before it found an empty table. That answer, too, has to be followed and not
    // kept as final.
    EXPECT_EQ(largest(), 4) << "an insert after the look-up";
    insert(9);
    insert(7);
    EXPECT_EQ(largest(), 9) << "a smaller key leaves the largest";
    EXPECT_EQ(largest(8), 7) << "a range has its own largest";
    insert(5);
    EXPECT_EQ(largest(8), 7);
    // Knowing the largest key is not enough when that very row goes: the next one down has to be
    // found, here 7 with 4, 5 and 7 left.
    m_db->execute(QStringLiteral("DELETE FROM T WHERE ID = 9"));
    EXPECT_EQ(largest(), 7) << "the largest deleted";
    m_db->execute(QStringLiteral("UPDATE T SET ID = 20 WHERE ID = 7"));
    EXPECT_EQ(largest(), 20) << "a key changed by an update";
    // The inner level raises the largest from 20 to 30. When it is rolled back the row disappears
    // without any delete being run, so the kept answer must fall back as well.
    m_db->begin();
    insert(30);
    EXPECT_EQ(largest(), 30);
    m_db->rollback();
    EXPECT_EQ(largest(), 20) << "what an inner level inserted is rolled back";
    // SQLite can empty a table in one stroke when there is no condition, without reporting each
    // row to its update hook, so this case differs from deleting rows one by one.
    m_db->execute(QStringLiteral("DELETE FROM T"));
    EXPECT_EQ(largest(), std::nullopt) << "a table emptied whole";
    insert(3);
    m_db->commit();
    EXPECT_EQ(largest(), 3) << "after the commit";
    m_db->begin();
    EXPECT_EQ(largest(), 3);
    insert(11);
    m_db->rollback();
    EXPECT_EQ(largest(), 3) << "after the rollback of the transaction";
}

// A note lives as long as the write transaction it was taken in, through its inner levels, and
// exists in no other.
TEST_F(DatabaseTest, ANoteLastsAsLongAsItsWriteTransaction)
{
    const QString name = QStringLiteral("note");
    EXPECT_EQ(m_db->transactionNote(name), nullptr) << "outside a transaction";
    // A note needs a transaction that writes; one that only reads gives nullptr, just as no
    // transaction does.
    m_db->beginRead();
    EXPECT_EQ(m_db->transactionNote(name), nullptr) << "in a transaction that only reads";
    m_db->commit();
    // The second round begins after a commit and must find the note empty again, and it ends with
    // a rollback to show that both endings drop it.
    for (const bool committed : {true, false}) {
        m_db->begin();
        ASSERT_NE(m_db->transactionNote(name), nullptr);
        EXPECT_FALSE(m_db->transactionNote(name)->has_value()) << "a note of a transaction before";
        *m_db->transactionNote(name) = 5;
        // The note is set outside this level, so undoing the level leaves it in place: notes
        // belong to the whole transaction and not to one savepoint.
        m_db->begin();
        EXPECT_EQ(*m_db->transactionNote(name), 5) << "an inner level";
        m_db->rollback();
        EXPECT_EQ(*m_db->transactionNote(name), 5) << "after an inner level";
        EXPECT_FALSE(m_db->transactionNote(QStringLiteral("other"))->has_value());
        if (committed)
            m_db->commit();
        else
            m_db->rollback();
        EXPECT_EQ(m_db->transactionNote(name), nullptr);
    }
}

// An installation's identifiers lie below the next installation's range: the largest key below a
// bound follows the rows inserted below it only, apart from the table's largest, whichever is asked
// for first, while rows go in above, at and below the bound.
TEST_F(DatabaseTest, LargestKeyBelowABoundFollowsTheRowsBelowItOnly)
{
    constexpr qint64 bound = 100;
    const auto largest = [this](std::optional<qint64> below = std::nullopt) {
        return m_db->largestKey(QStringLiteral("T"), QStringLiteral("ID"), below);
    };
    // Both rows are stored before the transaction, one on each side of the bound, so the two
    // look-ups start from different answers.
    insert(5);
    insert(1000);
    m_db->begin();
    EXPECT_EQ(largest(bound), 5) << "looked up below the bound";
    EXPECT_EQ(largest(), 1000) << "looked up over all";
    const struct {
        qint64 id;
        qint64 below;
        qint64 all;
    } rows[] = {
        {50, 50, 1000}, // below: the bounded largest grows
        {2000, 50, 2000}, // above: the table's largest alone
        {30, 50, 2000}, // below, smaller: neither
        {bound, 50, 2000}, // at the bound: not below it
        {bound - 1, bound - 1, 2000},
        {1500, bound - 1, 2000},
    };
    // Even ids ask for the bounded answer first and odd ones, here 99, for the table's largest
    // first, so neither answer can depend on the other having been brought up to date.
    for (const auto &row : rows) {
        m_db->insert(QStringLiteral("T"), {QStringLiteral("ID")}, {row.id});
        // Asked in both orders, each answer as a query of the stored rows gives it.
        if (row.id % 2 == 0) {
            EXPECT_EQ(largest(bound), row.below) << row.id;
            EXPECT_EQ(largest(), row.all) << row.id;
        } else {
            EXPECT_EQ(largest(), row.all) << row.id;
            EXPECT_EQ(largest(bound), row.below) << row.id;
        }
    }
    // Below 60 stand 5, 30 and 50. After 55 is added this range grows to 55 while the one below
    // 100 stays at 99, so each bound is followed apart.
    EXPECT_EQ(largest(60), 50) << "another bound is looked up on its own";
    m_db->insert(QStringLiteral("T"), {QStringLiteral("ID")}, {55});
    EXPECT_EQ(largest(60), 55);
    EXPECT_EQ(largest(bound), bound - 1);
    m_db->commit();
    EXPECT_EQ(largest(bound), bound - 1) << "outside the transaction";
}

// A save inserts into several tables by turns and asks for their keys under names written in any
// case: each table's answer follows its own rows only.
TEST_F(DatabaseTest, LargestKeysOfTablesFilledByTurnsStayApart)
{
    m_db->execute(QStringLiteral("CREATE TABLE V (ID INTEGER PRIMARY KEY, NAME TEXT)"));
    m_db->execute(QStringLiteral("CREATE TABLE VV (ID INTEGER PRIMARY KEY, NAME TEXT)"));
    const auto largest = [this](const char *table, const char *column) {
        return m_db->largestKey(QString::fromLatin1(table), QString::fromLatin1(column));
    };
    const auto insertInto
        = [this](const char *table, int id) { m_db->insert(QString::fromLatin1(table), {QStringLiteral("ID")}, {id}); };
    m_db->begin();
    // Asked while the tables are empty, so that all three are being followed before the first row
    // goes in.
    EXPECT_EQ(largest("T", "ID"), std::nullopt);
    EXPECT_EQ(largest("v", "id"), std::nullopt);
    EXPECT_EQ(largest("VV", "ID"), std::nullopt);
    // The rows go in by turns, with a different factor for each table: 3, 30 and 300 at the end.
    // An answer that took a row of another table would show which one.
    for (int i = 1; i <= 3; ++i) {
        insertInto("T", i);
        insertInto("V", 10 * i);
        insertInto("vv", 100 * i);
    }
    EXPECT_EQ(largest("T", "ID"), 3);
    EXPECT_EQ(largest("V", "ID"), 30) << "the same key asked for under other cases";
    EXPECT_EQ(largest("v", "id"), 30);
    EXPECT_EQ(largest("VV", "id"), 300);
    // The largest row of V goes, so its answer falls to 20, while T and VV keep answers that the
    // delete has nothing to do with.
    m_db->execute(QStringLiteral("DELETE FROM V WHERE ID = 30"));
    insertInto("T", 4);
    EXPECT_EQ(largest("v", "id"), 20) << "a delete in one table";
    EXPECT_EQ(largest("T", "ID"), 4) << "leaves the others followed";
    EXPECT_EQ(largest("VV", "ID"), 300);
    m_db->commit();
}

TEST_F(DatabaseTest, LargestKeyOfAColumnThatIsNotTheRowidIsAlwaysLookedUp)
{
    // CODE is an ordinary column, so the rows get rowids of their own, 1 and 2, while the codes
    // are 8 and 12. Following the rowids of the inserts would give the wrong answer.
    m_db->execute(QStringLiteral("CREATE TABLE U (CODE INTEGER, NAME TEXT)"));
    m_db->begin();
    EXPECT_EQ(m_db->largestKey(QStringLiteral("U"), QStringLiteral("CODE")), std::nullopt);
    m_db->execute(QStringLiteral("INSERT INTO U (CODE, NAME) VALUES (8, 'a')"));
    EXPECT_EQ(m_db->largestKey(QStringLiteral("U"), QStringLiteral("CODE")), 8);
    m_db->execute(QStringLiteral("INSERT INTO U (CODE, NAME) VALUES (12, 'b')"));
    EXPECT_EQ(m_db->largestKey(QStringLiteral("u"), QStringLiteral("code")), 12);
    m_db->commit();
}

// The largest value held for an identifier, in its own column, a column pointing to it and the
// rows of a table of texts under its table's name, is looked up once in a write transaction and
// then follows every write of the connection, whatever the statement; each answer is what a query
// of the stored rows gives (or above it after a delete). A level rolled back, the end of the
// transaction or one that SQLite ended by itself make it be looked up again.
TEST_F(DatabaseTest, TheLargestValueHeldIsLookedUpOnceAndFollowsEveryWriteOfTheTransaction)
{
    m_db->execute(QStringLiteral("CREATE TABLE H (ID INTEGER PRIMARY KEY, OWNER INTEGER)"));
    m_db->execute(QStringLiteral("CREATE TABLE X (TAULA TEXT, COLUMNA TEXT, PK INTEGER)"));
    // Each entry names a table and a column that hold the identifier. The third also has a
    // condition: PK in X counts only in rows whose TAULA is "T".
    const std::vector<Database::HeldColumn> held {{QStringLiteral("T"), QStringLiteral("ID"), {}, {}},
        {QStringLiteral("H"), QStringLiteral("OWNER"), {}, {}},
        {QStringLiteral("X"), QStringLiteral("PK"), QStringLiteral("TAULA"), QStringLiteral("T")}};
    int lookUps = 0;
    // The function passed in is called when the held columns are needed for a look-up, so counting
    // its calls counts the look-ups.
    const auto largest = [&](std::optional<qint64> below = std::nullopt) {
        return m_db->largestHeld(
            QStringLiteral("T"), QStringLiteral("ID"),
            [&] {
                ++lookUps;
                return held;
            },
            below);
    };
    // The reference answer, computed from all stored rows without anything kept. The bound is
    // exclusive, as it is in `largestHeld`.
    const auto stored = [this](qint64 below) {
        const QVariant max = m_db->scalar(QStringLiteral("SELECT MAX(v) FROM (SELECT ID AS v FROM T UNION ALL SELECT "
                                                         "OWNER FROM H UNION ALL SELECT PK FROM X WHERE TAULA = 'T') "
                                                         "WHERE v < ?"),
            {below});
        return max.isNull() ? std::nullopt : std::optional<qint64>(max.toLongLong());
    };
    constexpr qint64 all = std::numeric_limits<qint64>::max();
    constexpr qint64 bound = 100;

    insert(2);
    m_db->begin();
    EXPECT_EQ(largest(), 2);
    EXPECT_EQ(largest(bound), 2);
    const struct {
        const char *sql;
        QVariantList params;
    } writes[] = {
        {"INSERT INTO T (ID, NAME) VALUES (?, 'a')", {4}},
        {"INSERT INTO H (OWNER) VALUES (?)", {9}},
        {"UPDATE H SET OWNER = ? WHERE OWNER = 9", {15}},
        {"INSERT INTO X (TAULA, COLUMNA, PK) VALUES ('T', 'NAME', ?)", {20}},
        {"INSERT INTO X (TAULA, COLUMNA, PK) VALUES ('OTHER', 'NAME', ?)", {50}},
        {"INSERT INTO X (TAULA, COLUMNA, PK) VALUES ('t', 'NAME', ?)", {51}},
        {"INSERT INTO H (OWNER) SELECT OWNER + ? FROM H", {10}},
        {"INSERT INTO T (ID, NAME) VALUES (?, 'above the bound')", {bound + 5}},
        {"UPDATE T SET ID = ? WHERE ID = 4", {60}},
        {"INSERT INTO T (NAME) VALUES (?)", {QStringLiteral("its rowid given by SQLite")}},
    };
    // The bounded answer goes 4, 9, 15, 20, stays at 20 for the rows of "OTHER" and of "t", which
    // are not "T", then 25 from 15 + 10, and 60 once key 4 is changed. The unbounded one rises to
    // 105 and then to 106, the rowid SQLite gives to the last row.
    for (const auto &write : writes) {
        m_db->execute(QString::fromLatin1(write.sql), write.params);
        EXPECT_EQ(largest(), stored(all)) << write.sql;
        EXPECT_EQ(largest(bound), stored(bound)) << write.sql;
    }
    m_db->insert(QStringLiteral("H"), {QStringLiteral("OWNER")}, {qint64(300)});
    EXPECT_EQ(largest(), 300) << "a row of the insert builder";
    EXPECT_EQ(lookUps, 2) << "each identifier, with and without its bound, looked up once";

    m_db->execute(QStringLiteral("DELETE FROM H WHERE OWNER = 300"));
    // After a delete the kept value may stay above what is stored. That only leaves a number
    // unused, whereas an answer below a stored value would hand out one already taken.
    EXPECT_GE(largest(), stored(all)) << "never below a value held after a delete";
    m_db->begin();
    m_db->execute(QStringLiteral("INSERT INTO H (OWNER) VALUES (400)"));
    EXPECT_EQ(largest(), 400);
    m_db->rollback();
    // Counting starts again here, so the check below shows that rolling back a level costs exactly
    // one new look-up.
    lookUps = 0;
    EXPECT_EQ(largest(), stored(all)) << "an inner level rolled back";
    EXPECT_EQ(lookUps, 1);
    m_db->commit();

    lookUps = 0;
    EXPECT_EQ(largest(), stored(all));
    EXPECT_EQ(largest(), stored(all));
    EXPECT_EQ(lookUps, 2) << "outside a write transaction every call looks up";

    // SQLite ends a transaction by itself after some failures; the program rolls back later.
    m_db->begin();
    EXPECT_EQ(largest(), stored(all));
    // Ends SQLite's transaction without telling the wrapper, which still counts one level open.
    m_db->execute(QStringLiteral("ROLLBACK"));
    Database other(m_db->path());
    // Possible only because the write lock went with SQLite's transaction. From here the value
    // kept in it is out of date.
    other.execute(QStringLiteral("INSERT INTO H (OWNER) VALUES (700)"));
    lookUps = 0;
    EXPECT_EQ(largest(), 700) << "a transaction SQLite ended";
    EXPECT_EQ(lookUps, 1);
    // Closes the level the wrapper still counts, although SQLite has nothing left to undo.
    m_db->rollback();
}

// Another program commits between two write transactions of this connection: neither the largest
// key nor the largest value held that the first transaction kept is handed out in the next, which
// would name a value that program holds. Ended either way, committed or rolled back.
TEST_F(DatabaseTest, NoLargestValueKeptOutlivesItsTransaction)
{
    const std::vector<Database::HeldColumn> held {{QStringLiteral("T"), QStringLiteral("ID"), {}, {}}};
    const auto largestHeld
        = [&] { return m_db->largestHeld(QStringLiteral("T"), QStringLiteral("ID"), [&] { return held; }); };
    const auto largestKey = [this] { return m_db->largestKey(QStringLiteral("T"), QStringLiteral("ID")); };
    Database other(m_db->path());
    qint64 stored = 1;
    insert(int(stored));
    for (const bool committed : {true, false}) {
        SCOPED_TRACE(committed ? "after a commit" : "after a rollback");
        m_db->begin();
        EXPECT_EQ(largestHeld(), stored);
        EXPECT_EQ(largestKey(), stored);
        if (committed)
            m_db->commit();
        else
            m_db->rollback();
        // The other connection stores 3 after the commit and 5 after the rollback. An answer still
        // at 1 or 3 would lead this connection to choose a value at or below one already held.
        stored += 2;
        other.execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (?, 'other')"), {stored});
        m_db->begin();
        EXPECT_EQ(largestHeld(), stored);
        EXPECT_EQ(largestKey(), stored);
        m_db->commit();
    }
}

// A second identifier followed in a transaction makes the connection look again at the tables it
// had already met writing rows: one that held nothing followed before may hold the new one.
TEST_F(DatabaseTest, ATableWrittenBeforeAnIdentifierIsFollowedIsWatchedForIt)
{
    m_db->execute(QStringLiteral("CREATE TABLE H (ID INTEGER PRIMARY KEY, OWNER INTEGER)"));
    const auto largest = [this](const char *table, const char *column, const char *heldIn, const char *heldColumn) {
        const std::vector<Database::HeldColumn> held {
            {QString::fromLatin1(heldIn), QString::fromLatin1(heldColumn), {}, {}}};
        return m_db->largestHeld(QString::fromLatin1(table), QString::fromLatin1(column), [&] { return held; });
    };
    // The row is there before the transaction, so H already holds a value when it is first asked
    // about.
    m_db->execute(QStringLiteral("INSERT INTO H (OWNER) VALUES (1)"));
    m_db->begin();
    // Only T is followed at this point, so the write to H just below concerns nothing yet and H
    // can be noted as a table of no interest.
    EXPECT_EQ(largest("T", "ID", "T", "ID"), std::nullopt);
    m_db->execute(QStringLiteral("INSERT INTO H (OWNER) VALUES (2)"));
    // There is no table O here: the name only tells one identifier from another, and the values
    // come from the column given as holding it.
    EXPECT_EQ(largest("O", "ID", "H", "OWNER"), 2);
    m_db->execute(QStringLiteral("INSERT INTO H (OWNER) VALUES (5)"));
    EXPECT_EQ(largest("O", "ID", "H", "OWNER"), 5) << "a row of a table met before the identifier was";
    // The first identifier is asked about again to show that beginning to follow the second did
    // not stop it from being followed.
    insert(3);
    EXPECT_EQ(largest("T", "ID", "T", "ID"), 3);
    m_db->commit();
}

// The first identifier a transaction looks up is followed through what the transaction writes next,
// as every later one is.
TEST_F(DatabaseTest, TheFirstIdentifierOfATransactionIsFollowed)
{
    const std::vector<Database::HeldColumn> held {{QStringLiteral("T"), QStringLiteral("ID"), {}, {}}};
    int lookUps = 0;
    const auto largest = [&] {
        return m_db->largestHeld(QStringLiteral("T"), QStringLiteral("ID"), [&] {
            ++lookUps;
            return held;
        });
    };
    insert(2);
    m_db->begin();
    EXPECT_EQ(largest(), 2);
    insert(10);
    EXPECT_EQ(largest(), 10);
    // The second answer came from following the insert: one look-up in all.
    EXPECT_EQ(lookUps, 1);
    m_db->commit();
}

// SQLite ends a transaction by itself after some failures (here a trigger that rolls it back) while
// the program still holds its levels open. No level begins on it any more: a savepoint there would
// start another transaction, deferred, in which another program's commit would make a kept largest
// value one already held. Nothing kept is handed out meanwhile, and rolling the levels back leaves
// the connection as before, ready for the next transaction.
TEST_F(DatabaseTest, NoLevelBeginsOnATransactionSqliteEnded)
{
    // RAISE(ROLLBACK) undoes the whole transaction, with every savepoint in it, and not just the
    // failed statement, while the wrapper's count of levels stays as it was.
    m_db->execute(QStringLiteral("CREATE TRIGGER STOP BEFORE INSERT ON T WHEN NEW.NAME = 'stop' "
                                 "BEGIN SELECT RAISE(ROLLBACK, 'stopped'); END"));
    const std::vector<Database::HeldColumn> held {{QStringLiteral("T"), QStringLiteral("ID"), {}, {}}};
    const auto largestHeld
        = [&] { return m_db->largestHeld(QStringLiteral("T"), QStringLiteral("ID"), [&] { return held; }); };
    const auto largestKey = [this] { return m_db->largestKey(QStringLiteral("T"), QStringLiteral("ID")); };
    Database other(m_db->path());
    insert(1);
    for (const int levels : {1, 2}) {
        SCOPED_TRACE(levels == 1 ? "ended in the outermost level" : "ended in an inner level");
        m_db->begin();
        if (levels == 2)
            m_db->begin();
        EXPECT_EQ(largestHeld(), 1);
        EXPECT_EQ(largestKey(), 1);
        ASSERT_NE(m_db->transactionNote(QStringLiteral("note")), nullptr);
        EXPECT_THROW(insert(2, QStringLiteral("stop")), RuntimeError);
        // This write gets through because the lock was released with the ended transaction. It
        // makes 3 the true largest, so a kept answer of 1 would show below.
        other.execute(QStringLiteral("INSERT INTO T (ID, NAME) VALUES (3, 'other')"));
        EXPECT_THROW(m_db->begin(), RuntimeError);
        EXPECT_THROW(m_db->beginRead(), RuntimeError);
        // The refused attempts to begin must not count as levels, or the rollbacks that follow
        // would not come out even.
        EXPECT_EQ(m_db->transactionDepth(), levels);
        EXPECT_EQ(largestHeld(), 3);
        EXPECT_EQ(largestKey(), 3);
        EXPECT_EQ(m_db->transactionNote(QStringLiteral("note")), nullptr);
        if (levels == 2) {
            // Both refused commits leave the depth as it was, so the caller still has to roll back
            // each level it began: from 2 to 1 here, and from 1 to 0 below.
            EXPECT_THROW(m_db->commit(), RuntimeError) << "an inner level has nothing to release";
            EXPECT_EQ(m_db->transactionDepth(), 2);
            EXPECT_NO_THROW(m_db->rollback()) << "an inner level has nothing to undo";
            EXPECT_EQ(m_db->transactionDepth(), 1);
        }
        EXPECT_THROW(m_db->commit(), RuntimeError) << "nothing to commit";
        EXPECT_EQ(m_db->transactionDepth(), 1);
        m_db->rollback();
        EXPECT_EQ(m_db->transactionDepth(), 0);
        {
            // A transaction begun after the levels are rolled back works as usual: it sees the
            // other connection's 3 and follows its own insert to 4.
            Transaction transaction(*m_db);
            EXPECT_EQ(largestKey(), 3);
            insert(4);
            EXPECT_EQ(largestHeld(), 4);
            transaction.commit();
        }
        EXPECT_EQ(count(), 3);
        // Takes away rows 3 and 4, so that the second round starts from the single row 1 again, as
        // the first did.
        m_db->execute(QStringLiteral("DELETE FROM T WHERE ID > 1"));
    }
}

TEST(DatabaseNameTest, OnlyPlainNamesMaySpliceIntoAStatement)
{
    // An accepted name comes back unchanged, with its brackets or quotes, ready to be put into a
    // statement.
    for (const char *accepted : {"NAME", "_a1", "[MD_FULL]", "\"LANGUAGE\""})
        EXPECT_EQ(Database::checkedName(QString::fromLatin1(accepted)), QString::fromLatin1(accepted)) << accepted;
    // Refused are names empty even inside their quotes, quotes left open or of two kinds, a
    // closing bracket inside, letters outside ASCII, and a line end after a valid name, which a
    // pattern ending in "$" can let through.
    for (const char *refused : {"", "1A", "A B", "A;--", "[A", "\"A]", "A\n", "[]", "\"\"", "Àrea", "[A]B]"})
        EXPECT_THROW(Database::checkedName(QString::fromUtf8(refused)), RuntimeError) << refused;
}

} // namespace
