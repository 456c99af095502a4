// A program that reads the database given through its reader, as the windows do, waiting up to a
// minute for another program's lock: for a test to end it while its reader waits.
//   source_probe PATH [copy]   names the tables of the database, or copies it
#include "platform/DatabaseFile.h"
#include "platform/FoundFile.h"
#include "platform/SourceReader.h"

#include <QCoreApplication>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2 && argc != 3)
        return 2;
    kelmo::platform::setBusyTimeout(60000);
    const QString path = QString::fromLocal8Bit(argv[1]);
    try {
        const kelmo::platform::FoundFile found(path);
        if (argc == 3)
            kelmo::platform::copySource(found, path);
        else
            kelmo::platform::sourceTables(found, path);
    } catch (const std::exception &) {
        return 1;
    }
    return 0;
}
