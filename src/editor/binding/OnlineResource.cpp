/*
 * Runs the online-resource dialog on a collection and adds a list row for a resource that the user
 * created there.
 */
#include "OnlineResource.h"

#include "EditorView.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "dialogs/frm_CI_OnlineResource.h"
#include "editor/frm_MD_Metadata.h"

#include <QListWidget>

namespace kelmo {

void Funcions_Distribution::DAddOnlineResource(
    frm_MD_Metadata &editor, const OnlineResourceCollectionPtr &orCol, const OnlineResourcePtr &orToShow)
{
    trapErrors("Funcions_Distribution.DAddOnlineResource()", [&] {
        const int before = orCol->Count();
        frm_CI_OnlineResource dialog(&editor);
        dialog.Form_Inicialitza(orCol, orToShow);
        dialog.exec();
        // The count, not the result of exec, tells whether something was added. Items are numbered
        // from 1: with 2 before and 3 after, Item(3) is the new one.
        if (orCol->Count() <= before)
            return;
        const QString linkage = orCol->Item(orCol->Count())->LINKAGE;
        binding::need<QListWidget>(editor, QStringLiteral("lst_D_OnLine"))
            .addItem(linkage.isEmpty() ? uiText("frm_MD_Metadata.senseEnllac") : linkage);
    });
}

} // namespace kelmo
