/*
 * Works out the map's scale from its extent and width, and decides by it which layers to show.
 * scaleOf gives 0 when no scale can be found, and visibilityAt accepts that value, so its result
 * can be passed straight on. initialExtent separately picks a starting view by language.
 */
#include "MapScale.h"

#include "PROJ4.h"

#include <cmath>

namespace kelmo::map {

double scaleOf(const MapRect &extent, double widthTwips)
{
    try {
        // Sides beyond the world are pulled just inside it, as a widened view can reach past 180
        // degrees.
        double left = extent.Left < -180 ? -179.99999 : extent.Left;
        double right = extent.Right > 180 ? 179.99999 : extent.Right;
        double bottom = extent.Bottom < -90 ? -89.99999 : extent.Bottom;
        double bottomEast = bottom;
        CoordinatePair west {0, 0};
        CoordinatePair east {0, 0};
        PROJ4::Geo2Mercator(left, bottom, west);
        PROJ4::Geo2Mercator(right, bottomEast, east);
        const double inches = widthTwips / 1440;
        // 1440 twips and 39.37 inches to the metre: 100000 metres across 9000 twips (6.25 inches)
        // give 629920.
        const double scale = std::nearbyint(std::fabs((east[0] - west[0]) * 39.37 / inches));
        // A width of 0 divides by zero; the infinite or undefined result becomes 0.
        return std::isfinite(scale) ? scale : 0;
    } catch (...) {
        return 0;
    }
}

bool LayerVisibility::visible(const QString &layer) const
{
    const struct {
        const char *name;
        bool shown;
    } layers[] = {{"country", country}, {"countries", countries}, {"capitals", capitals}, {"cities", cities},
        {"gaz", gaz}, {"comarques", comarques}, {"municipis", municipis}};
    for (const auto &l : layers) {
        if (layer == QLatin1String(l.name))
            return l.shown;
    }
    return false;
}

LayerVisibility visibilityAt(double scale)
{
    // An unknown scale counts as a very small-scale map, which leaves only the country layer on.
    const double s = scale == 0 ? 300000001 : scale;
    LayerVisibility v;
    // The limits are exclusive: exactly 15000000 falls to the next, more detailed step.
    if (s > 100000000) {
        v.country = true;
    } else if (s > 15000000) {
        v.country = v.capitals = true;
    } else if (s > 1000000) {
        v.countries = v.cities = v.comarques = true;
    } else {
        v.countries = v.gaz = v.municipis = true;
    }
    return v;
}

std::optional<MapRect> initialExtent(bool catalanEnabled, const QString &langid, const QString &lastLanguage)
{
    // The order decides: Catalan goes before langid, and langid before the last language.
    if (catalanEnabled)
        return MapRect {-0.715009478315493, 4.1139525012248, 40.0710197520203, 43.1335224786075};
    if (langid == QLatin1String("IT"))
        return MapRect {3.59882853405, 19.833439479845, 36.6879440042653, 46.8758036948546};
    if (lastLanguage == QLatin1String("ES"))
        return MapRect {-8.224686, -0.919443, 35.362716, 39.560412};
    return std::nullopt;
}

} // namespace kelmo::map
