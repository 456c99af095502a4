/*
 * Checks the wrapper round the projection library: the definition string it builds, the error
 * numbers and texts it reports, and the conversions in both directions. Library results are
 * compared with the separate UTM series classes, with fixed figures and with a formula written out
 * here. Two kinds of failure are kept apart throughout: a refused definition raises an error,
 * while a failed transform leaves the caller's result as it was. The fixture supplies scripted
 * dialogs and a log file, so tests can also assert that nothing was shown or written.
 */
#include "map/PROJ4.h"

#include "core/MessageTexts.h"
#include "map/Coordenades_GEOaUTM.h"
#include "map/Coordenades_UTMaGEO.h"
#include "platform/RuntimeError.h"
#include "support/TestSupport.h"

#include <cmath>

using namespace kelmo;

namespace {

class PROJ4Test : public test::ProgramFolderTest {
protected:
    // Counts line ends, so a record is counted once its line is finished.
    int logRecords() const { return readFile(QStringLiteral("events.log")).count('\n'); }
};

// The pieces follow a fixed order: projection, datum, hemisphere, zone, units, ellipsoid. Empty
// texts and zone 0 drop their piece, whereas projection, hemisphere and units are written in every
// case, even when the projection is empty.
TEST(PROJ4Definition, JoinsThePiecesInOrderLeavingOutWhatIsNotGiven)
{
    struct Case {
        const char *name;
        const char *projection;
        const char *ellipsoid;
        const char *datum;
        qint16 zone;
        bool north;
        const char *expected;
    };
    const Case cases[] = {
        {"panel defaults", "utm", "intl", "", 31, true, "+proj=utm +north +zone=31 +units=m +ellps=intl"},
        {"datum, south", "utm", "", "WGS84", 30, false, "+proj=utm +datum=WGS84 +south +zone=30 +units=m"},
        {"every piece", "utm", "intl", "WGS84", 60, false,
            "+proj=utm +datum=WGS84 +south +zone=60 +units=m +ellps=intl"},
        {"zone 0 leaves the zone out", "merc", "", "", 0, false, "+proj=merc +south +units=m"},
        {"negative zone written with its sign", "utm", "", "", -3, true, "+proj=utm +north +zone=-3 +units=m"},
        {"empty projection still named", "", "GRS80", "", 0, true, "+proj= +north +units=m +ellps=GRS80"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PROJ4::projectedDefinition(QString::fromLatin1(c.projection), QString::fromLatin1(c.ellipsoid),
                      QString::fromLatin1(c.datum), c.zone, c.north),
            QString::fromLatin1(c.expected))
            << c.name;
    }
}

TEST(PROJ4ErrorText, CoversTheTableZeroAndNumbersOutsideIt)
{
    // A set drops duplicates, so a size of 44 after 44 insertions proves that no two numbers share
    // a text.
    QSet<QString> texts;
    for (long n = -44; n <= -1; ++n) {
        const QString text = PROJ4::GetErrorText(n);
        EXPECT_FALSE(text.isEmpty() || text.startsWith(QStringLiteral("System Error"))) << n;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), 44) << "every number has a text of its own";
    EXPECT_EQ(PROJ4::GetErrorText(-1), QStringLiteral("no arguments in initialization list"));
    EXPECT_EQ(PROJ4::GetErrorText(-5), QStringLiteral("unknown projection id"));
    EXPECT_EQ(PROJ4::GetErrorText(-35), QStringLiteral("invalid UTM zone number"));
    EXPECT_EQ(PROJ4::GetErrorText(-44), QStringLiteral("unparseable coordinate system definition"));
    EXPECT_EQ(PROJ4::GetErrorText(0), QStringLiteral("no error"));
    // One step past the table, and any positive number tried here, gives the generic text with the
    // number in it.
    EXPECT_EQ(PROJ4::GetErrorText(-45), QStringLiteral("System Error #-45"));
    EXPECT_EQ(PROJ4::GetErrorText(5), QStringLiteral("System Error #5"));
    EXPECT_EQ(PROJ4::GetErrorText(1027), QStringLiteral("System Error #1027"));
}

