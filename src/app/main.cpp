#include "AppDialogs.h"
#include "InstanceLock.h"
#include "core/MessageTexts.h"
#include "frmSplash.h"
#include "model/record/iso19115.h"
#include "platform/Database.h"
#include "platform/SourceReader.h"
#include "platform/widgets/Application.h"

#include <memory>

int main(int argc, char *argv[])
{
    kelmo::platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelmo"));
    QApplication::setApplicationVersion(QStringLiteral(KELMO_VERSION));
    kelmo::platform::setDialogs(std::make_unique<kelmo::app::AppDialogs>());
    // A copy of a source whose program was ended before it removed it goes now.
    kelmo::platform::removeLeftoverSourceCopies();

    auto *splash = new kelmo::frmSplash();
    splash->setAttribute(Qt::WA_DeleteOnClose);
    int result = 0;
    if (splash->Form_Load())
        result = app.exec();

    // The database closes while Qt is still there to close it.
    if (const auto &globals = kelmo::objecteArrel().globals; globals && globals->conn)
        globals->conn->close();
    kelmo::app::releaseInstanceLock();
    return kelmo::startupFailed() ? 1 : result;
}
