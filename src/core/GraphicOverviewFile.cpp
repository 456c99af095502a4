#include "core/GraphicOverviewFile.h"

#include "core/xml.h"
#include "platform/FoundFile.h"
#include "platform/HeldFiles.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QSaveFile>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>

namespace kelmo::GraphicOverviewFile {

namespace {

const QString kTemporarySuffix = QStringLiteral(".tmp");

// A file identifier reaches a file name only as digits, so it cannot lead out of the folder.
bool isIdentifier(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString imagePath(const QString &fileIdentifier)
{
    return QDir(carpetaImatges()).filePath(fileIdentifier + QStringLiteral(".jpg"));
}

// Copies the bytes of the file found to the target, reading them through what was found, no
// further than the size it was found with: a file that gives no size is not copied.
bool copyBytes(const platform::FoundFile &source, const QString &target)
{
    const std::unique_ptr<QIODevice> in = source.openToSize(std::numeric_limits<qint64>::max());
    QSaveFile out(target);
    if (!in || !out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = in->read(buffer, sizeof buffer);
        if (read < 0)
            return false;
        if (read == 0)
            break;
        if (out.write(buffer, read) != read)
            return false;
    }
    return out.commit();
}

// True when the path names a temporary copy that copiaFitxerTemporal made: a ".tmp" file directly
// in the images folder. Anything else is a file of the user's that must not be moved away.
bool isTemporaryCopy(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile() || !file.fileName().endsWith(kTemporarySuffix))
        return false;
    // The folders by what the system says they are, not by their names as text.
    const platform::ResolvedPath copy(path);
    const std::optional<platform::FileIdentity> images = platform::ResolvedPath(carpetaImatges()).file();
    return copy.file() && images && copy.folder() == images;
}

} // namespace

bool isTooLargeAnOverview(const platform::FoundFile &found)
{
    return found.allowed() && found.status().st_size > kLargestOverviewBytes;
}

QString carpetaImatges()
{
    return platform::programPath(QStringLiteral("images"));
}

QString copiaFitxerTemporal(const QString &source)
{
    if (source.isEmpty())
        return {};
    return copiaFitxerTemporal(platform::FoundFile(source), source);
}

QString copiaFitxerTemporal(const platform::FoundFile &found, const QString &source)
{
    if (source.isEmpty())
        return {};
    // Copied through what was found. A file of the open database, or a name holding a NUL, makes no
    // copy, nor does the name of a working file the database will keep there; a name that leads to
    // no plain file (nothing, a folder, a pipe) makes an empty one, opening nothing.
    const bool exists = found.allowed();
    if (found.namesHeldFile() || (exists && isTooLargeAnOverview(found)))
        return {};
    const QString temporary
        = QDir(carpetaImatges()).filePath((exists ? QFileInfo(source).fileName() : QString()) + kTemporarySuffix);
    if (!QDir().mkpath(carpetaImatges()))
        return {};
    if (QFileInfo::exists(temporary) && !QFile::remove(temporary))
        return {};
    if (exists && !copyBytes(found, temporary))
        return {};
    return temporary;
}

QString renombraFitxerTemporal(const QString &temporaryPath, const QString &fileIdentifier)
{
    if (!isIdentifier(fileIdentifier) || !isTemporaryCopy(temporaryPath))
        return {};
    const QString target = imagePath(fileIdentifier);
    // rename() replaces the target in one step: at every moment the identifier has an image.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(temporaryPath).toStdString()),
        std::filesystem::path(QFile::encodeName(target).toStdString()), error);
    return error ? QString() : target;
}

bool esFitxerImatge(const QString &path)
{
    return esFitxerImatge(platform::FoundFile(path));
}

bool esFitxerImatge(const platform::FoundFile &found)
{
    const std::unique_ptr<QFile> file = found.open();
    if (!file)
        return false;
    const QByteArray head = file->read(8);
    static const QByteArray signatures[] = {
        QByteArrayLiteral("\xFF\xD8\xFF"), // JPEG
        QByteArrayLiteral("\x89PNG\r\n\x1A\n"), QByteArrayLiteral("GIF87a"), QByteArrayLiteral("GIF89a"),
        QByteArrayLiteral("BM"),
        QByteArrayLiteral("II*\0"), // TIFF, little-endian
        QByteArrayLiteral("MM\0*"), // TIFF, big-endian
    };
    for (const QByteArray &signature : signatures) {
        if (head.startsWith(signature))
            return true;
    }
    return false;
}

bool esAdrecaWeb(const QString &name)
{
    static const QRegularExpression address(QStringLiteral("^([a-zA-Z][a-zA-Z0-9+.-]+)://"));
    const QRegularExpressionMatch match = address.match(xml::linkAddress(name));
    return match.hasMatch() && match.captured(1).compare(QLatin1String("file"), Qt::CaseInsensitive) != 0;
}

QString fitxerGrafic(const QString &fileIdentifier)
{
    return imagePath(fileIdentifier);
}

bool esborraFitxerGrafic(const QString &fileIdentifier)
{
    if (!isIdentifier(fileIdentifier))
        return false;
    const QString image = imagePath(fileIdentifier);
    return QFileInfo(image).isFile() && QFile::remove(image);
}

bool esborraFitxersTemporals()
{
    const QDir images(carpetaImatges());
    const QStringList copies = images.entryList(
        {QStringLiteral("*") + kTemporarySuffix}, QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    bool deleted = !copies.isEmpty();
    for (const QString &name : copies)
        deleted = QFile::remove(images.filePath(name)) && deleted;
    return deleted;
}

} // namespace kelmo::GraphicOverviewFile