// Definitions the library refuses, with the classic number each maps onto.
struct Refused {
    const char *name;
    const char *projection;
    const char *ellipsoid;
    const char *datum;
    qint16 zone;
    long number;
};
// Several causes can share one number: an unknown ellipsoid and an unknown datum both give -9.
// Zone 61 gives -35, so the error text expected for it is "Projection Error [-35]: invalid UTM
// zone number".
const Refused RefusedDefinitions[] = {
    {"empty projection", "", "", "", 0, -5},
    {"unknown projection", "nosuch", "intl", "", 31, -5},
    {"unknown ellipsoid", "utm", "nosuch", "", 31, -9},
    {"unknown datum", "utm", "", "nosuch", 31, -9},
    {"zone above 60", "utm", "intl", "", 61, -35},
    {"negative zone", "utm", "intl", "", -1, -35},
    {"utm on a sphere", "utm", "sphere", "", 31, -34},
    {"conic without standard parallels", "lcc", "intl", "", 0, -21},
    {"bonne without lat_1", "bonne", "intl", "", 0, -23},
    {"lat_1 required", "murd1", "intl", "", 0, -41},
    {"lat_0 of 0", "labrd", "intl", "", 0, -32},
    {"control points not distinct", "tpeqd", "intl", "", 0, -25},
    {"nothing to rotate", "ob_tran", "intl", "", 0, -26},
    {"lsat out of range", "lsat", "intl", "", 0, -28},
    {"path out of range", "misrsom", "intl", "", 0, -29},
    {"no height", "tpers", "intl", "", 0, -30},
    {"lat_1 equal to lat_2", "omerc", "intl", "", 0, -33},
    {"n and m of oea", "oea", "intl", "", 0, -39},
    {"n of urm5", "urm5", "intl", "", 0, -40},
    {"pipeline syntax", "pipeline", "", "", 0, -44},
    {"not a coordinate system", "helmert", "", "", 0, -44},
};

// Both directions are tried with each refused definition, one with a result already filled and the
// other with an empty one, to show that neither is touched when the error is raised.
TEST_F(PROJ4Test, RefusedDefinitionRaisesTheProjectionErrorAndLeavesEverythingAsItWas)
{
    for (const Refused &r : RefusedDefinitions) {
        const QString expected
            = QStringLiteral("Projection Error [%1]: %2").arg(r.number).arg(PROJ4::GetErrorText(r.number));
        const QString projection = QString::fromLatin1(r.projection);
        const QString ellipsoid = QString::fromLatin1(r.ellipsoid);
        const QString datum = QString::fromLatin1(r.datum);

        // The value 7, 8 is a marker: finding it again after the call proves that the result was
        // not written.
        std::optional<CoordinatePair> result = CoordinatePair {7, 8};
        try {
            PROJ4::ToGeographicCoords(projection, ellipsoid, datum, r.zone, true, 400000, 4500000, result);
            // Reached only when the call returns normally; without it a definition that was
            // wrongly accepted would pass unnoticed.
            ADD_FAILURE() << r.name << ": nothing raised";
        } catch (const platform::RuntimeError &e) {
            EXPECT_EQ(e.number(), PROJ4::ErrorProjection) << r.name;
            EXPECT_EQ(e.source(), QStringLiteral("PROJ4.ToGeographicCoords")) << r.name;
            EXPECT_EQ(e.description(), expected) << r.name;
        }
        EXPECT_EQ(result, (CoordinatePair {7, 8})) << r.name;

        std::optional<CoordinatePair> unsized;
        // Both values lie outside the permitted degrees, so a clamp made before the definition is
        // refused would show up in them.
        double longitude = 200;
        double latitude = 95;
        try {
            PROJ4::FromGeographicCoords(projection, ellipsoid, datum, r.zone, false, longitude, latitude, unsized);
            ADD_FAILURE() << r.name << ": nothing raised";
        } catch (const platform::RuntimeError &e) {
            EXPECT_EQ(e.source(), QStringLiteral("PROJ4.FromGeographicCoords")) << r.name;
            EXPECT_EQ(e.description(), expected) << r.name;
        }
        EXPECT_FALSE(unsized.has_value()) << r.name;
        EXPECT_EQ(longitude, 200) << r.name << ": no clamp before both systems are open";
        EXPECT_EQ(latitude, 95) << r.name;
    }
    // Checked after the whole loop, so it covers every refused definition in both directions: this
    // failure reaches the caller by the exception alone.
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
    EXPECT_EQ(logRecords(), 0);
}

