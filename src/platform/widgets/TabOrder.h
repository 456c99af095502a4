#pragma once

#include <QList>

class QWidget;

namespace kelmo::platform {

// Sets the Tab order of a window's controls to follow its layout: the controls of a layout in the
// order they are laid out (a grid by rows, then columns), a box's controls before what follows it,
// and controls placed without a layout from top to bottom and left to right; the push buttons with
// no field below them and no box beside them on their row (the window's commands) last, in
// reading order. Where no control has
// the focus yet, the first one that can take it gets it, so that Tab starts from the beginning.
void orderTabsByLayout(QWidget *window);
// The order orderTabsByLayout gives the window's controls.
QList<QWidget *> tabOrderByLayout(QWidget *window);

} // namespace kelmo::platform
