/*
 * Drives the quality tab through its own controls and checks both what it shows and what reaches
 * the record. Most tests open the editor with openQualityTab, put reports or lineage straight into
 * the model, and call reload to bring them into the controls. Data goes back by two paths:
 * DQUpdate writes the type checks and lineage texts, while a report's detail goes through a
 * working copy that the Save button validates and stores. Questions are answered from m_dialogs,
 * so an answer must be queued before the action that asks. Rows count from 0 and model collections
 * from 1, so row 2 is Item(3).
 */
#include "editor/binding/QualityTab.h"

#include "EditorFixture.h"
#include "core/RvLog.h"
#include "core/isoCodeList.h"
#include "editor/binding/Loader.h"
#include "editor/binding/QualityReportEditor.h"
#include "editor/fields/CheckList.h"
#include "model/quality/DQ_DataQualityCollection.h"
#include "platform/ScriptedDialogs.h"
#include "support/ModalAnswer.h"
#include "support/UserInput.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <functional>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// Takes expected texts from the program's own text table by key, so the tests hold whatever
// wording or language that table gives.
QString qualityTabTestText(const char *key)
{
    return textosIdioma().Item(QString::fromLatin1(key));
}

// Holds the open editor and shortcuts to its record and controls. The shortcuts go through
// m_editor, so they may be used only after openQualityTab has succeeded.
class QualityTabTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // Some tests put lambdas in place of these dialogs. The set is reached by reference and
        // outlives a test, so a copy is taken here to put back later.
        m_programDialogs = binding::qualityDialogs();
    }
    void TearDown() override
    {
        // Must come back after each test: a replaced dialog may hold references to the locals of a
        // test body that has ended, as the processStep one does.
        binding::qualityDialogs() = m_programDialogs;
        EditorTest::TearDown();
    }

    // Opens the editor on a metaset and shows the quality tab.
    frm_MD_Metadata *openQualityTab()
    {
        // A null result is handed on rather than failed here, so callers wrap the call in
        // ASSERT_TRUE and stop before they use the editor.
        m_editor = show(100001);
        if (m_editor)
            m_editor->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(2);
        // Whatever opening the editor showed is forgotten, so later checks of the boxes count only
        // what the test itself causes.
        m_dialogs->clear();
        return m_editor;
    }

    md_metadata &record() const { return *m_editor->context().dataset; }
    // The first section of the record, looked up afresh at each call. newSection puts another
    // object in its place, so a reference taken before it must not be used after.
    dq_dataquality &section() const { return *record().dataQualityInfo->Item(1); }
    const GlobalsPtr &globals() const { return m_editor->context().globals(); }

    // A section of its own, with a report of each type given (identifiers of the report-type list;
    // one that the list lacks is kept as a number).
    dq_dataquality &newSection(const QList<qint16> &types = {}) const
    {
        // The old sections go first because section() looks at Item(1); otherwise addReport would
        // fill the old one. Only the model changes here: the tab shows it after reload.
        record().dataQualityInfo->RemoveAll();
        record().dataQualityInfo->Add(std::make_shared<dq_dataquality>());
        for (qint16 type : types)
            addReport(type);
        return section();
    }

    // Adds to the model alone and gives the report the name "Mesura <type>", by which tests
    // recognise which report the detail shows. The report starts without a result; giveConformance
    // adds one where it is needed.
    ElementPtr addReport(qint16 type) const
    {
        auto report = std::make_shared<DQ_Element>();
        // A listed type shares the list's own code element, which lets tests compare types by
        // pointer. For a type such as 99, which the list lacks, only the number is set.
        if (CodeElementPtr listed = globals()->tipusReportCode->getbyId(type))
            report->tipusReport = listed;
        else
            report->tipusReport->id = type;
        section().Report->Add(report);
        report->setnameOfMeasure(QStringLiteral("Mesura %1").arg(type));
        return report;
    }

    // Adds one result with its three conformance values. The pass value is a number and not a
    // flag, so values other than 0 and 1 can be stored too.
    static void giveConformance(DQ_Element &report, const QString &title, const QString &explanation, qint16 pass)
    {
        auto result = std::make_shared<DQ_Result>();
        report.result->Add(result);
        result->confResult->specification->title->setTXT(title);
        result->confResult->explanation->setTXT(explanation);
        result->confResult->pass = pass;
    }

    // Fills the controls from the record. Needed after each change made directly in the model,
    // which the tab does not learn of by itself.
    void reload() const { Loader::LoadQuality(*m_editor); }

    // Left at its default, W is plain QWidget, which is enough for asking whether a control is
    // enabled. The name goes into the failure text to tell which control was not found.
    template<class W = QWidget> W &control(const QString &name) const
    {
        W *found = m_editor->control<W>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return *found;
    }
    fields::CheckList &types() const
    {
        return control<fields::CheckList>(QStringLiteral("checkedList_DQ_ReportTypes"));
    }
    QListWidget &steps() const { return control<QListWidget>(QStringLiteral("lst_DQ_ProcessSteps")); }
    // A disabled button ignores click(), as Qt defines it, so a test that relies on the effect
    // should know the button to be enabled.
    void click(const char *button) const { control<QPushButton>(QString::fromLatin1(button)).click(); }
    bool enabled(const char *name) const { return control(QString::fromLatin1(name)).isEnabled(); }
    // Reads single-line and multi-line fields alike. The named control must be a QLineEdit or a
    // QPlainTextEdit, since the second cast is used without a check.
    QString box(const char *name) const
    {
        QWidget &field = control(QString::fromLatin1(name));
        if (auto *line = qobject_cast<QLineEdit *>(&field))
            return line->text();
        return qobject_cast<QPlainTextEdit *>(&field)->toPlainText();
    }
    // Replaces the whole text in one step instead of sending keys, and an empty value clears the
    // field. It takes the same two kinds of field as box.
    void type(const char *name, const QString &value) const
    {
        QWidget &field = control(QString::fromLatin1(name));
        if (auto *line = qobject_cast<QLineEdit *>(&field))
            line->setText(value);
        else
            qobject_cast<QPlainTextEdit *>(&field)->setPlainText(value);
    }

    // Keeps the order of the collection and repeats a type held twice, so a comparison also
    // catches reports that were reordered or doubled.
    QList<qint64> reportTypeIds() const
    {
        QList<qint64> ids;
        for (const ElementPtr &report : section().Report->items())
            ids << report->tipusReport->id;
        return ids;
    }
    QStringList rowTexts(const QListWidget &list) const
    {
        QStringList texts;
        for (int row = 0; row < list.count(); ++row)
            texts << list.item(row)->text();
        return texts;
    }

    // Sends the double click straight to the viewport at a fixed point, whatever row lies there.
    // The tests choose the step with setCurrentRow beforehand, and expect that current row to be
    // the one opened.
    void doubleClickSteps() const
    {
        QWidget *viewport = steps().viewport();
        QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(5, 200), viewport->mapToGlobal(QPointF(5, 200)),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &press);
    }

    // Null until openQualityTab sets it, and set anew by each later call.
    frm_MD_Metadata *m_editor = nullptr;
    // The dialogs as SetUp found them, put back by TearDown.
    binding::QualityDialogs m_programDialogs;
};

