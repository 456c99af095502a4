#pragma once

#include "app/frmWait.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <unistd.h>

namespace kelmo::test {

// The pids of the database readers this program started that still run.
inline QList<pid_t> runningReaders()
{
    QList<pid_t> readers;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (line.contains("(kelmo-source)") && fields.value(0) != "Z" && fields.value(1).toInt() == ::getpid())
            readers << pid;
    }
    return readers;
}

// The wait window of a source's reading, shown with its Cancel; null while none is.
inline frmWait *shownSourceWait()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *wait = qobject_cast<frmWait *>(window);
        auto *cancel
            = wait && wait->isVisible() ? wait->findChild<QPushButton *>(QStringLiteral("cmdCancel")) : nullptr;
        if (cancel && cancel->isVisible())
            return wait;
    }
    return nullptr;
}

// A click as the window system delivers it: to the widget's window at the widget's place, so that a
// modal window that blocks that window keeps the click from it.
inline void clickThroughWindowSystem(QWidget &widget)
{
    QWidget *window = widget.window();
    QTest::mouseClick(
        window->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget.mapTo(window, widget.rect().center()));
}

// The user at the wait of a reading that only the user ends: once its window shows, the user acts on
// it (clicks its Cancel, presses Esc...) and the time the reading goes on from then is counted up to
// its bound. Should the reading outlast that bound, or no wait show, `release` lets the source go so
// that the reading ends and the test with it.
class SourceWaitUser {
public:
    SourceWaitUser(std::function<void(frmWait &)> act, std::function<void()> release, int boundMs = 1000)
        : m_act(std::move(act))
        , m_release(std::move(release))
    {
        m_watch.setInterval(10);
        QObject::connect(&m_watch, &QTimer::timeout, [this] { watch(); });
        m_watch.start();
        m_bound.setSingleShot(true);
        m_bound.setInterval(boundMs);
        QObject::connect(&m_bound, &QTimer::timeout, [this] {
            m_outlasted = true;
            m_release();
        });
        m_noWait.setSingleShot(true);
        QObject::connect(&m_noWait, &QTimer::timeout, [this] {
            m_watch.stop();
            m_release();
        });
        m_noWait.start(20000);
    }

    // Called once the command that read returned.
    void readingEnded()
    {
        m_watch.stop();
        m_bound.stop();
        m_noWait.stop();
    }
    bool acted() const { return m_acted; }
    // Whether the reading went on past its bound after the user acted.
    bool outlasted() const { return m_outlasted; }
    // The window the wait window belonged to as it showed: only compared, never used, since it may
    // be gone.
    const QWidget *owner() const { return m_owner; }

private:
    void watch()
    {
        frmWait *wait = shownSourceWait();
        if (!wait)
            return;
        m_watch.stop();
        m_noWait.stop();
        m_acted = true;
        m_owner = wait->parentWidget();
        m_bound.start();
        m_act(*wait);
    }

    std::function<void(frmWait &)> m_act;
    std::function<void()> m_release;
    QTimer m_watch;
    QTimer m_bound;
    QTimer m_noWait;
    const QWidget *m_owner = nullptr;
    bool m_acted = false;
    bool m_outlasted = false;
};

} // namespace kelmo::test