struct Ellipsoid {
    const char *name;
    double a;
    double inverseFlattening;
};
const Ellipsoid International {"intl", 6378388, 297};
const Ellipsoid Wgs84 {"WGS84", 6378137, 298.257223563};

// UTM zone z has its central meridian at 6z - 183 degrees and reaches 3 degrees to either side.
// For zone 31 that is 3, with edges at 0 and 6, so longitude 5.9 lies close to the eastern edge.
// The zone is a double because the series classes take it so; it is narrowed for the library call.
struct UtmPoint {
    double zone;
    bool north;
    double longitude;
    double latitude;
};
// Inside their zones, up to the zone's edges, both hemispheres.
const UtmPoint UtmPoints[] = {
    {31, true, 2, 41.5},
    {31, false, 2, -33},
    {31, true, 5.9, 60},
    {1, true, -179.5, 10},
    {1, false, -174.1, -45},
    {30, true, -3.7, 40.4},
    {60, false, 178.9, -41.3},
    {33, true, 15, 0.5},
};

// Runs each point on both ellipsoids through two independent calculations. Eastings and northings
// must agree within 3 mm, and each way back must return to the starting degrees within 1e-8, which
// is about 1 mm on the ground.
TEST_F(PROJ4Test, UtmThroughTheLibraryAgreesWithTheSeriesAndReturnsThere)
{
    for (const Ellipsoid &ellipsoid : {International, Wgs84}) {
        for (const UtmPoint &p : UtmPoints) {
            const std::string where = QStringLiteral("%1 zone %2 (%3, %4)")
                                          .arg(QLatin1String(ellipsoid.name))
                                          .arg(p.zone)
                                          .arg(p.longitude)
                                          .arg(p.latitude)
                                          .toStdString();
            // The call takes these by reference and may write clamped values back, so it gets
            // copies and the table entry stays intact.
            double longitude = p.longitude;
            double latitude = p.latitude;
            std::optional<CoordinatePair> projected;
            PROJ4::FromGeographicCoords(QStringLiteral("utm"), QString::fromLatin1(ellipsoid.name), QString(),
                qint16(p.zone), p.north, longitude, latitude, projected);
            ASSERT_TRUE(projected.has_value()) << where;

            // The series gets the ellipsoid as figures, where the library gets it by name; the two
            // must describe the same body for the comparison to hold.
            Coordenades_GEOaUTM forward;
            forward.Inicialitzar(ellipsoid.a, ellipsoid.inverseFlattening, p.zone, p.north, p.longitude, p.latitude);
            EXPECT_NEAR((*projected)[0], forward.CalcularX(), 0.003) << where;
            EXPECT_NEAR((*projected)[1], forward.CalcularY(), 0.003) << where;

            std::optional<CoordinatePair> back;
            PROJ4::ToGeographicCoords(QStringLiteral("utm"), QString::fromLatin1(ellipsoid.name), QString(),
                qint16(p.zone), p.north, (*projected)[0], (*projected)[1], back);
            ASSERT_TRUE(back.has_value()) << where;
            EXPECT_NEAR((*back)[0], p.longitude, 1e-8) << where;
            EXPECT_NEAR((*back)[1], p.latitude, 1e-8) << where;

            // Fed with the forward series' own output, not the library's, so that this round trip
            // tests the series classes alone.
            Coordenades_UTMaGEO inverse;
            inverse.Inicialitzar(
                ellipsoid.a, ellipsoid.inverseFlattening, p.zone, p.north, forward.CalcularX(), forward.CalcularY());
            EXPECT_NEAR(inverse.CalcularLongitud(), p.longitude, 1e-8) << where;
            EXPECT_NEAR(inverse.CalcularLatitud(), p.latitude, 1e-8) << where;
        }
    }
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
}