TEST_F(QualityTabTest, ARecordWithoutQualityGetsAnEmptySectionAndTheFirstTypeShown)
{
    ASSERT_TRUE(openQualityTab());
    // The record comes without quality data, so the one section found here was made by opening the
    // editor.
    ASSERT_EQ(record().dataQualityInfo->Count(), 1);
    EXPECT_EQ(section().Report->Count(), 0);
    EXPECT_EQ(box("txt_DQ_Lineage"), QString());
    // The load puts a space before the citation's title, so an empty title shows as a single space
    // and "Vol de 2020" as " Vol de 2020".
    EXPECT_EQ(box("txt_Quality_SourceCitation"), QStringLiteral(" "));
    EXPECT_EQ(steps().count(), 0);
    EXPECT_EQ(types().rowCount(), globals()->tipusReportCode->Count());
    EXPECT_TRUE(types().selectedRows().isEmpty());
    // The first type is highlighted but not checked. Highlighting chooses the report shown in the
    // detail; the check tells that the type is held.
    EXPECT_EQ(types().highlighted(), 0);
    const CodeElementPtr first = globals()->tipusReportCode->Item(1);
    const QString name = first->getName(*globals()->idiomaDelMetaset);
    EXPECT_EQ(types().rowText(0), name);
    EXPECT_EQ(control<QGroupBox>(QStringLiteral("frame_DQ_ReportDetall")).title(),
        qualityTabTestText("frame_DQ_ReportDetall_A") + name + QLatin1Char('.'));
    EXPECT_EQ(box("txt_DQ_NameOfMeasure"), QString());
    EXPECT_EQ(box("txtMicroHelp"), first->getDefinition(*globals()->idiomaDelMetaset));
    // A working copy exists even though the section has no report. It already carries the
    // highlighted type, so that Edit can start a new report from it.
    ASSERT_TRUE(binding::QualityReportEditor::of(*m_editor).workingCopy());
    EXPECT_EQ(binding::QualityReportEditor::of(*m_editor).workingCopy()->tipusReport, first);
}

TEST_F(QualityTabTest, TheLoadShowsTheLineageAndChecksTheTypesHeldEvenTwice)
{
    ASSERT_TRUE(openQualityTab());
    // Types 3, 7 and 3 stand on rows 2 and 6, so three reports give two checked rows, and the
    // first checked row becomes the highlighted one.
    dq_dataquality &quality = newSection({3, 7, 3});
    quality.lineage->setstatement(QStringLiteral("Restituït de vol fotogramètric"));
    quality.lineage->source->setdescription(QStringLiteral("Vol 1:5000"));
    quality.lineage->source->sourceCitation->title->setTXT(QStringLiteral("Vol de 2020"));
    // The empty second step is given an English text below and still has to show as "[No
    // description]", because the list looks at the default language.
    for (const char *description : {"Aerotriangulació", "", "Restitució"}) {
        auto step = std::make_shared<LI_ProcessStep>();
        quality.lineage->processStep->Add(step);
        step->setdescription(QString::fromUtf8(description));
    }
    // Text in another language only still counts as no description.
    quality.lineage->processStep->Item(2)->description->setTXT(
        QStringLiteral("Orthorectification"), QStringLiteral("en"));
    reload();

    EXPECT_EQ(box("txt_DQ_Lineage"), QStringLiteral("Restituït de vol fotogramètric"));
    EXPECT_EQ(box("txt_DQ_SourceDescription"), QStringLiteral("Vol 1:5000"));
    EXPECT_EQ(box("txt_Quality_SourceCitation"), QStringLiteral(" Vol de 2020"));
    EXPECT_EQ(rowTexts(steps()),
        QStringList(
            {QStringLiteral("Aerotriangulació"), QStringLiteral("[No description]"), QStringLiteral("Restitució")}));
    // Two reports of one type do not stop the load: the first is shown, the duplicate logged once.
    EXPECT_EQ(types().selectedRows(), QList<int>({2, 6}));
    EXPECT_EQ(types().highlighted(), 2);
    EXPECT_EQ(box("txt_DQ_NameOfMeasure"), QStringLiteral("Mesura 3"));
    EXPECT_EQ(log().count(QStringLiteral("two reports of one type")), 1);
}

