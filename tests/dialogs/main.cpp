#include <QApplication>
#include <gtest/gtest.h>

// The windows of the program need a QApplication; the tests run it on the offscreen platform, also
// when the build lists them.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelmo"));
    return RUN_ALL_TESTS();
}
