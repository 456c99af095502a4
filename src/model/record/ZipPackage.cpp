#include "ZipPackage.h"

#include "platform/RuntimeError.h"

#include <QFile>
#include <zip.h>

namespace kelmo {

using platform::RuntimeError;

ZipPackage::ZipPackage(const QString &path)
{
    int code = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!m_zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw RuntimeError(ErrorZip, QString::fromLatin1(ErrorSource), path + QStringLiteral(": ") + text);
    }
}

ZipPackage::~ZipPackage()
{
    if (m_zip)
        zip_discard(m_zip);
}

void ZipPackage::fail(const QString &description)
{
    const QString text = description + QStringLiteral(": ") + QString::fromLocal8Bit(zip_strerror(m_zip));
    zip_discard(m_zip);
    m_zip = nullptr;
    throw RuntimeError(ErrorZip, QString::fromLatin1(ErrorSource), text);
}

void ZipPackage::addFile(const QString &filePath, const QString &entryName)
{
    if (!m_zip)
        throw RuntimeError(ErrorZip, QString::fromLatin1(ErrorSource), QStringLiteral("the archive is closed"));
    zip_source_t *source = zip_source_file(m_zip, QFile::encodeName(filePath).constData(), 0, 0);
    if (!source)
        fail(filePath);
    if (zip_file_add(m_zip, entryName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        fail(entryName);
    }
    ++m_count;
}

void ZipPackage::commit()
{
    if (!m_zip)
        throw RuntimeError(ErrorZip, QString::fromLatin1(ErrorSource), QStringLiteral("the archive is closed"));
    if (zip_close(m_zip) != 0)
        fail(QStringLiteral("writing the archive"));
    m_zip = nullptr;
}

} // namespace kelmo
