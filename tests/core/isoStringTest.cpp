/*
 * Tests single texts and lists of them in memory, in XML and in the database. The first tests use
 * no database; the persistence tests open one and add a table of texts and a table that links an
 * owner to text ids. Gravar on a list stores each text, gives it its id and writes the link row,
 * and Load and BorrarTOT find the texts again through those links. A string can be saved only once
 * it has a globals object, which the list hands to it during Gravar.
 */
#include "core/isoString.h"

#include "GlobalsFixture.h"
#include "platform/RuntimeError.h"
#include "platform/XmlDocument.h"

using namespace kelmo;
using platform::RuntimeError;

namespace {

StringPtr text(const QString &value)
{
    auto s = std::make_shared<isoString>();
    s->setStr(value);
    return s;
}

// Gives what stands between the root's start and end tags. The search for ">" begins at the root's
// own tag, so the XML declaration and the namespace attributes are left out. A root without
// content has no separate end tag, and the answer is then an empty string.
QString bodyOf(const platform::XmlDocument &doc)
{
    const QString all = QString::fromUtf8(doc.toBytes("UTF-8", false));
    const qsizetype start = all.indexOf(QLatin1Char('>'), all.indexOf(QLatin1String("<MD_Metadata"))) + 1;
    const qsizetype end = all.lastIndexOf(QLatin1String("</MD_Metadata>"));
    return end < 0 ? QString() : all.mid(start, end - start);
}

TEST(isoStringCollectionTest, PositionsAreOneBasedAndCheckedLikeTheList)
{
    isoStringCollection list;
    list.Add(text(QStringLiteral("a")));
    list.Add(text(QStringLiteral("b")));
    list.Add(text(QStringLiteral("c")));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Item(1)->str, QStringLiteral("a"));
    list.Remove(2);
    EXPECT_EQ(list.Item(2)->str, QStringLiteral("c"));
    // Two texts remain after the removal, so 3, valid a moment ago, is now past the end; 0 and -1
    // lie before the first position.
    for (int bad : {0, 3, -1}) {
        EXPECT_THROW(list.Item(bad), RuntimeError) << bad;
        try {
            list.Remove(bad);
            // ADD_FAILURE records the failure and lets the loop go on, so the remaining positions
            // are still tried.
            ADD_FAILURE() << "Remove(" << bad << ") did not fail";
        } catch (const RuntimeError &e) {
            EXPECT_EQ(e.number(), 9);
        }
    }
    EXPECT_EQ(list.Count(), 2);
    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0);
}

TEST(isoStringCollectionTest, CloneIsAnIndependentCopy)
{
    isoString original;
    original.id = 7;
    original.str = QStringLiteral("Carrer Major, 1");
    const StringPtr copy = original.Clone();
    EXPECT_EQ(copy->id, 7);
    EXPECT_EQ(copy->str, original.str);
    EXPECT_FALSE(copy->globals());
    copy->str = QStringLiteral("changed");
    EXPECT_EQ(original.str, QStringLiteral("Carrer Major, 1"));

    isoStringCollection list;
    list.Add(text(QStringLiteral("x")));
    const StringCollectionPtr listCopy = list.Clone();
    // If Clone copied the pointers and not the texts, this change would show in the original list.
    listCopy->Item(1)->str = QStringLiteral("y");
    listCopy->Add(text(QStringLiteral("z")));
    EXPECT_EQ(list.Item(1)->str, QStringLiteral("x"));
    EXPECT_EQ(list.Count(), 1);
}

TEST(isoStringCollectionTest, XmlWritesOneElementPerTextThatIsNotEmpty)
{
    platform::XmlDocument doc;
    const platform::XmlElement root = doc.createRoot(QStringLiteral("MD_Metadata"),
        {{QString(), QStringLiteral("http://www.isotc211.org/2005/gmd")},
            {QStringLiteral("gco"), QStringLiteral("http://www.isotc211.org/2005/gco")}});
    isoStringCollection list;
    list.fillXMLElement(root, QStringLiteral("voice"));
    EXPECT_EQ(bodyOf(doc), QString()) << "an empty list adds nothing";

    list.Add(text(QStringLiteral("93 000 00 01")));
    list.Add(text(QString()));
    // In element content the quotes may stay as they are; the markup characters must be escaped.
    list.Add(text(QStringLiteral("<&> \"'")));
    list.fillXMLElement(root, QStringLiteral("voice"));
    EXPECT_EQ(bodyOf(doc),
        QStringLiteral("<voice><gco:CharacterString>93 000 00 01</gco:CharacterString></voice>"
                       "<voice><gco:CharacterString>&lt;&amp;&gt; \"'</gco:CharacterString></voice>"));
}

