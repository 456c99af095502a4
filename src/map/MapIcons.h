#pragma once

#include <QIcon>
#include <QString>

namespace kelmo::map {

// The icons of the map window's toolbar buttons, by button key ("BboxActual", "BboxSelect",
// "ZoomIn", "ZoomOut", "Pan", "FullExtent", "Clean"), and of its search button ("Search"), drawn
// by the program so that they scale with the screen.
QIcon mapIcon(const QString &key);

} // namespace kelmo::map
