#include "Folders.h"

#include "LanguageTexts.h"
#include "RvCustomizer.h"
#include "RvLog.h"
#include "platform/Dialogs.h"
#include "platform/FoundFile.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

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

// The name without the "/" that ends a folder's name: the name of what stands there, as the user
// gave it before a "/" was added to make it a folder's.
QString withoutFinalSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// What stands at path when it is something other than a folder, in the interface language: a file, or
// a pipe, a device or a socket. Empty when a folder stands there or nothing does.
QString notAFolder(const QString &path)
{
    // A folder's name ends in "/", which the system would answer for a file as "not a folder" on
    // the way: the name is looked up without it.
    const platform::FoundFile found(withoutFinalSlash(path), platform::FoundFile::Wanted::Anything);
    if (found.descriptor() < 0)
        return {};
    const mode_t type = found.status().st_mode & S_IFMT;
    if (type == S_IFDIR)
        return {};
    return uiText(type == S_IFREG ? "okFolder.esArxiu" : "okFolder.noEsCarpeta");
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
        // Where a file stands no folder can be made: that is said, and nothing is offered.
        if (const QString standing = notAFolder(path); !standing.isEmpty()) {
            platform::dialogs().message(standing + QLatin1Char('\n') + withoutFinalSlash(path), MessageIcon::Warning);
            return false;
        }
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
