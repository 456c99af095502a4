#pragma once

namespace kelmo {

class frm_MD_Metadata;
class MD_GridSpatialRepresentation;

// Tab 3: the first spatial representation of the record, a grid or a vector representation. The
// tab edits two working objects, one of each kind; the update keeps the one of the chosen kind.
namespace Funcions_SpatialRepresentation {

// Zero shows the grid side, any other value the vector side. Only what is shown changes.
void activaTipusSR(int flag, frm_MD_Metadata &editor);

// Empties the dimension list and adds one row per dimension of the grid, its name in the metaset
// language: row i stands for dimension i + 1.
void fillDimensionList(frm_MD_Metadata &editor, const MD_GridSpatialRepresentation &grid);

// The tab's commands, connected by Commands::connectSpatialRepresentation.
void optBut_SR_SRType_Click(frm_MD_Metadata &editor, int index);
// Asks first; removes the highlighted dimension from the grid and its row from the list.
void b_SR_DropDimensionProperty_Click(frm_MD_Metadata &editor);
// A type highlighted: its count in the count box, its name in the box's label, its definition in
// the help pane.
void checkedList_SR_GeometricObjects_Click(frm_MD_Metadata &editor, int row);
// The count box changed: its number becomes the highlighted type's; with no type highlighted
// nothing changes.
void txt_SpatialRepGeomObjCount_Change(frm_MD_Metadata &editor);

} // namespace Funcions_SpatialRepresentation

} // namespace kelmo
