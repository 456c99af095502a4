#include "PROJ4.h"

#include "core/MessageTexts.h"
#include "core/RvLog.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"

#include <QByteArray>
#include <cmath>
#include <iterator>
#include <memory>
#include <proj.h>

namespace kelmo::PROJ4 {

namespace {

const QString Geographic = QStringLiteral("+proj=latlong +datum=WGS84");
const QString Mercator = QStringLiteral("+proj=merc +datum=WGS84");

// The texts of the classic PROJ error numbers: index k is the text of number -k.
constexpr const char *ErrorTexts[] = {
    "no error",
    "no arguments in initialization list",
    "no options found in 'init' file",
    "no colon in init= string",
    "projection not named",
    "unknown projection id",
    "effective eccentricity = 1.",
    "unknown unit conversion id",
    "invalid boolean param argument",
    "unknown elliptical parameter name",
    "reciprocal flattening (1/f) = 0",
    "|radius reference latitude| > 90",
    "squared eccentricity < 0",
    "major axis or radius = 0 or not given",
    "latitude or longitude exceeded limits",
    "invalid x or y",
    "improperly formed DMS value",
    "non-convergent inverse meridinal dist",
    "non-convergent inverse phi2",
    "acos/asin: |arg| >1.+1e-14",
    "tolerance condition error",
    "conic lat_1 = -lat_2",
    "lat_1 >= 90",
    "lat_1 = 0",
    "lat_ts >= 90",
    "no distance between control points",
    "projection not selected to be rotated",
    "W <= 0 or M <= 0",
    "lsat not in 1-5 range",
    "path not in range",
    "h <= 0",
    "k <= 0",
    "lat_0 = 0 or 90 or alpha = 90",
    "lat_1=lat_2 or lat_1=0 or lat_2=90",
    "elliptical usage required",
    "invalid UTM zone number",
    "arg(s) out of range for Tcheby eval",
    "failed to find projection to be rotated",
    "failed to load NAD27-83 correction file",
    "both n & m must be spec'd and > 0",
    "n <= 0, n > 1 or not specified",
    "lat_1 or lat_2 not specified",
    "|lat_1| == |lat_2|",
    "lat_0 is pi/2 from mean lat",
    "unparseable coordinate system definition",
};
constexpr long LastErrorNumber = -static_cast<long>(std::size(ErrorTexts) - 1);

// PROJ 9 numbers a refused definition by kind only (an unknown projection and bad conic latitudes
// are both 1027, "invalid value for an argument"); what went wrong is in the message it logs. This
// table turns the two into the classic numbers, whose texts users and callers know. The first row
// whose error number (0: any) and message fragment (empty: any) match wins, so the narrow rows
// come first. Messages are those of PROJ 9's projections and parameter checks.
struct ErrorRule {
    int projErrno;
    const char *fragment;
    long number;
};
constexpr ErrorRule ErrorRules[] = {
    {0, "Projection to be rotated is unknown", -37}, // ob_tran with an unknown o_proj
    {0, "Unknown projection", -5}, // also the empty "+proj="
    {0, "o_proj", -26}, // ob_tran without o_proj
    {0, "Unknown value for datum", -9}, // the classic library checked datum names as ellipsoid parameters
    {0, "Must specify ellipsoid or sphere", -9}, // definitions here name ellipsoids only by +ellps
    {0, "ellps", -9}, {0, "eccentricity: it should not be zero", -34}, // utm and others on a sphere
    {0, "zone", -35}, // "Invalid value for zone", "Invalid zone number"
    {0, "Invalid value for units", -7}, {0, "|lat_1 - lat_2|", -42}, // imw_p: lat_1 = ±lat_2
    {0, "|lat_1 + lat_2| should be > 0", -21}, // conics: lat_1 = -lat_2, both 0 when not given
    {0, "lat_1 should be different from lat_2", -33}, {0, "lat_1 should be specified", -41},
    {0, "|lat_1| should be > 0", -23}, {0, "|lat_1| should be < 90", -22}, {0, "lat_ts", -24},
    {0, "|lat_0| should be <= 90", -14},
    {0, "Invalid value for lat_0", -32}, // lat_0 = 0 where the projection needs another
    {0, "should be distinct", -25}, // control points of chamb and tpeqd
    {0, "Invalid value for h", -30}, {0, "Invalid value for k", -31}, {0, "Invalid value for W", -27},
    {0, "Invalid value for M", -27}, {0, "lsat", -28}, {0, "Invalid value for path", -29},
    {0, "oea: Invalid value for", -39}, // n or m of oea
    {0, "parameter n", -40}, {0, "Invalid value for n", -40},
    {PROJ_ERR_INVALID_OP_FILE_NOT_FOUND_OR_INVALID, "", -38}, // a grid file
    {0, "", -44}, // anything else the library refuses
};

long classicErrorNumber(int projErrno, const QByteArray &messages)
{
    for (const ErrorRule &rule : ErrorRules) {
        if ((rule.projErrno == 0 || rule.projErrno == projErrno) && messages.contains(rule.fragment))
            return rule.number;
    }
    return LastErrorNumber;
}

struct ContextDeleter {
    void operator()(PJ_CONTEXT *context) const { proj_context_destroy(context); }
};
struct ObjectDeleter {
    void operator()(PJ *object) const { proj_destroy(object); }
};
using Object = std::unique_ptr<PJ, ObjectDeleter>;

// One call's library context. Declare it before the objects opened in it, so that they are
// released first on every path out of the call.
class Conversion {
public:
    explicit Conversion(const char *source)
        : m_context(proj_context_create())
        , m_source(QString::fromLatin1(source))
    {
        if (!m_context)
            throw platform::RuntimeError(
                ErrorProjection, m_source, QStringLiteral("Projection Error: no library context"));
        proj_context_set_enable_network(m_context.get(), 0);
        proj_log_func(m_context.get(), this, &Conversion::log);
    }
    Conversion(const Conversion &) = delete;
    Conversion &operator=(const Conversion &) = delete;

