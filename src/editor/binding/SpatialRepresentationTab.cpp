/*
 * Moves the record's first spatial representation into the editor's controls and back, as a grid
 * or as a vector one. A load leaves one object of each kind in the two temp fields: the stored
 * object for its own kind and a new one for the other. The radio buttons then decide which of the
 * two SRUpdate fills from the controls and makes the record's subClasse. The counts per
 * geometric-object type live in GeometricObjectRows beside the check list, so list and rows are
 * filled and reset together. An update writes into what the load prepared, so the load has to come
 * first.
 */
#include "Commands.h"
#include "EditorView.h"
#include "Loader.h"
#include "SpatialRepresentation.h"
#include "SpatialRepresentationRows.h"
#include "core/LanguageTexts.h"
#include "editor/fields/CheckList.h"
#include "editor/fields/Fillers.h"
#include "editor/fields/Numbers.h"
#include "editor/frm_MD_Metadata.h"
#include "model/quality/MD_SpatialRepresentationC.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace kelmo {

namespace {

using binding::need;

// Combos are filled and read back in this same language: elementOfCombo may fall back to comparing
// names, which match only in the language the rows were written in.
const isoCodeListElement &language(frm_MD_Metadata &editor)
{
    return *editor.context().globals()->idiomaDelMetaset;
}

// The first representation of the record, made when the record has none.
MD_SpatialRepresentation &firstRepresentation(frm_MD_Metadata &editor)
{
    MD_SpatialRepresentationC &all = *editor.context().dataset->spatialRepresentationInfo;
    if (all.Count() == 0)
        all.Add(std::make_shared<MD_SpatialRepresentation>());
    // Item counts from 1, so this is the first entry; the tab leaves any later ones alone.
    return *all.Item(1);
}

// The new grid belongs to no record yet: it joins one only when SRUpdate assigns it to subClasse.
std::shared_ptr<MD_GridSpatialRepresentation> newGrid(frm_MD_Metadata &editor)
{
    auto grid = std::make_shared<MD_GridSpatialRepresentation>();
    grid->Inicialitzar(editor.context().globals());
    return grid;
}

std::shared_ptr<MD_VectorSpatialRepresentation> newVector(frm_MD_Metadata &editor)
{
    auto vector = std::make_shared<MD_VectorSpatialRepresentation>();
    vector->Inicialitzar(editor.context().globals());
    return vector;
}

// The element a combo row names, the unset element for the empty row (and for a name that the
// list no longer holds, which the combo never shows).
CodeElementPtr chosenElement(frm_MD_Metadata &editor, const QString &comboName, const isoCodeList &list)
{
    // A row made by fillCombo carries its element's id and is found by that; the empty row carries
    // -1 and is looked up by its text instead.
    const CodeElementPtr element
        = Inicialitzadors::elementOfCombo(need<QComboBox>(editor, comboName), list, language(editor));
    return element ? element : std::make_shared<isoCodeListElement>();
}

void fillCombo(
    frm_MD_Metadata &editor, const QString &comboName, const isoCodeList &list, const CodeElementPtr &selected)
{
    // The fixed true puts an empty row at 0, which is where a null selected leaves the combo. A
    // selected element whose name has no row also ends there, after a warning to the user.
    Inicialitzadors::InicialitzaCombo(need<QComboBox>(editor, comboName), list, selected, true, language(editor));
}

void fillTypeList(frm_MD_Metadata &editor)
{
    auto &types = need<fields::CheckList>(editor, QStringLiteral("checkedList_SR_GeometricObjects"));
    // No empty first row here: it would shift the list by one against GeometricObjectRows, where
    // row 0 stands for element 1. The null selection leaves every row unchecked.
    Inicialitzadors::InicialitzaCheckedList(
        types, *editor.context().globals()->geometricObjectTypeCode, nullptr, false, language(editor));
    // Comes after the filling, because the rows take their number from the list as it now is.
    GeometricObjectRows::of(editor).reset(types.rowCount());
    // The list filled again highlights no row, quietly: the count box shows none until one is.
    Funcions_SpatialRepresentation::checkedList_SR_GeometricObjects_Click(editor, -1);
}

void showGrid(frm_MD_Metadata &editor, const MD_GridSpatialRepresentation &grid)
{
    Funcions_SpatialRepresentation::activaTipusSR(0, editor);
    // A stored 0 counts as no number given and is passed on as nothing; a stored 3 is shown as 3.
    fields::showNumber(need<QLineEdit>(editor, QStringLiteral("txt_SR_NumberOfDimensions")),
        grid.numberOfDimensions == 0 ? std::optional<qint64>() : std::optional<qint64>(grid.numberOfDimensions));
    fillCombo(editor, QStringLiteral("combo_SR_CellGeometry"), *editor.context().globals()->cellGeometryCode,
        grid.cellGeometry);
    Funcions_SpatialRepresentation::fillDimensionList(editor, grid);
    // Any stored value but 0 shows as ticked, while SRUpdate writes back just 1 or 0.
    need<QCheckBox>(editor, QStringLiteral("check_SR_TransformationParameterAvailability"))
        .setChecked(grid.transformationParameterAvailability != 0);
}

void showVector(frm_MD_Metadata &editor, const MD_VectorSpatialRepresentation &vector)
{
    Funcions_SpatialRepresentation::activaTipusSR(1, editor);
    fillCombo(editor, QStringLiteral("combo_SR_TopologyLevel"), *editor.context().globals()->topologyLevelCode,
        vector.topologyLevel);
    fillTypeList(editor);
    auto &types = need<fields::CheckList>(editor, QStringLiteral("checkedList_SR_GeometricObjects"));
    GeometricObjectRows &rows = GeometricObjectRows::of(editor);
    // take runs once, before the first mark, so all the counts are in place when setRowSelected
    // sends checkChanged. If the stored entries have the types of elements 3 and 1, the rows
    // marked are 2 and 0.
    for (int row : rows.take(*vector.geometricObjects, *editor.context().globals()->geometricObjectTypeCode)) {
        types.setRowSelected(row, true);
        // The list's own value is a plain number, so a count not given becomes 0 there; rows still
        // tells the two apart.
        types.setRowValue(row, quint32(rows.count(row).value_or(0)));
    }
    // Last, because setHighlighted sends rowHighlighted at once and its handlers should find marks
    // and counts complete.
    if (types.rowCount() > 0)
        types.setHighlighted(0);
}

// A checked type whose last typed count was refused kept its number; the refusal is reported as
// the count box's, so that validation leads the user back to it.
void reportRefusedCount(frm_MD_Metadata &editor, const GeometricObjectRows &rows, const QList<int> &checkedRows)
{
    const QString box = QStringLiteral("txt_SpatialRepGeomObjCount");
    // Starts from a clean state, so a refusal from an earlier update does not outlast a corrected
    // count.
    editor.typedRefusals.accept(box);
    // All types share one count box, so only the first checked row with a refused text is
    // reported; refusals of unchecked rows are passed over.
    for (int row : checkedRows) {
        if (!rows.refused(row).isEmpty()) {
            editor.typedRefusals.refuse(box,
                editor.context().globals()->CC->CT_SPATIAL_REPRESENTATION_VECTORIAL_GEOMETRIC_OBJECTS_COUNT,
                rows.refused(row), false);
            return;
        }
    }
}

} // namespace

