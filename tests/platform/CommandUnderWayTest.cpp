#include "platform/CommandUnderWay.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace kelmo::platform;

namespace {

// What the event loop carries out of the deletions asked, as it does once control is back in it.
void deliverDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window and the window that holds it, both closed during a command of the window's, their
// deletions asked as a close with WA_DeleteOnClose asks them: they stay until the command has
// returned, and then go, whatever still waited for the window and even when the deletion Qt
// carries out meets a command of the window begun again.
TEST(CommandUnderWayTest, AWindowClosedDuringItsCommandGoesOnceTheCommandsReturned)
{
    const struct {
        const char *name;
        bool eventWaits; // an event posted to each window is still waiting as the command returns
        bool commandAgain; // a command of the window begins before the deletion is carried out
    } cases[] = {
        {"nothing else waits for the window", false, false},
        {"an event still waits for each window", true, false},
        {"a command of the window begins again before the deletion", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QPointer<QObject> holder(new QObject);
        const QPointer<QObject> window(new QObject(holder));
        {
            const CommandUnderWay command(window);
            window->deleteLater();
            holder->deleteLater();
            deliverDeletions();
            ASSERT_TRUE(window) << "the window went under its command";
            ASSERT_TRUE(holder) << "the holder went under the window's command";
            if (c.eventWaits) {
                QCoreApplication::postEvent(window, new QEvent(QEvent::User));
                QCoreApplication::postEvent(holder, new QEvent(QEvent::User));
            }
        }
        std::optional<CommandUnderWay> again;
        if (c.commandAgain) {
            again.emplace(window);
            deliverDeletions();
            EXPECT_TRUE(window) << "the window went under the command begun again";
            EXPECT_TRUE(holder) << "the holder went under the command begun again";
            again.reset();
        }
        deliverDeletions();
        EXPECT_FALSE(window) << "the window stayed";
        EXPECT_FALSE(holder) << "the holder stayed";
        delete holder.data();
    }
}

} // namespace
