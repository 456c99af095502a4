/*
 * Moves a sheet's values between the record and the sheet tab's controls, and keeps list, detail
 * and buttons in step. A list row holds only the address of its sheet, and sheetOfRow finds the
 * owning pointer again by searching the collection. LoadFulls sets the tab's look first and then
 * has the list rebuilt, because listSheets and enableSheetCommands both act on whether the list is
 * enabled. The sheets themselves live in the editor's dataset.
 */
#include "Commands.h"
#include "EditorView.h"
#include "Loader.h"
#include "Sheets.h"
#include "core/LanguageTexts.h"
#include "dialogs/DateField.h"
#include "editor/fields/Numbers.h"
#include "editor/frm_MD_Metadata.h"
#include "model/record/md_metadata.h"
#include "platform/NameOrder.h"
#include "platform/widgets/PlainTextKept.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace kelmo {

using binding::need;
using binding::needArray;

namespace {

// The four boxes in the order north, south, east, west.
constexpr int kBoxes = 4;

// A row of the sheet list: the sheet it stands for, and its title in the order people expect.
class SheetRow : public QTreeWidgetItem {
public:
    SheetRow(const FullPtr &sheet)
        : m_sheet(sheet.get())
    {
        setText(0, sheet->titol);
    }

    const MD_Full *sheet() const { return m_sheet; }

    bool operator<(const QTreeWidgetItem &other) const override
    {
        // A row not yet in a tree has no sort column, so column 0, the title, is compared.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return platform::compareNames(text(column), other.text(column)) < 0;
    }

private:
    // Not owned. The row can outlive the sheet, so this address is compared but never read
    // through.
    const MD_Full *m_sheet;
};

md_metadata &record(frm_MD_Metadata &editor)
{
    return *editor.context().dataset;
}

} // namespace

void Funcions_Fulls::refrescaFullDetall(const MD_Full *sheet, frm_MD_Metadata &editor)
{
    // Declared outside the branch because sheet may point to it until the end, where its address
    // also tells the caption that no sheet was given.
    MD_Full empty;
    if (!sheet) {
        empty.Inicialitzar(editor.context().globals());
        sheet = &empty;
    }
    need<QLineEdit>(editor, QStringLiteral("txt_Full_Identificador")).setText(sheet->identificadorFull);
    need<QLineEdit>(editor, QStringLiteral("txt_Full_Title")).setText(sheet->titol);
    platform::givePlainText(
        need<QPlainTextEdit>(editor, QStringLiteral("txt_Full_DescripcioFont")), sheet->descripcio->getTXT());
    need<QLineEdit>(editor, QStringLiteral("txt_Full_EscalaDeVol")).setText(sheet->escalaDeVol);
    need<QLineEdit>(editor, QStringLiteral("txt_Full_Edicio")).setText(sheet->edicio);
    const QList<QLineEdit *> boxes = needArray<QLineEdit>(editor, QStringLiteral("txt_Full_BBox"), kBoxes);
    const EX_GeographicBoundingBox &box = *sheet->caixa;
    // Each bound shows its degrees first.
    fields::showNumber(*boxes[0], box.northBoundLatitude, 15);
    fields::showNumber(*boxes[1], box.southBoundLatitude, 15);
    fields::showNumber(*boxes[2], box.eastBoundLongitude, 15);
    fields::showNumber(*boxes[3], box.westBoundLongitude, 15);
    need<dialogs::DateField>(editor, QStringLiteral("dtpick_Full_DataDeVol")).setDate(sheet->dataDeVol);
    need<dialogs::DateField>(editor, QStringLiteral("dtpick_Full_DataEdicio")).setDate(sheet->dataEdicio);
    need<QGroupBox>(editor, QStringLiteral("FrameColl(1)"))
        .setTitle(sheet == &empty ? uiText("frame_Full_DetallFull")
                                  : uiText("frame_Full_DetallFull_A") + sheet->titol + QLatin1Char('.'));
}