TEST_F(PROJ4Test, KnownUtmFiguresAndADatumDefinition)
{
    // Longitude 2 is one degree west of zone 31's central meridian, which is why the easting comes
    // out below 500000.
    double longitude = 2;
    double latitude = 41.5;
    std::optional<CoordinatePair> result;
    PROJ4::FromGeographicCoords(
        QStringLiteral("utm"), QStringLiteral("intl"), QString(), 31, true, longitude, latitude, result);
    ASSERT_TRUE(result.has_value());
    EXPECT_NEAR((*result)[0], 416532.900, 0.001);
    EXPECT_NEAR((*result)[1], 4594827.621, 0.001);

    // The longitude is still 2, as it was within limits and so not altered by the first call. With
    // the southern hemisphere chosen, 10000000 is added to the northing, which keeps it positive.
    latitude = -33;
    PROJ4::FromGeographicCoords(
        QStringLiteral("utm"), QStringLiteral("intl"), QString(), 31, false, longitude, latitude, result);
    EXPECT_NEAR((*result)[1], 6348213.248, 0.001);

    // A definition by datum alone; on the central meridian the easting is the false easting.
    longitude = -3;
    // Zone 30 has its central meridian at 6 * 30 - 183 = -3, the longitude used here.
    latitude = 40;
    PROJ4::FromGeographicCoords(
        QStringLiteral("utm"), QString(), QStringLiteral("WGS84"), 30, true, longitude, latitude, result);
    EXPECT_NEAR((*result)[0], 500000, 1e-6);
}

// Only values beyond the limits are moved, and they land just inside: 200 becomes 179.99999 and
// -95 becomes -89.99999. Exactly 180 or 90 stays as it is.
TEST_F(PROJ4Test, ClampsAreWrittenBackIntoTheCallersVariables)
{
    // "latlong" on both sides converts nothing, so the result shows what was converted.
    struct Case {
        double longitude, latitude, clampedLongitude, clampedLatitude;
    };
    const Case cases[] = {
        {-200, 95, -179.99999, 89.99999},
        {200, -95, 179.99999, -89.99999},
        {180, 90, 180, 90},
        {-180, -90, -180, -90},
        {12.5, -7.25, 12.5, -7.25},
    };
    for (const Case &c : cases) {
        double longitude = c.longitude;
        double latitude = c.latitude;
        std::optional<CoordinatePair> result;
        PROJ4::FromGeographicCoords(
            QStringLiteral("latlong"), QString(), QStringLiteral("WGS84"), 0, true, longitude, latitude, result);
        // Compared exactly, because the caller's variable receives the limit itself and not a
        // calculated value.
        EXPECT_EQ(longitude, c.clampedLongitude) << c.longitude;
        EXPECT_EQ(latitude, c.clampedLatitude) << c.latitude;
        ASSERT_TRUE(result.has_value()) << c.longitude;
        EXPECT_NEAR((*result)[0], c.clampedLongitude, 1e-9) << "degrees on a geographic target";
        EXPECT_NEAR((*result)[1], c.clampedLatitude, 1e-9);
    }
}

// If the 2 were taken for radians on the way in, it would come back as about 114.59 degrees;
// getting 2 again shows that a geographic system is handled in degrees.
TEST_F(PROJ4Test, GeographicProjectedSideTakesDegreesBothWays)
{
    std::optional<CoordinatePair> result;
    PROJ4::ToGeographicCoords(QStringLiteral("latlong"), QString(), QStringLiteral("WGS84"), 0, true, 2, 41.5, result);
    ASSERT_TRUE(result.has_value());
    EXPECT_NEAR((*result)[0], 2, 1e-12);
    EXPECT_NEAR((*result)[1], 41.5, 1e-12);
}

