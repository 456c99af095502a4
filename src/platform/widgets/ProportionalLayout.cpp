#include "ProportionalLayout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace kelmo::platform {

ProportionalLayout::ProportionalLayout(QWidget *window, QSize designSize)
    : m_window(window)
    , m_design(designSize)
{
}

void ProportionalLayout::add(QWidget *widget, QRect design, double left, double top, double width, double height)
{
    m_entries.append({widget, design, left, top, width, height});
}

void ProportionalLayout::relayout()
{
    const double dw = m_window->width() - m_design.width();
    const double dh = m_window->height() - m_design.height();
    QList<QRect> planned;
    planned.reserve(m_entries.size());
    for (const Entry &e : std::as_const(m_entries)) {
        const QRect &d = e.design;
        planned.append(QRect(int(std::lround(d.x() + e.left * dw)), int(std::lround(d.y() + e.top * dh)),
            std::max(0, int(std::lround(d.width() + e.width * dw))),
            std::max(0, int(std::lround(d.height() + e.height * dh)))));
        e.widget->setGeometry(planned.last());
    }
    // A widget that cannot be as narrow as planned (a date box as wide as its longest date) moves
    // what stands after it on its row to the right by as much, so that a label is never drawn over
    // the field before it. Widgets are taken from left to right, so that moves add up along a row.
    QList<qsizetype> order(m_entries.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return planned[a].x() < planned[b].x(); });
    QList<int> moved(m_entries.size(), 0);
    for (const qsizetype j : std::as_const(order)) {
        const QWidget *widget = m_entries[j].widget;
        for (const qsizetype k : std::as_const(order)) {
            if (k == j || planned[k].x() >= planned[j].x())
                break;
            const QWidget *before = m_entries[k].widget;
            const int excess = before->width() - planned[k].width();
            const bool sameRow = planned[k].top() < planned[j].bottom() && planned[j].top() < planned[k].bottom();
            if (before->parentWidget() == widget->parentWidget() && sameRow && (excess > 0 || moved[k] > 0)
                && planned[k].right() < planned[j].left() + 2)
                moved[j] = std::max(moved[j], moved[k] + std::max(0, excess));
        }
        if (moved[j] > 0)
            m_entries[j].widget->move(planned[j].topLeft() + QPoint(moved[j], 0));
    }
}

} // namespace kelmo::platform
