#include "ZipPackage.h"

#include "platform/RuntimeError.h"

#include <QFile>
#include <zip.h>

namespace kelmo {

using platform::RuntimeError;

namespace {

[[noreturn]] void fail(const QString &description, zip_error_t *error)
{
    const QString text = description + QStringLiteral(": ") + QString::fromLocal8Bit(zip_error_strerror(error));
    throw RuntimeError(ZipPackage::ErrorZip, QString::fromLatin1(ZipPackage::ErrorSource), text);
}

// Owns a libzip source or archive until released.
struct SourceGuard {
    zip_source_t *source = nullptr;
    ~SourceGuard()
    {
        if (source)
            zip_source_free(source);
    }
};

} // namespace

void ZipPackage::addBytes(const QByteArray &content, const QString &entryName)
{
    m_entries.append({entryName, content});
}

void ZipPackage::addFile(const QString &filePath, const QString &entryName)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw RuntimeError(
            ErrorZip, QString::fromLatin1(ErrorSource), filePath + QStringLiteral(": ") + file.errorString());
    addBytes(file.readAll(), entryName);
}

QByteArray ZipPackage::bytes() const
{
    zip_error_t error;
    zip_error_init(&error);
    SourceGuard buffer {zip_source_buffer_create(nullptr, 0, 0, &error)};
    if (!buffer.source)
        fail(QStringLiteral("creating the archive"), &error);
    zip_t *archive = zip_open_from_source(buffer.source, ZIP_TRUNCATE, &error);
    if (!archive)
        fail(QStringLiteral("creating the archive"), &error);
    // The archive now owns a reference; this one keeps the written bytes readable after closing.
    zip_source_keep(buffer.source);
    const auto archiveFailure = [&](const QString &what) {
        zip_error_set(
            &error, zip_error_code_zip(zip_get_error(archive)), zip_error_code_system(zip_get_error(archive)));
        zip_discard(archive);
        fail(what, &error);
    };
    for (const auto &[name, content] : m_entries) {
        zip_source_t *source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        if (!source)
            archiveFailure(name);
        const zip_int64_t index
            = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            archiveFailure(name);
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) != 0)
            archiveFailure(name);
    }
    if (zip_close(archive) != 0)
        archiveFailure(QStringLiteral("writing the archive"));

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(buffer.source, &stat) != 0 || zip_source_open(buffer.source) != 0)
        fail(QStringLiteral("reading the archive"), zip_source_error(buffer.source));
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(buffer.source, bytes.data(), stat.size);
    zip_source_close(buffer.source);
    if (read != zip_int64_t(stat.size))
        fail(QStringLiteral("reading the archive"), zip_source_error(buffer.source));
    return bytes;
}

} // namespace kelmo
