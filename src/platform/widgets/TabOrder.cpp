#include "TabOrder.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>

namespace kelmo::platform {

namespace {

// A control that takes focus as one piece: its inner widgets keep their own order. Tab pages and
// scrolled panes hold controls of their own and are walked into.
bool isLeaf(const QWidget *widget)
{
    if (qobject_cast<const QTabWidget *>(widget) || qobject_cast<const QScrollArea *>(widget))
        return false;
    if (qobject_cast<const QAbstractScrollArea *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget) || widget->focusProxy())
        return true;
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->layout();
}

class Collector {
public:
    QList<QWidget *> controls;

    void widget(QWidget *widget)
    {
        if (!widget || widget->isWindow() || m_seen.contains(widget))
            return;
        m_seen.insert(widget);
        if (isLeaf(widget)) {
            controls.append(widget);
            return;
        }
        if (widget->focusPolicy() & Qt::TabFocus && !widget->focusProxy())
            controls.append(widget); // a box that can be ticked, before what it holds
        children(widget);
    }

    void children(QWidget *widget)
    {
        m_seen.insert(widget);
        if (QLayout *own = widget->layout())
            layout(own);
        // What no layout places, in reading order.
        QList<QWidget *> loose;
        for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!m_seen.contains(child) && !child->isWindow())
                loose.append(child);
        std::stable_sort(loose.begin(), loose.end(), [](const QWidget *a, const QWidget *b) {
            const QPoint pa = a->geometry().topLeft();
            const QPoint pb = b->geometry().topLeft();
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        for (QWidget *child : loose)
            this->widget(child);
    }

    void layout(QLayout *layout)
    {
        QList<int> order;
        for (int i = 0; i < layout->count(); ++i)
            order.append(i);
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            const auto cell = [grid](int index) {
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(index, &row, &column, &rows, &columns);
                return std::pair {row, column};
            };
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cell(a) < cell(b); });
        }
        for (const int index : order) {
            QLayoutItem *item = layout->itemAt(index);
            if (QWidget *placed = item->widget())
                widget(placed);
            else if (QLayout *inner = item->layout())
                this->layout(inner);
        }
    }

private:
    QSet<QWidget *> m_seen;
};

// A window's command stands apart from its fields: no field lies below it, and no box to type in
// or choose from lies beside it on its row. A button beside such a box (a ">>" that opens the
// box's list) belongs to that box; one beside options may still be the window's.
bool isWindowCommand(QWidget *window, const QList<QWidget *> &controls, QWidget *button)
{
    const QRect place(button->mapTo(window, QPoint()), button->size());
    for (QWidget *control : controls) {
        if (qobject_cast<QPushButton *>(control))
            continue;
        const QRect field(control->mapTo(window, QPoint()), control->size());
        const bool over = field.left() < place.right() && place.left() < field.right();
        const bool box = qobject_cast<QLineEdit *>(control) || qobject_cast<QComboBox *>(control)
            || qobject_cast<QAbstractSpinBox *>(control);
        const bool beside = box && field.top() < place.bottom() && place.top() < field.bottom();
        if ((over && field.bottom() > place.top()) || beside)
            return false;
    }
    return true;
}

} // namespace

QList<QWidget *> tabOrderByLayout(QWidget *window)
{
    Collector collector;
    collector.children(window);
    // The buttons that stand apart from the fields (the window's commands) come last, in reading order.
    QList<QWidget *> fields, commands;
    for (QWidget *control : std::as_const(collector.controls)) {
        if (qobject_cast<QPushButton *>(control) && isWindowCommand(window, collector.controls, control))
            commands.append(control);
        else
            fields.append(control);
    }
    std::stable_sort(commands.begin(), commands.end(), [window](QWidget *a, QWidget *b) {
        const QPoint pa = a->mapTo(window, QPoint());
        const QPoint pb = b->mapTo(window, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return fields + commands;
}

void orderTabsByLayout(QWidget *window)
{
    Collector collector;
    collector.controls = tabOrderByLayout(window);
    for (qsizetype i = 1; i < collector.controls.size(); ++i)
        QWidget::setTabOrder(collector.controls[i - 1], collector.controls[i]);
    if (window->focusWidget())
        return;
    for (QWidget *control : std::as_const(collector.controls)) {
        if ((control->focusPolicy() & Qt::TabFocus) && control->isEnabled() && control->isVisibleTo(window)) {
            control->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace kelmo::platform
