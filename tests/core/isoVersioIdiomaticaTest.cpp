/*
 * Checks a text kept once per metadata language, from its values in memory to its rows in
 * TEXTIDIOMES and back. A typical test sets some languages, saves the text under a table, column
 * and owner key, then reads the rows with plain SQL or loads them into a second object. The
 * metaset and export languages and the list of languages in use are shared through the globals, so
 * changing one also affects texts that already exist. A text has to be initialised before it is
 * set or saved.
 */
#include "core/isoVersioIdiomatica.h"

#include "model/ModelFixture.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

using namespace kelmo;
using platform::RuntimeError;

namespace {

// These are only labels in the row key: the tests below insert no CI_CITATION row, so the texts
// are stored without an owner behind them.
const QString kTable = QStringLiteral("CI_CITATION");
const QString kColumn = QStringLiteral("TITLE");

// The languages are elements of the metadata-language list (ca, es, en in the default database).
class VersioIdiomaticaTest : public test::ModelTest {
protected:
    // Both languages start as ca, so a test that needs them to differ has to change one itself.
    void SetUp() override
    {
        test::ModelTest::SetUp();
        setLanguages("ca", "ca");
    }

    VersioIdiomaticaPtr newText() const
    {
        auto t = std::make_shared<isoVersioIdiomatica>();
        t->Inicialitzar(m_globals);
        return t;
    }

    // (language, text) of the field's stored rows, in language order.
    QList<QPair<QString, QString>> storedRows(qint64 pk = 7) const
    {
        // Queries the table directly, so that a save is checked without relying on LoadTXTIdiomes.
        // The sort order makes the lists comparable: en comes before es, and es before fr.
        QList<QPair<QString, QString>> rows;
        platform::Cursor c = m_globals->conn->query(
            QStringLiteral("SELECT \"LANGUAGE\", TXT FROM TEXTIDIOMES WHERE TAULA = ? AND COLUMNA = ? AND "
                           "TAULA_PK = ? ORDER BY \"LANGUAGE\""),
            {kTable, kColumn, pk});
        while (c.next())
            rows.append({c.value(0).toString(), c.value(1).toString()});
        return rows;
    }

    QStringList languagesInUse() const
    {
        QStringList codes;
        for (const CodeElementPtr &e : m_globals->idiomesUtilitzats->items())
            codes << e->definition;
        return codes;
    }
};

TEST_F(VersioIdiomaticaTest, InitialisationMakesOneEmptyTextPerMetadataLanguageOnce)
{
    const VersioIdiomaticaPtr t = newText();
    // Positions count from 1, so position 2 is es and matches codes[1]. A wrong count stops the
    // test before missing positions are asked for.
    ASSERT_EQ(t->campIdiomatic.Count(), 3);
    const QStringList codes {QStringLiteral("ca"), QStringLiteral("es"), QStringLiteral("en")};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(t->campIdiomatic.Key(i), codes[i - 1]);
        EXPECT_EQ(t->campIdiomatic.Item(i)->id, i);
        EXPECT_TRUE(t->campIdiomatic.Item(i)->str.isEmpty());
    }
    // Compares the items themselves; both texts are empty, so comparing texts would also succeed
    // for two different entries.
    EXPECT_EQ(t->campIdiomatic.Item(QStringLiteral("ES")), t->campIdiomatic.Item(2)) << "keys ignore case";

    t->setTXT(QStringLiteral("Títol"));
    // The second call has to swap the globals object while leaving the entries alone; rebuilding
    // them would lose the text set just before.
    const GlobalsPtr other = m_globals->Clone();
    t->Inicialitzar(other);
    EXPECT_EQ(t->globals, other);
    EXPECT_EQ(t->campIdiomatic.Count(), 3);
    EXPECT_EQ(t->getTXT(), QStringLiteral("Títol")) << "a second initialisation keeps the texts";
}

TEST_F(VersioIdiomaticaTest, SetAndGetInTheMetasetLanguageOrANamedOne)
{
    const VersioIdiomaticaPtr t = newText();
    // An empty language name means the metaset language, so this goes to ca.
    t->setTXT(QStringLiteral("Mapa"), QString());
    t->setTXT(QStringLiteral("Map"), QStringLiteral("en"));
    EXPECT_EQ(t->getTXT(), QStringLiteral("Mapa"));
    EXPECT_EQ(t->campIdiomatic.Item(QStringLiteral("en"))->str, QStringLiteral("Map"));

    // No text is set again here: the language is looked up at each call, so the same object now
    // answers with its en entry.
    setMetasetLanguage("en");
    EXPECT_EQ(t->getTXT(), QStringLiteral("Map")) << "getTXT follows the root object's metaset language";

    try {
        t->setTXT(QStringLiteral("Carte"), QStringLiteral("fr"));
        ADD_FAILURE() << "a language that is no metadata language";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), 5);
    }
    // With fr as metaset language even the calls that name no language have no entry to use, and
    // they throw instead of returning an empty text.
    setMetasetLanguage("fr");
    EXPECT_THROW(t->getTXT(), RuntimeError);
    EXPECT_THROW(t->setTXT(QStringLiteral("x")), RuntimeError);
    m_globals->idiomaDelMetaset = std::make_shared<isoCodeListElement>();
    EXPECT_THROW(t->getTXT(), RuntimeError) << "no metaset language set";
}

