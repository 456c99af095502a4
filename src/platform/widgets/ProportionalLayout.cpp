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
    for (const Entry &e : std::as_const(m_entries)) {
        const QRect &d = e.design;
        e.widget->setGeometry(int(std::lround(d.x() + e.left * dw)), int(std::lround(d.y() + e.top * dh)),
            std::max(0, int(std::lround(d.width() + e.width * dw))),
            std::max(0, int(std::lround(d.height() + e.height * dh))));
    }
}

} // namespace kelmo::platform
