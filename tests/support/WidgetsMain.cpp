#include <QApplication>
#include <gtest/gtest.h>

// Tests of windows and widgets need a QApplication; they run it on the offscreen platform, also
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