TEST_F(VersioIdiomaticaTest, ExportTextIsTheExportLanguageElseTheMetasetLanguageElseTheFirstText)
{
    const struct {
        const char *what;
        const char *ca;
        const char *es;
        const char *en;
        const char *expected;
    } cases[] = {
        {"export language has a text", "Mapa", "", "Map", "Map"},
        {"export language empty: the metaset language", "Mapa", "Mapa es", "", "Mapa"},
        {"both empty: the first text that is not empty", "", "Mapa es", "", "Mapa es"},
        {"all empty", "", "", "", ""},
    };
    // With ca and en taken, es is neither language and can only appear through the last fallback.
    // In the second case en is empty and ca wins over the es text; in the third both are empty and
    // es is what remains.
    setMetasetLanguage("ca");
    setExportLanguage("en");
    for (const auto &c : cases) {
        const VersioIdiomaticaPtr t = newText();
        t->setTXT(QString::fromUtf8(c.ca), QStringLiteral("ca"));
        t->setTXT(QString::fromUtf8(c.es), QStringLiteral("es"));
        t->setTXT(QString::fromUtf8(c.en), QStringLiteral("en"));
        EXPECT_EQ(t->getTXTforXML(), QString::fromUtf8(c.expected)) << c.what;
    }
    // An empty text falls back, but a language with no entry at all is an error.
    setExportLanguage("fr");
    EXPECT_THROW(newText()->getTXTforXML(), RuntimeError) << "an export language without texts";
}

TEST_F(VersioIdiomaticaTest, MultilingualRoundTrip)
{
    const VersioIdiomaticaPtr t = newText();
    t->setTXT(QStringLiteral("Mapa topogràfic"));
    t->setTXT(QStringLiteral("Mapa topográfico"), QStringLiteral("es"));
    t->setTXT(QStringLiteral("Topographic map"), QStringLiteral("en"));

    t->GravarTXTIdiomes(kTable, 7, kColumn);
    const QList<QPair<QString, QString>> expected {{QStringLiteral("en"), QStringLiteral("Topographic map")},
        {QStringLiteral("es"), QStringLiteral("Mapa topográfico")}};
    EXPECT_EQ(storedRows(), expected) << "the metaset language stays in the owner's column";
    t->GravarTXTIdiomes(kTable, 7, kColumn);
    EXPECT_EQ(storedRows(), expected) << "a second save leaves one row per language";

    const VersioIdiomaticaPtr loaded = newText();
    loaded->setTXT(QStringLiteral("Mapa topogràfic")); // what the owner reads from its own column
    loaded->LoadTXTIdiomes(kTable, 7, kColumn);
    EXPECT_EQ(loaded->getTXT(), QStringLiteral("Mapa topogràfic"));
    EXPECT_EQ(loaded->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("Mapa topográfico"));
    EXPECT_EQ(loaded->campIdiomatic.Item(QStringLiteral("en"))->str, QStringLiteral("Topographic map"));
    // Loading is what registers a language as in use. Saving alone does not: the test with the
    // cleared text saves an en row and still finds this list empty.
    EXPECT_EQ(languagesInUse(), (QStringList {QStringLiteral("es"), QStringLiteral("en")}));
    setExportLanguage("en");
    EXPECT_EQ(loaded->getTXTforXML(), QStringLiteral("Topographic map"));
    setExportLanguage("es");
    EXPECT_EQ(loaded->getTXTforXML(), QStringLiteral("Mapa topográfico"));

    newText()->LoadTXTIdiomes(kTable, 7, kColumn);
    EXPECT_EQ(languagesInUse().size(), 2) << "a language already in use is not added twice";
}

