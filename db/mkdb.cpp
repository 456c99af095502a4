// Builds a database file from the program's SQL scripts: kelmo-mkdb OUTPUT SCRIPT...
#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first argument is the program's own name, so fewer than three means the output or the
    // scripts are absent; that ends with status 2, a build that throws RuntimeError with 1.
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: kelmo-mkdb OUTPUT SCRIPT...\n");
        return 2;
    }
    try {
        kelmo::platform::Database::createFromScripts(args[1], args.mid(2));
    } catch (const kelmo::platform::RuntimeError &e) {
        std::fprintf(stderr, "kelmo-mkdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
