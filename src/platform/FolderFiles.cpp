/*
 * Lists one folder and examines each entry through the open folder's descriptor, then sorts what
 * it keeps. Names that survive decoding to text and encoding back go to one list, the bytes of the
 * others to a second.
 */
#include "FolderFiles.h"

#include <QFile>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmo::platform {

namespace {

struct FolderClose {
    void operator()(DIR *folder) const { ::closedir(folder); }
};

bool endsWithIgnoringCase(const QByteArray &name, const QByteArray &suffix)
{
    // The name must be longer than the suffix: for ".txt", "a.TXT" matches and a file named just
    // ".txt" does not.
    return name.size() > suffix.size() && name.right(suffix.size()).toLower() == suffix.toLower();
}

} // namespace

FolderFiles filesOf(const QString &folder, const QString &suffix)
{
    FolderFiles files;
    const std::unique_ptr<DIR, FolderClose> listed(::opendir(QFile::encodeName(folder).constData()));
    if (!listed)
        return files;
    const QByteArray ending = QFile::encodeName(suffix);
    while (const dirent *entry = ::readdir(listed.get())) {
        const QByteArray name(entry->d_name);
        // Hidden names are left out, as the lists of the program leave them.
        if (name.startsWith('.'))
            continue;
        struct stat info = {};
        if (::fstatat(::dirfd(listed.get()), entry->d_name, &info, 0) != 0)
            continue;
        const bool wanted = S_ISREG(info.st_mode) && endsWithIgnoringCase(name, ending)
            && ::faccessat(::dirfd(listed.get()), entry->d_name, R_OK, 0) == 0;
        const QString text = QFile::decodeName(name);
        // Under UTF-8 a byte 0xFF decodes to a replacement character, which encodes to other
        // bytes, so the text would not lead back to the file.
        if (QFile::encodeName(text) != name) {
            if (wanted || S_ISDIR(info.st_mode))
                files.unnamed << name;
        } else if (wanted) {
            files.names << text;
        }
    }
    std::sort(files.names.begin(), files.names.end(), [](const QString &a, const QString &b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        // Names equal but for case, such as "A.txt" and "a.txt", are ordered by the exact
        // comparison, not by readdir.
        return order != 0 ? order < 0 : a < b;
    });
    std::sort(files.unnamed.begin(), files.unnamed.end());
    return files;
}

} // namespace kelmo::platform