class isoStringPersistenceTest : public test::GlobalsTest {
protected:
    void SetUp() override
    {
        test::GlobalsTest::SetUp();
        m_globals->Inicialitzar(100000);
        // NAMES starts empty, so the texts saved by a test get the ids 1, 2, 3 in list order,
        // which the round trip relies on.
        m_globals->conn->executeScript(QStringLiteral("CREATE TABLE NAMES (ID INTEGER PRIMARY KEY, TXT TEXT);"
                                                      "CREATE TABLE OWNER_NAMES (OWNER_ID INTEGER, NAME_ID INTEGER);"));
    }
};

TEST_F(isoStringPersistenceTest, RelationTableRoundTrip)
{
    isoStringCollection list;
    list.Inicialitzar(m_globals);
    // The first value would break out of a statement that pasted it in as text, so its unchanged
    // return shows that it travels as data. The empty one must keep its place between the others,
    // and the last has a line break and several scripts.
    const QStringList values {QStringLiteral("O'Brien'; DROP TABLE NAMES; --"), QString(),
        QStringLiteral("línia 1\nlínia 2 — Ελληνικά 中文")};
    for (const QString &v : values)
        list.Add(text(v));
    list.Gravar(QStringLiteral("OWNER_NAMES"), QStringLiteral("OWNER_ID"), QStringLiteral("NAME_ID"), 42,
        QStringLiteral("NAMES"), QStringLiteral("TXT"));
    EXPECT_EQ(
        m_globals->conn->scalar(QStringLiteral("SELECT COUNT(*) FROM OWNER_NAMES WHERE OWNER_ID = 42")).toInt(), 3);
    EXPECT_EQ(list.Item(3)->id, 3);
    // The empty text still gets a row and a link, but its column is NULL; Load reads it back as an
    // empty string, so three texts return.
    EXPECT_TRUE(m_globals->conn->scalar(QStringLiteral("SELECT TXT FROM NAMES WHERE ID = 2")).isNull())
        << "an empty text is not given";

    isoStringCollection loaded;
    loaded.Inicialitzar(m_globals);
    loaded.Load(QStringLiteral("OWNER_NAMES"), QStringLiteral("OWNER_ID"), QStringLiteral("NAME_ID"), 42,
        QStringLiteral("NAMES"), QStringLiteral("TXT"));
    ASSERT_EQ(loaded.Count(), 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(loaded.Item(i)->str, values[i - 1]) << i;
        EXPECT_EQ(loaded.Item(i)->id, i);
    }

    // BorrarTOT deletes the texts themselves as well as the links, where Borrar of a code list is
    // given the link table alone.
    loaded.BorrarTOT(QStringLiteral("OWNER_NAMES"), QStringLiteral("OWNER_ID"), 42, QStringLiteral("NAMES"));
    EXPECT_EQ(m_globals->conn->scalar(QStringLiteral("SELECT COUNT(*) FROM OWNER_NAMES")).toInt(), 0);
    EXPECT_EQ(m_globals->conn->scalar(QStringLiteral("SELECT COUNT(*) FROM NAMES")).toInt(), 0);
}

TEST_F(isoStringPersistenceTest, LoadOfAMissingRowChangesNothing)
{
    isoString s;
    s.Inicialitzar(m_globals);
    s.id = 5;
    s.str = QStringLiteral("kept");
    // No row has id 99, so the string keeps both its old id and its old text and does not take
    // over the id asked for.
    s.Load(QStringLiteral("NAMES"), 99, QStringLiteral("TXT"));
    EXPECT_EQ(s.id, 5);
    EXPECT_EQ(s.str, QStringLiteral("kept"));
}

TEST_F(isoStringPersistenceTest, AStringAddedBeforeTheListWasInitialisedHasNoConnection)
{
    isoStringCollection list;
    const StringPtr early = text(QStringLiteral("a"));
    list.Add(early);
    EXPECT_FALSE(early->globals());
    // Without a globals object there is no connection to write through, so saving throws.
    EXPECT_THROW(early->Gravar(QStringLiteral("NAMES"), QStringLiteral("TXT")), RuntimeError);
    // This must come before the list's Gravar, which passes on the object set here.
    list.Inicialitzar(m_globals);
    list.Gravar(QStringLiteral("OWNER_NAMES"), QStringLiteral("OWNER_ID"), QStringLiteral("NAME_ID"), 1,
        QStringLiteral("NAMES"), QStringLiteral("TXT"));
    EXPECT_EQ(early->globals(), m_globals) << "Gravar hands the list's globals object to each string";
}

} // namespace
