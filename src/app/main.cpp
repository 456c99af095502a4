#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelmo"));
    // The start-up sequence is not in place yet: the program opens and closes.
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