// Longitude 179 is within the clamp limits, so the failure comes from the projection itself, whose
// disc is centred on 0, 0 here and shows only points up to 90 degrees away.
TEST_F(PROJ4Test, FailedTransformFromDegreesShowsThePopupAndLogsOnce)
{
    // The far side of the globe is not on the orthographic disc.
    double longitude = 179;
    double latitude = 0;
    std::optional<CoordinatePair> result;
    PROJ4::FromGeographicCoords(
        QStringLiteral("ortho"), QString(), QStringLiteral("WGS84"), 0, true, longitude, latitude, result);
    EXPECT_FALSE(result.has_value());

    const QString sentence
        = QStringLiteral("Error transforming coordinates: Revise coordinates and/or transform parameters.");
    // Has to stop the test on a mismatch, since taking the front of an empty list is undefined.
    ASSERT_EQ(m_dialogs->shown().size(), 1);
    const auto &popup = m_dialogs->shown().front();
    EXPECT_EQ(popup.kind, platform::ScriptedDialogs::Kind::Popup);
    // The popup takes its text from the message table, while the log line is checked against the
    // fixed English sentence.
    EXPECT_EQ(popup.text, messageText("PROJ4.errorTransformant"));
    EXPECT_EQ(popup.seconds, 3);
    EXPECT_EQ(popup.popupIcon, 1);
    ASSERT_EQ(logRecords(), 1);
    EXPECT_TRUE(readFile(QStringLiteral("events.log")).contains(" - Proj4 -  - PROJ4 - " + sentence.toUtf8()));

    // The same failure with a filled result, which must survive. The popup and log counts are
    // checked before this second call, so it cannot disturb them.
    result = CoordinatePair {1, 2};
    PROJ4::FromGeographicCoords(
        QStringLiteral("ortho"), QString(), QStringLiteral("WGS84"), 0, true, longitude, latitude, result);
    EXPECT_EQ(result, (CoordinatePair {1, 2}));
}

// The disc's radius is the ellipsoid's, about 6378137 m, so 1e8 lies far outside it. Unlike the
// opposite direction, this one fails silently; an unchanged result is the caller's only sign.
TEST_F(PROJ4Test, FailedTransformToDegreesShowsNothing)
{
    // Beyond the edge of the orthographic disc.
    std::optional<CoordinatePair> result;
    PROJ4::ToGeographicCoords(QStringLiteral("ortho"), QString(), QStringLiteral("WGS84"), 0, true, 1e8, 1e8, result);
    EXPECT_FALSE(result.has_value());
    result = CoordinatePair {1, 2};
    PROJ4::ToGeographicCoords(QStringLiteral("ortho"), QString(), QStringLiteral("WGS84"), 0, true, 1e8, 1e8, result);
    EXPECT_EQ(result, (CoordinatePair {1, 2}));
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
    EXPECT_EQ(logRecords(), 0);
}

TEST_F(PROJ4Test, MercatorForTheMapScale)
{
    const double a = 6378137;
    // Eccentricity from the flattening f = 1 / 298.257223563, by e² = 2f - f²; this gives about
    // 0.0818.
    const double e = std::sqrt(2 / 298.257223563 - 1 / (298.257223563 * 298.257223563));
    // Northing of the Mercator projection on an ellipsoid. At the equator the tangent is 1 and the
    // logarithm 0; towards a pole the value grows without bound, so the pole itself has no usable
    // northing.
    const auto northing = [&](double degrees) {
        const double phi = degrees * M_PI / 180;
        return a
            * std::log(
                std::tan(M_PI / 4 + phi / 2) * std::pow((1 - e * std::sin(phi)) / (1 + e * std::sin(phi)), e / 2));
    };

    double longitude = 2;
    double latitude = 41.5;
    CoordinatePair result {};
    PROJ4::Geo2Mercator(longitude, latitude, result);
    // The easting is just the radius times the longitude in radians, 222638.98 m for 2 degrees.
    EXPECT_NEAR(result[0], a * 2 * M_PI / 180, 1e-6);
    EXPECT_NEAR(result[1], northing(41.5), 1e-6);

    // The southern limit here is -89.999, not the -89.99999 of the general conversion, and it too
    // is written back to the caller. So close to the pole tiny differences in latitude count for
    // more, hence the wider tolerance on the northing.
    latitude = -95;
    PROJ4::Geo2Mercator(longitude, latitude, result);
    EXPECT_EQ(latitude, -89.999);
    EXPECT_NEAR(result[1], northing(-89.999), 1e-3);

    // A latitude beyond the north pole is not clamped; the transform fails and nothing changes.
    latitude = 95;
    // Replaces the previous figures with a marker, so that an untouched result can be told from a
    // freshly written one.
    result = {1, 2};
    PROJ4::Geo2Mercator(longitude, latitude, result);
    EXPECT_EQ(latitude, 95);
    EXPECT_EQ(result, (CoordinatePair {1, 2}));
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
}

} // namespace
