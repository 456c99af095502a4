#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

namespace kelmo::platform {

// Keeps child widgets placed in proportion as their window grows: each registered widget has a
// design geometry within the window's design size, and on every re-layout gets, of the window's
// growth beyond that size, the declared shares added to its left, top, width and height.
class ProportionalLayout {
public:
    ProportionalLayout(QWidget *window, QSize designSize);

    void add(QWidget *widget, QRect design, double left, double top, double width, double height);
    void relayout();

    QSize designSize() const { return m_design; }

private:
    struct Entry {
        QWidget *widget;
        QRect design;
        double left, top, width, height;
    };

    QWidget *m_window;
    QSize m_design;
    QList<Entry> m_entries;
};

} // namespace kelmo::platform