void Funcions_SpatialRepresentation::fillDimensionList(
    frm_MD_Metadata &editor, const MD_GridSpatialRepresentation &grid)
{
    auto &list = need<QListWidget>(editor, QStringLiteral("lst_SR_DimensionProperties"));
    list.clear();
    // The list rows follow the order of the collection, so row 0 is its first dimension.
    for (const auto &dimension : grid.axisDimensionProperties->items())
        list.addItem(dimension->dimensionName->getName(language(editor)));
}

// Flag 0 chooses the grid and any other value the vector. Buttons and frames are set together so
// that the visible frame matches the option SRUpdate reads.
void Funcions_SpatialRepresentation::activaTipusSR(int flag, frm_MD_Metadata &editor)
{
    const bool grid = flag == 0;
    need<QRadioButton>(editor, QStringLiteral("optBut_SR_SRType(0)")).setChecked(grid);
    need<QRadioButton>(editor, QStringLiteral("optBut_SR_SRType(1)")).setChecked(!grid);
    need(editor, QStringLiteral("frame_SR_Grid")).setVisible(grid);
    need(editor, QStringLiteral("frame_SR_Vector")).setVisible(!grid);
}

void Loader::LoadSpatialRepresentation(frm_MD_Metadata &editor)
{
    MD_SpatialRepresentation &representation = firstRepresentation(editor);
    const GlobalsPtr &globals = editor.context().globals();
    // These first fills leave the kind that is not shown with empty combos and an unmarked type
    // list; showGrid and showVector fill their own again with the stored values.
    fillCombo(editor, QStringLiteral("combo_SR_CellGeometry"), *globals->cellGeometryCode, nullptr);
    fillCombo(editor, QStringLiteral("combo_SR_TopologyLevel"), *globals->topologyLevelCode, nullptr);
    fillTypeList(editor);

    if (!representation.subClasse) {
        Funcions_SpatialRepresentation::activaTipusSR(1, editor);
        // Both objects stay outside the record here: subClasse remains null until SRUpdate picks
        // one.
        representation.gridSpatialRep_temp = newGrid(editor);
        representation.vectorSpatialRep_temp = newVector(editor);
    } else if (auto grid = std::dynamic_pointer_cast<MD_GridSpatialRepresentation>(representation.subClasse)) {
        // The temp field shares the stored object, so SRUpdate edits it in place and what the tab
        // does not show is kept.
        representation.gridSpatialRep_temp = grid;
        representation.vectorSpatialRep_temp = newVector(editor);
        showGrid(editor, *grid);
    } else if (auto vector = std::dynamic_pointer_cast<MD_VectorSpatialRepresentation>(representation.subClasse)) {
        representation.vectorSpatialRep_temp = vector;
        representation.gridSpatialRep_temp = newGrid(editor);
        showVector(editor, *vector);
    } else {
        // A kind this tab cannot show: the record stays as it is, and the tab shows what it showed.
        logErrors().append(QStringLiteral("Funcions_SpatialRepresentation: unsupported kind (%1)")
                               .arg(representation.subClasse->getType()),
            QString(), QStringLiteral("0"), QString(), false);
    }
}

