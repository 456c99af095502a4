#include "Pictures.h"

#include "platform/Database.h"

#include <QImageReader>

namespace kelmo::platform {

QImage readPicture(const QString &path, int largest)
{
    // Opening a file of the open database beside SQLite would drop the program's locks.
    if (Database::isOpenDatabaseFile(path))
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (largest > 0 && size.isValid() && (size.width() > largest || size.height() > largest))
        reader.setScaledSize(size.scaled(largest, largest, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace kelmo::platform
