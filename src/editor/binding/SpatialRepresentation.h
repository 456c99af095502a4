#pragma once

#include <memory>

namespace kelmo {

class frm_MD_Metadata;
class MD_Dimension;
class MD_GridSpatialRepresentation;

// Tab 3: the first spatial representation of the record, a grid or a vector representation. The
// tab edits two working objects, one of each kind; the update keeps the one of the chosen kind.
namespace Funcions_SpatialRepresentation {

// Zero shows the grid side, any other value the vector side. Only what is shown changes.
void activaTipusSR(int flag, frm_MD_Metadata &editor);

// Empties the dimension list and adds one row per dimension of the grid, its name in the metaset
// language: row i stands for dimension i + 1.
void fillDimensionList(frm_MD_Metadata &editor, const MD_GridSpatialRepresentation &grid);

// Opens the dimension dialog on the grid's dimensions, on the dimension given or, given none, on a
// new one that the dialog appends when it is valid; then rebuilds the dimension list, whether the
// dialog saved or was left.
void SRAddDimension(
    frm_MD_Metadata &editor, const MD_GridSpatialRepresentation &grid, const std::shared_ptr<MD_Dimension> &toShow);

// The tab's commands, connected by Commands::connectSpatialRepresentation.
void optBut_SR_SRType_Click(frm_MD_Metadata &editor, int index);
// "+": a new dimension through the dialog.
void b_SR_bAddDimensionProperty_Click(frm_MD_Metadata &editor);
// The highlighted dimension through the dialog; with no row highlighted nothing happens.
void lst_SR_DimensionProperties_DblClick(frm_MD_Metadata &editor);
// Asks first; removes the highlighted dimension from the grid and its row from the list.
void b_SR_DropDimensionProperty_Click(frm_MD_Metadata &editor);
// A type highlighted: its count in the count box, its name in the box's label, its definition in
// the help pane. With none (row -1) the label names no type and the box is empty and off.
void checkedList_SR_GeometricObjects_Click(frm_MD_Metadata &editor, int row);
// The count box changed: its number becomes the highlighted type's; with no type highlighted
// nothing changes.
void txt_SpatialRepGeomObjCount_Change(frm_MD_Metadata &editor);

} // namespace Funcions_SpatialRepresentation

} // namespace kelmo
