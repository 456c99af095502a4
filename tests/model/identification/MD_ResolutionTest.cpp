/*
 * Checks how a scale denominator is parsed, and how a list of resolutions is stored, loaded,
 * written and deleted for one data identification. The setter test needs no fixture; the list test
 * saves under id 7 and follows those rows through a reload, a direct change in the table, the XML
 * and the final delete.
 */
#include "IdentificationFixture.h"
#include "model/identification/MD_ResolutionCollection.h"

using namespace kelmo;

namespace {

class ResolutionTest : public test::IdentificationTest {
protected:
    ResolutionPtr resolution(std::optional<qint64> denominator) const
    {
        auto r = make<MD_Resolution>();
        r->denominator = denominator;
        return r;
    }
};

TEST(ResolutionSetter, TakesAWholePositiveNumberWithThousandsSeparatorsOnly)
{
    // A point or comma is accepted only as a separator between groups of three digits, so 25.000
    // is 25000 while 25.00 and 1,5 are refused, as is a mix of both signs. 3000000000 is refused
    // although the field is a qint64: the highest accepted value here is 2147483647.
    const struct {
        const char *text;
        bool accepted;
        std::optional<qint64> value; // after the call, starting from 5000
    } cases[] = {
        {"25000", true, 25000},
        {"25.000", true, 25000},
        {"25,000", true, 25000},
        {" 1.234.567 ", true, 1234567},
        {"2147483647", true, 2147483647},
        {"", true, std::nullopt},
        {"1,5", false, 5000},
        {"25.00", false, 5000},
        {"1.234,567", false, 5000},
        {"12abc", false, 5000},
        {"abc", false, 5000},
        {"-5000", false, 5000},
        {"0", false, 5000},
        {"3000000000", false, 5000},
    };
    for (const auto &c : cases) {
        MD_Resolution r;
        r.denominator = 5000;
        EXPECT_EQ(r.setdenominator(QString::fromUtf8(c.text)), c.accepted) << c.text;
        EXPECT_EQ(r.denominator, c.value) << c.text;
    }
}

TEST_F(ResolutionTest, OnlyGivenScalesAreStoredLinkedAndWrittenInListOrder)
{
    auto list = make<MD_ResolutionCollection>();
    list->Add(resolution(50000));
    list->Add(resolution(std::nullopt));
    list->Add(resolution(25000));
    EXPECT_TRUE(list->Validar());
    list->Gravar(7);
    // The entry without a scale is skipped and keeps id 0, so three entries give two rows and two
    // links.
    EXPECT_EQ(list->Item(2)->id, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_RESOLUTION")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_DATAIDENTIFICAMD_RESOLUTION WHERE DATAIDENT_ID = 7")), 2);
    list->Item(1)->Gravar(); // a row of its own, linked to no data identification

    auto loaded = make<MD_ResolutionCollection>();
    loaded->Load(7);
    ASSERT_EQ(loaded->Count(), 2);
    EXPECT_EQ(loaded->Item(1)->denominator, 50000);
    EXPECT_EQ(loaded->Item(2)->denominator, 25000);
    // The skipped entry leaves no gap, so the third entry saved is the second one loaded.
    EXPECT_EQ(loaded->Item(2)->id, list->Item(3)->id);

    // This changes only the table. The loaded list still holds 25000 in memory, which is why that
    // value is written below.
    m_globals->conn->execute(
        QStringLiteral("UPDATE MD_RESOLUTION SET DENOMINATOR = NULL WHERE ID = ?"), {loaded->Item(2)->id});
    const ResolutionPtr nullScale = make<MD_Resolution>();
    nullScale->Load(loaded->Item(2)->id);
    EXPECT_FALSE(nullScale->inUse()) << "a NULL denominator is not given";

    // Set up before the write, because the XML needs plain digits such as 50000 whatever the
    // locale.
    test::CommaDecimalLocale comma;
    loaded->fillXMLElement(m_root, QStringLiteral("spatialResolution"));
    const QString one = QStringLiteral("<spatialResolution><MD_Resolution><equivalentScale><MD_RepresentativeFraction>"
                                       "<denominator><gco:Integer>%1</gco:Integer></denominator>"
                                       "</MD_RepresentativeFraction></equivalentScale></MD_Resolution>"
                                       "</spatialResolution>");
    EXPECT_EQ(body(), one.arg(QStringLiteral("50000")) + one.arg(QStringLiteral("25000")));

    auto empty = make<MD_ResolutionCollection>();
    empty->Borrar(7);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_DATAIDENTIFICAMD_RESOLUTION")), 0);
    // There were three rows: two linked to 7 and the one saved on its own. Only the last remains.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_RESOLUTION")), 1)
        << "the rows of the data identification go, also when the list in memory is empty";
}

} // namespace