    // Opens a definition as a coordinate system; a refused one raises the projection error.
    Object open(const QString &definition)
    {
        m_messages.clear();
        const QByteArray text = (definition + QStringLiteral(" +type=crs")).toLatin1();
        Object object(proj_create(m_context.get(), text.constData()));
        if (object && proj_is_crs(object.get()))
            return object;
        const long number
            = object ? LastErrorNumber : classicErrorNumber(proj_context_errno(m_context.get()), m_messages);
        throw platform::RuntimeError(ErrorProjection, m_source,
            QStringLiteral("Projection Error [%1]: %2").arg(number).arg(GetErrorText(number)));
    }

    // Transforms one point in place. PROJ 9 takes and gives each side in the units of its
    // definition: degrees, longitude first, on a geographic side, where the classic library used
    // radians; so "latlong" as the projected system gives degrees too.
    bool transform(const PJ *from, const PJ *to, double &x, double &y)
    {
        Object operation(proj_create_crs_to_crs_from_pj(m_context.get(), from, to, nullptr, nullptr));
        if (!operation)
            return false;
        Object ordered(proj_normalize_for_visualization(m_context.get(), operation.get()));
        if (!ordered)
            return false;
        const PJ_COORD out = proj_trans(ordered.get(), PJ_FWD, proj_coord(x, y, 1.0, HUGE_VAL));
        if (proj_errno(ordered.get()) != 0 || !std::isfinite(out.xy.x) || !std::isfinite(out.xy.y))
            return false;
        x = out.xy.x;
        y = out.xy.y;
        return true;
    }

private:
    static void log(void *self, int level, const char *message)
    {
        if (level > PJ_LOG_ERROR)
            return;
        auto &messages = static_cast<Conversion *>(self)->m_messages;
        messages.append(message).append('\n');
    }

    std::unique_ptr<PJ_CONTEXT, ContextDeleter> m_context;
    QString m_source;
    QByteArray m_messages;
};

double clamped(double value, double limit, double inside)
{
    if (value > limit)
        return inside;
    if (value < -limit)
        return -inside;
    return value;
}

} // namespace

QString projectedDefinition(
    const QString &projection, const QString &ellipsoid, const QString &datum, qint16 zone, bool north)
{
    QString definition = QStringLiteral("+proj=") + projection;
    if (!datum.isEmpty())
        definition += QStringLiteral(" +datum=") + datum;
    definition += north ? QStringLiteral(" +north") : QStringLiteral(" +south");
    if (zone != 0)
        definition += QStringLiteral(" +zone=") + QString::number(zone);
    definition += QStringLiteral(" +units=m");
    if (!ellipsoid.isEmpty())
        definition += QStringLiteral(" +ellps=") + ellipsoid;
    return definition;
}

QString GetErrorText(long number)
{
    if (number >= LastErrorNumber && number <= 0)
        return QString::fromLatin1(ErrorTexts[-number]);
    return QStringLiteral("System Error #") + QString::number(number);
}

void Geo2Mercator(double &longitude, double &latitude, CoordinatePair &result)
{
    Conversion conversion("PROJ4.Geo2Mercator");
    const Object geographic = conversion.open(Geographic);
    const Object mercator = conversion.open(Mercator);
    if (latitude < -90)
        latitude = -89.999;
    double x = longitude;
    double y = latitude;
    if (conversion.transform(geographic.get(), mercator.get(), x, y))
        result = {x, y};
}

void ToGeographicCoords(const QString &projection, const QString &ellipsoid, const QString &datum, qint16 zone,
    bool north, double x, double y, std::optional<CoordinatePair> &result)
{
    Conversion conversion("PROJ4.ToGeographicCoords");
    const Object projected = conversion.open(projectedDefinition(projection, ellipsoid, datum, zone, north));
    const Object geographic = conversion.open(Geographic);
    if (conversion.transform(projected.get(), geographic.get(), x, y))
        result = CoordinatePair {x, y};
}

void FromGeographicCoords(const QString &projection, const QString &ellipsoid, const QString &datum, qint16 zone,
    bool north, double &longitude, double &latitude, std::optional<CoordinatePair> &result)
{
    Conversion conversion("PROJ4.FromGeographicCoords");
    const Object projected = conversion.open(projectedDefinition(projection, ellipsoid, datum, zone, north));
    const Object geographic = conversion.open(Geographic);
    latitude = clamped(latitude, 90, 89.99999);
    longitude = clamped(longitude, 180, 179.99999);
    double x = longitude;
    double y = latitude;
    if (conversion.transform(geographic.get(), projected.get(), x, y)) {
        result = CoordinatePair {x, y};
        return;
    }
    const QString sentence
        = QStringLiteral("Error transforming coordinates: Revise coordinates and/or transform parameters.");
    platform::dialogs().popup(messageText("PROJ4.errorTransformant"), 3, 1, false);
    logErrors().append(QStringLiteral("PROJ4"), QStringLiteral("Proj4"), QString(), sentence, false);
}

} // namespace kelmo::PROJ4
