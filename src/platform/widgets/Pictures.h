#pragma once

#include <QImage>
#include <QString>

namespace kelmo::platform {

class FoundFile;

// The picture of a file the user names, turned as its data says and scaled down to fit within
// largest pixels a side (0: as it is). A null image when the file is no picture, and, without
// opening it, when it is a file of a database the program has open.
QImage readPicture(const QString &path, int largest = 0);
// The same for a file already found, read through what was found.
QImage readPicture(const FoundFile &found, int largest = 0);

} // namespace kelmo::platform
