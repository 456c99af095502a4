#include "PageWidth.h"

#include <QEvent>
#include <QScrollBar>
#include <QTextEdit>

namespace kelmo::platform {

PageWidth::PageWidth(QTextEdit *view)
    : QObject(view)
    , m_view(view)
    , m_viewport(view->viewport())
{
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The view wraps at a width it is given, which follows the viewport's while the page is quick to
    // lay out: Qt's own wrap at the widget's width lays the page out again at every change of width.
    m_view->setLineWrapMode(QTextEdit::FixedPixelWidth);
    m_view->setLineWrapColumnOrWidth(m_view->viewport()->width());
    // Seen before the view's own handling of the viewport's resize, which then only sets its scroll
    // bars.
    m_viewport->installEventFilter(this);
}

void PageWidth::takeWidth()
{
    const int width = m_view->viewport()->width();
    if (width != m_view->lineWrapColumnOrWidth())
        m_view->setLineWrapColumnOrWidth(width);
}

void PageWidth::show(const std::function<void()> &give, std::chrono::microseconds layout)
{
    m_follows = true;
    takeWidth(); // before the page is given: nothing is laid out again
    give();
    m_follows = layout < kQuickLayout;
    // A page quick to lay out is laid out whole at once, which costs the window less than the view's
    // steps and their paints, and never more than its preparation measured all of them to cost; a
    // larger one is laid out in the view's steps, as its preparation measured it.
    if (m_follows)
        m_view->document()->size();
}

bool PageWidth::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport's own object is compared, never asked of the view: the viewport outlives the view
    // part of its widget while the widget is destroyed, and tells its filters of that meanwhile.
    if (event->type() == QEvent::Resize && watched == m_viewport && m_follows)
        takeWidth();
    return QObject::eventFilter(watched, event);
}

} // namespace kelmo::platform
