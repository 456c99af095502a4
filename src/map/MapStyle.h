#pragma once

#include <QColor>

// The map's colours and sizes.
namespace kelmo::map::style {

inline const QColor kSea(214, 230, 242);
inline const QColor kOutline(128, 124, 96);
inline const QColor kLabelText(40, 40, 40);
inline const QColor kLabelHalo(255, 255, 255, 220);
inline constexpr double kPointRadius = 3;
inline constexpr double kPlaceDot = 2.5;

} // namespace kelmo::map::style
