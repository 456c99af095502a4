#include "platform/widgets/Application.h"

#include <gtest/gtest.h>

// Tests of windows and widgets need the program's application; they run it on the offscreen
// platform, also when the build lists them. A test program built with KELMO_TEST_SCREEN gets that screen (a
// configuration of the offscreen platform) in place of its default one of 800 x 800.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef KELMO_TEST_SCREEN
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" KELMO_TEST_SCREEN);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    kelmo::platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelmo"));
    return RUN_ALL_TESTS();
}
