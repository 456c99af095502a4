#pragma once

#include "platform/widgets/QtDialogs.h"

namespace kelmo::app {

// The program's dialogs service: the Qt boxes and pickers, with the message pop-up shown by
// frm_Msgbox over the active window.
class AppDialogs : public platform::QtDialogs {
public:
    void popup(const QString &text, double seconds, int icon, bool hideContinue) override;
};

} // namespace kelmo::app
