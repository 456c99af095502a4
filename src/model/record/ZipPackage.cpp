#include "ZipPackage.h"

#include "platform/Database.h"
#include "platform/FoundFile.h"
#include "platform/RuntimeError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

namespace kelmo {

using platform::RuntimeError;

namespace {

[[noreturn]] void failZip(const QString &description, zip_error_t *error)
{
    const QString text = description + QStringLiteral(": ") + QString::fromLocal8Bit(zip_error_strerror(error));
    throw RuntimeError(ZipPackage::ErrorZip, QString::fromLatin1(ZipPackage::ErrorSource), text);
}

// A file to pack that is a database this program has open, or a file SQLite keeps beside one:
// reading it beside SQLite would drop the connection's locks.
void refuseOpenDatabase(const QString &filePath)
{
    if (platform::Database::isOpenDatabaseFile(filePath))
        throw platform::HeldFileRefused(ZipPackage::ErrorZip, QString::fromLatin1(ZipPackage::ErrorSource),
            filePath
                + QStringLiteral(": the database the program has open, or one of its working files, is not packed"),
            filePath);
}

// Owns a libzip source until released.
struct ZipSourceGuard {
    zip_source_t *source = nullptr;
    ~ZipSourceGuard()
    {
        if (source)
            zip_source_free(source);
    }
};

} // namespace

void ZipPackage::addBytes(const QByteArray &content, const QString &entryName)
{
    m_entries.append({entryName, content, {}});
}

void ZipPackage::addFile(const QString &filePath, const QString &entryName)
{
    if (!QFileInfo(filePath).isFile())
        throw RuntimeError(ErrorZip, QString::fromLatin1(ErrorSource), filePath + QStringLiteral(": no such file"));
    refuseOpenDatabase(filePath);
    m_entries.append({entryName, {}, filePath});
}

namespace {

// Adds the entries to an open archive and writes it; the archive is gone afterwards.
template<class Entries> void zipPackageClose(zip_t *archive, const Entries &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    const auto archiveFailure = [&](const QString &what) {
        zip_error_set(
            &error, zip_error_code_zip(zip_get_error(archive)), zip_error_code_system(zip_get_error(archive)));
        zip_discard(archive);
        failZip(what, &error);
    };
    for (const auto &entry : entries) {
        // Asked again where the file is opened: the name may lead elsewhere by now.
        if (!entry.file.isEmpty()) {
            try {
                refuseOpenDatabase(entry.file);
            } catch (...) {
                zip_discard(archive);
                throw;
            }
        }
        // A file packed is found once and read through what was found.
        FILE *stream = nullptr;
        if (!entry.file.isEmpty()) {
            const platform::FoundFile found(entry.file);
            const int fd = found.openDescriptor();
            stream = fd < 0 ? nullptr : ::fdopen(fd, "rb");
            if (!stream) {
                if (fd >= 0)
                    ::close(fd);
                zip_discard(archive);
                if (found.held() != platform::HeldKind::None)
                    refuseOpenDatabase(entry.file);
                throw RuntimeError(ZipPackage::ErrorZip, QString::fromLatin1(ZipPackage::ErrorSource),
                    entry.file + QStringLiteral(": cannot be read (refusal %1, system error %2)")
                                     .arg(int(found.refusal()))
                                     .arg(found.error()));
            }
        }
        zip_source_t *source = entry.file.isEmpty()
            ? zip_source_buffer(archive, entry.content.constData(), zip_uint64_t(entry.content.size()), 0)
            : zip_source_filep(archive, stream, 0, -1);
        if (!source && stream)
            std::fclose(stream);
        if (!source)
            archiveFailure(entry.file.isEmpty() ? entry.name : entry.file);
        const zip_int64_t index
            = zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            archiveFailure(entry.name);
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) != 0)
            archiveFailure(entry.name);
    }
    if (zip_close(archive) != 0)
        archiveFailure(QStringLiteral("writing the archive"));
}

} // namespace

QByteArray ZipPackage::bytes() const
{
    zip_error_t error;
    zip_error_init(&error);
    ZipSourceGuard buffer {zip_source_buffer_create(nullptr, 0, 0, &error)};
    if (!buffer.source)
        failZip(QStringLiteral("creating the archive"), &error);
    zip_t *archive = zip_open_from_source(buffer.source, ZIP_TRUNCATE, &error);
    if (!archive)
        failZip(QStringLiteral("creating the archive"), &error);
    // The archive now owns a reference; this one keeps the written bytes readable after closing.
    zip_source_keep(buffer.source);
    zipPackageClose(archive, m_entries);

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(buffer.source, &stat) != 0 || zip_source_open(buffer.source) != 0)
        failZip(QStringLiteral("reading the archive"), zip_source_error(buffer.source));
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(buffer.source, bytes.data(), stat.size);
    zip_source_close(buffer.source);
    if (read != zip_int64_t(stat.size))
        failZip(QStringLiteral("reading the archive"), zip_source_error(buffer.source));
    return bytes;
}

void ZipPackage::write(const QString &filePath) const
{
    if (platform::Database::isOpenDatabaseFile(filePath))
        throw platform::HeldFileRefused(ErrorZip, QString::fromLatin1(ErrorSource),
            filePath
                + QStringLiteral(": the database the program has open, or one of its working files, is not replaced"),
            filePath);
    // libzip never opens the target: it writes a new file of its own beside it, made where nothing
    // stands, and renames that into place.
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(filePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        failZip(filePath, &error);
    }
    zipPackageClose(archive, m_entries);
}

} // namespace kelmo
