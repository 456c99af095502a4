/*
 * Checks the two UTM series classes, one from degrees to metres and one back, without the
 * projection library. Both are used in the same way: the initialising call sets ellipsoid, zone,
 * hemisphere and point, and the calculating methods then give the coordinates. The tests cover the
 * central meridian, known figures, the southern offset and flattenings that cannot be used.
 */
#include "map/Coordenades_GEOaUTM.h"
#include "map/Coordenades_UTMaGEO.h"
#include "platform/RuntimeError.h"
#include "support/TestSupport.h"

using namespace kelmo;

namespace {

constexpr double IntlA = 6378388;
constexpr double IntlInverseFlattening = 297;

TEST(TransverseMercatorSeries, PointOnTheCentralMeridianGivesTheFalseEastingExactly)
{
    struct Case {
        double zone;
        double centralMeridian;
    };
    // The first, a middle and the last zone, with meridians from 6 * zone - 183: zone 60 gives
    // 177.
    for (const Case c : {Case {1, -177}, Case {31, 3}, Case {60, 177}}) {
        for (const bool north : {true, false}) {
            const double latitude = north ? 42.25 : -42.25;
            Coordenades_GEOaUTM forward;
            forward.Inicialitzar(IntlA, IntlInverseFlattening, c.zone, north, c.centralMeridian, latitude);
            // Exact equality is meant: on the central meridian the series adds nothing to the
            // 500000.
            EXPECT_EQ(forward.CalcularX(), 500000) << c.zone;

            Coordenades_UTMaGEO inverse;
            inverse.Inicialitzar(IntlA, IntlInverseFlattening, c.zone, north, 500000, forward.CalcularY());
            EXPECT_EQ(inverse.CalcularLongitud(), c.centralMeridian) << c.zone;
            EXPECT_NEAR(inverse.CalcularLatitud(), latitude, 1e-8) << c.zone;
        }
    }
}

TEST(TransverseMercatorSeries, KnownFiguresAndTheSouthernFalseNorthing)
{
    Coordenades_GEOaUTM forward;
    forward.Inicialitzar(IntlA, IntlInverseFlattening, 31, true, 2, 41.5);
    EXPECT_NEAR(forward.CalcularX(), 416532.900, 0.001);
    EXPECT_NEAR(forward.CalcularY(), 4594827.621, 0.001);

    // A southern latitude with the northern setting gives a negative northing, about -3651786.752.
    // The southern setting adds 10000000 to it, which makes 6348213.248.
    forward.Inicialitzar(IntlA, IntlInverseFlattening, 31, true, 2, -33);
    const double northern = forward.CalcularY();
    forward.Inicialitzar(IntlA, IntlInverseFlattening, 31, false, 2, -33);
    EXPECT_NEAR(forward.CalcularY(), 6348213.248, 0.001);
    EXPECT_DOUBLE_EQ(forward.CalcularY(), northern + 10000000);
    EXPECT_EQ(forward.M0(), 0);

    Coordenades_UTMaGEO inverse;
    inverse.Inicialitzar(IntlA, IntlInverseFlattening, 31, false, forward.CalcularX(), forward.CalcularY());
    EXPECT_NEAR(inverse.Y(), northern, 1e-6) << "the false northing comes off before the inverse";
    EXPECT_NEAR(inverse.CalcularLatitud(), -33, 1e-8);
    EXPECT_NEAR(inverse.CalcularLongitud(), 2, 1e-8);
    EXPECT_EQ(inverse.M0(), 0);
}

TEST(TransverseMercatorSeries, InverseFlatteningOfZeroIsAnErrorThatKeepsTheEarlierPoint)
{
    Coordenades_GEOaUTM forward;
    forward.Inicialitzar(IntlA, IntlInverseFlattening, 31, true, 2, 41.5);
    // Kept so that the object can be asked again after the failed call: it must still answer for
    // longitude 2, not for the refused point at 3.
    const double x = forward.CalcularX();
    try {
        forward.Inicialitzar(IntlA, 0, 31, true, 3, 40);
        ADD_FAILURE() << "nothing raised";
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.number(), platform::ErrorNumber::DivisionByZero);
        EXPECT_EQ(e.source(), QStringLiteral("Coordenades_GEOaUTM.Inicialitzar"));
    }
    EXPECT_EQ(forward.CalcularX(), x);

    // An inverse flattening of 0 cannot be divided by. With 0.25 the flattening is 4 and the
    // squared eccentricity 2 * 4 - 16 = -8, so that value is refused as well.
    Coordenades_UTMaGEO inverse;
    EXPECT_THROW(inverse.Inicialitzar(IntlA, 0, 31, true, 416532.9, 4594827.621), platform::RuntimeError);
    // Below 1/2 the eccentricity has no square root.
    EXPECT_THROW(inverse.Inicialitzar(IntlA, 0.25, 31, true, 416532.9, 4594827.621), platform::RuntimeError);
}

} // namespace
