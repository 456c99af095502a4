#pragma once

#include "model/quality/DQ_Element.h"

#include <QObject>

namespace kelmo {

class frm_MD_Metadata;
class dq_dataquality;

namespace binding {

// The report editor of the quality tab: the report-type list (a check says that the section keeps
// a report of that type, the highlighted row is the type the detail shows) and the detail of that
// type's report, with a view look and an edit look.
//
// The editor edits a working copy of the highlighted type's report that shares nothing with the
// stored report: the stored report changes only on a valid Save, which copies the working copy
// into it, and a fresh copy is taken after every Save and Cancel. So a rejected Save, a Cancel or
// language versions entered in the detail never alter what the section holds.
//
// One lives with each editor window, made by the tab's command connection.
class QualityReportEditor : public QObject {
    Q_OBJECT

public:
    explicit QualityReportEditor(frm_MD_Metadata &editor);

    // The report editor of that editor window; raises a clear error when it has none.
    static QualityReportEditor &of(const frm_MD_Metadata &editor);

    // The working copy of the highlighted type's report; null before the first selection. The
    // language-versions buttons of the detail edit its texts.
    const ElementPtr &workingCopy() const { return m_workingCopy; }
    // The working copy's first conformance result, made when it has none.
    DQ_ConformanceResult &firstConformanceResult();
    bool isEditing() const { return m_editing; }

    // A row was highlighted: a fresh working copy, the detail's caption, the stored report shown,
    // the type's definition in the help pane. With none: no working copy, the plain caption, an
    // empty detail and Edit off.
    void checkedList_DQ_ReportTypes_Click();
    // A row's check mark changed: unchecking asks whether the type's report may go.
    void checkedList_DQ_ReportTypes_ItemCheck(int row, bool checked);
    // Enters the edit look, or leaves it (Cancel).
    void b_DQ_EditReport_Click();
    // Writes the detail into the working copy, validates it and puts it into the section.
    void b_DQ_GravarReport_Click();
    // Runs the selection when the list has rows.
    void DQ_forceClick();

    // The view look (false) or the edit look (true): the detail and its Save against the type list,
    // the lineage, the other tabs and the editor's Save, Validate and Exit.
    void estatControlsFrameDetall(bool enabled);
    // The look of a freshly opened editor: the detail disabled, the rest as the window made it.
    void showViewLook();

private:
    void refrescaReportDetall(const ElementPtr &report);
    void takeWorkingCopy(const dq_dataquality &section, int row);
    void writeDetailIntoWorkingCopy();
    void putWorkingCopyBack(dq_dataquality &section, int row);
    void setDetailEnabled(bool enabled);
    void setLineageEnabled(bool enabled);

    frm_MD_Metadata &m_editor;
    ElementPtr m_workingCopy;
    bool m_editing = false;
};

// The editor's public procedure that the tab's loader calls when no type is checked.
void DQ_forceClick(const frm_MD_Metadata &editor);

} // namespace binding

} // namespace kelmo
