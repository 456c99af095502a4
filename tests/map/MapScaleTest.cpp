/*
 * Checks the rules that turn a map view into a scale and a scale into a set of visible layers,
 * along with the view the map opens on and the capitalising of place names. The scale and layer
 * rules are run from tables of cases, the others by single calls. The functions are called
 * directly with plain values, so no window or layer file is needed.
 */
#include "map/MapScale.h"

#include "map/PlaceSearch.h"

#include <QString>
#include <cmath>
#include <gtest/gtest.h>

using namespace kelmo::map;

namespace {

// The control's width in twips is divided by 1440 to give inches, and the ground width in metres
// is multiplied by 39.37. One degree on 2880 twips is thus 111319.49 * 39.37 / 2 = 2191324. Only
// the left and right sides count: the second case has another height and latitude but the same
// result. The tolerance of 1 leaves room for rounding.
TEST(MapScaleTest, ScaleOfAView)
{
    const struct {
        const char *shows;
        MapRect extent;
        double widthTwips;
        double scale;
    } cases[] = {
        // 111319.49 m across 2 inches of screen.
        {"one degree on 2880 twips", {0, 1, 40, 41}, 2880, 2191324},
        {"the same width elsewhere", {10, 11, -30, -20}, 2880, 2191324},
        {"a wider control halves it", {0, 1, 40, 41}, 5760, 1095662},
        {"sides beyond the world are measured from inside it", {-200, 0, -95, 10}, 2880,
            std::nearbyint((179.99999 * 111319.49079327357) * 39.37 / 2)},
        {"no width of control gives nothing", {0, 1, 40, 41}, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(scaleOf(c.extent, c.widthTwips), c.scale, 1) << c.shows;
}

// Each limit belongs to the more detailed band: 1000000 still shows the small-scale set, 1000001
// the regional one. A scale of 0, which a control without width yields, falls in with the world
// view.
TEST(MapScaleTest, LayersShownByScale)
{
    LayerVisibility small, regional, national, world;
    small.countries = small.gaz = small.municipis = true;
    regional.countries = regional.cities = regional.comarques = true;
    national.country = national.capitals = true;
    world.country = true;
    const struct {
        double scale;
        LayerVisibility shown;
    } cases[] = {{500000, small}, {1000000, small}, {1000001, regional}, {2191324, regional}, {15000000, regional},
        {15000001, national}, {100000000, national}, {100000001, world}, {0, world}};
    for (const auto &c : cases)
        EXPECT_EQ(visibilityAt(c.scale), c.shown) << c.scale;
    // Layers are also asked for by name, and a name the set does not know counts as hidden.
    EXPECT_TRUE(regional.visible(QStringLiteral("cities")));
    EXPECT_FALSE(regional.visible(QStringLiteral("gaz")));
    EXPECT_FALSE(regional.visible(QStringLiteral("rivers")));
}

// The same pair of languages gives a view with the flag set and an empty result without it, so
// callers must check before they dereference. The sides are compared exactly, as fixed figures.
TEST(MapScaleTest, InitialViewByInterfaceSettings)
{
    EXPECT_EQ(initialExtent(true, QStringLiteral("EN"), QStringLiteral("EN"))->Left, -0.715009478315493);
    EXPECT_EQ(initialExtent(false, QStringLiteral("IT"), QStringLiteral("ES"))->Right, 19.833439479845);
    EXPECT_EQ(initialExtent(false, QStringLiteral("ES"), QStringLiteral("ES"))->Bottom, 35.362716);
    EXPECT_FALSE(initialExtent(false, QStringLiteral("EN"), QStringLiteral("EN")));
}

// Only the first character changes, accented letters included, and an empty name passes through.
TEST(MapScaleTest, FirstLetterUpper)
{
    EXPECT_EQ(FirstLetterUpper(QStringLiteral("l'hospitalet")), QStringLiteral("L'hospitalet"));
    EXPECT_EQ(FirstLetterUpper(QStringLiteral("àger")), QStringLiteral("Àger"));
    EXPECT_EQ(FirstLetterUpper(QString()), QString());
}

} // namespace
