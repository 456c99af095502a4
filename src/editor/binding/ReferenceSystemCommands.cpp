#include "Commands.h"
#include "EditorView.h"
#include "Funcions_ReferenceSystem.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/isoTractamentErrorsValidacio.h"
#include "dialogs/WriteGuard.h"
#include "editor/fields/CheckList.h"
#include "editor/frm_MD_Metadata.h"
#include "model/quality/MD_ReferenceSystem.h"
#include "model/quality/MD_ReferenceSystemCollection.h"
#include "model/record/md_metadata.h"
#include "platform/Dialogs.h"
#include "platform/widgets/PlainTip.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>

namespace kelmo {

namespace Funcions_ReferenceSystem {

// The mode of one editor window's catalogue editor, a child of the window.
class ModeHolder : public QObject {
public:
    using QObject::QObject;
    Mode mode = Mode::Viewing;
};

namespace {

const QString kModeHolder = QStringLiteral("referenceSystemEditorMode");

ModeHolder &modeHolder(frm_MD_Metadata &editor)
{
    if (auto *found = dynamic_cast<ModeHolder *>(editor.findChild<QObject *>(kModeHolder, Qt::FindDirectChildrenOnly)))
        return *found;
    auto *holder = new ModeHolder(&editor);
    holder->setObjectName(kModeHolder);
    return *holder;
}

} // namespace

Mode mode(frm_MD_Metadata &editor)
{
    return modeHolder(editor).mode;
}

} // namespace Funcions_ReferenceSystem

using binding::need;
using binding::needArray;
using fields::CheckList;

namespace {

constexpr int kParameters = MD_ProjectionParameters::ParameterCount;

// The captions of the Edit button, which tell the view look from the edit looks.
const char *const kEdit = "frm_Manteniment_Thesaurus.cmd_Editar";
const char *const kCancel = "frm_ExportacioXML.bCancel";

// The detail's controls that the edit look enables, besides the parameters and Save.
const char *const kDetail[] = {"txt_RS_ReferenceSystemIdentifier", "txt_RS_ReferenceSystemDesc", "txt_RS_Projection",
    "txt_RS_Datum", "Label58", "Label59", "Label60", "Label64", "Frame15", "txt_RS_Ellipsoid",
    "txt_RS_Ellipsoid_SemiMajorAxis", "txt_RS_Ellipsoid_AxisUnits", "txt_RS_Ellipsoid_DenominatorOfFlatteningRatio",
    "Label62", "Label66", "Label67", "Label68", "frame_RS_ProjectionParameters"};

// The number boxes and the labels that name them in a refusal.
const struct {
    const char *box;
    const char *label;
} kNumberLabels[]
    = {{"txt_RS_Ellipsoid_SemiMajorAxis", "Label66"}, {"txt_RS_Ellipsoid_DenominatorOfFlatteningRatio", "Label68"}};

// The property of a detail label that keeps its whole caption while a shortened one is shown.
const char *const kWholeCaption = "wholeCaption";

// The detail's labels are narrow for some captions: a caption that does not fit is shortened with
// an ellipsis and shown whole in its tooltip, again whenever the label is resized.
class CaptionFitter : public QObject {
public:
    using QObject::QObject;