// Inside a write transaction the texts of an owner above every stored owner are written without a
// delete first: texts left under any key (an older database's), or written earlier in the same
// transaction, must still be replaced.
TEST_F(VersioIdiomaticaTest, EveryWriteInATransactionReplacesWhatTheFieldHeld)
{
    platform::Database &db = *m_globals->conn;
    const auto leftOver = [&db](qint64 pk) {
        db.execute(QStringLiteral("INSERT INTO TEXTIDIOMES (TAULA, COLUMNA, TAULA_PK, \"LANGUAGE\", TXT) "
                                  "VALUES (?, ?, ?, 'en', 'left over')"),
            {kTable, kColumn, pk});
    };
    // Uses a new object each time, so knowledge of an earlier write cannot come from the object.
    // The Mapa text is in the metaset language and yields no row, which is why the expected lists
    // hold one.
    const auto write = [this](qint64 pk, const QString &english) {
        const VersioIdiomaticaPtr t = newText();
        t->setTXT(QStringLiteral("Mapa"));
        t->setTXT(english, QStringLiteral("en"));
        t->GravarTXTIdiomes(kTable, pk, kColumn);
    };
    const QList<QPair<QString, QString>> map {{QStringLiteral("en"), QStringLiteral("Map")}};
    const QList<QPair<QString, QString>> chart {{QStringLiteral("en"), QStringLiteral("Chart")}};

    // Key 9 becomes the largest stored key before the transaction begins. Writing 9 is then not
    // above every owner, so the old row has to go.
    leftOver(9);
    platform::Transaction transaction(db);
    write(9, QStringLiteral("Map"));
    EXPECT_EQ(storedRows(9), map) << "a left-over text at the largest key";
    // Key 10 lies above 9, so the first write may skip the delete; the second finds Map already
    // there and has to remove it before Chart can take its place.
    write(10, QStringLiteral("Map"));
    write(10, QStringLiteral("Chart"));
    EXPECT_EQ(storedRows(10), chart) << "texts written before in the same transaction";
    leftOver(3);
    write(3, QStringLiteral("Map"));
    EXPECT_EQ(storedRows(3), map) << "a left-over text below the largest key";
    transaction.commit();

    // What held during one transaction must not carry over: 10 was a new key then, but now it has
    // the committed Chart row.
    platform::Transaction next(db);
    write(10, QStringLiteral("Map"));
    EXPECT_EQ(storedRows(10), map) << "texts of a transaction before";
    next.commit();
}

TEST_F(VersioIdiomaticaTest, OnlyTheMetasetTextStoresNoRowAndAClearedTextIsStoredCleared)
{
    const VersioIdiomaticaPtr t = newText();
    t->setTXT(QStringLiteral("Mapa"));
    t->setTXT(QStringLiteral("Map"), QStringLiteral("en"));
    t->GravarTXTIdiomes(kTable, 7, kColumn);
    ASSERT_EQ(storedRows().size(), 1);

    // Clearing en has to remove its row; an old Map left behind would come back with the next
    // load.
    t->setTXT(QString(), QStringLiteral("en"));
    t->GravarTXTIdiomes(kTable, 7, kColumn);
    EXPECT_TRUE(storedRows().isEmpty());

    const VersioIdiomaticaPtr loaded = newText();
    loaded->LoadTXTIdiomes(kTable, 7, kColumn);
    EXPECT_TRUE(loaded->campIdiomatic.Item(QStringLiteral("en"))->str.isEmpty());
    EXPECT_TRUE(languagesInUse().isEmpty()) << "a field without rows changes nothing";
}

TEST_F(VersioIdiomaticaTest, HostileTextsRoundTripUnchanged)
{
    const QStringList hostile {QStringLiteral("L'Hospitalet d''Urgell"),
        QStringLiteral("x'); DROP TABLE TEXTIDIOMES; --"), QStringLiteral("línia 1\r\nlínia 2\n\"cometes\""),
        QStringLiteral("Ελληνικά, 中文, русский, عربي")};
    // All values go to the same key, so each save also has to replace the rows of the value before
    // it. The added exclamation mark keeps es and en apart, so texts swapped between the languages
    // would be noticed.
    for (const QString &value : hostile) {
        const VersioIdiomaticaPtr t = newText();
        t->setTXT(value, QStringLiteral("es"));
        t->setTXT(value + QStringLiteral("!"), QStringLiteral("en"));
        t->GravarTXTIdiomes(kTable, 7, kColumn);
        const VersioIdiomaticaPtr loaded = newText();
        loaded->LoadTXTIdiomes(kTable, 7, kColumn);
        EXPECT_EQ(loaded->campIdiomatic.Item(QStringLiteral("es"))->str, value);
        EXPECT_EQ(loaded->campIdiomatic.Item(QStringLiteral("en"))->str, value + QStringLiteral("!"));
    }
    // Fails if the value with DROP TABLE had been run as SQL instead of being stored.
    EXPECT_TRUE(m_globals->conn->tableExists(QStringLiteral("TEXTIDIOMES")));
}