TEST_F(QualityTabTest, AnUpdateKeepsExactlyTheReportsOfTheCheckedTypes)
{
    ASSERT_TRUE(openQualityTab());
    // Unchecked entries are rows and the others are type identifiers, with row = identifier - 1.
    // In the first case rows 1 and 2 stand for types 2 and 3, which lie next to each other in the
    // collection; removing the first must not make the update pass over the second, and only 7 is
    // left.
    const struct {
        const char *name;
        QList<qint16> held;
        QList<int> unchecked; // rows
        // Type 99 has no row, so no check can speak for it. The update must leave its report alone
        // instead of taking the absent check for an unchecked one.
        QList<qint64> kept;
    } kCases[] = {
        {"two adjacent unchecked reports both go", {2, 3, 7}, {1, 2}, {7}},
        {"the last type goes like any other", {15, 1}, {14}, {1}},
        {"unchecking a type without a report changes nothing", {5}, {3}, {5}},
        {"a report of a type the list lacks stays", {99, 4}, {3}, {99}},
    };
    for (const auto &c : kCases) {
        dq_dataquality &quality = newSection(c.held);
        // The scope is not the tab's: the update leaves it as it was.
        quality.scope->level->Add(globals()->scopeCode->Item(1));
        // Sets the checks from the reports held. Without it the rows would still show the case
        // before, and the update would go by those.
        reload();
        for (int row : c.unchecked) {
            // Each uncheck asks once and takes one answer, so one Yes is queued for every row.
            m_dialogs->enqueue(platform::MessageAnswer::Yes);
            types().setRowSelected(row, false);
        }
        // Unchecking asks, and changes nothing until the tab is written back.
        EXPECT_EQ(section().Report->Count(), c.held.size()) << c.name;
        // Only here do the unchecked types lose their reports; until now the checks and the record
        // were allowed to differ.
        Funcions_DataQuality::DQUpdate(*m_editor);
        EXPECT_EQ(reportTypeIds(), c.kept) << c.name;
        ASSERT_EQ(section().scope->level->Count(), 1) << c.name;
        EXPECT_EQ(section().scope->level->Item(1), globals()->scopeCode->Item(1)) << c.name;

        reload();
        QList<int> expectedRows;
        for (qint64 id : c.kept) {
            // Leaves out an identifier without a row, such as 99, while 7 becomes row 6. For the
            // last case no row at all is expected to be checked.
            if (id >= 1 && id <= types().rowCount())
                expectedRows << int(id - 1);
        }
        // The kept reports stand in collection order, but the checked rows are compared in
        // ascending order. This matters once a case keeps more than one listed type.
        std::sort(expectedRows.begin(), expectedRows.end());
        EXPECT_EQ(types().selectedRows(), expectedRows) << c.name;
    }
}

TEST_F(QualityTabTest, TheUpdateWritesTheLineageTextsAndNeedsItsSection)
{
    ASSERT_TRUE(openQualityTab());
    // An English text is stored beforehand to show that the update writes the default language
    // alone and leaves the other one as it was.
    section().lineage->statement->setTXT(QStringLiteral("Statement"), QStringLiteral("en"));
    type("txt_DQ_Lineage", QStringLiteral("Declaració"));
    type("txt_DQ_SourceDescription", QStringLiteral("Font"));
    Funcions_DataQuality::DQUpdate(*m_editor);
    EXPECT_EQ(section().lineage->statement->getTXT(), QStringLiteral("Declaració"));
    EXPECT_EQ(section().lineage->statement->campIdiomatic.Item(QStringLiteral("en"))->str, QStringLiteral("Statement"));
    EXPECT_EQ(section().lineage->source->description->getTXT(), QStringLiteral("Font"));

    // Without its section the update writes nothing and shows no box: the log tells.
    record().dataQualityInfo->RemoveAll();
    // Forgets earlier boxes so that the empty list below speaks for this update only.
    m_dialogs->clear();
    Funcions_DataQuality::DQUpdate(*m_editor);
    EXPECT_EQ(record().dataQualityInfo->Count(), 0);
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
    EXPECT_TRUE(log().contains(QStringLiteral("Funcions_DataQuality.DQUpdate()")));
}