    static void fit(QLabel &label)
    {
        const QString whole = label.property(kWholeCaption).toString();
        const QString shown = label.fontMetrics().elidedText(whole, Qt::ElideRight, label.width());
        label.setTextFormat(Qt::PlainText);
        label.setText(shown);
        label.setToolTip(shown == whole ? QString() : platform::plainTip(whole));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize) {
            if (auto *label = qobject_cast<QLabel *>(watched))
                fit(*label);
        }
        return false;
    }
};

// The labels of the detail, those of the parameters last.
QList<QLabel *> detailLabels(frm_MD_Metadata &editor)
{
    QList<QLabel *> labels;
    for (const char *name : {"Label58", "Label59", "Label60", "Label64", "Label62", "Label66", "Label67", "Label68"})
        labels.append(&need<QLabel>(editor, QString::fromLatin1(name)));
    labels.append(needArray<QLabel>(editor, QStringLiteral("lbl_Proj"), kParameters));
    return labels;
}

QString wholeCaption(const QLabel &label)
{
    const QVariant whole = label.property(kWholeCaption);
    return whole.isValid() ? whole.toString() : label.text();
}

// The editor's tabs that an edit look disables: all but this one and the series sheets.
constexpr int kOtherTabs[] = {0, 1, 2, 3, 5, 6};

CheckList &catalogueList(frm_MD_Metadata &editor)
{
    return need<CheckList>(editor, QStringLiteral("lst_RS_ReferenceSystems"));
}

QPushButton &button(frm_MD_Metadata &editor, const char *name)
{
    return need<QPushButton>(editor, QString::fromLatin1(name));
}

bool secondary(frm_MD_Metadata &editor)
{
    return editor.context().globals()->connexioSecundaria;
}

void popup(const QString &message, int icon)
{
    platform::dialogs().popup(message, 2, icon, false);
}

bool confirmed(const QString &question)
{
    return platform::dialogs().message(
               question, platform::MessageIcon::Question, platform::MessageButtons::YesNo, platform::MessageAnswer::No)
        == platform::MessageAnswer::Yes;
}

void focusIdentifier(frm_MD_Metadata &editor)
{
    need<QLineEdit>(editor, QStringLiteral("txt_RS_ReferenceSystemIdentifier")).setFocus(Qt::OtherFocusReason);
}

// The stored entry a row stands for, read by the row's ID; null when the catalogue no longer holds
// it (another program deleted it).
std::shared_ptr<MD_ReferenceSystem> storedEntry(frm_MD_Metadata &editor, int row)
{
    const quint32 id = catalogueList(editor).rowValue(row);
    auto entry = std::make_shared<MD_ReferenceSystem>();
    entry->Inicialitzar(editor.context().globals());
    entry->Load(id);
    return entry->id == 0 ? nullptr : entry;
}

void showRow(frm_MD_Metadata &editor, int row)
{
    const std::shared_ptr<MD_ReferenceSystem> entry = storedEntry(editor, row);
    Funcions_ReferenceSystem::refrescaRSDetall(entry.get(), editor);
}

// The caption of the label that names a number box of the detail, without its accelerator mark;
// the empty text for a box of text.
QString numberCaption(frm_MD_Metadata &editor, const QLineEdit &box)
{
    constexpr int kUnits = 7; // the one parameter that is a text
    QString label;
    for (const auto &number : kNumberLabels) {
        if (box.objectName() == QLatin1String(number.box))
            label = QString::fromLatin1(number.label);
    }
    const QList<QLineEdit *> parameters = needArray<QLineEdit>(editor, QStringLiteral("txt_RS_Proj"), kParameters);
    const qsizetype parameter = parameters.indexOf(const_cast<QLineEdit *>(&box));
    if (parameter >= 0 && parameter != kUnits)
        label = QStringLiteral("lbl_Proj(%1)").arg(parameter);
    return label.isEmpty() ? QString() : wholeCaption(need<QLabel>(editor, label)).remove(QLatin1Char('&'));
}

// Stops a save on a box whose text the entry refused. A refused text has already told why (its
// control characters); a refused number is told here, naming its box and what it holds.
void refuse(frm_MD_Metadata &editor, QLineEdit &refused)
{
    const QString caption = numberCaption(editor, refused);
    if (!caption.isEmpty())
        popup(uiText("MB030") + QLatin1Char('\n') + caption + QStringLiteral(": ") + refused.text(), 1);
    refused.setFocus(Qt::OtherFocusReason);
}

// The detail's boxes, labels and frames, without Save.
void setDetailEnabled(frm_MD_Metadata &editor, bool enabled)
{
    for (const char *name : kDetail)
        need(editor, QString::fromLatin1(name)).setEnabled(enabled);
    for (QLabel *label : needArray<QLabel>(editor, QStringLiteral("lbl_Proj"), kParameters))
        label->setEnabled(enabled);
    for (QLineEdit *parameter : needArray<QLineEdit>(editor, QStringLiteral("txt_RS_Proj"), kParameters))
        parameter->setEnabled(enabled);
}

void save(frm_MD_Metadata &editor)
{
    if (secondary(editor))
        return;
    CheckList &list = catalogueList(editor);
    QPushButton &saveButton = button(editor, "b_RS_GravarRS");
    const Funcions_ReferenceSystem::Mode mode = Funcions_ReferenceSystem::mode(editor);
    if (mode == Funcions_ReferenceSystem::Mode::Viewing)
        return;
    const bool inserting = mode == Funcions_ReferenceSystem::Mode::Creating;
    const int row = list.highlighted();
    if (!inserting && row < 0)
        return;

    // The entry is checked against the catalogue with a collector of its own: a catalogue entry
    // that fails a rule is told here and never becomes an error of the metaset.
    const GlobalsPtr checking = editor.context().globals()->Clone();
    auto entry = std::make_shared<MD_ReferenceSystem>();
    entry->Inicialitzar(checking);
    if (QLineEdit *refused = Funcions_ReferenceSystem::updateRS(*entry, editor)) {
        refuse(editor, *refused);
        return;
    }
    if (!inserting) {
        const std::shared_ptr<MD_ReferenceSystem> stored = storedEntry(editor, row);
        if (stored && stored->isFixed()) {
            popup(uiText("MB027"), 2);
            return;
        }
        entry->id = list.rowValue(row);
    }
    if (!entry->Validar()) {
        QString message = uiText("MB030");
        const TreeNodesPtr failed = checking->Errors->getTreeNodes();
        for (int i = 1; i <= failed->Count(); ++i)
            message += QLatin1Char('\n') + failed->Item(i).textError;
        popup(message, 1);
        focusIdentifier(editor);
        return;
    }
    entry->Gravar();

    if (inserting) {
        const int added = list.addRow(entry->getDescription(), Funcions_ReferenceSystem::rowValueOf(entry->id));
        list.setRowSelected(added, true);
        // Highlighting the new row shows the entry as stored.
        list.setHighlighted(added);
    } else {
        list.item(row)->setText(entry->getDescription());
        list.setRowSelected(row, true);
        showRow(editor, row);
        need<QGroupBox>(editor, QStringLiteral("Frame14"))
            .setTitle(uiText("Frame14_B") + list.rowText(row) + QLatin1Char('.'));
    }
    Funcions_ReferenceSystem::estatControlsFrameDetallRS(editor, false);
    saveButton.setText(uiText("b_RS_GravarRS"));
}

void cancelCreation(frm_MD_Metadata &editor)
{
    if (!confirmed(uiText("MB028")))
        return;
    CheckList &list = catalogueList(editor);
    if (list.rowCount() > 0)
        list.setHighlighted(0);
    else
        Funcions_ReferenceSystem::refrescaRSDetall(nullptr, editor);
    button(editor, "b_RS_GravarRS").setText(uiText("b_RS_GravarRS"));
    Funcions_ReferenceSystem::estatControlsFrameDetallRS(editor, false);
}

void editOrCancel(frm_MD_Metadata &editor)
{
    if (secondary(editor))
        return;
    const Funcions_ReferenceSystem::Mode mode = Funcions_ReferenceSystem::mode(editor);
    if (mode == Funcions_ReferenceSystem::Mode::Creating) {
        cancelCreation(editor);
        return;
    }
    // Only a creation is cancelled with no row: Edit with none has no entry to open.
    const int row = catalogueList(editor).highlighted();
    if (row < 0)
        return;
    const std::shared_ptr<MD_ReferenceSystem> entry = storedEntry(editor, row);
    if (mode != Funcions_ReferenceSystem::Mode::Viewing) {
        // Cancel of an edit: the stored values come back.
        Funcions_ReferenceSystem::refrescaRSDetall(entry.get(), editor);
        Funcions_ReferenceSystem::estatControlsFrameDetallRS(editor, false);
        return;
    }
    if (!entry) {
        Funcions_ReferenceSystem::refrescaRSDetall(nullptr, editor);
        return;
    }
    if (entry->isFixed()) {
        popup(uiText("MB027"), 2);
        return;
    }
    Funcions_ReferenceSystem::estatControlsFrameDetallRS(editor, true);
    Funcions_ReferenceSystem::modeHolder(editor).mode = Funcions_ReferenceSystem::Mode::Editing;
    focusIdentifier(editor);
}

void startCreation(frm_MD_Metadata &editor)
{
    if (secondary(editor))
        return;
    catalogueList(editor).setHighlighted(-1);
    Funcions_ReferenceSystem::refrescaRSDetall(nullptr, editor);
    Funcions_ReferenceSystem::estatControlsFrameDetallRS(editor, true);
    Funcions_ReferenceSystem::modeHolder(editor).mode = Funcions_ReferenceSystem::Mode::Creating;
    // Cancelling a creation asks itself whether to drop it.
    editor.setPanelEdit(&button(editor, "b_RS_EditarRS"), true);
    button(editor, "b_RS_GravarRS").setText(uiText("b_RS_GravarRS_Alta"));
    focusIdentifier(editor);
    need<QGroupBox>(editor, QStringLiteral("Frame14")).setTitle(uiText("Frame14_C"));
}

void remove(frm_MD_Metadata &editor)
{
    if (secondary(editor))
        return;
    CheckList &list = catalogueList(editor);
    const int row = list.highlighted();
    if (row < 0)
        return;
    std::shared_ptr<MD_ReferenceSystem> entry = storedEntry(editor, row);
    if (!entry) {
        // Deleted meanwhile by another program: what is asked about and deleted is the row's.
        entry = std::make_shared<MD_ReferenceSystem>();
        entry->Inicialitzar(editor.context().globals());
        entry->id = list.rowValue(row);
        entry->referenceSystemIdentifier = list.rowText(row);
    }
    if (entry->isFixed()) {
        popup(uiText("MB033"), 2);
        return;
    }
    // A system the record holds or the list shows ticked is the editor's: its save would store a
    // link to a row gone.
    const auto &held = editor.context().dataset->referenceSystemInfo->items();
    const bool recordHolds
        = std::any_of(held.begin(), held.end(), [&entry](const auto &system) { return system->id == entry->id; });
    if (list.isRowSelected(row) || recordHolds) {
        platform::dialogs().message(
            messageText("llista.usatAlEditor").arg(entry->getDescription()), platform::MessageIcon::Warning);
        return;
    }
    if (entry->usedByStoredMetasets()) {
        platform::dialogs().message(
            messageText("llista.usatPerRegistres").arg(entry->getDescription()), platform::MessageIcon::Warning);
        return;
    }
    if (!confirmed(uiText("MB031") + entry->getDescription() + QLatin1Char('?')))
        return;
    if (!entry->Borrar()) {
        popup(uiText("MB032"), 2);
        return;
    }
    {
        const QSignalBlocker quiet(list);
        delete list.takeItem(row);
        list.setCurrentRow(-1);
    }
    // The neighbouring entry is highlighted, which shows it; with none left the detail is empty.
    list.setHighlighted(list.rowCount() == 0 ? -1 : std::max(row - 1, 0));
}

// Edit and Delete act on the highlighted row: in the view look they are off while none is. In
// the edit looks Delete is off and Edit, become Cancel, on.
void enableRowCommands(frm_MD_Metadata &editor, bool editLook)
{
    const bool readOnly = secondary(editor);
    const bool viewing = !editLook;
    const bool rowChosen = catalogueList(editor).highlighted() >= 0;
    enableWriting(&button(editor, "b_RS_EditarRS"), !viewing || rowChosen, readOnly);
    enableWriting(&button(editor, "b_RS_EliminarRS"), viewing && rowChosen, readOnly);
}

void setLook(frm_MD_Metadata &editor, bool enabled)
{
    const bool readOnly = secondary(editor);
    setDetailEnabled(editor, enabled);
    enableWriting(&button(editor, "b_RS_GravarRS"), enabled, readOnly);
    catalogueList(editor).setEnabled(!enabled);
    enableWriting(&button(editor, "b_RS_NouRS"), !enabled, readOnly);
    button(editor, "b_RS_EditarRS").setText(uiText(enabled ? kCancel : kEdit));
}

} // namespace

