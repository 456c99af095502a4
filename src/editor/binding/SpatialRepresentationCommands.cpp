/*
 * Answers the clicks and typing on the spatial representation tab. The dimension commands work on
 * the grid working object and keep list row i in step with dimension i + 1. The count commands
 * work on GeometricObjectRows, which holds a type's number and any refused text; choosing a type
 * fills the count box, and a changed text there runs the change handler in turn.
 * connectSpatialRepresentation ties the handlers to the controls and wraps them in error traps.
 */
#include "Commands.h"
#include "EditorView.h"
#include "SpatialRepresentation.h"
#include "SpatialRepresentationRows.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/Readers.h"
#include "dialogs/frm_MD_Dimension.h"
#include "editor/fields/CheckList.h"
#include "editor/frm_MD_Metadata.h"
#include "model/quality/MD_SpatialRepresentationC.h"
#include "platform/Dialogs.h"
#include "platform/widgets/ChosenRow.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace kelmo {

namespace {

using binding::need;

// The grid working object of the first representation; null before the tab is loaded.
std::shared_ptr<MD_GridSpatialRepresentation> gridWorkingObject(frm_MD_Metadata &editor)
{
    const MD_SpatialRepresentationC &all = *editor.context().dataset->spatialRepresentationInfo;
    // Items count from 1. The answer can be null, so callers test it before use.
    return all.Count() > 0 ? all.Item(1)->gridSpatialRep_temp : nullptr;
}

// A count is a number of objects: a whole number from 0 up, in 32 bits.
constexpr qint64 kMaximumCount = std::numeric_limits<qint32>::max();

} // namespace

void Funcions_SpatialRepresentation::optBut_SR_SRType_Click(frm_MD_Metadata &editor, int index)
{
    activaTipusSR(index, editor);
}

void Funcions_SpatialRepresentation::SRAddDimension(
    frm_MD_Metadata &editor, const MD_GridSpatialRepresentation &grid, const std::shared_ptr<MD_Dimension> &toShow)
{
    trapErrors("Funcions_SpatialRepresentation.SRAddDimension()", [&] {
        frm_MD_Dimension dialog(&editor);
        // The dialog is given the grid's own dimension collection, so the list is rebuilt whatever
        // exec answers.
        dialog.Form_Inicialitza(grid.axisDimensionProperties, toShow);
        dialog.exec();
        fillDimensionList(editor, grid);
    });
}

void Funcions_SpatialRepresentation::b_SR_bAddDimensionProperty_Click(frm_MD_Metadata &editor)
{
    // Holding the shared pointer keeps the grid alive while the dialog runs.
    if (const auto grid = gridWorkingObject(editor))
        SRAddDimension(editor, *grid, nullptr);
}

void Funcions_SpatialRepresentation::lst_SR_DimensionProperties_DblClick(frm_MD_Metadata &editor)
{
    const int row = binding::highlightedRow(need<QListWidget>(editor, QStringLiteral("lst_SR_DimensionProperties")));
    const auto grid = gridWorkingObject(editor);
    // The row is checked against the grid as well as the list, since Item needs a position that
    // exists: with 3 dimensions, row 2 passes and opens Item(3).
    if (row < 0 || !grid || row >= grid->axisDimensionProperties->Count())
        return;
    SRAddDimension(editor, *grid, grid->axisDimensionProperties->Item(row + 1));
}

void Funcions_SpatialRepresentation::b_SR_DropDimensionProperty_Click(frm_MD_Metadata &editor)
{
    auto &list = need<QListWidget>(editor, QStringLiteral("lst_SR_DimensionProperties"));
    const int row = binding::highlightedRow(list);
    const auto grid = gridWorkingObject(editor);
    if (row < 0 || !grid || row >= grid->axisDimensionProperties->Count())
        return;
    const auto answer = platform::dialogs().message(
        binding::questionAbout(textosIdioma().Item(QStringLiteral("MB026")), list.item(row)->text()),
        platform::MessageIcon::Question, platform::MessageButtons::YesNo, platform::MessageAnswer::No);
    if (answer != platform::MessageAnswer::Yes)
        return;
    // Both sides lose the same place, which keeps row i on dimension i + 1. With 4 dimensions,
    // dropping row 1 removes item 2, and the former rows 2 and 3 become 1 and 2.
    grid->axisDimensionProperties->Remove(row + 1);
    // takeItem gives up ownership of the row, so it is deleted here.
    delete list.takeItem(row);
}

