/*
 * Runs the buttons and the online list of the distribution tab. connectDistribution ties each
 * control to its handler, and the handlers change the model at once and then the control that
 * shows it, without waiting for the tab's update. Objects go to the contact and medium dialogs and
 * come back through a TravellerObject. Rows of lst_D_OnLine count from 0 and resources from 1, so
 * the list and the collection must stay in the same order.
 */
#include "Commands.h"
#include "Distribution.h"
#include "EditorView.h"
#include "OnlineResource.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/TravellerObject.h"
#include "dialogs/frm_CI_ResponsibleParty.h"
#include "dialogs/frm_MD_Medium.h"
#include "editor/fields/Fillers.h"
#include "editor/frm_MD_Metadata.h"
#include "model/identification/MD_Distribution.h"
#include "model/record/md_metadata.h"
#include "platform/Dialogs.h"
#include "platform/widgets/ChosenRow.h"
#include "platform/widgets/ShownFromStart.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kelmo {

using binding::need;

namespace {

// Only a Yes lets the caller go on; whatever else the dialog returns leaves the record as it was.
bool confirmed(const QString &question)
{
    return platform::dialogs().message(
               question, platform::MessageIcon::Question, platform::MessageButtons::YesNo, platform::MessageAnswer::No)
        == platform::MessageAnswer::Yes;
}

void b_D_OpenDistributorContactDetail_Click(frm_MD_Metadata &editor)
{
    const GlobalsPtr &globals = editor.context().globals();
    const DistributorPtr distributor = Funcions_Distribution::firstDistributor(editor);
    TravellerObject holder;
    holder.setObject(distributor->distributorContact);
    // The directory is shared: another computer's copy of the program may only choose from it.
    frm_CI_ResponsibleParty directory(&editor, globals);
    // When the directory cannot be prepared it is not opened, and the contact stays.
    if (!directory.Form_Inicialitza(holder, true, !globals->connexioSecundaria))
        return;
    directory.exec();
    const ResponsiblePartyPtr chosen = holder.getObject<CI_ResponsibleParty>();
    // The comparison is of pointers: getting the same object back means no other party was chosen,
    // so neither the model nor the box is touched.
    if (!chosen || chosen == distributor->distributorContact)
        return;
    // The role shown stays selected: the tab's update gives it to the new contact.
    distributor->distributorContact = chosen;
    platform::showFromStart(
        need<QLineEdit>(editor, QStringLiteral("txt_D_DistributorContact")), chosen->getDescription());
}

// Takes away the distributor's contact, not the distributor: its transfer options, formats and
// order processes stay.
void b_D_DeleteDistributor_Click(frm_MD_Metadata &editor)
{
    const GlobalsPtr &globals = editor.context().globals();
    const auto &distributors = *editor.context().dataset->distributionInfo->distributor;
    // The collection is read directly, since firstDistributor would append an empty distributor
    // just for asking. A contact with id 0 counts as none. The count is tested first because
    // Item(1) needs an entry.
    if (distributors.Count() == 0 || distributors.Item(1)->distributorContact->id == 0) {
        platform::dialogs().popup(uiText("MB051"), 2, 2, false);
        return;
    }
    if (!confirmed(uiText("MB050")))
        return;
    // An empty party: the directory's own party is left as it is.
    auto none = std::make_shared<CI_ResponsibleParty>();
    none->Inicialitzar(globals);
    const DistributorPtr distributor = distributors.Item(1);
    distributor->distributorContact = none;
    platform::showFromStart(
        need<QLineEdit>(editor, QStringLiteral("txt_D_DistributorContact")), none->getDescription());
    // The role list is filled again with nothing chosen. Otherwise the old contact's role would
    // still be selected, and DistUpdate would write it into the empty party.
    Inicialitzadors::InicialitzaCombo(need<QComboBox>(editor, QStringLiteral("combo_D_Role")), *globals->rolecode,
        nullptr, true, *globals->idiomaDelMetaset);
}

// The null stands where lst_D_OnLine_DblClick hands over the resource to edit: here there is none
// yet.
void b_D_AddOnline_Click(frm_MD_Metadata &editor)
{
    Funcions_Distribution::DAddOnlineResource(
        editor, Funcions_Distribution::firstTransferOption(editor)->onLine, nullptr);
}

void lst_D_OnLine_DblClick(frm_MD_Metadata &editor)
{
    auto &list = need<QListWidget>(editor, QStringLiteral("lst_D_OnLine"));
    const int row = binding::highlightedRow(list);
    if (row < 0)
        return;
    const OnlineResourceCollectionPtr resources = Funcions_Distribution::firstTransferOption(editor)->onLine;
    // Row 0 is resource 1, so a double click on row 2 edits resource 3.
    Funcions_Distribution::DAddOnlineResource(editor, resources, resources->Item(row + 1));
    // The edited resource's row shows its linkage as it now is.
    Funcions_Distribution::fillOnlineList(list, *resources);
    // Filling the list cleared it and with it the highlight, so the row noted before the dialog is
    // highlighted again.
    list.setCurrentRow(row);
}

void b_D_DropOnline_Click(frm_MD_Metadata &editor)
{
    auto &list = need<QListWidget>(editor, QStringLiteral("lst_D_OnLine"));
    const int row = binding::highlightedRow(list);
    if (row < 0)
        return;
    if (!confirmed(binding::questionAbout(uiText("MB052"), list.item(row)->text())))
        return;
    // A highlighted row means the resource exists: the list was filled from it.
    Funcions_Distribution::firstTransferOption(editor)->onLine->Remove(row + 1);
    // In Qt takeItem gives the item to the caller, which must delete it. Taking one entry from the
    // collection and one row from the list keeps row n matched to resource n + 1 without filling
    // the list again.
    delete list.takeItem(row);
}

// The dialog edits a copy of the medium and hands it back only when it is saved.
void b_D_OffLineDetail_Click(frm_MD_Metadata &editor)
{
    const DigitalTransferOptionsPtr option = Funcions_Distribution::firstTransferOption(editor);
    TravellerObject holder;
    holder.setObject(option->offLine);
    frm_MD_Medium dialog(&editor, editor.context().globals());
    if (!dialog.Form_Inicialitza(holder))
        return;
    dialog.exec();
    const MediumPtr edited = holder.getObject<MD_Medium>();
    if (!edited)
        return;
    // This assignment is what puts the medium in the record: DistUpdate does not read
    // txt_D_OffLine, which only shows the name.
    option->offLine = edited;
    need<QLineEdit>(editor, QStringLiteral("txt_D_OffLine")).setText(Funcions_Distribution::offLineText(*edited));
}

} // namespace

