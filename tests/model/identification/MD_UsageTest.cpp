/*
 * Checks that a usage list takes over a usage built without globals, counts positions from 1 and
 * accepts a date given as free text.
 */
#include "IdentificationFixture.h"
#include "model/identification/MD_UsageCollection.h"

using namespace kelmo;

namespace {

using UsageTest = test::IdentificationTest;

TEST_F(UsageTest, AnAddedUsageCarriesTheListsGlobalsAndKeepsAnyText)
{
    MD_UsageCollection list;
    list.Inicialitzar(m_globals);
    EXPECT_EQ(list.Count(), 0);
    auto usage = std::make_shared<MD_Usage>();
    EXPECT_TRUE(usage->setusageDateTime(QStringLiteral("cada primavera")));
    EXPECT_TRUE(usage->setspecificUsage(QStringLiteral("Planejament")));
    list.Add(usage);
    EXPECT_EQ(list.Item(1), usage);
    EXPECT_EQ(list.Item(1)->usageDateTime, QStringLiteral("cada primavera"));
    // The usage was never initialised itself, yet its contact information must exist once it is in
    // the list.
    ASSERT_TRUE(usage->userContactInfo);
    // With one usage, position 2 is already past the end and must throw.
    EXPECT_THROW(list.Item(2), platform::RuntimeError);
    list.Remove(1);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
