/*
 * Runs the collection of feature types against a database and checks both the rows it writes and
 * the objects it reads back. A sample catalogue is built in memory, saved under a description
 * identifier with Gravar and read into a second collection with Load, and the two are compared
 * through a compact text rendering of the whole tree. Row counts are taken beside that, because a
 * stale link row need not show in the loaded objects. Lookups by key and position, a load that
 * fails and deletion work on the same catalogue. Every collection gets the shared globals through
 * Inicialitzar before its first use.
 */
#include "model/content/Feature_TypeCollection.h"

#include "ContentFixture.h"
#include "model/content/Feature_Attribute.h"
#include "platform/RuntimeError.h"

using namespace kelmo;

namespace {

class FeatureTypeCollectionTest : public test::ContentTest {
protected:
    void SetUp() override
    {
        // m_globals comes from the base fixture, so the base set-up has to run before the
        // collection is given it.
        ContentTest::SetUp();
        m_types.Inicialitzar(m_globals);
    }

    // The cardinality bounds are text, so that "not given" (empty) stays apart from a given "0".
    // The nested attributes go into the new attribute's own collection, which lets calls be nested
    // to any depth.
    static FeatureAttributePtr attribute(const char *member, const char *valueType, const char *lower = "",
        const char *upper = "", std::initializer_list<FeatureAttributePtr> nested = {})
    {
        auto a = std::make_shared<Feature_Attribute>();
        a->setMemberName(QString::fromUtf8(member));
        a->setValueType(QString::fromUtf8(valueType));
        a->setCardinalityLower(QString::fromLatin1(lower));
        a->setCardinalityUpper(QString::fromLatin1(upper));
        for (const FeatureAttributePtr &n : nested)
            a->getCharacterizedby()->Add(n);
        return a;
    }

    // The abstract flag is left at its default here; a caller that wants an abstract type sets it
    // afterwards.
    static FeatureTypePtr type(const char *name, std::initializer_list<FeatureAttributePtr> attributes = {})
    {
        auto t = std::make_shared<Feature_Type>();
        t->setTypeName(QString::fromUtf8(name));
        for (const FeatureAttributePtr &a : attributes)
            t->getFeatureAttributes()->Add(a);
        return t;
    }

    // Three types in use, attributes nested two deep, and a type and an attribute not in use.
    void buildCatalogue()
    {
        // Below the road, amplada holds unitat and unitat holds símbol, so five attributes are in
        // use here and the third first-level one is blank. With alçada of the last type that makes
        // the six attribute rows a save is expected to write.
        auto road = type("Carretera",
            {attribute(
                 "amplada", "Real", "1", "1", {attribute("unitat", "Text", "", "", {attribute("símbol", "Text")})}),
                attribute("carrils", "Integer", "0"), attribute("", ""), attribute("ferm", "Text")});
        road->setIsAbstract(1);
        m_types.Add(road);
        m_types.Add(type("Riu"));
        // The blank type takes position 3 in memory, so Edifici is item 4 here but item 3 once the
        // catalogue has been saved and loaded.
        m_types.Add(type(""));
        m_types.Add(type("Edifici", {attribute("alçada", "Real", "", "9")}));
    }

    // Renders attributes depth first, calling itself for the nested ones. Braces appear when at
    // least one bound is given: lower "0" alone gives carrils{0..} and upper "9" alone gives
    // alçada{..9}. An attribute with nothing nested gets no parentheses.
    static QString describe(const FeatureAttributeCollectionPtr &attributes)
    {
        QStringList parts;
        // Positions run from 1 up to and including Count(); 0 counts as a missed lookup.
        for (int i = 1; i <= attributes->Count(); ++i) {
            const FeatureAttributePtr a = attributes->Item(i);
            QString text = a->getMemberName();
            if (!a->getCardinalityLower().isEmpty() || !a->getCardinalityUpper().isEmpty())
                text += QStringLiteral("{%1..%2}").arg(a->getCardinalityLower(), a->getCardinalityUpper());
            if (a->getCharacterizedby()->Count() > 0)
                text += QLatin1Char('(') + describe(a->getCharacterizedby()) + QLatin1Char(')');
            parts << text;
        }
        return parts.join(QLatin1Char(' '));
    }

