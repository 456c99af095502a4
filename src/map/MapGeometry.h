#pragma once

#include <algorithm>

namespace kelmo::map {

// A point of the map in degrees: x is the longitude, y the latitude.
struct MapPoint {
    double x = 0;
    double y = 0;
};

// A rectangle of the map in degrees, by its four sides; Top is north, so Top > Bottom for a box
// with a height.
struct MapRect {
    double Left = 0;
    double Right = 0;
    double Bottom = 0;
    double Top = 0;

    double width() const { return Right - Left; }
    double height() const { return Top - Bottom; }
    MapPoint centre() const { return {(Left + Right) / 2, (Bottom + Top) / 2}; }

    // The same rectangle grown (factor > 1) or shrunk about its centre.
    MapRect scaled(double factor) const
    {
        const MapPoint c = centre();
        const double halfWidth = width() * factor / 2;
        const double halfHeight = height() * factor / 2;
        return {c.x - halfWidth, c.x + halfWidth, c.y - halfHeight, c.y + halfHeight};
    }

    // The same size, centred on p.
    MapRect centredOn(MapPoint p) const
    {
        const double halfWidth = width() / 2;
        const double halfHeight = height() / 2;
        return {p.x - halfWidth, p.x + halfWidth, p.y - halfHeight, p.y + halfHeight};
    }

    // The smallest rectangle that covers both.
    MapRect united(const MapRect &other) const
    {
        return {std::min(Left, other.Left), std::max(Right, other.Right), std::min(Bottom, other.Bottom),
            std::max(Top, other.Top)};
    }

    bool intersects(const MapRect &other) const
    {
        return Left <= other.Right && other.Left <= Right && Bottom <= other.Top && other.Bottom <= Top;
    }

    bool operator==(const MapRect &) const = default;
};

} // namespace kelmo::map
