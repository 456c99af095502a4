#pragma once

#include <QColor>
#include <QPixmap>

namespace kelmo::app {

// A globe of size x size pixels on the background; turn (0 to 1) rotates its meridians.
QPixmap globePicture(int size, const QColor &background = Qt::transparent, qreal turn = 0);

// The 32 x 32 icon of the message pop-up by number: 1 warning, 2 information, 3 question,
// 4 error, 5 exclamation mark on a pale band, 6 globe. A null pixmap for any other number.
QPixmap popupIcon(int number);

} // namespace kelmo::app
