#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace kelmo::platform {

class FoundFile;

// The most pixels a picture is decoded with unless its reader is told otherwise: Qt's own
// allocation limit (256 MB) at four bytes a pixel.
constexpr qint64 kMostPicturePixels = qint64(64) << 20;

// Why a picture was not read.
enum class PictureRefusal {
    None,
    NoPicture, // refused, unreadable, or holding no picture the readers know
    TooManyPixels, // its header gives more pixels than allowed
};

// The picture of a file the user names, turned as its data says and scaled down to fit within
// largest pixels a side (0: as it is). A null image when the file is no picture, and, without
// opening it, when it is a file of a database the program has open.
QImage readPicture(const QString &path, int largest = 0);
// The picture of the file found, read through its descriptor by an image reader that reads its
// header first, never past the size the file was found with, and keeps to Qt's allocation limit: a
// null image for a file that is no picture, too large a one, or one that gives no size, and, before
// anything is decoded, for one whose header gives more than mostPixels pixels (the picture as the
// file holds it, before any scaling); why says which. A picture read before is not decoded again
// while the file found is the same one, of the same size and time of change.
QImage readPicture(
    const FoundFile &found, int largest = 0, qint64 mostPixels = kMostPicturePixels, PictureRefusal *why = nullptr);

// The decoded pictures kept so that a picture shown again is not decoded again: at most this many
// bytes of them for the whole run, the least lately used given up first.
constexpr qint64 kPicturesKeptBytes = qint64(32) << 20;
// The bytes of decoded pictures kept now.
qint64 picturesKeptBytes();

} // namespace kelmo::platform
