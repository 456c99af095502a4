// Holds a roster slot of a database file for the roster tests:
//   roster_probe DATABASE NAME [--other-user] [--wait]
// It opens the roster as the program does: as a writer only where it may write the database.
// --other-user runs as another user (nobody) where this one is the superuser, whom file modes do
// not stop; --wait opens the roster only once a line arrives on standard input, so that a test
// can start several probes at the same moment. Prints where it stands once the roster is open
// ("primary", "secondary", "reader", "not a file: fifo"...), then keeps it until its standard input
// closes.
#include "platform/DatabaseFile.h"
#include "platform/Roster.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

using kelmo::platform::Roster;

namespace {

bool becomeAnotherUser()
{
    if (geteuid() != 0)
        return true;
    const passwd *nobody = getpwnam("nobody");
    return nobody && setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
}

const char *standingName(const Roster &roster)
{
    switch (roster.standing()) {
    case Roster::Standing::Primary:
        return "primary";
    case Roster::Standing::Secondary:
        return "secondary";
    case Roster::Standing::Reader:
        return "reader";
    case Roster::Standing::DatabaseRefused:
        return "database refused";
    case Roster::Standing::DecisionBusy:
        return "decision busy";
    case Roster::Standing::LocksRefused:
        return "locks refused";
    case Roster::Standing::OtherUsersLockFile:
        return "lock file of another user";
    case Roster::Standing::Full:
        return "full";
    case Roster::Standing::Unwritable:
        return "unwritable";
    case Roster::Standing::NotAFile:
        break;
    }
    switch (roster.obstacle()) {
    case Roster::Obstacle::Link:
        return "not a file: link";
    case Roster::Obstacle::Fifo:
        return "not a file: fifo";
    case Roster::Obstacle::Folder:
        return "not a file: folder";
    case Roster::Obstacle::HardLinked:
        return "not a file: hard link";
    case Roster::Obstacle::Special:
    case Roster::Obstacle::None:
        break;
    }
    return "not a file: special";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    bool wait = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--other-user") == 0 && !becomeAnotherUser()) {
            std::printf("cannot change user\n");
            return 3;
        }
        wait = wait || std::strcmp(argv[i], "--wait") == 0;
    }
    for (int c = 0; wait && c != '\n' && c != EOF;)
        c = std::getchar();
    const QString database = QString::fromLocal8Bit(argv[1]);
    const bool writer = kelmo::platform::writeAccess(database) == kelmo::platform::WriteAccess::Writable;
    const Roster roster(database, QString::fromLocal8Bit(argv[2]), writer);
    std::printf("%s\n", standingName(roster));
    std::fflush(stdout);
    while (std::getchar() != EOF) { }
    return 0;
}