void Funcions_SpatialRepresentation::checkedList_SR_GeometricObjects_Click(frm_MD_Metadata &editor, int row)
{
    auto &types = need<fields::CheckList>(editor, QStringLiteral("checkedList_SR_GeometricObjects"));
    auto &label = need<QLabel>(editor, QStringLiteral("lbl_SpatialRep(2)"));
    auto &count = need<QLineEdit>(editor, QStringLiteral("txt_SpatialRepGeomObjCount"));
    const QString caption = textosIdioma().Item(QStringLiteral("Label_GeometricObjCount"));
    if (row < 0 || row >= types.rowCount()) {
        // With no type highlighted the box names none and takes nothing: a count typed there
        // would belong to no row.
        label.setText(caption);
        // Clearing a filled box fires textChanged; the change handler then returns at once when no
        // row is highlighted.
        count.clear();
        count.setEnabled(false);
        return;
    }
    label.setText(QStringLiteral("%1 (%2)").arg(caption, types.rowText(row)));
    const GeometricObjectRows &rows = GeometricObjectRows::of(editor);
    // A refused text goes before the stored number, so the user finds what was typed: with 5
    // stored and -3 pasted over it, the row shows -3 again while its count is still 5.
    const QString refused = rows.refused(row);
    // A text that differs from the one shown runs the change handler too, which files it again for
    // the highlighted row.
    count.setText(refused.isEmpty() ? readers::userText(rows.count(row)) : refused);
    count.setEnabled(true);
    const isoCodeList &list = *editor.context().globals()->geometricObjectTypeCode;
    // A row past the code list has no definition, so the help pane keeps its text.
    if (row < list.Count()) {
        need<QPlainTextEdit>(editor, QStringLiteral("txtMicroHelp"))
            .setPlainText(list.Item(row + 1)->getDefinition(*editor.context().globals()->idiomaDelMetaset));
    }
}

void Funcions_SpatialRepresentation::txt_SpatialRepGeomObjCount_Change(frm_MD_Metadata &editor)
{
    auto &types = need<fields::CheckList>(editor, QStringLiteral("checkedList_SR_GeometricObjects"));
    const int row = types.highlighted();
    GeometricObjectRows &rows = GeometricObjectRows::of(editor);
    if (row < 0 || row >= rows.rowCount())
        return;
    const QString text = need<QLineEdit>(editor, QStringLiteral("txt_SpatialRepGeomObjCount")).text();
    std::optional<qint64> count;
    // The upper limit is the largest signed 32-bit number: 2147483647 is taken, 2147483648 is
    // refused.
    if (!readers::typedInteger(text, 0, kMaximumCount, count)) {
        // Kept to be reported at the next write-back; the row keeps the number it had.
        rows.setRefused(row, text);
        return;
    }
    // setCount also drops the row's refused text, so a corrected entry no longer hides the number.
    rows.setCount(row, count);
    // With no number the list's row value is 0, while the rows still tell none from 0. The range
    // checked above fits quint32, so the cast loses nothing.
    types.setRowValue(row, quint32(count.value_or(0)));
}

// To be called once per window: a second call would connect each handler twice.
void Commands::connectSpatialRepresentation(frm_MD_Metadata &editor)
{
    using namespace Funcions_SpatialRepresentation;
    // The lambdas outlive this call and keep this pointer. As the connections' context object, the
    // window also ends them when it is destroyed.
    frm_MD_Metadata *window = &editor;
    for (int index : {0, 1}) {
        // clicked, unlike toggled, does not fire when code sets the button.
        QObject::connect(&need<QRadioButton>(editor, QStringLiteral("optBut_SR_SRType(%1)").arg(index)),
            &QRadioButton::clicked, window, trapped("frm_MD_Metadata.optBut_SR_SRType_Click()", [window, index] {
                optBut_SR_SRType_Click(*window, index);
            }));
    }
    QObject::connect(&need<QPushButton>(editor, QStringLiteral("b_SR_DropDimensionProperty")), &QPushButton::clicked,
        window, trapped("frm_MD_Metadata.b_SR_DropDimensionProperty_Click()", [window] {
            b_SR_DropDimensionProperty_Click(*window);
        }));
    QObject::connect(&need<QPushButton>(editor, QStringLiteral("b_SR_bAddDimensionProperty")), &QPushButton::clicked,
        window, trapped("frm_MD_Metadata.b_SR_bAddDimensionProperty_Click()", [window] {
            b_SR_bAddDimensionProperty_Click(*window);
        }));
    QObject::connect(&need<QListWidget>(editor, QStringLiteral("lst_SR_DimensionProperties")),
        &QListWidget::itemDoubleClicked, window,
        trapped("frm_MD_Metadata.lst_SR_DimensionProperties_DblClick()",
            [window] { lst_SR_DimensionProperties_DblClick(*window); }));
    new platform::ChosenRowCommands(need<QListWidget>(editor, QStringLiteral("lst_SR_DimensionProperties")),
        {&need<QPushButton>(editor, QStringLiteral("b_SR_DropDimensionProperty"))});
    auto &types = need<fields::CheckList>(editor, QStringLiteral("checkedList_SR_GeometricObjects"));
    QObject::connect(&types, &fields::CheckList::rowHighlighted, window, [window](int row) {
        trapErrors("frm_MD_Metadata.checkedList_SR_GeometricObjects_Click()",
            [window, row] { checkedList_SR_GeometricObjects_Click(*window, row); });
    });
    QObject::connect(&need<QLineEdit>(editor, QStringLiteral("txt_SpatialRepGeomObjCount")), &QLineEdit::textChanged,
        window, [window] {
            // The count box never stops the editor: a failure leaves the row as it was.
            trapErrors(
                "frm_MD_Metadata.txt_SpatialRepGeomObjCount_Change()",
                [window] { txt_SpatialRepGeomObjCount_Change(*window); }, false);
        });
}

} // namespace kelmo
