#pragma once

#include <QString>
#include <QStringList>

namespace kelmo::platform {

// Which computers have a database file open. Each open connection holds a slot in the lock file
// "<database file>.ldb": it writes its computer name into the slot and keeps a lock on the slot's
// bytes while it is open. A slot counts only while its lock is held, so a program that crashed
// leaves no live entry.
//
// The lock file is made with the database file's write permissions and group, so that every user
// who may write the database may also take a slot: a program that cannot take one is seen by
// nobody, and is therefore never the primary connection.
class Roster {
public:
    // Takes a free slot and decides whether this connection is the primary one. Where the lock
    // file cannot be written (a read-only folder, a lock file of another user's making) the
    // roster can still be read but holds no slot of this connection.
    Roster(const QString &databasePath, const QString &computerName);
    ~Roster();
    Roster(const Roster &) = delete;
    Roster &operator=(const Roster &) = delete;

    // The computer names of the live slots, this connection's included, in slot order.
    QStringList names() const;
    bool holdsSlot() const { return m_slot >= 0; }

    // True when this connection took its slot while no other connection held one, whatever computer
    // the other runs on: a second program of this computer (another user, another program folder) is
    // told apart from this one by its slot, not by its name. Taking a slot and reading the others
    // happen under one lock that every opening program takes in turn, so of two programs that start
    // at the same moment exactly one sees the other.
    bool isPrimary() const { return holdsSlot() && m_othersAtOpen.isEmpty(); }
    // The computer names of the other connections that held a slot when this one took its own.
    const QStringList &othersAtOpen() const { return m_othersAtOpen; }

    static constexpr int SlotSize = 64;
    static constexpr int MaxSlots = 255;

private:
    int m_fd = -1;
    int m_slot = -1;
    QString m_computerName;
    QStringList m_othersAtOpen;
};

} // namespace kelmo::platform