void Funcions_ReferenceSystem::estatControlsFrameDetallRS(frm_MD_Metadata &editor, bool enabled)
{
    trapErrors("frm_MD_Metadata.estatControlsFrameDetallRS()", [&] {
        // The view look ends an edit or a creation; the commands that start one set its mode.
        if (!enabled)
            modeHolder(editor).mode = Mode::Viewing;
        setLook(editor, enabled);
        enableRowCommands(editor, enabled);
        auto &tabs = need<QTabWidget>(editor, QStringLiteral("tabMD"));
        for (const int tab : kOtherTabs)
            tabs.setTabEnabled(tab, !enabled);
        editor.setPanelEdit(enabled ? &button(editor, "b_RS_EditarRS") : nullptr);
    });
}

void Funcions_ReferenceSystem::lst_RS_ReferenceSystems_Click(frm_MD_Metadata &editor)
{
    trapErrors("frm_MD_Metadata.lst_RS_ReferenceSystems_Click()", [&] {
        const int row = catalogueList(editor).highlighted();
        if (row >= 0)
            showRow(editor, row);
        else if (mode(editor) == Mode::Viewing)
            refrescaRSDetall(nullptr, editor);
        enableRowCommands(editor, mode(editor) != Mode::Viewing);
    });
}

void Funcions_ReferenceSystem::RS_forceClick(frm_MD_Metadata &editor)
{
    lst_RS_ReferenceSystems_Click(editor);
}

