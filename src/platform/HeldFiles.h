#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <sys/types.h>

// The files this process holds open for its databases, in one place. Closing any descriptor of a
// file drops every lock the process holds on it, SQLite's too: while a connection is open, its
// database file and the files SQLite keeps beside it (the rollback journal, and in WAL mode the log
// and the shared-memory file where its locks live) are opened by SQLite alone, and the roster's
// descriptors of database files are never closed while the program runs.
namespace kelmo::platform {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

// What a path names as the system resolves it when it opens or makes a file there. A path is its
// bytes: a name given as text is taken as the bytes Qt opens for it (QFile::encodeName), and the
// targets of links are read and followed as the bytes they hold, whatever their encoding. Its
// folders and the links among them are walked by the system itself, in its own order (a link to a
// folder followed by ".." leads where the system goes, not where the text would); a link at its end
// is followed to where its target leads, present or not, from a descriptor of the link's own folder,
// so that no joined text of folder and target has to fit the system's limit of a path's length.
// Every comparison of a path with another file goes through here. A path naming a file that is not
// a link costs one call to the system; its folder is looked up only when asked for.
class ResolvedPath {
public:
    explicit ResolvedPath(const QString &path);
    explicit ResolvedPath(const QByteArray &path);

    // False when the system refuses the path outright: a part of it that is no folder or may not be
    // searched, links that loop or too many of them, an empty path, a NUL in it. A missing folder
    // leaves folder() empty.
    bool leadsSomewhere() const { return m_leads; }
    // Why it leads nowhere, as the system says it (ELOOP for a loop or too many links, EINVAL for a
    // NUL in the path); 0 when it leads somewhere.
    int failure() const { return m_failure; }
    // The file the path names, when one stands there.
    const std::optional<FileIdentity> &file() const { return m_file; }
    // How many names that file has.
    nlink_t names() const { return m_names; }
    // The name the file has, or would be made under, in its folder.
    const QByteArray &name() const { return m_name; }
    // That folder, by identity; looked up on the first call only.
    const std::optional<FileIdentity> &folder() const;

private:
    void resolve(const QByteArray &path);

    QByteArray m_name;
    // The folder as the path names it, while it is still to be looked up.
    QByteArray m_folderPath;
    bool m_leads = false;
    int m_failure = 0;
    std::optional<FileIdentity> m_file;
    nlink_t m_names = 0;
    mutable std::optional<std::optional<FileIdentity>> m_folder;
};

// True when a path holds a NUL: the system would open only the part before it, so such a path is
// refused before anything looks at it.
bool holdsNul(const QString &path);
bool holdsNul(const QByteArray &path);

// The path of the file a path names with every link followed, as the system's bytes: where the
// file does not stand, that of its folder and its name there. Empty when not even its folder stands.
QByteArray realPathOf(const QByteArray &path);

// True when both paths name one file that stands, by whatever names or links.
bool isSameFile(const QString &first, const QString &second);

// Counts the database file at path as open by one more connection of this process, with the
// files SQLite keeps beside it: companions are their names as SQLite makes them, whether they
// exist now or not. Answers the token that releaseDatabaseFile takes; 0 when the path names no file.
quint64 holdDatabaseFile(const QByteArray &path, const QList<QByteArray> &companions);
quint64 holdDatabaseFile(const QString &path, const QStringList &companions);
void releaseDatabaseFile(quint64 token);

// The files this process holds, by identity, as bytes that holdDescribedFiles takes in a process it
// starts to read files for it, so that that process refuses the same files.
QByteArray describeHeldFiles();
void holdDescribedFiles(const QByteArray &description);

// Which of them the path names: a database file itself, which SQLite may open again beside its
// connection, or a file SQLite keeps beside one, which nothing else may open. A path holding a NUL
// is answered as such before anything is looked at: whatever it names, nothing may open it.
enum class HeldKind { None, Database, Companion, HoldsNul };
HeldKind heldKindOf(const QString &path);
HeldKind heldKindOf(const QByteArray &path);
// The same for a file that stands, by the identity the system gave for it (as fstat of a
// descriptor opened with O_PATH, which opens nothing of the file and drops no lock).
HeldKind heldKindOf(const FileIdentity &file);
// The same for a name still to be made in a folder known by its identity: Companion when SQLite
// keeps, or will keep, a file of that name there beside a database this program has open.
HeldKind heldKindOf(const FileIdentity &folder, const QByteArray &name);

// True when the path names, by whatever name or link, a database file that a connection of this
// process has open, or one of the files SQLite keeps beside it, present or still to come; and for
// a path holding a NUL. False for an empty path.
bool isHeldDatabaseFile(const QString &path);
bool isHeldDatabaseFile(const QByteArray &path);

// A descriptor of a database file that the roster no longer needs, kept open for the next roster
// of the same file in this process. A child process that inherited one leaves it alone.
void parkDatabaseDescriptor(int fd);
// The parked descriptor of this process of the file with that device and inode, taken out of the
// park; -1 for none.
int takeParkedDatabaseDescriptor(dev_t device, ino_t inode);

} // namespace kelmo::platform
