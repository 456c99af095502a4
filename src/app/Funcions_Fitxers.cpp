#include "Funcions_Fitxers.h"

#include "platform/FoundFile.h"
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
    // Found once and opened through what was found, never a file of the open database.
    const platform::FoundFile found(path);
    return found.open() != nullptr;
}

} // namespace kelmo::Funcions_Fitxers
