/*
 * Exercises the keyword list, which answers by position, by text key, by identifier and by name.
 * The key is the identifier as text at the time of adding, so positions shift on removal while
 * keys do not. Lookup by name depends on the metaset language in force when it is called, not when
 * the list was filled.
 */
#include "model/citation/isoKeywordCollection.h"

#include "CitationFixture.h"
#include "platform/RuntimeError.h"

using namespace kelmo;

namespace {

class KeywordCollectionTest : public test::CitationTest {
protected:
    // The entries 1 to 12 of the shipped theme thesaurus, in reverse order.
    isoKeywordCollection themes() const
    {
        isoKeywordCollection list;
        list.Inicialitzar(m_globals);
        // Loading backwards keeps position and identifier apart: position 1 holds entry 12 and
        // position 7 holds entry 6, so a lookup that confuses the two kinds of index shows up.
        for (qint64 id = 12; id >= 1; --id) {
            auto k = std::make_shared<isoKeyword>();
            k->Inicialitzar(m_globals);
            k->Load(id);
            list.Add(k);
        }
        return list;
    }
};

TEST_F(KeywordCollectionTest, KeyedByIdentifier)
{
    isoKeywordCollection list = themes();
    ASSERT_EQ(list.Count(), 12);
    EXPECT_EQ(list.Item(QStringLiteral("7"))->keyword, QStringLiteral("transport")) << "by key";
    EXPECT_EQ(list.Item(7)->id, 6) << "by position";
    EXPECT_EQ(list.getbyId(3)->keyword, QStringLiteral("sòl"));
    EXPECT_EQ(list.getbyId(99), nullptr);

    auto again = std::make_shared<isoKeyword>();
    again->id = 3;
    again->keyword = QStringLiteral("un altre");
    list.Add(again);
    EXPECT_EQ(list.Count(), 12) << "a second entry with the same identifier is not added";
    EXPECT_EQ(list.getbyId(3)->keyword, QStringLiteral("sòl"));

    list.Remove(QStringLiteral("3"));
    // The integer overload removes by position, which here is entry 12. Together with key "3" that
    // takes the list from 12 to 10.
    list.Remove(1);
    EXPECT_EQ(list.Count(), 10);
    EXPECT_EQ(list.getbyId(12), nullptr);
    EXPECT_THROW(list.Remove(QStringLiteral("3")), platform::RuntimeError);
    EXPECT_THROW(list.Item(11), platform::RuntimeError);
    EXPECT_THROW(list.Item(QStringLiteral("12")), platform::RuntimeError);
    EXPECT_THROW(list.Item(QStringLiteral("07")), platform::RuntimeError) << "the key is the id's own text";
    for (int position = 1; position <= list.Count(); ++position) {
        const qint64 id = list.Item(position)->id;
        EXPECT_EQ(list.Item(QString::number(id)), list.Item(position)) << "keys follow the removals: " << id;
        EXPECT_EQ(list.getbyId(id), list.Item(position));
    }
    // Entry 11 moved up to position 1 when entry 12 went, hence the key "11" below.
    list.Item(1)->id = 500;
    EXPECT_EQ(list.Item(QStringLiteral("11"))->id, 500) << "an entry keeps the key it was added with";
    list.RemoveAll();
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(KeywordCollectionTest, FindsByTheTextInTheMetasetLanguage)
{
    const isoKeywordCollection list = themes();
    // The name must match exactly, case included, and in the current language alone: bosc is not
    // found under es, nor forest under ca. An empty name finds nothing.
    const struct {
        const char *language;
        const char *name;
        qint64 id; // 0: none
    } cases[] = {
        {"ca", "bosc", 4},
        {"ca", "Bosc", 0},
        {"ca", "forest", 0},
        {"es", "bosque", 4},
        {"es", "bosc", 0},
        {"en", "forest", 4},
        {"ca", "", 0},
        {"es", "aire", 2},
    };
    for (const auto &c : cases) {
        setMetasetLanguage(c.language);
        const KeywordPtr found = list.getByName(QString::fromUtf8(c.name));
        EXPECT_EQ(found ? found->id : 0, c.id) << c.language << " " << c.name;
    }
}

} // namespace
