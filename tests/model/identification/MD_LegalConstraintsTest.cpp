/*
 * Stores legal constraints with and without content, then checks the rows, the order of the codes
 * and the deletion.
 */
#include "ConstraintsFixture.h"

using namespace kelmo;

namespace {

using LegalConstraintsTest = test::ConstraintsTest;

TEST_F(LegalConstraintsTest, AnEmptyLegalPartIsStillStoredBehindAUseLimitation)
{
    auto empty = legal({}, {});
    EXPECT_FALSE(empty->inUse());
    const ConstraintsPtr c = constraint(empty, "Cal citar la font");
    const qint64 saved = c->Gravar();
    // The inner join finds a row only if the legal part was really stored, although it is not in
    // use by itself.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_CONSTRAINTS c JOIN MD_LEGALCONSTRAINTS l ON l.ID = "
                                   "c.LEGCONSTS_ID WHERE c.ID = ? AND c.SECCONSTS_ID IS NULL AND l.OTHERCONSTRAINTS "
                                   "IS NULL"),
                  {saved}),
        1);

    // The codes 8 and 1 are given out of numerical order, so a load sorted by id would fail the
    // check below.
    auto codes = legal({8, 1}, {2}, "CC-BY");
    codes->Gravar();
    auto loaded = make<MD_LegalConstraints>();
    loaded->Load(codes->id);
    ASSERT_EQ(loaded->accessConstraints->Count(), 2);
    EXPECT_EQ(loaded->accessConstraints->Item(1)->id, 8) << "codes come back in the order they were chosen";
    EXPECT_EQ(loaded->useConstraints->Item(1)->name, QStringLiteral("patent"));
    loaded->Borrar();
    // The links to the codes must go as well as the record itself.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_LEGALCONSMD_RESTRICTIONCODE WHERE LEGCONSTS_ID = ?"),
                  {codes->id}),
        0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_LEGALCONSTRAINTS WHERE ID = ?"), {codes->id}), 0);
}

} // namespace