// An entry that could never be stored is not opened for editing, and no question is asked only
// to be refused.
void Funcions_ReferenceSystem::b_RS_NouRS_Click(frm_MD_Metadata &editor)
{
    if (refusedAsReadOnly(&editor, "frm_MD_Metadata.b_RS_NouRS_Click()"))
        return;
    trapErrors("frm_MD_Metadata.b_RS_NouRS_Click()", [&] { startCreation(editor); });
}

void Funcions_ReferenceSystem::b_RS_EditarRS_Click(frm_MD_Metadata &editor)
{
    if (refusedAsReadOnly(&editor, "frm_MD_Metadata.b_RS_EditarRS_Click()"))
        return;
    trapErrors("frm_MD_Metadata.b_RS_EditarRS_Click()", [&] { editOrCancel(editor); });
}

// A save or delete the database refuses leaves the catalogue and its detail as they were.
void Funcions_ReferenceSystem::b_RS_GravarRS_Click(frm_MD_Metadata &editor)
{
    guardedWrite(&editor, "frm_MD_Metadata.b_RS_GravarRS_Click()", [&] { save(editor); });
}

void Funcions_ReferenceSystem::b_RS_EliminarRS_Click(frm_MD_Metadata &editor)
{
    if (refusedAsReadOnly(&editor, "frm_MD_Metadata.b_RS_EliminarRS_Click()"))
        return;
    guardedWrite(&editor, "frm_MD_Metadata.b_RS_EliminarRS_Click()", [&] { remove(editor); });
}

