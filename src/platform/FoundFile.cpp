/*
 * Turns a name into an O_PATH descriptor once, records the file's status and whether it belongs to
 * an open database, and reopens the file only through that descriptor. The constructors lead to
 * find, which fixes the refusal; openDescriptor does the reopening, and open, openToSize and
 * readAll build on it in layers. Making a new file is separate: createNewFile looks up the folder
 * alone and creates the name relative to it. A hook shared by the whole process runs just before a
 * found file is used.
 */
#include "FoundFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace kelmo::platform {

namespace {

std::atomic<FoundFileHook> &betweenFindAndOpen()
{
    static std::atomic<FoundFileHook> hook = nullptr;
    return hook;
}

QByteArray procName(int fd)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
}

} // namespace

FileRefusal refusalOfError(int error)
{
    switch (error) {
    case 0:
        return FileRefusal::None;
    case ENOENT:
        return FileRefusal::Missing;
    case ENAMETOOLONG:
        return FileRefusal::NameTooLong;
    case ELOOP:
        return FileRefusal::TooManyLinks;
    case ENOTDIR:
        return FileRefusal::NotAFolderOnTheWay;
    case EACCES:
    case EPERM:
        return FileRefusal::NoAccess;
    case EISDIR:
        return FileRefusal::Folder;
    default:
        return FileRefusal::Other;
    }
}

FoundFile::FoundFile(const QString &path, Wanted wanted)
{
    if (holdsNul(path)) {
        m_refusal = FileRefusal::HoldsNul;
        m_error = EINVAL;
        return;
    }
    find(QFile::encodeName(path), wanted);
}

FoundFile::FoundFile(const QByteArray &path, Wanted wanted)
{
    find(path, wanted);
}

