/*
 * Checks the list of vertical reference systems behind a choice box: how a system describes
 * itself, and how the list translates between the chosen text, the EPSG code and the position.
 * Most cases run on small lists built in memory by listOf. The last test fills a list from the
 * VERTICAL_EXTENTS table of the default database and expects the same lookups to work there.
 */
#include "model/quality/MD_VerticalReferenceSystemC.h"

#include "RefsysFixture.h"
#include "platform/RuntimeError.h"

#include <gtest/gtest.h>

using namespace kelmo;

namespace {

MD_VerticalReferenceSystemC listOf(std::initializer_list<std::pair<const char *, const char *>> systems)
{
    MD_VerticalReferenceSystemC list;
    for (const auto &[code, description] : systems) {
        auto system = std::make_shared<MD_VerticalReferenceSystem>();
        system->epsgCode = QString::fromLatin1(code);
        system->description = QString::fromLatin1(description);
        list.Add(system);
    }
    return list;
}

TEST(MD_VerticalReferenceSystem, DescriptionNamesTheCode)
{
    MD_VerticalReferenceSystem system;
    system.description = QStringLiteral("Mean sea level");
    system.epsgCode = QStringLiteral("5714");
    EXPECT_EQ(system.getDescription(), QStringLiteral("Mean sea level, EPSG:5714"));
    // Read after getDescription, interfaceDesc must hold the same text, code included.
    EXPECT_EQ(system.interfaceDesc, QStringLiteral("Mean sea level, EPSG:5714"));
    EXPECT_FALSE(system.isFixed());
}

TEST(MD_VerticalReferenceSystemC, LookUpsBetweenChoiceCodeAndPosition)
{
    // Code 3855 is there twice on purpose, at positions 2 and 4, to settle which one a lookup by
    // code finds.
    MD_VerticalReferenceSystemC list
        = listOf({{"5782", "Alicante height"}, {"3855", "EGM2008 height"}, {"5714", "MSL height"}, {"3855", "Copy"}});
    // A text that matches no description comes back unchanged, so a code typed by hand such as
    // 5773 survives. Blank text gives an empty code instead.
    const struct {
        const char *what;
        const char *text;
        const char *code;
    } fromDescription[] = {
        {"a choice", "MSL height, EPSG:5714", "5714"},
        {"letter case counts", "msl height, EPSG:5714", "msl height, EPSG:5714"},
        {"a text that is no choice", "5773", "5773"},
        {"the blank choice is no system", "  ", ""},
        {"nothing chosen", "", ""},
    };
    for (const auto &c : fromDescription)
        EXPECT_EQ(list.getEpsgFromDesc(QString::fromLatin1(c.text)), QString::fromLatin1(c.code)) << c.what;

    // The position is returned as text and counts from 1: 5714 is the third system, hence "3". "0"
    // means the code is not in the list.
    EXPECT_EQ(list.getIndexFromEpsg(QStringLiteral("5714")), QStringLiteral("3"));
    EXPECT_EQ(list.getIndexFromEpsg(QStringLiteral("3855")), QStringLiteral("2")) << "the first of two";
    EXPECT_EQ(list.getIndexFromEpsg(QStringLiteral("9999")), QStringLiteral("0"));
    // The list has four systems, so 5 is the first position past the end; Item throws there where
    // the lookups fall back quietly.
    EXPECT_THROW(list.Item(5), platform::RuntimeError);

    MD_VerticalReferenceSystemC empty;
    EXPECT_EQ(empty.getIndexFromEpsg(QStringLiteral("5714")), QStringLiteral("0"));
    EXPECT_EQ(empty.getEpsgFromDesc(QStringLiteral("MSL height, EPSG:5714")), QStringLiteral("MSL height, EPSG:5714"));
}

class VerticalExtentsTest : public test::RefsysTest { };

TEST_F(VerticalExtentsTest, DefaultDatabaseOffersTheSystemsInOrder)
{
    MD_VerticalReferenceSystemC list;
    list.Inicialitzar(m_globals);
    // The checks below name positions 1 and 2, so the rows must arrive sorted by ORDRE; without
    // the clause SQL promises no order.
    auto rows = db().query(QStringLiteral("SELECT ID, CODE, DESCRIPTION FROM VERTICAL_EXTENTS ORDER BY ORDRE"));
    while (rows.next()) {
        auto system = std::make_shared<MD_VerticalReferenceSystem>();
        system->id = rows.value(0).toLongLong();
        system->epsgCode = rows.value(1).toString();
        system->description = rows.value(2).toString();
        list.Add(system);
    }
    // Stops the test here when rows are missing, as Item would throw on a position past the end.
    ASSERT_GE(list.Count(), 3);
    EXPECT_EQ(list.Item(1)->getDescription(), QStringLiteral("Alicante height, EPSG:5782"));
    EXPECT_EQ(list.Item(2)->getDescription(), QStringLiteral("EGM2008 height, EPSG:3855"));
    EXPECT_EQ(list.getEpsgFromDesc(QStringLiteral("MSL height, EPSG:5714")), QStringLiteral("5714"));
}

} // namespace