void Commands::connectReferenceSystem(frm_MD_Metadata &editor)
{
    using namespace Funcions_ReferenceSystem;
    frm_MD_Metadata *window = &editor;
    QObject::connect(&catalogueList(editor), &CheckList::rowHighlighted, window,
        [window] { lst_RS_ReferenceSystems_Click(*window); });
    const struct {
        const char *name;
        void (*command)(frm_MD_Metadata &);
    } kButtons[] = {{"b_RS_NouRS", b_RS_NouRS_Click}, {"b_RS_EditarRS", b_RS_EditarRS_Click},
        {"b_RS_GravarRS", b_RS_GravarRS_Click}, {"b_RS_EliminarRS", b_RS_EliminarRS_Click}};
    for (const auto &command : kButtons) {
        QObject::connect(&button(editor, command.name), &QPushButton::clicked, window,
            [window, run = command.command] { run(*window); });
    }
    // The editor opens in the view look; the shell has set the buttons for the connection.
    setDetailEnabled(editor, false);
    auto *fitter = new CaptionFitter(window);
    for (QLabel *label : detailLabels(editor)) {
        label->setProperty(kWholeCaption, label->text());
        label->installEventFilter(fitter);
        CaptionFitter::fit(*label);
    }
}

} // namespace kelmo
