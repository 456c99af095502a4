#include <QCoreApplication>
#include <gtest/gtest.h>

// The model and platform tests run headless on a QCoreApplication.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
