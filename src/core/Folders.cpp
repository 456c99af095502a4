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
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace kelmo {

namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::RuntimeError;

// Why the system refused to make a folder, from its error number, in the interface language;
// where names the folder that could not be made.
QString refusalOf(int error, const QString &where)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return uiText("okFolder.sensePermis").arg(QFileInfo(where).path());
    case EROFS:
        return uiText("okFolder.nomesLectura").arg(QFileInfo(where).path());
    case ENOTDIR:
    case EEXIST:
        return uiText("okFolder.arxiuPelCami").arg(where);
    case ENOSPC:
    case EDQUOT:
        return uiText("okFolder.senseEspai").arg(QFileInfo(where).path());
    case ENAMETOOLONG:
        return uiText("okFolder.nomMassaLlarg");
    default:
        return uiText("okFolder.motiuAlRegistre");
    }
}

// Makes the folder with every missing folder on its way, each by the system's mkdir. Answers why
// it could not, in the interface language, having removed what it made; empty when it is made.
QString createFolder(const QString &path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    for (QString on = folder; !QFileInfo(on).isDir(); on = QFileInfo(on).path()) {
        missing.prepend(on);
        if (QFileInfo(on).path() == on)
            break;
    }
    QStringList made;
    for (const QString &step : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(step).constData(), 0777) == 0) {
            made.prepend(step);
            continue;
        }
        const int error = errno;
        // The system's own words go to the log; the user reads the cause in words.
        logErrors().append(QStringLiteral("Funcions_Fitxers.okFolder()"), QStringLiteral("Kelmo"),
            QString::number(error),
            QStringLiteral("Cannot create the folder '%1': %2").arg(step, QString::fromLocal8Bit(std::strerror(error))),
            false);
        for (const QString &undone : std::as_const(made))
            ::rmdir(QFile::encodeName(undone).constData());
        return refusalOf(error, step);
    }
    return {};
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
        const QString refusal = createFolder(path);
        QCoreApplication::processEvents();
        if (refusal.isEmpty() && QFileInfo(path).isDir())
            return true;
        platform::dialogs().message(uiText("okFolder.noCreat") + QLatin1Char('\n') + path
                + (refusal.isEmpty() ? QString() : QLatin1Char('\n') + refusal),
            MessageIcon::Warning);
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