// A non-null answer does not mean the sheet is untouched: texts, dates and the bounds that were
// taken are already written by then.
QLineEdit *Funcions_Fulls::updateFull(MD_Full &sheet, frm_MD_Metadata &editor)
{
    sheet.identificadorFull = need<QLineEdit>(editor, QStringLiteral("txt_Full_Identificador")).text();
    sheet.titol = need<QLineEdit>(editor, QStringLiteral("txt_Full_Title")).text();
    binding::takeMemo(need<QPlainTextEdit>(editor, QStringLiteral("txt_Full_DescripcioFont")), *sheet.descripcio);
    sheet.escalaDeVol = need<QLineEdit>(editor, QStringLiteral("txt_Full_EscalaDeVol")).text();
    sheet.edicio = need<QLineEdit>(editor, QStringLiteral("txt_Full_Edicio")).text();
    sheet.dataDeVol
        = need<dialogs::DateField>(editor, QStringLiteral("dtpick_Full_DataDeVol")).date().value_or(QDate());
    sheet.dataEdicio
        = need<dialogs::DateField>(editor, QStringLiteral("dtpick_Full_DataEdicio")).date().value_or(QDate());
    const QList<QLineEdit *> boxes = needArray<QLineEdit>(editor, QStringLiteral("txt_Full_BBox"), kBoxes);
    EX_GeographicBoundingBox &box = *sheet.caixa;
    // All four setters run before any answer is looked at, so one bad box does not hold back the
    // others. With north 41.5, south x, east 2 and west y, north and east are stored and the south
    // box is returned, being the first refused.
    const bool taken[kBoxes] = {box.setnorthBoundLatitude(fields::numberText(*boxes[0])),
        box.setsouthBoundLatitude(fields::numberText(*boxes[1])),
        box.seteastBoundLongitude(fields::numberText(*boxes[2])),
        box.setwestBoundLongitude(fields::numberText(*boxes[3]))};
    for (int i = 0; i < kBoxes; ++i) {
        if (!taken[i])
            return boxes[i];
    }
    return nullptr;
}

void Funcions_Fulls::copia(const MD_Full &source, MD_Full &target)
{
    // The bounds are copied number by number into the target's own box, and the description below
    // is cloned, so a later change to one sheet does not reach the other through a shared object.
    target.caixa->northBoundLatitude = source.caixa->northBoundLatitude;
    target.caixa->southBoundLatitude = source.caixa->southBoundLatitude;
    target.caixa->eastBoundLongitude = source.caixa->eastBoundLongitude;
    target.caixa->westBoundLongitude = source.caixa->westBoundLongitude;
    target.dataDeVol = source.dataDeVol;
    target.dataEdicio = source.dataEdicio;
    target.descripcio = source.descripcio->Clone();
    target.edicio = source.edicio;
    target.escalaDeVol = source.escalaDeVol;
    target.identificadorFull = source.identificadorFull;
    target.titol = source.titol;
}

void Funcions_Fulls::activaFulls(frm_MD_Metadata &editor, bool enabled)
{
    // Whether this button is hidden also records the look: LoadFulls reads it to decide if the tab
    // is still not loaded.
    need<QPushButton>(editor, QStringLiteral("bt_CarregarFulls")).setVisible(!enabled);
    need<QGroupBox>(editor, QStringLiteral("FrameColl(0)")).setEnabled(enabled);
    // This turns on delete and edit even with no sheet chosen; the closing call to
    // enableSheetCommands puts them right, and needs the list's own state set before it.
    for (QPushButton *button : needArray<QPushButton>(editor, QStringLiteral("b_Fulls"), 3))
        button->setEnabled(enabled);
    need<QTreeWidget>(editor, QStringLiteral("lstview_Fulls")).setEnabled(enabled);
    need<QGroupBox>(editor, QStringLiteral("FrameColl(1)")).setVisible(enabled);
    enableSheetCommands(editor);
}

