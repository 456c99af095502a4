// Holds a roster slot of a database file for the roster tests:
//   roster_probe DATABASE NAME [--other-user] [--wait]
// --other-user runs as another user (nobody) where this one is the superuser, whom file modes do
// not stop; --wait opens the roster only once a line arrives on standard input, so that a test
// can start several probes at the same moment. Prints "primary", "secondary" or "no slot" once
// the roster is open, then keeps it until its standard input closes.
#include "platform/Roster.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace {

bool becomeAnotherUser()
{
    if (geteuid() != 0)
        return true;
    const passwd *nobody = getpwnam("nobody");
    return nobody && setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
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
    kelmo::platform::Roster roster(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    std::printf(!roster.holdsSlot() ? "no slot\n" : roster.isPrimary() ? "primary\n" : "secondary\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) { }
    return 0;
}
