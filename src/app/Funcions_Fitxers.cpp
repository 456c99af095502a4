#include "Funcions_Fitxers.h"

#include "platform/Database.h"
#include "platform/Dialogs.h"

#include <QFile>
#include <QFileInfo>

namespace kelmo::Funcions_Fitxers {

QString escullDirectori(const QString &title)
{
    return platform::dialogs().chooseFolder(title, QString());
}

bool okFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool okFileAndSize(const QString &path, qint64 size)
{
    const QFileInfo file(path);
    return !path.isEmpty() && file.isFile() && file.size() == size;
}

bool okFileReadable(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile() || platform::Database::isOpenDatabaseFile(path))
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

} // namespace kelmo::Funcions_Fitxers