TEST_F(QualityTabTest, TheReportEditorMovesBetweenViewingEditingAndAdding)
{
    ASSERT_TRUE(openQualityTab());
    giveConformance(*addReport(1), QStringLiteral("Norma"), QStringLiteral("Compleix"), 1);
    reload();
    auto &tabs = control<QTabWidget>(QStringLiteral("tabMD"));
    // Tab 7 is enabled by hand so that it can be seen to stay so during an edit, in contrast to
    // tabs 0, 1 and 3 to 6, which are switched off.
    tabs.setTabEnabled(7, true);
    // Kept to show by pointer that a Save changes this very report and does not put a new object
    // in its place.
    const ElementPtr stored = section().Report->Item(1);

    // The rows are steps of one session, not separate cases: each starts from the state the one
    // before left behind. The refused Save, for example, needs the new report opened just above
    // it, so rows cannot be moved or dropped alone.
    const struct {
        const char *name;
        std::function<void()> act;
        bool editing;
        QStringList popups;
        int reports;
        // Checked rows, which must follow the stored reports: the row of a new report joins them
        // at its Save, not when its edit begins.
        QList<int> checked;
    } kCases[] = {
        {"viewing the stored report", [] {}, false, {}, 1, {0}},
        {"Edit on a type with a report edits it", [&] { click("b_DQ_EditReport"); }, true, {}, 1, {0}},
        {"a valid Save updates the report in place",
            [&] {
                type("txt_DQ_NameOfMeasure", QStringLiteral("Omissions"));
                click("b_DQ_GravarReport");
            },
            false, {qualityTabTestText("MB024")}, 1, {0}},
        {"Edit on a type without a report adds one",
            [&] {
                // Row 3 is the list's Item(4). Highlighting it does not check it, so row 0 stays
                // the only one checked while the new report is open.
                types().setHighlighted(3);
                click("b_DQ_EditReport");
            },
            true, {}, 1, {0}},
        {"a Save with nothing entered is refused by the rules, and Editing stays", [&] { click("b_DQ_GravarReport"); },
            true, {qualityTabTestText("DATAQUALITY_5"), qualityTabTestText("MB025")}, 1, {0}},
        {"Cancel goes back to viewing", [&] { click("b_DQ_EditReport"); }, false, {}, 1, {0}},
        {"a valid Save of a new report appends it and checks its type",
            [&] {
                // Cancel left row 3 highlighted, so this Edit starts a new report of that type
                // once more.
                click("b_DQ_EditReport");
                // A unit and a value are enough for the rules. The same Save without them was
                // refused two steps earlier.
                type("txt_Qualitat_Resultat_Qualitatiu(1)", QStringLiteral("m"));
                type("txt_Qualitat_Resultat_Qualitatiu(3)", QStringLiteral("0.5"));
                click("b_DQ_GravarReport");
            },
            false, {qualityTabTestText("MB024")}, 2, {0, 3}},
    };
    for (const auto &c : kCases) {
        m_dialogs->clear();
        c.act();
        // One button serves for both ways: it reads Cancel during an edit and Edit otherwise, so
        // its text tells which state the editor is in.
        EXPECT_EQ(control<QPushButton>(QStringLiteral("b_DQ_EditReport")).text(),
            c.editing ? qualityTabTestText("frm_ExportacioXML.bCancel")
                      : qualityTabTestText("frm_Manteniment_Thesaurus.cmd_Editar"))
            << c.name;
        for (const char *detail : {"txt_DQ_NameOfMeasure", "txt_DQ_Explanation", "checkBox_DQ_Pass",
                 "txt_Qualitat_Resultat_Qualitatiu(2)", "b_DQ_GravarReport", "bLang_DQ_NameOfMeasure"})
            EXPECT_EQ(enabled(detail), c.editing) << c.name << " " << detail;
        // The type list, the lineage and the editor's own buttons are locked during an edit, so
        // the user has to finish or cancel the report before choosing another type, saving the
        // record or closing.
        for (const char *rest : {"checkedList_DQ_ReportTypes", "frame_DQ_Lineage", "lst_DQ_ProcessSteps", "cbGravar",
                 "cbValidar", "bTancar"})
            EXPECT_EQ(enabled(rest), !c.editing) << c.name << " " << rest;
        // No process step is chosen: there is none to drop.
        EXPECT_FALSE(enabled("b_DQ_DropProcessStep")) << c.name;
        for (int tab : {0, 1, 3, 4, 5, 6})
            EXPECT_EQ(tabs.isTabEnabled(tab), !c.editing) << c.name << " tab " << tab;
        EXPECT_TRUE(tabs.isTabEnabled(2)) << c.name;
        EXPECT_TRUE(tabs.isTabEnabled(7)) << c.name;
        EXPECT_TRUE(enabled("b_DQ_EditReport")) << c.name;
        EXPECT_EQ(popups(), c.popups) << c.name;
        EXPECT_EQ(section().Report->Count(), c.reports) << c.name;
        EXPECT_EQ(types().selectedRows(), c.checked) << c.name;
    }
    // The updated report kept its place and its conformance result; the new one has the type of
    // the row that was highlighted.
    EXPECT_EQ(section().Report->Item(1), stored);
    EXPECT_EQ(stored->nameOfMeasure->getTXT(), QStringLiteral("Omissions"));
    EXPECT_EQ(stored->result->Item(1)->confResult->specification->title->getTXT(), QStringLiteral("Norma"));
    EXPECT_EQ(stored->result->Item(1)->confResult->pass, 1);
    const ElementPtr added = section().Report->Item(2);
    EXPECT_EQ(added->tipusReport, globals()->tipusReportCode->Item(4));
    EXPECT_EQ(added->resultQuantitative->valueUnit, QStringLiteral("m"));
    EXPECT_EQ(added->resultQuantitative->values, QStringLiteral("0.5"));
    // The new report holds one result although nothing was typed into its conformance fields.
    EXPECT_EQ(added->result->Count(), 1);
}

