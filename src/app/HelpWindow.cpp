/*
 * Shows help pages in one window, kept behind a guarded pointer that showPage fills and that
 * instance and closeAll read. Closing the window deletes it, which turns the pointer null, so a
 * later showPage builds and centres a new one; a window still open keeps its place and just
 * changes page.
 */
#include "HelpWindow.h"

#include "Twips.h"
#include "core/LanguageTexts.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace kelmo::app {

namespace {

QPointer<HelpWindow> &theWindow()
{
    static QPointer<HelpWindow> window;
    return window;
}

} // namespace

HelpWindow::HelpWindow()
    : QWidget(nullptr, Qt::Window)
    , m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The help alone does not keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(px(9000), px(9000));
    // The title follows every page change, links included, since a page's title is known only once
    // its document is loaded; a page without one shows the program's name.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Kelmo") : title);
    });
}

HelpWindow *HelpWindow::showPage(const QString &path)
{
    QPointer<HelpWindow> &window = theWindow();
    if (!window) {
        window = new HelpWindow();
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            window->move(screen->availableGeometry().center() - window->rect().center());
    }
    window->open(path);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

HelpWindow *HelpWindow::instance()
{
    return theWindow();
}

void HelpWindow::closeAll()
{
    if (HelpWindow *window = theWindow())
        window->close();
}

void HelpWindow::open(const QString &path)
{
    if (!QFileInfo(path).isFile()) {
        m_browser->setPlainText(textosIdioma().Item(QStringLiteral("HelpWindow.noTrobada")).arg(path));
        // Plain text does not emit sourceChanged, so without this line the title of the last page
        // would stay above the message.
        setWindowTitle(QStringLiteral("Kelmo"));
        return;
    }
    m_browser->setSource(QUrl::fromLocalFile(path));
}

QString HelpWindow::page() const
{
    return m_browser->source().toLocalFile();
}

} // namespace kelmo::app
