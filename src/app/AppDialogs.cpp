/*
 * Shows each message pop-up in a frm_Msgbox made for that call, over platform::boxOwner().
 */
#include "AppDialogs.h"

#include "frm_Msgbox.h"
#include "platform/widgets/QtDialogs.h"

namespace kelmo::app {

void AppDialogs::popup(const QString &text, double seconds, int icon, bool hideContinue)
{
    frm_Msgbox box(platform::boxOwner());
    box.Missatge(text, seconds, icon, hideContinue);
}

} // namespace kelmo::app