TEST_F(QualityTabTest, TheStoredReportChangesOnlyOnAValidSave)
{
    ASSERT_TRUE(openQualityTab());
    giveConformance(*addReport(2), QStringLiteral("Norma"), QStringLiteral("Compleix"), 1);
    reload();
    const ElementPtr stored = section().Report->Item(1);
    auto &editor = binding::QualityReportEditor::of(*m_editor);

    // A valid Save, then a rejected one: the second leaves the stored report as the first made it.
    click("b_DQ_EditReport");
    type("txt_DQ_MeasureDescription", QStringLiteral("Primera"));
    click("b_DQ_GravarReport");
    ASSERT_EQ(stored->measureDescription->getTXT(), QStringLiteral("Primera"));
    // After a Save the working copy must share no parts with the stored report; otherwise the next
    // edit would change the record before it was saved.
    EXPECT_NE(editor.workingCopy()->measureDescription, stored->measureDescription);
    EXPECT_NE(editor.workingCopy()->result->Item(1)->confResult, stored->result->Item(1)->confResult);
    click("b_DQ_EditReport");
    type("txt_DQ_MeasureDescription", QStringLiteral("Segona"));
    // Clearing the explanation is what gets this Save refused. The new description is acceptable
    // in itself, and so shows that a refused Save stores none of the fields.
    type("txt_DQ_Explanation", QString());
    m_dialogs->clear();
    click("b_DQ_GravarReport");
    EXPECT_EQ(popups(), QStringList({qualityTabTestText("DATAQUALITY_6"), qualityTabTestText("MB025")}));
    EXPECT_EQ(globals()->Errors->getTreeNodes()->Count(), 0) << "a report's rules never reach the navigation tree";
    EXPECT_EQ(stored->measureDescription->getTXT(), QStringLiteral("Primera"));
    EXPECT_EQ(stored->result->Item(1)->confResult->explanation->getTXT(), QStringLiteral("Compleix"));

    // Another language's text given to the copy, then Cancel: the report is untouched, and the
    // detail shows it again.
    editor.workingCopy()->measureDescription->setTXT(QStringLiteral("Second"), QStringLiteral("en"));
    // The refused Save left the edit open, so this click on the same button is the Cancel.
    click("b_DQ_EditReport");
    EXPECT_EQ(stored->measureDescription->campIdiomatic.Item(QStringLiteral("en"))->str, QString());
    EXPECT_EQ(box("txt_DQ_MeasureDescription"), QStringLiteral("Primera"));
    EXPECT_EQ(box("txt_DQ_Explanation"), QStringLiteral("Compleix"));
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("checkBox_DQ_Pass")).isChecked());
}

// A report type chosen by code, by a click of the mouse or by the keys takes its own report: the
// detail shows it, and Edit, a name of measure, Save store the name on that report alone, with no
// error box.
TEST_F(QualityTabTest, AReportTypeChosenByMouseOrKeysTakesItsReport)
{
    // Each route has to end on row 2 from row 0; the keys do so by two steps down.
    const struct {
        const char *route;
        std::function<void(fields::CheckList &)> choose;
    } kRoutes[] = {
        {"code", [](fields::CheckList &list) { list.setHighlighted(2); }},
        {"mouse", [](fields::CheckList &list) { clickRow(list, 2); }},
        {"Down keys",
            [](fields::CheckList &list) {
                list.setFocus();
                pressKey(list, Qt::Key_Down);
                pressKey(list, Qt::Key_Down);
            }},
    };
    // Switches error boxes on so that an error along the way would appear among the messages
    // checked below. The former setting comes back when the test ends, also when an assertion ends
    // it early.
    const QScopedValueRollback errorBoxes(mostrarErrors(), true);
    for (const auto &route : kRoutes) {
        SCOPED_TRACE(route.route);
        ASSERT_TRUE(openQualityTab());
        // The identifiers are read from the list, so this test does not rely on identifier and row
        // differing by one.
        const qint16 first = qint16(globals()->tipusReportCode->Item(1)->id);
        const qint16 third = qint16(globals()->tipusReportCode->Item(3)->id);
        newSection();
        giveConformance(*addReport(first), QStringLiteral("Norma"), QStringLiteral("Compleix"), 1);
        giveConformance(*addReport(third), QStringLiteral("Norma"), QStringLiteral("Compleix"), 1);
        reload();
        // Every route starts from the same row and has a real change to make. The name checked
        // next proves that the detail showed the first report before.
        types().setHighlighted(0);
        ASSERT_EQ(box("txt_DQ_NameOfMeasure"), QStringLiteral("Mesura %1").arg(first));
        m_dialogs->clear();

        route.choose(types());
        ASSERT_EQ(types().highlighted(), 2);
        EXPECT_EQ(box("txt_DQ_NameOfMeasure"), QStringLiteral("Mesura %1").arg(third));
        click("b_DQ_EditReport");
        type("txt_DQ_NameOfMeasure", QStringLiteral("Omissions i comissions"));
        click("b_DQ_GravarReport");

        EXPECT_EQ(popups(), QStringList {qualityTabTestText("MB024")});
        EXPECT_TRUE(m_dialogs->messages().isEmpty()) << m_dialogs->messages().value(0).text.toStdString();
        ASSERT_EQ(reportTypeIds(), (QList<qint64> {first, third}));
        // The first report was in the detail before the choice. If the working copy had not
        // followed the highlight, the new name would have landed here.
        EXPECT_EQ(section().Report->Item(1)->nameOfMeasure->getTXT(), QStringLiteral("Mesura %1").arg(first));
        EXPECT_EQ(section().Report->Item(2)->nameOfMeasure->getTXT(), QStringLiteral("Omissions i comissions"));
        // Each route gets an editor of its own, so nothing highlighted or typed in one round
        // carries over to the next.
        delete m_editor;
    }
}

