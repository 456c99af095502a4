/*
 * Exercises a list of metaset summaries against a real database, checking which metasets it
 * returns, in what order and with which fields filled. The fixture ties the list to a globals
 * object, and small helpers insert linked rows that a test then loads or searches for. `Load`
 * reads from the connection it is handed, while the `LoadFiltre` searches take none and depend on
 * the globals, which therefore have to be set up first and still exist. Results are mostly
 * compared as file identifiers in list order, so a wrong order fails a test just as a missing row
 * does.
 */
#include "model/record/isoDatasetSummaryCollection.h"

#include "core/GlobalsFixture.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QFile>
#include <algorithm>

using namespace kelmo;

namespace {

// Metaset rows written straight into the tables that the list reads, so that each case shows
// exactly the rows it is about.
class SummaryTest : public test::GlobalsTest {
protected:
    void SetUp() override
    {
        // The base class has to run first, since `m_globals` is used on the next line; the list is
        // then tied to globals that are already initialised.
        GlobalsTest::SetUp();
        m_globals->Inicialitzar(100000);
        m_list.Inicialitzar(m_globals);
    }

    platform::Database &db() { return *m_globals->conn; }

    // The result goes straight in as the key of a new row, so it has to be a number not yet in
    // use. Callers insert that row before asking for the same table again.
    qint64 next(const char *table, const char *column = "ID")
    {
        return m_globals->SelectMax(QString::fromLatin1(column), QString::fromLatin1(table));
    }

    // A metaset with one identification titled title (none for a null title).
    qint64 metaset(qint64 fid, const QString &title, const QVariant &scope = 5,
        const QVariant &dateStamp = QStringLiteral("2024-03-01"), const QVariant &party = {})
    {
        db().execute(QStringLiteral("INSERT INTO MD_METADATA (FILEIDENTIFIER, SCOPECD_ID, DATESTAMP, RESPARTY_ID) "
                                    "VALUES (?, ?, ?, ?)"),
            {fid, scope, dateStamp, party});
        // Tests for null, not empty: `QString()` writes no identification and returns 0, whereas
        // an empty literal would still create one. Otherwise the result is the identification's
        // ID, which `keyword` needs, not the file identifier.
        return title.isNull() ? 0 : identification(fid, title);
    }

    // A further identification of the metaset; its citation is titled title.
    qint64 identification(qint64 fid, const QString &title)
    {
        // The citation is written first because the identification row stores its ID.
        const qint64 citation = next("CI_CITATION");
        db().execute(QStringLiteral("INSERT INTO CI_CITATION (ID, TITLE) VALUES (?, ?)"), {citation, title});
        const qint64 id = next("MD_DATAIDENTIFICATION");
        db().execute(QStringLiteral("INSERT INTO MD_DATAIDENTIFICATION (ID, METADATA_FILEIDENTIFIER, CITATION_ID) "
                                    "VALUES (?, ?, ?)"),
            {id, fid, citation});
        return id;
    }

    // A thesaurus entry chosen by the identification.
    void keyword(qint64 dataIdent, const QString &ca, const QString &sp = {}, const QString &en = {})
    {
        // The entry holds the text in three languages and the `KEYWORDS` row links it to the
        // identification. A translation left out is stored as NULL rather than as empty text.
        const qint64 entry = next("KEYWORDLIST");
        db().execute(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, "
                                    "KEYWORD_EN) VALUES (?, 3, 5, ?, ?, ?)"),
            {entry, ca, sp.isNull() ? QVariant() : sp, en.isNull() ? QVariant() : en});
        db().execute(QStringLiteral("INSERT INTO KEYWORDS (ID, DATAIDENT_ID, KEYWORDLIS_ID) VALUES (?, ?, ?)"),
            {next("KEYWORDS"), dataIdent, entry});
    }

    // Sheets hang directly from the file identifier, so a metaset needs no identification to have
    // them.
    void sheet(qint64 fid, const QString &title)
    {
        db().execute(QStringLiteral("INSERT INTO MD_FULL (ID, METADATA_FILEIDENTIFIER, TITOL) VALUES (?, ?, ?)"),
            {next("MD_FULL"), fid, title});
    }

    // Items are numbered from 1 to `Count()`, and list order is kept so that callers can check
    // sorting too.
    QList<qint64> found() const
    {
        QList<qint64> ids;
        for (int i = 1; i <= m_list.Count(); ++i)
            ids << m_list.Item(i).getfileIdentifier();
        return ids;
    }

    isoDatasetSummaryCollection m_list;
};

