#include "Pictures.h"

#include "platform/FoundFile.h"

#include <QImageReader>
#include <memory>

namespace kelmo::platform {

QImage readPicture(const QString &path, int largest)
{
    // Found once and read through what was found: a file of the open database opened beside
    // SQLite would drop the program's locks, and a pipe or a device is no picture.
    return readPicture(FoundFile(path), largest);
}

QImage readPicture(const FoundFile &found, int largest)
{
    const std::unique_ptr<QFile> file = found.open();
    if (!file)
        return {};
    QImageReader reader(file.get());
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (largest > 0 && size.isValid() && (size.width() > largest || size.height() > largest))
        reader.setScaledSize(size.scaled(largest, largest, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace kelmo::platform
