#pragma once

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

// What a path names as the system resolves it when it opens or makes a file there: its folders and
// the links among them are walked by the system itself, in its own order (a link to a folder
// followed by ".." leads where the system goes, not where the text would), and a link at its end is
// followed to where its target leads, present or not. Every comparison of a path with another file
// goes through here. A path naming a file that is not a link costs one call to the system; its
// folder is looked up only when asked for.
class ResolvedPath {
public:
    explicit ResolvedPath(const QString &path);

    // False when the system refuses the path outright: a part of it that is no folder or may not be
    // searched, links that loop, an empty path. A missing folder leaves folder() empty.
    bool leadsSomewhere() const { return m_leads; }
    // The file the path names, when one stands there.
    const std::optional<FileIdentity> &file() const { return m_file; }
    // How many names that file has.
    nlink_t names() const { return m_names; }
    // The name the file has, or would be made under, in its folder.
    QStringView name() const;
    // That folder, by identity; looked up on the first call only.
    const std::optional<FileIdentity> &folder() const;

private:
    QString m_path;
    qsizetype m_slash = -1;
    bool m_leads = false;
    std::optional<FileIdentity> m_file;
    nlink_t m_names = 0;
    mutable std::optional<std::optional<FileIdentity>> m_folder;
};

// True when both paths name one file that stands, by whatever names or links.
bool isSameFile(const QString &first, const QString &second);

// Counts the database file at path as open by one more connection of this process, with the
// files SQLite keeps beside it: companions are their names as SQLite makes them, whether they
// exist now or not. Answers the token that releaseDatabaseFile takes; 0 when the path names no file.
quint64 holdDatabaseFile(const QString &path, const QStringList &companions);
void releaseDatabaseFile(quint64 token);

// True when the path names, by whatever name or link, a database file that a connection of this
// process has open, or one of the files SQLite keeps beside it, present or still to come. False
// for an empty path.
bool isHeldDatabaseFile(const QString &path);

// Which of them the path names: a database file itself, which SQLite may open again beside its
// connection, or a file SQLite keeps beside one, which nothing else may open.
enum class HeldKind { None, Database, Companion };
HeldKind heldKindOf(const QString &path);
// The same for a file that stands, by the identity the system gave for it (as fstat of a
// descriptor opened with O_PATH, which opens nothing of the file and drops no lock).
HeldKind heldKindOf(const FileIdentity &file);

// A descriptor of a database file that the roster no longer needs, kept open for the next roster
// of the same file in this process. A child process that inherited one leaves it alone.
void parkDatabaseDescriptor(int fd);
// The parked descriptor of this process of the file with that device and inode, taken out of the
// park; -1 for none.
int takeParkedDatabaseDescriptor(dev_t device, ino_t inode);

} // namespace kelmo::platform