TEST_F(SummaryTest, ListsEveryMetasetByTitle)
{
    EXPECT_EQ(m_list.Count(), 0) << "never loaded";
    m_list.Load(db());
    EXPECT_EQ(m_list.Count(), 0);
    EXPECT_THROW(m_list.Item(1), platform::RuntimeError);

    metaset(100000, QStringLiteral("Ortofoto"), 6, QStringLiteral("2023-12-31"));
    metaset(100001, QStringLiteral("aigües"), {}, {});
    metaset(100002, QStringLiteral("Zones"));
    identification(100002, QStringLiteral("Boscos"));
    metaset(100003, QString()); // no identification at all
    const qint64 orphan = metaset(100004, QStringLiteral("perduda"));
    // No citation has ID 999, so the identification stays but leads to no title. The metaset must
    // be listed all the same.
    db().execute(QStringLiteral("UPDATE MD_DATAIDENTIFICATION SET CITATION_ID = 999 WHERE ID = ?"), {orphan});

    m_list.Load(db());
    QList<qint64> ids = found();
    // Only the tied pair is sorted; the other three must already be in place. Comparing by
    // character code would put "aigües" last, after "Zones", and using the second identification,
    // "Boscos", would move 100002 ahead of "Ortofoto".
    std::sort(ids.begin(), ids.begin() + 2); // the two without a title tie
    EXPECT_EQ(ids, (QList<qint64> {100003, 100004, 100001, 100000, 100002}))
        << "no title first, then by title without regard to case; once per metaset";
    EXPECT_EQ(m_list.Item(1).title, QString()) << "no identification: an empty title";
    EXPECT_EQ(m_list.Item(2).title, QString()) << "a citation that is missing: an empty title";
    const isoDatasetSummary photo = m_list.Item(4);
    EXPECT_EQ(photo.title, QStringLiteral("Ortofoto"));
    EXPECT_EQ(photo.scopeCode, QStringLiteral("6"));
    EXPECT_EQ(photo.data, QStringLiteral("2023-12-31"));
    EXPECT_EQ(photo.getSummary(), QStringLiteral("100000 --- Ortofoto"));
    const isoDatasetSummary bare = m_list.Item(3);
    EXPECT_EQ(bare.title, QStringLiteral("aigües"));
    EXPECT_EQ(bare.scopeCode, QString()) << "NULL reads as empty";
    EXPECT_EQ(bare.data, QString());
    EXPECT_EQ(m_list.Item(5).title, QStringLiteral("Zones")) << "under its first identification's title";

    // Removing "aigües" closes the gap: "Ortofoto" moves from position 4 to 3 and four items
    // remain, so position 5 is out of range.
    m_list.Remove(3);
    EXPECT_EQ(m_list.Item(3).title, QStringLiteral("Ortofoto"));
    EXPECT_THROW(m_list.Remove(5), platform::RuntimeError);
}

TEST_F(SummaryTest, ReadsTheDatabaseOfTheConnectionGiven)
{
    const QString otherFile = path(QStringLiteral("other.mdb"));
    // The copy is taken before 100000 is inserted, so each database holds a metaset the other
    // lacks and the result shows which one was read.
    ASSERT_TRUE(QFile::copy(defaultDatabase(), otherFile));
    metaset(100000, QStringLiteral("Aquí"));
    platform::Database other(otherFile);
    other.execute(QStringLiteral("INSERT INTO MD_METADATA (FILEIDENTIFIER) VALUES (700000)"));

    m_list.Load(other);
    EXPECT_EQ(found(), QList<qint64> {700000});
    m_list.Load(db());
    EXPECT_EQ(found(), QList<qint64> {100000}) << "each load replaces the list";
}

TEST_F(SummaryTest, FindsByKeywordInAnyLanguage)
{
    // Identifiers are inserted in descending order, so a result in insertion order would not pass
    // for one sorted by identifier.
    const qint64 water = metaset(100005, QStringLiteral("Aigua"));
    keyword(water, QStringLiteral("l'aigua"), QStringLiteral("el agua"), QStringLiteral("water"));
    keyword(water, QStringLiteral("aigües subterrànies"), QStringLiteral("aguas"), QStringLiteral("groundwater"));
    const qint64 cover = metaset(100002, QStringLiteral("Cobertes"));
    keyword(cover, QStringLiteral("100% cobert"), QStringLiteral("cubierto_total"), QStringLiteral("Land cover"));
    const qint64 forest = metaset(100001, QStringLiteral("Boscos"));
    keyword(forest, QStringLiteral("bosc"), QStringLiteral("bosque"), QStringLiteral("forest"));
    metaset(100003, QStringLiteral("Sense paraules"));

    // If `_` were a wildcard, "b_sc" would find "bosc"; if `%` were, "%" would find all three
    // metasets with keywords. "o" reaches 100005 only through the English "groundwater".
    const struct {
        const char *text;
        QList<qint64> expected;
    } cases[] = {
        {"bosc", {100001}}, // Catalan
        {"bosque", {100001}}, // Spanish
        {"FOREST", {100001}}, // English, without regard to case
        {"water", {100005}}, // two keywords of one metaset match: listed once
        {"l'aigua", {100005}}, // an apostrophe is part of the text
        {"0% c", {100002}}, // % is a character, not a wildcard
        {"%", {100002}},
        {"o_t", {100002}}, // _ is a character
        {"b_sc", {}},
        {"o", {100001, 100002, 100005}}, // by file identifier
        {"cap", {}},
    };
    for (const auto &c : cases) {
        m_list.LoadFiltreKeyword(QString::fromUtf8(c.text));
        EXPECT_EQ(found(), c.expected) << c.text;
    }
    // A search must fill the same fields as a full load; the values are the defaults of `metaset`.
    m_list.LoadFiltreKeyword(QStringLiteral("forest"));
    EXPECT_EQ(m_list.Item(1).title, QStringLiteral("Boscos"));
    EXPECT_EQ(m_list.Item(1).scopeCode, QStringLiteral("5"));
    EXPECT_EQ(m_list.Item(1).data, QStringLiteral("2024-03-01"));
}