    // A star marks a nonzero abstract flag. The square brackets are written even without
    // attributes, so a bare type still shows, as in Riu[].
    static QString describe(const Feature_TypeCollection &types)
    {
        QStringList parts;
        for (int i = 1; i <= types.Count(); ++i) {
            const FeatureTypePtr t = types.Item(i);
            parts << t->getTypeName() + (t->getIsAbstract() ? QStringLiteral("*") : QString()) + QLatin1Char('[')
                    + describe(t->getFeatureAttributes()) + QLatin1Char(']');
        }
        return parts.join(QLatin1Char(' '));
    }

    // Counts link rows whose target attribute has no row, over both the type-to-attribute and the
    // attribute-to-attribute table. The result is a sum of two counts, so 0 means that neither
    // table has one.
    qint64 danglingLinks() const
    {
        return count(QStringLiteral(
                   "SELECT COUNT(*) FROM FEA_TYPE_ATTRIBUTE WHERE RIGHT_ID NOT IN (SELECT ID FROM FEA_ATTRIBUTE)"))
            + count(QStringLiteral("SELECT COUNT(*) FROM FEA_ATTRIBUTE_CHARACTERIZEDBY "
                                   "WHERE RIGHT_ID NOT IN (SELECT ID FROM FEA_ATTRIBUTE)"));
    }

    // The file is read again at each call, so the text includes what was logged since the last
    // one.
    QString eventLog() const { return QString::fromUtf8(readFile(QStringLiteral("events.log"))); }