TEST_F(QualityTabTest, AnActivationDuringAReportEditStaysOnTheReport)
{
    ASSERT_TRUE(openQualityTab());
    giveConformance(*addReport(2), QStringLiteral("Norma"), QStringLiteral("Compleix"), 1);
    reload();
    click("b_DQ_EditReport");
    type("txt_DQ_MeasureDescription", QStringLiteral("A mig escriure"));

    // Called directly in the middle of an edit, as when the window becomes active again. It must
    // neither change the tab nor load the detail anew, which would lose the typed text.
    m_editor->Form_Activate();
    EXPECT_EQ(m_editor->control<QTabWidget>(QStringLiteral("tabMD"))->currentIndex(), 2);
    EXPECT_TRUE(binding::QualityReportEditor::of(*m_editor).workingCopy());
    EXPECT_EQ(box("txt_DQ_MeasureDescription"), QStringLiteral("A mig escriure"));
    // The report is still finished as usual.
    click("b_DQ_GravarReport");
    EXPECT_EQ(section().Report->Item(1)->measureDescription->getTXT(), QStringLiteral("A mig escriure"));
}

TEST_F(QualityTabTest, QuantitativeValuesShowAndStayWithoutAConformanceResult)
{
    ASSERT_TRUE(openQualityTab());
    const ElementPtr report = addReport(8);
    // The four numbered fields show, from 0 to 3, the value type, the unit, the error statistic
    // and the values.
    report->resultQuantitative->valueType = QStringLiteral("RMSE");
    report->resultQuantitative->valueUnit = QStringLiteral("m");
    report->resultQuantitative->errorStatistic = QStringLiteral("1 sigma");
    // The values are kept as text: the decimal comma has to come through load and Save unchanged.
    report->resultQuantitative->values = QStringLiteral("0,25");
    reload();
    EXPECT_EQ(box("txt_Qualitat_Resultat_Qualitatiu(0)"), QStringLiteral("RMSE"));
    EXPECT_EQ(box("txt_Qualitat_Resultat_Qualitatiu(1)"), QStringLiteral("m"));
    EXPECT_EQ(box("txt_Qualitat_Resultat_Qualitatiu(2)"), QStringLiteral("1 sigma"));
    EXPECT_EQ(box("txt_Qualitat_Resultat_Qualitatiu(3)"), QStringLiteral("0,25"));
    // Edit and Save with nothing typed: the round through the fields must not alter what was
    // stored.
    click("b_DQ_EditReport");
    click("b_DQ_GravarReport");
    EXPECT_EQ(popups(), QStringList({qualityTabTestText("MB024")}));
    EXPECT_EQ(report->resultQuantitative->values, QStringLiteral("0,25"));
    EXPECT_EQ(report->resultQuantitative->valueType, QStringLiteral("RMSE"));
    // A stored pass above 1 shows checked.
    report->result->Item(1)->confResult->pass = 7;
    reload();
    EXPECT_TRUE(control<QCheckBox>(QStringLiteral("checkBox_DQ_Pass")).isChecked());
}