// The source gives up its descriptor but keeps its refusal, so allowed() may still be true there;
// openDescriptor therefore tests m_fd as well.
FoundFile::FoundFile(FoundFile &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_status(other.m_status)
    , m_refusal(other.m_refusal)
    , m_error(other.m_error)
    , m_held(other.m_held)
    , m_name(std::move(other.m_name))
{
}

// The descriptor held before passes to other and is closed when that object ends.
FoundFile &FoundFile::operator=(FoundFile &&other) noexcept
{
    std::swap(m_fd, other.m_fd);
    std::swap(m_status, other.m_status);
    std::swap(m_refusal, other.m_refusal);
    std::swap(m_error, other.m_error);
    std::swap(m_held, other.m_held);
    std::swap(m_name, other.m_name);
    return *this;
}

FoundFile::~FoundFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void FoundFile::find(const QByteArray &path, Wanted wanted)
{
    m_name = path;
    if (holdsNul(path)) {
        m_refusal = FileRefusal::HoldsNul;
        m_error = EINVAL;
        return;
    }
    if (path.isEmpty())
        return;
    // The system follows every link of the name, /proc/self/fd/N included, to the file itself and
    // gives a descriptor that opens nothing of it: a FIFO waits for no writer, a device is not
    // touched, and closing the descriptor drops no lock.
    m_fd = ::open(path.constData(), O_PATH | O_CLOEXEC);
    // When fstat fails the descriptor stays in m_fd for the destructor to close; the refusal keeps
    // it from being opened.
    if (m_fd < 0 || ::fstat(m_fd, &m_status) != 0) {
        m_error = errno;
        m_refusal = refusalOfError(m_error);
        return;
    }
    m_error = 0;
    // Asked by device and inode, so a link or second name of a database file is recognised, and
    // asked before the kind of file, so that Wanted::Anything does not let one through.
    m_held = heldKindOf(identity());
    if (m_held == HeldKind::Database)
        m_refusal = FileRefusal::HeldDatabase;
    else if (m_held == HeldKind::Companion)
        m_refusal = FileRefusal::HeldCompanion;
    else if (wanted == Wanted::PlainFile && S_ISDIR(m_status.st_mode))
        m_refusal = FileRefusal::Folder;
    else if (wanted == Wanted::PlainFile && !S_ISREG(m_status.st_mode))
        m_refusal = FileRefusal::NotPlain;
    else
        m_refusal = FileRefusal::None;
}

bool FoundFile::namesHeldFile() const
{
    // The last case is a name that gave no descriptor: it is compared by folder and file name with
    // the companions recorded for the open databases.
    return m_held != HeldKind::None || m_refusal == FileRefusal::HoldsNul
        || (m_fd < 0 && heldKindOf(m_name) != HeldKind::None);
}

int FoundFile::openDescriptor(int flags) const
{
    if (!allowed() || m_fd < 0) {
        errno = EACCES;
        return -1;
    }
    if (const FoundFileHook hook = betweenFindAndOpen().load())
        hook(m_name);
    // The link of an O_PATH descriptor in /proc leads the system to the very file found, whatever
    // now stands at its name.
    int fd;
    do {
        // An O_PATH descriptor proves no right to read or write, so the system checks permissions
        // here and may answer EACCES.
        fd = ::open(procName(m_fd).constData(), flags | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::unique_ptr<QFile> FoundFile::open(QIODevice::OpenMode mode) const
{
    int flags = O_RDONLY;
    if (mode & QIODevice::WriteOnly)
        flags = (mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY;
    // QFile receives a descriptor already open, so truncation has to happen in the system's open;
    // it is asked for only together with writing.
    if ((mode & QIODevice::Truncate) && (mode & QIODevice::WriteOnly))
        flags |= O_TRUNC;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    const int fd = openDescriptor(flags);
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

namespace {

// A file read by position, never past the size it was found with: what it holds beyond (a file
// that grew, or one of /proc that never ends) is not read.
class SizedReader final : public QIODevice {
public:
    SizedReader(int fd, qint64 size)
        : m_fd(fd)
        , m_size(size)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~SizedReader() override
    {
        close();
        ::close(m_fd);
    }
    SizedReader(const SizedReader &) = delete;
    SizedReader &operator=(const SizedReader &) = delete;

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 at = pos();
        // With a size of 10, a read of 4 at position 8 asks for 2 bytes, and one at position 10
        // gives 0, the end.
        const qint64 wanted = std::min(maxSize, m_size - at);
        if (wanted <= 0)
            return 0;
        ssize_t n;
        do {
            n = ::pread(m_fd, data, size_t(wanted), off_t(at));
        } while (n < 0 && errno == EINTR);
        if (n < 0)
            setErrorString(QString::fromLocal8Bit(std::strerror(errno)));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    int m_fd;
    qint64 m_size;
};

} // namespace

std::unique_ptr<QIODevice> FoundFile::openToSize(qint64 bound, FileRefusal *why) const
{
    FileRefusal refusal = allowed() ? FileRefusal::None : m_refusal;
    const qint64 size = qint64(m_status.st_size);
    // A size equal to bound passes. The check precedes the opening, so a file too large is not
    // opened at all.
    if (refusal == FileRefusal::None && size > bound)
        refusal = FileRefusal::TooLarge;
    const int fd = refusal == FileRefusal::None ? openDescriptor() : -1;
    // An errno of 0 would map to None and let a descriptor of -1 through, hence Other.
    if (refusal == FileRefusal::None && fd < 0)
        refusal = refusalOfError(errno) == FileRefusal::None ? FileRefusal::Other : refusalOfError(errno);
    // A probe of a whole entry: some files of /proc read only in entries of 8 bytes. An empty file
    // reads nothing; any other answer is a file that does not say what it holds.
    char probe[8];
    if (refusal == FileRefusal::None && size == 0 && ::pread(fd, probe, sizeof probe, 0) != 0)
        refusal = FileRefusal::NoSizeGiven;
    if (why)
        *why = refusal;
    if (refusal != FileRefusal::None) {
        // Only NoSizeGiven gets here with a descriptor open.
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    return std::make_unique<SizedReader>(fd, size);
}

std::optional<QByteArray> FoundFile::readAll(qint64 bound, FileRefusal *why) const
{
    const std::unique_ptr<QIODevice> file = openToSize(bound, why);
    if (!file)
        return std::nullopt;
    QByteArray bytes(file->size(), Qt::Uninitialized);
    qint64 read = 0;
    // One read may give less than asked. If a file of 100 bytes has shrunk to 60, the loop gets
    // 60, then 0, and the result holds 60 bytes.
    while (read < bytes.size()) {
        const qint64 n = file->read(bytes.data() + read, bytes.size() - read);
        if (n < 0) {
            // openToSize has left None here, which would read as success.
            if (why)
                *why = FileRefusal::Other;
            return std::nullopt;
        }
        if (n == 0)
            break;
        read += n;
    }
    // A file cut short meanwhile gives what it still held.
    bytes.truncate(read);
    return bytes;
}

QByteArray FoundFile::systemName() const
{
    // Tests that something was found, not that it is allowed: a refused file still has a name
    // here, and refusal() tells whether it may be used.
    if (m_fd < 0)
        return {};
    // The library opens the file by this name next.
    if (const FoundFileHook hook = betweenFindAndOpen().load())
        hook(m_name);
    return procName(m_fd);
}

int createNewFile(const QByteArray &path, mode_t permissions, FileRefusal &refusal, int flags)
{
    refusal = FileRefusal::None;
    if (path.isEmpty() || holdsNul(path)) {
        refusal = path.isEmpty() ? FileRefusal::Missing : FileRefusal::HoldsNul;
        errno = path.isEmpty() ? ENOENT : EINVAL;
        return -1;
    }
    const qsizetype slash = path.lastIndexOf('/');
    // For "a/b" the folder is "a", for "/b" it is "/", for "b" it is "."; a path ending in a slash
    // leaves an empty name, refused below.
    const QByteArray folderPath = slash < 0 ? QByteArrayLiteral(".") : slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
    const QByteArray name = slash < 0 ? path : path.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..") {
        refusal = FileRefusal::Folder;
        errno = EISDIR;
        return -1;
    }
    const int folder = ::open(folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat info = {};
    if (folder < 0 || ::fstat(folder, &info) != 0) {
        // Saved because close may change errno, which the caller reads.
        const int error = errno;
        if (folder >= 0)
            ::close(folder);
        refusal = refusalOfError(error);
        errno = error;
        return -1;
    }
    // Compared by the folder's identity and the name, so it works before the file exists.
    if (heldKindOf(FileIdentity {info.st_dev, info.st_ino}, name) != HeldKind::None) {
        ::close(folder);
        refusal = FileRefusal::HeldCompanion;
        errno = EACCES;
        return -1;
    }
    // Made relative to the folder just checked, so renaming the path meanwhile does not lead it
    // elsewhere. A link at the name, even a dangling one, gives EEXIST; permissions are still
    // narrowed by the umask.
    const int fd = ::openat(folder, name.constData(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
        permissions);
    const int error = errno;
    ::close(folder);
    if (fd < 0) {
        refusal = refusalOfError(error);
        errno = error;
    }
    return fd;
}

int createNewFile(const QString &path, mode_t permissions, FileRefusal &refusal, int flags)
{
    if (holdsNul(path)) {
        refusal = FileRefusal::HoldsNul;
        errno = EINVAL;
        return -1;
    }
    return createNewFile(QFile::encodeName(path), permissions, refusal, flags);
}

void setBetweenFindAndOpenHook(FoundFileHook hook)
{
    betweenFindAndOpen().store(hook);
}

} // namespace kelmo::platform
