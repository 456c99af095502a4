#pragma once

#include <QImage>
#include <QString>

namespace kelmo::platform {

class FoundFile;

// The picture of a file the user names, turned as its data says and scaled down to fit within
// largest pixels a side (0: as it is). A null image when the file is no picture, and, without
// opening it, when it is a file of a database the program has open.
QImage readPicture(const QString &path, int largest = 0);
// The picture of the file found, read through its descriptor by an image reader that reads its
// header first, never past the size the file was found with, and keeps to Qt's allocation limit: a
// null image for a file that is no picture, too large a one, or one that gives no size. A picture
// read before is not decoded again while the file found is the same one, of the same size and time
// of change.
QImage readPicture(const FoundFile &found, int largest = 0);

} // namespace kelmo::platform