TEST_F(VersioIdiomaticaTest, ARowOfALanguageThatIsNoLongerAMetadataLanguageIsKeptSkippedAndLogged)
{
    // Written with SQL because setTXT refuses fr, which has no entry.
    m_globals->conn->execute(QStringLiteral("INSERT INTO TEXTIDIOMES (TAULA, COLUMNA, TAULA_PK, \"LANGUAGE\", TXT) "
                                            "VALUES (?, ?, 7, 'fr', 'Carte'), (?, ?, 7, 'en', 'Map')"),
        {kTable, kColumn, kTable, kColumn});

    const VersioIdiomaticaPtr t = newText();
    ASSERT_NO_THROW(t->LoadTXTIdiomes(kTable, 7, kColumn));
    EXPECT_EQ(t->campIdiomatic.Item(QStringLiteral("en"))->str, QStringLiteral("Map"));
    EXPECT_FALSE(t->campIdiomatic.Exists(QStringLiteral("fr")));
    EXPECT_EQ(languagesInUse(), QStringList {QStringLiteral("en")});
    const QString log = QString::fromUtf8(readFile(QStringLiteral("events.log")));
    EXPECT_TRUE(log.contains(QLatin1String("'fr'"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QLatin1String("CI_CITATION.TITLE 7"))) << log.toStdString();

    t->setTXT(QStringLiteral("Map 2"), QStringLiteral("en"));
    t->GravarTXTIdiomes(kTable, 7, kColumn);
    EXPECT_EQ(storedRows(),
        (QList<QPair<QString, QString>> {
            {QStringLiteral("en"), QStringLiteral("Map 2")}, {QStringLiteral("fr"), QStringLiteral("Carte")}}))
        << "the text stays stored through a save";

    // Key 8 has no rows yet, so an fr row found there can only have come from the copy itself.
    const VersioIdiomaticaPtr copy = t->Clone();
    copy->GravarTXTIdiomes(kTable, 8, kColumn);
    EXPECT_EQ(storedRows(8).size(), 2) << "a copy carries it too";
}

TEST_F(VersioIdiomaticaTest, BorrarDeletesTheRowsButNotTheTexts)
{
    const VersioIdiomaticaPtr t = newText();
    t->setTXT(QStringLiteral("Map"), QStringLiteral("en"));
    t->GravarTXTIdiomes(kTable, 7, kColumn);
    t->GravarTXTIdiomes(kTable, 8, kColumn);
    t->Borrar(kTable, 7, kColumn);
    EXPECT_TRUE(storedRows(7).isEmpty());
    EXPECT_EQ(storedRows(8).size(), 1) << "another owner row keeps its rows";
    EXPECT_EQ(t->campIdiomatic.Item(QStringLiteral("en"))->str, QStringLiteral("Map"));
}

TEST_F(VersioIdiomaticaTest, CloneIsIndependent)
{
    const VersioIdiomaticaPtr t = newText();
    t->setTXT(QStringLiteral("Mapa"));
    t->setTXT(QStringLiteral("Map"), QStringLiteral("en"));
    const VersioIdiomaticaPtr copy = t->Clone();
    EXPECT_EQ(copy->globals, t->globals);
    ASSERT_EQ(copy->campIdiomatic.Count(), 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(copy->campIdiomatic.Key(i), t->campIdiomatic.Key(i));
        EXPECT_EQ(copy->campIdiomatic.Item(i)->id, i);
        EXPECT_EQ(copy->campIdiomatic.Item(i)->str, t->campIdiomatic.Item(i)->str);
    }
    // Changes ca in the copy and en in the original, so an entry shared between the two would show
    // in either direction.
    copy->setTXT(QStringLiteral("Plànol"));
    t->setTXT(QStringLiteral("Plan"), QStringLiteral("en"));
    EXPECT_EQ(t->getTXT(), QStringLiteral("Mapa"));
    EXPECT_EQ(copy->campIdiomatic.Item(QStringLiteral("en"))->str, QStringLiteral("Map"));
}

TEST_F(VersioIdiomaticaTest, AnUninitialisedTextDeletesNothingWhenSaved)
{
    const VersioIdiomaticaPtr stored = newText();
    stored->setTXT(QStringLiteral("Map"), QStringLiteral("en"));
    stored->GravarTXTIdiomes(kTable, 7, kColumn);

    // Never given to Inicialitzar, so it has no entries. A save that deleted first and then wrote
    // what it held would empty the field; the error has to come before any delete, which the
    // remaining row proves.
    isoVersioIdiomatica never;
    EXPECT_THROW(never.GravarTXTIdiomes(kTable, 7, kColumn), RuntimeError);
    EXPECT_EQ(storedRows().size(), 1);
    EXPECT_THROW(never.setTXT(QStringLiteral("x")), RuntimeError);
}

} // namespace
