#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kelmo::platform {

// Which computers have a database file open. Each program that may write the database holds a slot
// in the lock file "<database file>.ldb" beside the file itself (the database's real path, whatever
// link reached it): it writes its computer name into the slot and keeps a lock on the slot's bytes
// while it is open. A slot counts only while its lock is held, so a program that crashed leaves no
// live entry.
//
// The lock file can be planted by anyone who may create files in the database's folder, so it is
// used only when it is a plain file with no other name, it is opened without following links, and
// the program changes the group and mode only of a lock file it made itself.
//
// The lock file is found by the database's path, so names of the file in other folders (hard links)
// have lock files of their own: the database file itself therefore carries two locks far past any
// data and past the bytes that SQLite locks. One is taken by whoever decides, so that programs
// reaching the file by any name decide in turn; the other is shared by every program that holds a
// slot, so that a program that reached the file by another name is seen as well.
class Roster {
public:
    // Where the program stands after opening, decided once.
    enum class Standing {
        Primary, // the first program on the file
        Secondary, // another program held a slot, of this computer or another
        Reader, // cannot write the database: takes no slot and makes no lock file
        DatabaseRefused, // may write the database, but the system refused to open it for writing
        DecisionBusy, // another program kept the decision lock, on the database file, past the wait
        LocksRefused, // the file system refuses the locks
        OtherUsersLockFile, // a lock file of another user that this user may not write
        NotAFile, // the lock file's name is taken by a link, a FIFO, a folder...
        Full, // every slot is held by another program
        Unwritable, // the lock file cannot be made or written for another reason
    };
    // What stands at the lock file's name when it is not a plain file.
    enum class Obstacle { None, Link, Fifo, Folder, HardLinked, Special };

    // Opens the roster of the database file at databasePath. A program that may write the database
    // takes a free slot and decides whether it is the primary one; one that may not (writer false)
    // touches nothing and is a reader.
    //
    // whileDeciding, when given, runs once the standing is known and before any other program that
    // opens the database decides: the decision lock is still held (when it could be taken), so
    // what it does to the file (open it, put its journal mode back, upgrade it) is done before
    // another program of this kind opens it. What it throws ends the roster and leaves the
    // constructor.
    Roster(const QString &databasePath, const QString &computerName, bool writer,
        const std::function<void(Roster &)> &whileDeciding = {});
    ~Roster();
    Roster(const Roster &) = delete;
    Roster &operator=(const Roster &) = delete;

    Standing standing() const { return m_standing; }
    // True when this program took its slot while no other program held one, whatever computer the
    // other runs on and by whatever name it reached the file: a second program of this computer
    // (another user, another program folder) is told apart by its slot, not by its name. Slots are
    // taken and read under one lock that every opening program takes in turn, so of two programs
    // that start at the same moment exactly one sees the other.
    bool isPrimary() const { return m_standing == Standing::Primary; }
    bool holdsSlot() const { return m_slot >= 0; }

    // The lock file this roster uses or would use: beside the database's real path.
    const QString &lockFilePath() const { return m_lockPath; }
    // For OtherUsersLockFile, the lock file's owner (a user name, or the number when it has none).
    const QString &lockFileOwner() const { return m_owner; }
    // For NotAFile, what stands at the lock file's name.
    Obstacle obstacle() const { return m_obstacle; }
    // For DatabaseRefused, the system's error number (errno) of the refused open; 0 when the
    // database's name no longer led to a plain file.
    int openError() const { return m_openError; }

    // The computer names of the live slots, this connection's included, in slot order.
    QStringList names() const;
    // The computer names of the other connections that held a slot when this one took its own.
    const QStringList &othersAtOpen() const { return m_othersAtOpen; }

    // Runs work, from whileDeciding, while the other programs that open the database wait for it
    // however long it takes (an upgrade), showing the wait window (setBusyWaitObserver) as a wait
    // for a lock does. Only runs work otherwise.
    void holdOthersWhile(const std::function<void()> &work);

    // How long a program waits for another one that is deciding (5 seconds unless set), beside the
    // time the other one says it works.
    static void setDecisionWait(int milliseconds);

    static constexpr int SlotSize = 64;
    static constexpr int MaxSlots = 255;

private:
    void open(
        const QString &databasePath, const QString &computerName, const std::function<void(Roster &)> &whileDeciding);
    void end();
    std::optional<Standing> openLockFile();
    Standing takeSlot(const QString &computerName);

    Standing m_standing = Standing::Reader;
    Obstacle m_obstacle = Obstacle::None;
    int m_database = -1; // the database file itself, for the decision and presence locks
    int m_fd = -1; // the lock file
    quint64 m_held = 0; // the lock file counted among the files nothing else may open
    int m_slot = -1;
    int m_openError = 0;
    bool m_deciding = false; // the decision lock is held
    QByteArray m_lockName; // the lock file's path as the system's bytes
    QString m_lockPath; // and as text, to be shown
    QString m_owner;
    QString m_computerName;
    QStringList m_othersAtOpen;
};

} // namespace kelmo::platform
