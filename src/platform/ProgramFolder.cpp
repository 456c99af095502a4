/*
 * Works out the program's folder afresh on each call and builds cleaned paths under it.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace kelmo::platform {

QString programFolder()
{
    const QString home = qEnvironmentVariable("KELMO_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QDir(home).absolutePath());
    // applicationDirPath() needs an application object; before one exists, the working directory
    // stands in.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

QString programPath(const QString &relative)
{
    return QDir::cleanPath(programFolder() + QLatin1Char('/') + relative);
}

} // namespace kelmo::platform
