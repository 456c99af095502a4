#include "Pictures.h"

#include "platform/FoundFile.h"

#include <QCache>
#include <QIODevice>
#include <QImageReader>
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

// A picture as decoded, kept.
struct Decoded {
    QImage picture;
};

// The pictures read lately, up to 64 MB of them (costs in kB): a preview shown again is not decoded
// again.
QCache<PictureKey, Decoded> &picturesRead()
{
    static QCache<PictureKey, Decoded> cache(64 * 1024);
    return cache;
}

// Decodes the picture of the file found, header first.
QImage decodePicture(const FoundFile &found, int largest)
{
    // The reader streams what it decodes: the file's own size needs no bound of its own.
    const std::unique_ptr<QIODevice> file = found.openToSize(std::numeric_limits<qint64>::max());
    if (!file)
        return {};
    // The header first: the size it gives chooses the size decoded. The reader refuses to make a
    // picture larger than its allocation limit, whatever the header says.
    QImageReader reader(file.get());
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (largest > 0 && size.isValid() && (size.width() > largest || size.height() > largest))
        reader.setScaledSize(size.scaled(largest, largest, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

QImage readPicture(const FoundFile &found, int largest)
{
    if (!found.allowed())
        return {};
    const struct stat &status = found.status();
    const PictureKey key {status.st_dev, status.st_ino, status.st_size, qint64(status.st_mtim.tv_sec),
        qint64(status.st_mtim.tv_nsec), largest};
    if (const Decoded *known = picturesRead().object(key))
        return known->picture;
    const QImage picture = decodePicture(found, largest);
    if (!picture.isNull())
        picturesRead().insert(key, new Decoded {picture}, int(qMax<qsizetype>(1, picture.sizeInBytes() / 1024)));
    return picture;
}

QImage readPicture(const QString &path, int largest)
{
    // Found once and read through what was found: a file of the open database opened beside
    // SQLite would drop the program's locks, and a pipe or a device is no picture.
    return readPicture(FoundFile(path), largest);
}

} // namespace kelmo::platform