    Feature_TypeCollection m_types;
};

TEST_F(FeatureTypeCollectionTest, NestedAttributesSurviveSaveAndLoad)
{
    buildCatalogue();
    // The 7 ends up in FEA_CATALOG_ID of each stored type and is what Load selects by later.
    m_types.Gravar(7);

    // Four types were added, and the blank one gets no row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FEA_TYPE WHERE FEA_CATALOG_ID = 7")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FEA_ATTRIBUTE")), 6);
    // Only first-level attributes are linked to a type: amplada, carrils, ferm and alçada. The two
    // deeper ones, unitat and símbol, are linked to their parent attribute and counted in the next
    // check.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FEA_TYPE_ATTRIBUTE")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FEA_ATTRIBUTE_CHARACTERIZEDBY")), 2);
    EXPECT_EQ(danglingLinks(), 0) << "an attribute that was not stored has no link row";

    Feature_TypeCollection loaded;
    loaded.Inicialitzar(m_globals);
    loaded.Load(7);
    // Order, nesting, the abstract flag and one-sided bounds all come back, and a bound that was
    // not given is still empty rather than 0.
    EXPECT_EQ(describe(loaded),
        QStringLiteral("Carretera*[amplada{1..1}(unitat(símbol)) carrils{0..} ferm] Riu[] Edifici[alçada{..9}]"));

    // Another description's types stay out.
    Feature_TypeCollection other;
    other.Inicialitzar(m_globals);
    other.Load(8);
    EXPECT_EQ(other.Count(), 0);
}

// Follows an edited catalogue through load, change, delete and save, where the objects in memory
// still carry what they got from the rows that the delete removes.
TEST_F(FeatureTypeCollectionTest, ASaveAfterEditingLeavesNoStaleLinks)
{
    buildCatalogue();
    m_types.Gravar(7);
    Feature_TypeCollection loaded;
    loaded.Inicialitzar(m_globals);
    loaded.Load(7);

    // The lanes attribute is emptied: its stored identifier must not come back as a link.
    const FeatureAttributePtr lanes = loaded.Item(1)->getFeatureAttributes()->Item(2);
    // Name and value type are both cleared, while the lower bound "0" stays. The bound alone must
    // not keep the attribute in use.
    lanes->setMemberName(QString());
    lanes->setValueType(QString());
    loaded.Borrar(7);
    // Counts cannot be negative, so a sum of 0 proves all four tables empty at once.
    EXPECT_EQ(count(QStringLiteral("SELECT (SELECT COUNT(*) FROM FEA_TYPE) + (SELECT COUNT(*) FROM FEA_ATTRIBUTE) + "
                                   "(SELECT COUNT(*) FROM FEA_TYPE_ATTRIBUTE) + "
                                   "(SELECT COUNT(*) FROM FEA_ATTRIBUTE_CHARACTERIZEDBY)")),
        0);
    // The delete must have left the objects in memory intact, since this save has to write the
    // whole edited catalogue again from them.
    loaded.Gravar(7);

    // Four type links before the edit, less the one of carrils, leaves amplada, ferm and alçada.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FEA_TYPE_ATTRIBUTE")), 3);
    EXPECT_EQ(danglingLinks(), 0);
    Feature_TypeCollection again;
    again.Inicialitzar(m_globals);
    again.Load(7);
    EXPECT_EQ(
        describe(again), QStringLiteral("Carretera*[amplada{1..1}(unitat(símbol)) ferm] Riu[] Edifici[alçada{..9}]"));
}

TEST_F(FeatureTypeCollectionTest, ALoadThatFailsIsLoggedRaisedAndLeavesNoPartialCatalogue)
{
    buildCatalogue();
    m_types.Gravar(7);
    // Only the table for nested attributes goes. The type rows can still be read, so the load has
    // something to have collected by the time it fails.
    m_globals->conn->executeScript(QStringLiteral("DROP TABLE FEA_ATTRIBUTE_CHARACTERIZEDBY;"));

    Feature_TypeCollection loaded;
    loaded.Inicialitzar(m_globals);
    // An item that was there before shows two things at once: the failed load adds nothing, and it
    // does not clear what the collection held.
    loaded.Add(type("ja hi era"));
    try {
        loaded.Load(7);
        // Reached only when Load returns normally, which would hide the failure from the caller.
        FAIL() << "the load must fail";
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.number(), platform::ErrorNumber::NoSuchTable);
    }
    EXPECT_EQ(describe(loaded), QStringLiteral("ja hi era[]"));
    EXPECT_TRUE(eventLog().contains(QStringLiteral("Feature_TypeCollection.Load()")));
}

TEST_F(FeatureTypeCollectionTest, NodeKeysFindItemsAddedWithOrWithoutThem)
{
    buildCatalogue();
    m_types.Gravar(7);
    Feature_TypeCollection loaded;
    loaded.Inicialitzar(m_globals);
    loaded.Load(7);

    const FeatureTypePtr river = loaded.Item(2);
    // The key is set after loading, so the lookup can find it only by comparing the items' present
    // node keys, not by a key noted on adding.
    river->setNodeKey(QStringLiteral("t nodeKey_5"));
    EXPECT_EQ(loaded.Item(QStringLiteral("t nodeKey_5")), river) << "loaded without a key";

    auto added = type("Pont");
    added->setNodeKey(QStringLiteral("t nodeKey_9"));
    loaded.Add(added);
    EXPECT_EQ(added->globals, m_globals) << "Add initialises the item";
    // Changing the key after Add separates the two ways of finding an item: nodeKey_9 now exists
    // only as the key it was added under, nodeKey_12 only on the item itself.
    added->setNodeKey(QStringLiteral("t nodeKey_12"));
    EXPECT_EQ(loaded.Item(QStringLiteral("t nodeKey_9")), added) << "the key it was added under";
    EXPECT_EQ(loaded.Item(QStringLiteral("t nodeKey_12")), added) << "its node key now";

    const FeatureAttributePtr width = loaded.Item(1)->getFeatureAttributes()->Item(1);
    width->setNodeKey(QStringLiteral("a nodeKey_6"));
    EXPECT_EQ(loaded.Item(1)->getFeatureAttributes()->Item(QStringLiteral("a nodeKey_6")), width);

    loaded.Remove(QStringLiteral("t nodeKey_5"));
    // The rendering is cut at its spaces and the last two pieces are taken. That works because
    // neither of the last two types has a space in its text, as the road has between its
    // attributes.
    EXPECT_EQ(describe(loaded).section(QLatin1Char(' '), -2), QStringLiteral("Edifici[alçada{..9}] Pont[]"));
    EXPECT_EQ(loaded.Count(), 3);
    // None of the lookups above was a miss, so no message may have come up.
    EXPECT_TRUE(m_dialogs->messages().isEmpty());
}

