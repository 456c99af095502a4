#pragma once

#include "PlainTip.h"

#include <QLineEdit>

namespace kelmo::platform {

// Shows a name in a box from its start, and whole as the box's tip: the start of a long name says
// whom or what it names, where its end alone would not.
inline void showFromStart(QLineEdit &box, const QString &text)
{
    box.setText(text);
    box.setCursorPosition(0);
    box.setToolTip(plainTip(text));
}

} // namespace kelmo::platform
