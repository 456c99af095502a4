#include "Pictures.h"

#include "platform/FoundFile.h"

#include <QCache>
#include <QIODevice>
#include <QImageReader>
#include <QSize>
#include <QtGlobal>
#include <limits>
#include <memory>
#include <sys/stat.h>

namespace kelmo::platform {

namespace {

// A picture as it was read: the file by identity, size and time of change, and the size asked.
struct PictureKey {
    dev_t device;
    ino_t inode;
    off_t size;
    qint64 changedSeconds;
    qint64 changedNanoseconds;
    int largest;

    bool operator==(const PictureKey &other) const
    {
        return device == other.device && inode == other.inode && size == other.size
            && changedSeconds == other.changedSeconds && changedNanoseconds == other.changedNanoseconds
            && largest == other.largest;
    }
};

size_t qHash(const PictureKey &key, size_t seed = 0)
{
    return qHashMulti(seed, quint64(key.device), quint64(key.inode), qint64(key.size), key.changedSeconds,
        key.changedNanoseconds, key.largest);
}

// A picture as decoded, kept with the pixels its header gave.
struct Decoded {
    QImage picture;
    qint64 headerPixels;
};

// The pictures read lately (costs in kB): a preview shown again is not decoded again.
QCache<PictureKey, Decoded> &picturesRead()
{
    static QCache<PictureKey, Decoded> cache(int(kPicturesKeptBytes / 1024));
    return cache;
}

qint64 pixelsOf(const QSize &size)
{
    return size.isValid() ? qint64(size.width()) * size.height() : 0;
}

// Decodes the picture of the file found, header first; nothing, with why set, for more than
// mostPixels pixels in its header.
Decoded decodePicture(const FoundFile &found, int largest, qint64 mostPixels, PictureRefusal &why)
{
    why = PictureRefusal::NoPicture;
    // The reader streams what it decodes: the file's own size needs no bound of its own.
    const std::unique_ptr<QIODevice> file = found.openToSize(std::numeric_limits<qint64>::max());
    if (!file)
        return {};
    // The header first: the size it gives chooses the size decoded, or refuses the picture before a
    // pixel of it is decoded. The reader refuses to make a picture larger than its allocation limit,
    // whatever the header says.
    QImageReader reader(file.get());
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const qint64 pixels = pixelsOf(size);
    if (pixels > mostPixels) {
        why = PictureRefusal::TooManyPixels;
        return {QImage(), pixels};
    }
    if (largest > 0 && size.isValid() && (size.width() > largest || size.height() > largest))
        reader.setScaledSize(size.scaled(largest, largest, Qt::KeepAspectRatio));
    Decoded decoded {reader.read(), pixels};
    // A header that gave no size is held to the bound by what was decoded.
    if (!size.isValid() && pixelsOf(decoded.picture.size()) > mostPixels) {
        why = PictureRefusal::TooManyPixels;
        return {QImage(), pixelsOf(decoded.picture.size())};
    }
    if (!decoded.picture.isNull())
        why = PictureRefusal::None;
    return decoded;
}

} // namespace

qint64 picturesKeptBytes()
{
    return qint64(picturesRead().totalCost()) * 1024;
}

QImage readPicture(const FoundFile &found, int largest, qint64 mostPixels, PictureRefusal *why)
{
    PictureRefusal refusal = PictureRefusal::NoPicture;
    const auto answer = [&](const QImage &picture) {
        if (why)
            *why = refusal;
        return picture;
    };
    if (!found.allowed())
        return answer({});
    const struct stat &status = found.status();
    const PictureKey key {status.st_dev, status.st_ino, status.st_size, qint64(status.st_mtim.tv_sec),
        qint64(status.st_mtim.tv_nsec), largest};
    if (const Decoded *known = picturesRead().object(key)) {
        refusal = known->headerPixels > mostPixels ? PictureRefusal::TooManyPixels : PictureRefusal::None;
        return answer(refusal == PictureRefusal::None ? known->picture : QImage());
    }
    const Decoded decoded = decodePicture(found, largest, mostPixels, refusal);
    if (!decoded.picture.isNull())
        picturesRead().insert(key, new Decoded(decoded), int(qMax<qsizetype>(1, decoded.picture.sizeInBytes() / 1024)));
    return answer(decoded.picture);
}

QImage readPicture(const QString &path, int largest)
{
    // Found once and read through what was found: a file of the open database opened beside
    // SQLite would drop the program's locks, and a pipe or a device is no picture.
    return readPicture(FoundFile(path), largest);
}

} // namespace kelmo::platform
