// Holds a roster slot of a database file for the roster tests: roster_probe DATABASE NAME.
// Prints "ready" once the slot is held, then keeps it until its standard input closes.
#include "platform/Roster.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    kelmo::platform::Roster roster(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    std::printf(roster.holdsSlot() ? "ready\n" : "no slot\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) { }
    return 0;
}