void Funcions_SpatialRepresentation::SRUpdate(frm_MD_Metadata &editor)
{
    MD_SpatialRepresentation &representation = firstRepresentation(editor);
    const GlobalsPtr &globals = editor.context().globals();
    const bool gridChosen = need<QRadioButton>(editor, QStringLiteral("optBut_SR_SRType(0)")).isChecked();
    // Neither option: the load met a kind it cannot show, which stays as it is.
    if (!gridChosen && !need<QRadioButton>(editor, QStringLiteral("optBut_SR_SRType(1)")).isChecked())
        return;
    if (gridChosen) {
        if (!representation.gridSpatialRep_temp)
            return;
        MD_GridSpatialRepresentation &grid = *representation.gridSpatialRep_temp;
        fields::readNumber(editor, need<QLineEdit>(editor, QStringLiteral("txt_SR_NumberOfDimensions")),
            globals->CC->CT_SPATIAL_REPRESENTATION_GRID_NUMBER_OF_DIMENSIONS,
            [&grid](const QString &text) { return grid.setnumberOfDimensions(text); });
        grid.cellGeometry = chosenElement(editor, QStringLiteral("combo_SR_CellGeometry"), *globals->cellGeometryCode);
        grid.transformationParameterAvailability
            = need<QCheckBox>(editor, QStringLiteral("check_SR_TransformationParameterAvailability")).isChecked() ? 1
                                                                                                                  : 0;
        representation.subClasse = representation.gridSpatialRep_temp;
        // The count box belongs to the vector kind, so a refusal left there must not hold up a
        // grid.
        editor.typedRefusals.accept(QStringLiteral("txt_SpatialRepGeomObjCount"));
        return;
    }
    if (!representation.vectorSpatialRep_temp)
        return;
    MD_VectorSpatialRepresentation &vector = *representation.vectorSpatialRep_temp;
    vector.topologyLevel = chosenElement(editor, QStringLiteral("combo_SR_TopologyLevel"), *globals->topologyLevelCode);
    const auto &types = need<fields::CheckList>(editor, QStringLiteral("checkedList_SR_GeometricObjects"));
    const GeometricObjectRows &rows = GeometricObjectRows::of(editor);
    // A checked row with a refused text goes in with the number it had before; the refusal itself
    // is reported below.
    rows.writeInto(*vector.geometricObjects, types.selectedRows(), *globals->geometricObjectTypeCode);
    representation.subClasse = representation.vectorSpatialRep_temp;
    reportRefusedCount(editor, rows, types.selectedRows());
    // The reverse of the grid branch: the number of dimensions no longer matters once the vector
    // is chosen.
    editor.typedRefusals.accept(QStringLiteral("txt_SR_NumberOfDimensions"));
}

} // namespace kelmo