void Funcions_Fulls::enableSheetCommands(frm_MD_Metadata &editor)
{
    const auto &list = need<QTreeWidget>(editor, QStringLiteral("lstview_Fulls"));
    if (!list.isEnabled())
        return;
    const bool chosen = !list.selectedItems().isEmpty();
    const QList<QPushButton *> buttons = needArray<QPushButton>(editor, QStringLiteral("b_Fulls"), 3);
    buttons[1]->setEnabled(chosen);
    buttons[2]->setEnabled(chosen);
}

int Funcions_Fulls::numFulls(frm_MD_Metadata &editor)
{
    const md_metadata &metaset = record(editor);
    return metaset.FULLS->storedCount(metaset.fileIdentifier);
}

FullPtr Funcions_Fulls::sheetOfRow(frm_MD_Metadata &editor, const QTreeWidgetItem *row)
{
    const auto *sheetRow = dynamic_cast<const SheetRow *>(row);
    if (!sheetRow)
        return nullptr;
    for (const FullPtr &sheet : record(editor).FULLS->items()) {
        if (sheet.get() == sheetRow->sheet())
            return sheet;
    }
    return nullptr;
}

QTreeWidgetItem *Funcions_Fulls::addSheetRow(frm_MD_Metadata &editor, const FullPtr &sheet)
{
    auto *row = new SheetRow(sheet);
    // The tree owns the row once added, so the returned pointer is good only until the list is
    // next cleared.
    need<QTreeWidget>(editor, QStringLiteral("lstview_Fulls")).addTopLevelItem(row);
    return row;
}

void Funcions_Fulls::listSheets(frm_MD_Metadata &editor)
{
    auto &list = need<QTreeWidget>(editor, QStringLiteral("lstview_Fulls"));
    const auto *chosen = dynamic_cast<const SheetRow *>(list.selectedItems().value(0));
    const MD_Full *chosenSheet = chosen ? chosen->sheet() : nullptr;
    // Clearing deletes the rows, chosen among them; only the sheet's address noted above may be
    // used from here on.
    list.clear();
    QList<QTreeWidgetItem *> rows;
    SheetRow *chosenAgain = nullptr;
    for (const FullPtr &sheet : record(editor).FULLS->items()) {
        if (sheet->isDeleted)
            continue;
        rows.append(new SheetRow(sheet));
        if (sheet.get() == chosenSheet)
            chosenAgain = static_cast<SheetRow *>(rows.last());
    }
    list.addTopLevelItems(rows);
    // The sheet chosen stays chosen and shown; with none the detail shows none.
    if (list.isEnabled()) {
        // Only an enabled list gets here, so a rebuild during a sheet's edit does not overwrite
        // what is being typed in the detail. If B was chosen among A, B and C and is now marked
        // deleted, the rows are A and C and the detail is emptied.
        if (chosenAgain)
            list.setCurrentItem(chosenAgain, 0, QItemSelectionModel::ClearAndSelect);
        else
            refrescaFullDetall(nullptr, editor);
    }
    // Comes last because clearing dropped the selection and the buttons must follow the one
    // restored.
    enableSheetCommands(editor);
}

void Loader::LoadFulls(frm_MD_Metadata &editor)
{
    // The reading lists the sheets itself once it has ended.
    if (editor.isSheetLoadRunning())
        return;
    const md_metadata &metaset = record(editor);
    // Identifier 0 gives the usable look; a stored metaset whose load button is not hidden gives
    // the not-loaded look; with the button hidden the look stays. isHidden is asked rather than
    // isVisible, which is also false while the tab's page is not on screen.
    if (!metaset.FULLS->FullsCarregats) {
        // A metaset never stored has no stored sheets: new ones can be made at once. One stored
        // since keeps the sheets made meanwhile usable.
        if (metaset.fileIdentifier == 0)
            Funcions_Fulls::activaFulls(editor, true);
        else if (!need<QPushButton>(editor, QStringLiteral("bt_CarregarFulls")).isHidden())
            Funcions_Fulls::activaFulls(editor, false);
    }
    Funcions_Fulls::listSheets(editor);
}

} // namespace kelmo