TEST_F(SummaryTest, FindsByMetadataContact)
{
    // Titles run against the identifiers here, so ordering by title gives 100001 before 100000.
    // The last metaset has no contact and must not turn up.
    metaset(100000, QStringLiteral("Zeta"), 5, QStringLiteral("2024-01-01"), 7);
    metaset(100001, QStringLiteral("Alfa"), 5, QStringLiteral("2024-01-02"), 7);
    metaset(100002, QStringLiteral("Beta"), 5, QStringLiteral("2024-01-03"), 8);
    metaset(100003, QStringLiteral("Gamma"));

    m_list.LoadFiltreResponsibleParty(7);
    EXPECT_EQ(found(), (QList<qint64> {100001, 100000})) << "by title";
    EXPECT_EQ(m_list.Item(1).data, QStringLiteral("2024-01-02"));
    m_list.LoadFiltreResponsibleParty(9);
    EXPECT_EQ(m_list.Count(), 0);
}

TEST_F(SummaryTest, FindsBySheetTitle)
{
    metaset(100004, QStringLiteral("Sèrie A"), 6);
    sheet(100004, QStringLiteral("Full de l'Hospitalet"));
    sheet(100004, QStringLiteral("Full del Prat"));
    metaset(100001, QStringLiteral("Sèrie B"), 6);
    sheet(100001, QStringLiteral("Full 50%"));
    sheet(100001, QStringLiteral("Full_1"));
    metaset(100002, QStringLiteral("Dades"));

    // Order is by file identifier: 100001 comes first although "Sèrie A" belongs to 100004. "l%P"
    // must find nothing, though as a wildcard pattern it would match "Full del Prat".
    const struct {
        const char *text;
        QList<qint64> expected;
    } cases[] = {
        {"l'Hosp", {100004}},
        {"full", {100001, 100004}}, // several sheets of one series: listed once
        {"50%", {100001}},
        {"l_1", {100001}},
        {"l d", {100004}},
        {"l%P", {}},
    };
    for (const auto &c : cases) {
        m_list.LoadFiltreTitolFull(QString::fromUtf8(c.text));
        EXPECT_EQ(found(), c.expected) << c.text;
    }
    m_list.LoadFiltreTitolFull(QStringLiteral("Prat"));
    EXPECT_EQ(m_list.Item(1).title, QStringLiteral("Sèrie A"));
    EXPECT_EQ(m_list.Item(1).scopeCode, QStringLiteral("6"));
}

TEST_F(SummaryTest, AFailedSearchLeavesAnEmptyList)
{
    metaset(100000, QStringLiteral("Una"));
    m_list.Load(db());
    ASSERT_EQ(m_list.Count(), 1);
    // Without its table the search fails after an earlier load succeeded. The old item must not
    // remain, or it could be taken for a result of the failed search.
    db().execute(QStringLiteral("DROP TABLE MD_FULL"));
    EXPECT_THROW(m_list.LoadFiltreTitolFull(QStringLiteral("x")), platform::RuntimeError);
    EXPECT_EQ(m_list.Count(), 0);
}

// The globals hold the list, so a list that owned its globals would form a cycle and neither would
// be freed. The test keeps its own pointer to the list to show that this alone keeps neither
// globals nor connection alive.
TEST_F(SummaryTest, AReplacedGlobalsObjectIsFreedWithItsConnection)
{
    metaset(100000, QStringLiteral("Una"));
    auto globals = std::make_shared<isoVariablesGlobals>();
    globals->Inicialitzar(100000);
    auto list = std::make_shared<isoDatasetSummaryCollection>();
    list->Inicialitzar(globals);
    globals->sum = list;
    GlobalsPtr clone = globals->Clone(); // shares the list
    // Both ways of reading are used before the release, so a reference kept by either would show
    // up below.
    list->LoadFiltreResponsibleParty(0);
    list->Load(*globals->conn);
    ASSERT_EQ(list->Count(), 1);

    const std::weak_ptr<isoVariablesGlobals> replaced = globals;
    const std::weak_ptr<platform::Database> connection = globals->conn;
    // The copy goes first so that nothing it shares can keep the connection open; the assignment
    // then drops the test's last pointer to the old globals.
    clone.reset();
    globals = std::make_shared<isoVariablesGlobals>();
    EXPECT_TRUE(replaced.expired());
    EXPECT_TRUE(connection.expired());

    // A list someone still holds keeps what it read and refuses a search clearly.
    EXPECT_EQ(list->Count(), 1);
    EXPECT_THROW(list->LoadFiltreKeyword(QStringLiteral("x")), platform::RuntimeError);
}

} // namespace
