#include "platform/Dialogs.h"

#include "platform/RuntimeError.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

using namespace kelmo::platform;

namespace {

// Without a service nobody sees a box: a question must not pass for answered with its default.
TEST(DialogsTest, WithNoServiceInstalledABoxIsAnError)
{
    setDialogs(nullptr);
    try {
        dialogs().message(QStringLiteral("Delete?"), MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes);
        ADD_FAILURE() << "the question was answered";
    } catch (const RuntimeError &e) {
        EXPECT_EQ(e.number(), ErrorNumber::NoDialogs);
    }
    EXPECT_THROW(dialogs().openFile(QStringLiteral("Open"), QString(), QString()), RuntimeError);

    ScriptedDialogs &installed = installScriptedDialogs();
    EXPECT_EQ(&dialogs(), &installed);
    setDialogs(nullptr);
}

} // namespace
