#pragma once

#include <QApplication>
#include <QCursor>

namespace kelmo::platform {

// The hourglass pointer for the life of the object, however the work that shows it ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace kelmo::platform
