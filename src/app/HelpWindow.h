#pragma once

#include <QWidget>

class QTextBrowser;

namespace kelmo::app {

// The window that shows the program's help pages (HTML files under resource/help/), with their
// links followed inside it. One window serves the whole run; it belongs to no other window.
class HelpWindow : public QWidget {
    Q_OBJECT

public:
    // Shows the page in the help window, making the window when there is none, and brings it up.
    static HelpWindow *showPage(const QString &path);
    // The help window, or null when none is open.
    static HelpWindow *instance();
    // Closes the help window, when one is open.
    static void closeAll();

    QString page() const;

private:
    HelpWindow();
    void open(const QString &path);

    QTextBrowser *m_browser;
};

} // namespace kelmo::app
