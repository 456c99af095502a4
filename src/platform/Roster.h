#pragma once

#include <QString>
#include <QStringList>

namespace kelmo::platform {

// Which computers have a database file open. Each open connection holds a slot in the lock file
// "<database file>.ldb": it writes its computer name into the slot and keeps a lock on the slot's
// bytes while it is open. A slot counts only while its lock is held, so a program that crashed
// leaves no live entry.
class Roster {
public:
    // Takes a free slot; where the lock file cannot be written (a read-only folder) the roster
    // can still be read but lists no slot of this connection.
    Roster(const QString &databasePath, const QString &computerName);
    ~Roster();
    Roster(const Roster &) = delete;
    Roster &operator=(const Roster &) = delete;

    // The computer names of the live slots, this connection's included, in slot order.
    QStringList names() const;
    bool holdsSlot() const { return m_slot >= 0; }

    static constexpr int SlotSize = 64;
    static constexpr int MaxSlots = 255;

private:
    int m_fd = -1;
    int m_slot = -1;
    QString m_computerName;
};

} // namespace kelmo::platform
