/*
 * Checks that a security constraint without a classification is stored as NULL, left out of the
 * XML and loaded as an unset element, and that a classified one keeps its texts through a save and
 * a load.
 */
#include "ConstraintsFixture.h"

using namespace kelmo;

namespace {

using SecurityConstraintsTest = test::ConstraintsTest;

TEST_F(SecurityConstraintsTest, AClassificationNotChosenIsAnUnsetElementStoredAsNull)
{
    auto handlingOnly = security(-1, "Només ús intern");
    EXPECT_TRUE(handlingOnly->inUse());
    const qint64 saved = handlingOnly->Gravar();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_SECURITYCONSTRAINTS WHERE ID = ? AND CLASSCD_ID IS NULL"),
                  {saved}),
        1);
    platform::XmlElement element = freshParent(QStringLiteral("MD_SecurityConstraints"));
    handlingOnly->fillXMLElement(element);
    EXPECT_EQ(childNames(element), QStringList {QStringLiteral("handlingDescription")});

    const struct {
        const char *what;
        qint64 id;
        qint16 classification;
    } cases[] = {
        {"a NULL classification", saved, -1},
        {"no row", 999, -1},
    };
    for (const auto &c : cases) {
        auto loaded = make<MD_SecurityConstraints>();
        loaded->Load(c.id);
        ASSERT_TRUE(loaded->classification) << c.what;
        EXPECT_EQ(loaded->classification->id, c.classification) << c.what;
    }

    auto classified = security(4);
    classified->userNote->setTXT(QStringLiteral("Nota"));
    classified->classificationSystem = QStringLiteral("Sistema");
    auto loaded = make<MD_SecurityConstraints>();
    loaded->Load(classified->Gravar());
    // This compares pointers: loading must yield the element held by the code list itself, not an
    // equal copy.
    EXPECT_EQ(loaded->classification, m_globals->classificationCode->getbyId(4));
    EXPECT_EQ(loaded->userNote->getTXT(), QStringLiteral("Nota"));
    EXPECT_EQ(loaded->classificationSystem, QStringLiteral("Sistema"));
    EXPECT_FALSE(loaded->setuserNote(QStringLiteral("x")));
}

} // namespace