TEST_F(QualityTabTest, UncheckingATypeAsksAndNoChecksItAgain)
{
    ASSERT_TRUE(openQualityTab());
    addReport(5);
    reload();
    // The expected question ends with the name of the type. Its two line breaks differ, a CR LF
    // after the first text and a single LF before the name, and the comparison is exact.
    const QString question = qualityTabTestText("MB022") + QStringLiteral("\r\n") + qualityTabTestText("MB023")
        + QLatin1Char('\n') + types().rowText(4);
    // No comes first because it checks the row again, which leaves the second round something to
    // uncheck. The report is still there after Yes too, since only DQUpdate removes it.
    for (auto answer : {platform::MessageAnswer::No, platform::MessageAnswer::Yes}) {
        m_dialogs->clear();
        m_dialogs->enqueue(answer);
        types().setRowSelected(4, false);
        ASSERT_EQ(m_dialogs->shown().size(), 1);
        EXPECT_EQ(m_dialogs->shown()[0].text, question);
        EXPECT_EQ(m_dialogs->shown()[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(types().isRowSelected(4), answer == platform::MessageAnswer::No);
        EXPECT_EQ(section().Report->Count(), 1);
    }
    // A type without a report asks too; checking asks nothing and makes no report.
    m_dialogs->clear();
    // A single answer is queued for two changes: checking the row must not use it up, and
    // unchecking it does.
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    types().setRowSelected(9, true);
    types().setRowSelected(9, false);
    EXPECT_EQ(m_dialogs->shown().size(), 1);
    EXPECT_EQ(section().Report->Count(), 1);
}

TEST_F(QualityTabTest, OnASecondaryConnectionTheEditLookNeverEnablesSave)
{
    ASSERT_TRUE(openQualityTab());
    // Set after the editor opened, so the Save button of the record is disabled by hand to match.
    globals()->connexioSecundaria = true;
    control(QStringLiteral("cbGravar")).setEnabled(false);
    // The first click edits and the second cancels. Going back to viewing enables the other
    // buttons again, and must pass over this one.
    click("b_DQ_EditReport");
    click("b_DQ_EditReport");
    EXPECT_FALSE(enabled("cbGravar"));
    // The second way out of an edit, by a valid Save, must leave the button disabled as well.
    click("b_DQ_EditReport");
    type("txt_Qualitat_Resultat_Qualitatiu(1)", QStringLiteral("m"));
    type("txt_Qualitat_Resultat_Qualitatiu(3)", QStringLiteral("1"));
    click("b_DQ_GravarReport");
    EXPECT_EQ(popups(), QStringList({qualityTabTestText("MB024")}));
    EXPECT_FALSE(enabled("cbGravar"));
    EXPECT_TRUE(enabled("cbValidar"));
    // Only expectations stand between setting the flag and this line, and they do not end the test
    // when they fail, so the flag is put back either way.
    globals()->connexioSecundaria = false;
}

TEST_F(QualityTabTest, TheCitationDialogEditsTheSourceAndAddingAStepWaitsForTheReportEdit)
{
    ASSERT_TRUE(openQualityTab());
    EXPECT_TRUE(enabled("b_DQ_AddProcessStep"));
    EXPECT_FALSE(enabled("b_DQ_DropProcessStep")) << "no step chosen";
    ASSERT_TRUE(enabled("cmd_Quality_SourceCitation"));
    {
        // The answer has to be in place before the click, which returns only after the dialog has
        // been dealt with.
        ModalAnswer answer([this](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("txtTitle"))->setText(QStringLiteral("Vol de 2020"));
            dialog->findChild<QPushButton *>(QStringLiteral("bValidar"))->click();
            // Leaving the typed title asks first; the user gives it up.
            m_dialogs->enqueue(platform::MessageAnswer::No);
            dialog->findChild<QPushButton *>(QStringLiteral("bSortir"))->click();
        });
        click("cmd_Quality_SourceCitation");
        EXPECT_TRUE(answer.answered());
    }
    // Validate wrote into the dialog's copy; leaving hands nothing back.
    EXPECT_EQ(section().lineage->source->sourceCitation->title->getTXT(), QString());
    EXPECT_EQ(box("txt_Quality_SourceCitation"), QStringLiteral(" "));
    // The two buttons change places during an edit: the specification belongs to the report being
    // edited, while process steps belong to the lineage, which is locked meanwhile.
    click("b_DQ_EditReport");
    EXPECT_TRUE(enabled("b_DQ_Specification"));
    EXPECT_FALSE(enabled("b_DQ_AddProcessStep"));
    click("b_DQ_EditReport");
    EXPECT_TRUE(enabled("b_DQ_AddProcessStep"));
}

TEST_F(QualityTabTest, ClearingTheSourceCitationReplacesItOnlyWhenInUse)
{
    ASSERT_TRUE(openQualityTab());
    // Holding the old citation keeps it alive, so a replacement cannot turn up at the same address
    // and pass for it.
    const std::shared_ptr<CI_Citation> original = section().lineage->source->sourceCitation;
    // The citation is still empty, so there is nothing to clear and the same object stays.
    click("cmd_Quality_SourceCitation_Eliminar");
    EXPECT_EQ(section().lineage->source->sourceCitation, original);
    EXPECT_EQ(box("txt_Quality_SourceCitation"), QStringLiteral(" "));

    original->title->setTXT(QStringLiteral("Vol de 2021"));
    reload();
    click("cmd_Quality_SourceCitation_Eliminar");
    EXPECT_NE(section().lineage->source->sourceCitation, original);
    EXPECT_FALSE(section().lineage->source->sourceCitation->inUse());
    // Clearing empties the box completely, whereas a load of an empty citation shows a single
    // space.
    EXPECT_EQ(box("txt_Quality_SourceCitation"), QString());
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
}

TEST_F(QualityTabTest, TheSpecificationIsTheWorkingCopysUntilTheReportIsSaved)
{
    // Stands in for the citation dialog and writes a title into whatever citation it is handed.
    // The checks below show that this one belongs to the working copy.
    binding::qualityDialogs().citation = [](frm_MD_Metadata &, const std::shared_ptr<CI_Citation> &citation) {
        citation->title->setTXT(QStringLiteral("ISO 19157"));
    };
    ASSERT_TRUE(openQualityTab());
    const ElementPtr stored = addReport(1);
    reload();
    EXPECT_FALSE(enabled("b_DQ_Specification"));
    click("b_DQ_EditReport");
    ASSERT_TRUE(enabled("b_DQ_Specification"));
    click("b_DQ_Specification");
    EXPECT_EQ(box("txt_DQ_Especification"), QStringLiteral(" ISO 19157"));
    // The copy now has a result to hold the specification, while the stored report stays without
    // one until the Save.
    EXPECT_EQ(binding::QualityReportEditor::of(*m_editor).workingCopy()->result->Count(), 1);
    EXPECT_EQ(stored->result->Count(), 0);
    // A specification title without an explanation would be refused, as
    // TheStoredReportChangesOnlyOnAValidSave shows.
    type("txt_DQ_Explanation", QStringLiteral("Compleix"));
    click("b_DQ_GravarReport");
    EXPECT_EQ(popups(), QStringList({qualityTabTestText("MB024")}));
    ASSERT_EQ(stored->result->Count(), 1);
    EXPECT_EQ(stored->result->Item(1)->confResult->specification->title->getTXT(), QStringLiteral("ISO 19157"));
}

TEST_F(QualityTabTest, ProcessStepsAreAddedEditedAndRemovedInTheirOrder)
{
    int opened = 0;
    QString nextDescription;
    // Stands in for the step dialog. A step handed in is changed, a null one means that a new step
    // is to be added, and an empty nextDescription plays the user who leaves without saving.
    binding::qualityDialogs().processStep
        = [&](frm_MD_Metadata &, const std::shared_ptr<LI_ProcessStepCollection> &steps, const ProcessStepPtr &step) {
              ++opened;
              if (nextDescription.isEmpty())
                  return;
              if (step) {
                  step->setdescription(nextDescription);
                  return;
              }
              auto added = std::make_shared<LI_ProcessStep>();
              steps->Add(added);
              added->setdescription(nextDescription);
          };
    ASSERT_TRUE(openQualityTab());
    LI_ProcessStepCollection &lineageSteps = *section().lineage->processStep;

    // Nothing highlighted: the double click tells so and opens nothing; "--" does nothing at all.
    doubleClickSteps();
    EXPECT_EQ(popups(), QStringList({qualityTabTestText("MB020")}));
    EXPECT_EQ(opened, 0);
    m_dialogs->clear();
    // The button is disabled while no step is chosen, so the click has no effect and no question
    // comes up.
    click("b_DQ_DropProcessStep");
    EXPECT_TRUE(m_dialogs->shown().isEmpty());

    // The empty third description opens the dialog but adds nothing, which is why three openings
    // give two steps.
    for (const char *description : {"Escaneig", "Georeferenciació", ""}) {
        nextDescription = QString::fromUtf8(description);
        click("b_DQ_AddProcessStep");
    }
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(rowTexts(steps()), QStringList({QStringLiteral("Escaneig"), QStringLiteral("Georeferenciació")}));
    EXPECT_EQ(lineageSteps.Count(), 2);

    // The chosen row decides which step the dialog receives: row 1 is the second step, and its new
    // text must show in the same place.
    steps().setCurrentRow(1);
    nextDescription = QStringLiteral("Ortorectificació");
    doubleClickSteps();
    EXPECT_EQ(rowTexts(steps()), QStringList({QStringLiteral("Escaneig"), QStringLiteral("Ortorectificació")}));

    const QString question = qualityTabTestText("MB021") + QStringLiteral("\nEscaneig");
    for (auto answer : {platform::MessageAnswer::No, platform::MessageAnswer::Yes}) {
        m_dialogs->clear();
        m_dialogs->enqueue(answer);
        // The row is chosen anew for each round. After No both steps are still there, so Yes meets
        // the same question and removes the first one.
        steps().setCurrentRow(0);
        click("b_DQ_DropProcessStep");
        EXPECT_EQ(shownTexts(), QStringList({question}));
    }
    EXPECT_EQ(rowTexts(steps()), QStringList({QStringLiteral("Ortorectificació")}));
    ASSERT_EQ(lineageSteps.Count(), 1);
    EXPECT_EQ(lineageSteps.Item(1)->description->getTXT(), QStringLiteral("Ortorectificació"));
}

TEST_F(QualityTabTest, TheStepDialogAddsAndChangesTheLineagesSteps)
{
    ASSERT_TRUE(openQualityTab());
    LI_ProcessStepCollection &lineageSteps = *section().lineage->processStep;
    // Counted from here so that the test holds whatever steps the record starts with.
    const int before = lineageSteps.Count();
    // Makes the answer for one opening of the real dialog: an empty text leaves it, any other is
    // typed in and saved. The pointer is captured by value and refers to a string literal, so it
    // stays valid when the dialog opens later.
    const auto answerWith = [](const char *description) {
        return [description](QWidget *dialog) {
            if (!*description) {
                dialog->findChild<QPushButton *>(QStringLiteral("bSortir"))->click();
                return;
            }
            dialog->findChild<QPlainTextEdit *>(QStringLiteral("txt_Description"))
                ->setPlainText(QString::fromUtf8(description));
            dialog->findChild<QPushButton *>(QStringLiteral("bGravar"))->click();
        };
    };
    // Leaving adds nothing; a saved step is the last row.
    for (const char *description : {"", "Escaneig"}) {
        ModalAnswer answer(answerWith(description));
        click("b_DQ_AddProcessStep");
        EXPECT_TRUE(answer.answered());
    }
    ASSERT_EQ(lineageSteps.Count(), before + 1);
    // The new step is Item(before + 1) in the collection but row before in the list: with no steps
    // at the start, Item(1) and row 0.
    EXPECT_EQ(lineageSteps.Item(before + 1)->description->getTXT(), QStringLiteral("Escaneig"));
    EXPECT_EQ(rowTexts(steps()).value(before), QStringLiteral("Escaneig"));
    EXPECT_EQ(steps().count(), before + 1);

    steps().setCurrentRow(before);
    {
        ModalAnswer answer(answerWith("Ortorectificació"));
        doubleClickSteps();
        EXPECT_TRUE(answer.answered());
    }
    // The count has not grown, so the dialog changed the chosen step and did not add a second one.
    ASSERT_EQ(lineageSteps.Count(), before + 1);
    EXPECT_EQ(lineageSteps.Item(before + 1)->description->getTXT(), QStringLiteral("Ortorectificació"));
    EXPECT_EQ(rowTexts(steps()).value(before), QStringLiteral("Ortorectificació"));
}

} // namespace
