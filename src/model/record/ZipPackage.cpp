#include "ZipPackage.h"

#include "platform/Database.h"
#include "platform/FoundFile.h"
#include "platform/RuntimeError.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <utility>
#include <vector>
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

// What a packed file's source knows: the file is found and opened only while libzip reads it,
// between its opening and its closing of the source, so that a package of thousands of files holds
// one of them open at a time. A failure is kept for the caller: libzip answers it with -1 alone.
struct PackedFile {
    QString path;
    std::unique_ptr<QIODevice> file; // read no further than the size it was found with
    zip_error_t error;
    std::exception_ptr failure;

    explicit PackedFile(QString name)
        : path(std::move(name))
    {
        zip_error_init(&error);
    }
    ~PackedFile() { zip_error_fini(&error); }
    PackedFile(const PackedFile &) = delete;
    PackedFile &operator=(const PackedFile &) = delete;

    // Opens the file found at the path now, unless it is a file of the open database; on failure,
    // keeps why, in the system's own words where the system refused.
    bool openFound()
    {
        try {
            // Asked again where the file is opened: the name may lead elsewhere by now.
            refuseOpenDatabase(path);
            const platform::FoundFile found(path);
            if (found.held() != platform::HeldKind::None)
                refuseOpenDatabase(path);
            platform::FileRefusal why = platform::FileRefusal::None;
            file = found.openToSize(std::numeric_limits<qint64>::max(), &why);
            const int systemError = errno;
            if (!file)
                throw RuntimeError(ZipPackage::ErrorZip, QString::fromLatin1(ZipPackage::ErrorSource),
                    path + QStringLiteral(": cannot be read: ") + reason(found, why, systemError));
            return true;
        } catch (...) {
            failure = std::current_exception();
            zip_error_set(&error, ZIP_ER_OPEN, 0);
            return false;
        }
    }

    zip_int64_t readInto(void *data, zip_uint64_t length)
    {
        const qint64 n = file->read(static_cast<char *>(data), qint64(std::min<zip_uint64_t>(length, 1 << 20)));
        if (n < 0)
            zip_error_set(&error, ZIP_ER_READ, errno);
        return n;
    }

    // The size and time of the file, which libzip asks before it opens the source: looked at by a
    // descriptor that opens nothing of it, closed at once. What is read is what the opening finds.
    void describe(zip_stat_t &stat) const
    {
        zip_stat_init(&stat);
        const platform::FoundFile found(path);
        if (!found.allowed())
            return;
        stat.size = zip_uint64_t(found.status().st_size);
        stat.mtime = found.status().st_mtim.tv_sec;
        stat.valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
    }

    // Why the file did not open: the system's words where the system refused.
    static QString reason(const platform::FoundFile &found, platform::FileRefusal why, int systemError)
    {
        switch (why) {
        case platform::FileRefusal::NoSizeGiven:
            return QStringLiteral("the system gives it no size");
        case platform::FileRefusal::Folder:
            return QStringLiteral("it is a folder");
        case platform::FileRefusal::NotPlain:
            return QStringLiteral("it is not a plain file");
        default:
            break;
        }
        const int error = found.allowed() ? systemError : found.error();
        return QString::fromLocal8Bit(std::strerror(error ? error : EIO));
    }
};

zip_int64_t packedFileSource(void *state, void *data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto *file = static_cast<PackedFile *>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        return file->openFound() ? 0 : -1;
    case ZIP_SOURCE_READ:
        return file->readInto(data, length);
    case ZIP_SOURCE_CLOSE:
        file->file.reset();
        return 0;
    case ZIP_SOURCE_STAT:
        if (length < sizeof(zip_stat_t)) {
            zip_error_set(&file->error, ZIP_ER_INVAL, 0);
            return -1;
        }
        file->describe(*static_cast<zip_stat_t *>(data));
        return sizeof(zip_stat_t);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&file->error, data, length);
    case ZIP_SOURCE_FREE:
        delete file;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&file->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Adds the entries to an open archive and writes it; the archive is gone afterwards.
template<class Entries> void zipPackageClose(zip_t *archive, const Entries &entries)
{
    zip_error_t error;
    zip_error_init(&error);
    // The sources of the files, which libzip frees with the archive; the first failure of any of
    // them is the one told.
    std::vector<PackedFile *> files;
    const auto archiveFailure = [&](const QString &what) {
        zip_error_set(
            &error, zip_error_code_zip(zip_get_error(archive)), zip_error_code_system(zip_get_error(archive)));
        std::exception_ptr failure;
        for (const PackedFile *file : files) {
            if (file->failure && !failure)
                failure = file->failure;
        }
        zip_discard(archive);
        if (failure)
            std::rethrow_exception(failure);
        failZip(what, &error);
    };
    for (const auto &entry : entries) {
        zip_source_t *source = nullptr;
        if (entry.file.isEmpty()) {
            source = zip_source_buffer(archive, entry.content.constData(), zip_uint64_t(entry.content.size()), 0);
        } else {
            auto *file = new PackedFile(entry.file);
            source = zip_source_function(archive, packedFileSource, file);
            if (source)
                files.push_back(file);
            else
                delete file;
        }
        if (!source)
            archiveFailure(entry.file.isEmpty() ? entry.name : entry.file);
        const zip_int64_t index
            = zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            if (!entry.file.isEmpty())
                files.pop_back();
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
