#pragma once

#include "model/record/MD_Full.h"

#include <QObject>

class QLineEdit;
class QTreeWidgetItem;

namespace kelmo {

class frm_MD_Metadata;

// The series-sheets tab's binding: one sheet shown in the detail and written back from it, and the
// tab's two looks. Rows of the sheet list stand for the sheet itself, never for its position, so
// that a save that drops deleted sheets from the collection cannot make a row name another sheet.
namespace Funcions_Fulls {

// Shows the sheet in the detail; with no sheet, an empty new one (both dates without a date) under
// the frame's plain caption.
void refrescaFullDetall(const MD_Full *sheet, frm_MD_Metadata &editor);
// Writes the detail into the sheet, the description in the metaset language only. A bounding-box
// text that is not a number leaves that bound as it was: the first such box is answered (null
// when every box was taken).
QLineEdit *updateFull(MD_Full &sheet, frm_MD_Metadata &editor);
// Copies every value of the source into the target, every language of the description included;
// the target keeps its row identifier and its change marks.
void copia(const MD_Full &source, MD_Full &target);
// The usable look (the list and its commands) or the not-loaded look (the load button alone).
void activaFulls(frm_MD_Metadata &editor, bool enabled);
// The number of stored sheets of the editor's metaset.
int numFulls(frm_MD_Metadata &editor);

// The sheet a row of the list stands for, or null when the collection no longer holds it.
FullPtr sheetOfRow(frm_MD_Metadata &editor, const QTreeWidgetItem *row);
// Appends a row for the sheet; the list's sort, when on, gives it its place.
QTreeWidgetItem *addSheetRow(frm_MD_Metadata &editor, const FullPtr &sheet);
// Rebuilds the list from the collection, sheets marked deleted left out.
void listSheets(frm_MD_Metadata &editor);
// In the usable look's view, Edit and Delete act on the chosen sheet: they are off while none is
// chosen. Nothing changes while the list is off (the not-loaded look, or a sheet's edit).
void enableSheetCommands(frm_MD_Metadata &editor);

} // namespace Funcions_Fulls

// The commands of the series-sheets tab: the reading of the stored sheets with its progress and
// cancel, and the sheet editor over the list and the detail. One lives with each editor window.
//
// The sheet editor edits a copy: an existing sheet is cloned when its edit starts, and only a
// valid save puts the values back into the collection's sheet. A save, a cancel, or language
// versions entered meanwhile leave the collection's sheet as it was until then.
class SheetEditor : public QObject {
    Q_OBJECT

public:
    enum class Mode { Viewing, Editing, Creating };

    explicit SheetEditor(frm_MD_Metadata &editor);

    // The sheet editor of that editor window.
    static SheetEditor &of(frm_MD_Metadata &editor);

    Mode mode() const { return m_mode; }
    // The sheet being edited or created; null while viewing.
    const FullPtr &workingSheet() const { return m_working; }

    // Reads every stored sheet of the metaset, showing the progress; a cancel or a failure leaves
    // the collection empty and the tab not loaded.
    void bt_CarregarFulls_Click();
    void bt_CarregarFullsCancel_Click();
    // 0 new, 1 delete, 2 edit or cancel, 3 save; any other index does nothing.
    void b_Fulls_Click(int index);
    void b_Full_NouFull_Click();
    void b_Full_BorraFull_Click();
    void b_Full_EditaFull_Click();
    void b_Full_GravaFull_Click();
    void lstview_Fulls_Click();
    void lstview_Fulls_DblClick() { b_Full_EditaFull_Click(); }
    void lstview_Fulls_ColumnClick(int column);
    void b_Fulls_Conversor_Click();
    // The edit look (the detail, the rest of the editor locked) or the view look.
    void estatControlsFrameDetallFull(bool enabled);

private:
    void connectControls();
    QTreeWidgetItem *selectedRow() const;
    void cancelCreation();
    void startEditing(const FullPtr &sheet);
    void cancelEditing(const FullPtr &sheet);
    // Gives the working sheet an identifier no other sheet holds, and tells the user when it had to.
    void makeIdentifierUnique();
    void setSaveCaption(bool creating);
    void metasetSaved();

    frm_MD_Metadata &m_editor;
    Mode m_mode = Mode::Viewing;
    FullPtr m_working;
    FullPtr m_original; // the collection's sheet being edited
};

} // namespace kelmo
