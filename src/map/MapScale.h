#pragma once

#include "MapGeometry.h"

#include <QString>
#include <optional>

namespace kelmo::map {

// The scale denominator of a view: the Mercator width of its southern edge against the width of
// the map on the screen (twips, 1440 to the inch), rounded to a whole number, a half to the even
// neighbour. Sides beyond the world are measured from just inside it. Any failure gives 0.
double scaleOf(const MapRect &extent, double widthTwips);

// Which of the map's layers show at a scale. A scale of 0 (not known) counts as the smallest one.
struct LayerVisibility {
    bool country = false;
    bool countries = false;
    bool capitals = false;
    bool cities = false;
    bool gaz = false;
    bool comarques = false;
    bool municipis = false;

    bool operator==(const LayerVisibility &) const = default;
    // By layer name; false for any other name.
    bool visible(const QString &layer) const;
};
LayerVisibility visibilityAt(double scale);

// The view the map opens on, by the interface settings: the Catalan, Italian or Spanish region, or
// nothing (the map's own extent).
std::optional<MapRect> initialExtent(bool catalanEnabled, const QString &langid, const QString &lastLanguage);

} // namespace kelmo::map
