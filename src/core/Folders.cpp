#include "Folders.h"

#include "LanguageTexts.h"
#include "RvCustomizer.h"
#include "RvLog.h"
#include "platform/ProgramFolder.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace kelmo {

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

QString programExportFolder(const QString &key)
{
    const bool packages = key.compare(QLatin1String("ZIPPATH"), Qt::CaseInsensitive) == 0;
    return platform::programPath(packages ? QStringLiteral("Zip") : QStringLiteral("xml"));
}

} // namespace

bool makeOwnExportFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(path);
    if (!path.isEmpty() && !QFileInfo(folder).isDir()
        && (folder == programExportFolder(QStringLiteral("XMLPATH"))
            || folder == programExportFolder(QStringLiteral("ZIPPATH"))))
        QDir().mkpath(folder);
    return !path.isEmpty() && QFileInfo(folder).isDir();
}

bool okFolder(const QString &path, bool allowCreate)
{
    try {
        if (makeOwnExportFolder(path))
            return true;
        if (!allowCreate)
            return false;
        if (platform::dialogs().message(uiText("okFolder.crear") + QLatin1Char('\n') + path, MessageIcon::Question,
                MessageButtons::YesNo, MessageAnswer::Yes)
            != MessageAnswer::Yes)
            return false;
        createFolder(path);
        QCoreApplication::processEvents();
        if (QFileInfo(path).isDir())
            return true;
        platform::dialogs().message(uiText("okFolder.noCreat") + QLatin1Char('\n') + path, MessageIcon::Warning);
        return false;
    } catch (const RuntimeError &e) {
        logErrors().append(QStringLiteral("Funcions_Fitxers.okFolder()"), e.source(), QString::number(e.number()),
            e.description(), mostrarErrors());
        return false;
    }
}

QString defaultExportFolder(const QString &key)
{
    return programExportFolder(key);
}

QString exportFolder(const QString &key)
{
    const QString stored = configuracio().getClau(QStringLiteral("XML"), key).trimmed();
    if (!stored.isEmpty() && QDir::cleanPath(stored) != programExportFolder(key))
        return stored;
    return defaultExportFolder(key);
}

} // namespace kelmo