// A second run on the same editor would connect each handler again, and one click on the drop
// button would then ask twice and could remove two resources.
void Commands::connectDistribution(frm_MD_Metadata &editor)
{
    // The contact and the medium are chosen in their dialogs, never typed.
    need<QLineEdit>(editor, QStringLiteral("txt_D_DistributorContact")).setReadOnly(true);
    need<QLineEdit>(editor, QStringLiteral("txt_D_OffLine")).setReadOnly(true);

    // The window is also the context object of the connections, so Qt drops them when it is
    // destroyed and no handler runs with a dangling pointer.
    frm_MD_Metadata *window = &editor;
    QObject::connect(&need<QPushButton>(editor, QStringLiteral("b_D_OpenDistributorContactDetail")),
        &QPushButton::clicked, window, trapped("frm_MD_Metadata.b_D_OpenDistributorContactDetail_Click()", [window] {
            b_D_OpenDistributorContactDetail_Click(*window);
        }));
    QObject::connect(&need<QPushButton>(editor, QStringLiteral("b_D_DeleteDistributor")), &QPushButton::clicked, window,
        trapped("frm_MD_Metadata.b_D_DeleteDistributor_Click()", [window] { b_D_DeleteDistributor_Click(*window); }));
    QObject::connect(&need<QPushButton>(editor, QStringLiteral("b_D_AddOnline")), &QPushButton::clicked, window,
        trapped("frm_MD_Metadata.b_D_AddOnline_Click()", [window] { b_D_AddOnline_Click(*window); }));
    QObject::connect(&need<QListWidget>(editor, QStringLiteral("lst_D_OnLine")), &QListWidget::itemDoubleClicked,
        window, trapped("frm_MD_Metadata.lst_D_Online_DblClick()", [window] { lst_D_OnLine_DblClick(*window); }));
    QObject::connect(&need<QPushButton>(editor, QStringLiteral("b_D_DropOnline")), &QPushButton::clicked, window,
        trapped("frm_MD_Metadata.b_D_DropOnline_Click()", [window] { b_D_DropOnline_Click(*window); }));
    new platform::ChosenRowCommands(need<QListWidget>(editor, QStringLiteral("lst_D_OnLine")),
        {&need<QPushButton>(editor, QStringLiteral("b_D_DropOnline"))});
    QObject::connect(&need<QPushButton>(editor, QStringLiteral("b_D_OffLineDetail")), &QPushButton::clicked, window,
        trapped("frm_MD_Metadata.b_D_OffLineDetail_Click()", [window] { b_D_OffLineDetail_Click(*window); }));
}

} // namespace kelmo
