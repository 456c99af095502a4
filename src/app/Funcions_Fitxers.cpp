#include "Funcions_Fitxers.h"

#include "core/RvLog.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelmo::Funcions_Fitxers {

namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::RuntimeError;

constexpr long PathFileAccessError = 75;
constexpr long PathNotFound = 76;

void createFolder(const QString &path)
{
    const QFileInfo folder(QDir::cleanPath(path));
    if (!folder.absoluteDir().exists())
        throw RuntimeError(PathNotFound, QStringLiteral("Kelmo"), QStringLiteral("Path not found: '%1'").arg(path));
    if (!QDir().mkdir(folder.absoluteFilePath()))
        throw RuntimeError(
            PathFileAccessError, QStringLiteral("Kelmo"), QStringLiteral("Path/File access error: '%1'").arg(path));
}

} // namespace

QString escullDirectori(const QString &title)
{
    return platform::dialogs().chooseFolder(title, QString());
}

bool okFolder(const QString &path, bool allowCreate)
{
    try {
        if (!path.isEmpty() && QFileInfo(path).isDir())
            return true;
        if (!allowCreate)
            return false;
        const QString question
            = QStringLiteral("El directori '") + path + QStringLiteral("' no existeix. Vol crear-lo?");
        if (platform::dialogs().message(question, MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes)
            != MessageAnswer::Yes)
            return false;
        createFolder(path);
        QCoreApplication::processEvents();
        if (QFileInfo(path).isDir())
            return true;
        platform::dialogs().message(
            QStringLiteral("No es possible crear el directori '") + path + QLatin1Char('\''), MessageIcon::Warning);
        return false;
    } catch (const RuntimeError &e) {
        logErrors().append(QStringLiteral("Funcions_Fitxers.okFolder()"), e.source(), QString::number(e.number()),
            e.description(), mostrarErrors());
        return false;
    }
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
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

} // namespace kelmo::Funcions_Fitxers
