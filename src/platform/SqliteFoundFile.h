#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

// SQLite opens a database by a name and walks that name again itself, as it does each time it
// looks for the journal, the log and the shared memory beside it: between the look at a file and
// SQLite's opening, another user who can change a folder or a link on the path could make it open
// another file (one of the open database's own, whose close would drop this process's locks), or a
// FIFO that never answers. A database file found once (FoundFile) is handed to SQLite as a name of
// its own that only a SQLite system of files of this program resolves: the database itself is
// opened through the descriptor that found it, and the files beside it are looked up by their names
// in the folder it was found in, through that folder's descriptor, never through a link, never a
// FIFO or a device, and never one of the files this process holds open for its databases.
namespace kelmo::platform {

class FoundFile;

class SqliteFoundFile {
public:
    // Makes SQLite's own files answer such names; done once, before the first connection of the
    // process, as SQLite asks of a change to how its files are opened.
    static void install();

    // The file that `systemName` (FoundFile::systemName) leads to, which must still stand under its
    // name in its folder. Check valid() before use.
    explicit SqliteFoundFile(const QByteArray &systemName);
    ~SqliteFoundFile();
    SqliteFoundFile(const SqliteFoundFile &) = delete;
    SqliteFoundFile &operator=(const SqliteFoundFile &) = delete;

    // False when the file is no longer at a name in a folder (removed, or another file put at its
    // name since it was found): error() says why as an errno.
    bool valid() const { return m_error == 0; }
    int error() const { return m_error; }
    // The address to give SQLite (with its URI option on), read-only or for reading and writing.
    QString uri(bool readOnly) const;
    // The name SQLite knows the file by, and the names of the files it keeps beside it.
    const QByteArray &name() const { return m_name; }

private:
    // The folder the file was found in, kept open while SQLite may look for files in it.
    std::unique_ptr<FoundFile> m_folder;
    int m_error = 0;
    QByteArray m_name;
};

} // namespace kelmo::platform
