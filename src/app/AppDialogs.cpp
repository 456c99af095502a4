#include "AppDialogs.h"

#include "frm_Msgbox.h"

#include <QApplication>

namespace kelmo::app {

void AppDialogs::popup(const QString &text, double seconds, int icon, bool hideContinue)
{
    frm_Msgbox box(QApplication::activeWindow());
    box.Missatge(text, seconds, icon, hideContinue);
}

} // namespace kelmo::app