TEST_F(FeatureTypeCollectionTest, AMissedLookupIsLoggedWithTheWarningBoxAndReachesNothing)
{
    buildCatalogue();
    // Each case pairs a call that must find nothing with the method name expected in the event
    // log. The lookups must return null, and the removals must leave the collections as they were.
    const struct {
        const char *what;
        std::function<void()> call;
        const char *logged;
    } cases[] = {
        {"type by unknown key", [this] { EXPECT_EQ(m_types.Item(QStringLiteral("t nodeKey_77")), nullptr); },
            "Feature_TypeCollection.Item()"},
        {"type by position past the end", [this] { EXPECT_EQ(m_types.Item(9), nullptr); },
            "Feature_TypeCollection.Item()"},
        {"type removal by unknown key", [this] { m_types.Remove(QStringLiteral("t nodeKey_77")); },
            "Feature_TypeCollection.Remove()"},
        {"attribute by unknown key",
            [this] { EXPECT_EQ(m_types.Item(1)->getFeatureAttributes()->Item(QStringLiteral("x")), nullptr); },
            "Feature_AttributeCollection.Item()"},
        {"attribute removal by position 0", [this] { m_types.Item(1)->getFeatureAttributes()->Remove(0); },
            "Feature_AttributeCollection.Remove()"},
    };
    for (const auto &c : cases) {
        // The messages are cleared for each case so that exactly one can be required of the call
        // that follows.
        m_dialogs->clear();
        c.call();
        EXPECT_EQ(m_dialogs->messages().size(), 1) << c.what << ": shown whatever the show-errors setting";
        EXPECT_TRUE(eventLog().contains(QLatin1String(c.logged))) << c.what;
    }
    // These are counts in memory, so blank entries are included: four types with the unnamed one,
    // and four attributes of the road with the blank one.
    EXPECT_EQ(m_types.Count(), 4);
    EXPECT_EQ(m_types.Item(1)->getFeatureAttributes()->Count(), 4);
}

TEST_F(FeatureTypeCollectionTest, BorrarDeletesOnlyTheTypesItHolds)
{
    buildCatalogue();
    m_types.Gravar(7);
    Feature_TypeCollection empty;
    empty.Inicialitzar(m_globals);
    // The identifier is the right one, but the collection holds no types, so nothing is deleted.
    empty.Borrar(7);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FEA_TYPE")), 3);

    // The types were saved under 7, yet their rows go: the delete follows the types held, not the
    // identifier passed. Attributes and both kinds of link go with them.
    m_types.Borrar(123);
    EXPECT_EQ(count(QStringLiteral("SELECT (SELECT COUNT(*) FROM FEA_TYPE) + (SELECT COUNT(*) FROM FEA_ATTRIBUTE) + "
                                   "(SELECT COUNT(*) FROM FEA_TYPE_ATTRIBUTE) + "
                                   "(SELECT COUNT(*) FROM FEA_ATTRIBUTE_CHARACTERIZEDBY)")),
        0);
}

} // namespace
