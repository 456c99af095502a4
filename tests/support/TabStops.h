#pragma once

#include <QStringList>
#include <QWidget>

namespace kelmo::test {

// The names of the controls of the window that Tab stops at, from the one that has the focus round
// to it again (Qt passes over a control that hands its focus to another).
inline QStringList tabStops(QWidget &window)
{
    QStringList names;
    QWidget *first = window.focusWidget();
    if (!first)
        return names;
    QWidget *next = first;
    for (int steps = 0; next && steps < 5000; ++steps) {
        if (next->window() == &window && next->isVisibleTo(&window) && (next->focusPolicy() & Qt::TabFocus)
            && !next->focusProxy())
            names << next->objectName();
        next = next->nextInFocusChain();
        if (next == first)
            break;
    }
    return names;
}

} // namespace kelmo::test
