/*
 * Presses the language buttons of the editor's tabs and checks that the versions entered in the
 * dialog end up in the record. One table describes each button by its text box, its tab, the
 * preparation it needs, the owner it may have to create, the write-back and the place of the
 * stored value; a single loop runs the same steps for all rows. Each row gets its own editor,
 * opened on the same stored series and closed before the next. A second test covers the sheet
 * button while no sheet is being edited.
 */
#include "EditorFixture.h"
#include "core/isoCodeList.h"
#include "editor/binding/Loader.h"
#include "editor/binding/QualityReportEditor.h"
#include "editor/binding/Sheets.h"
#include "editor/fields/CheckList.h"
#include "model/content/MD_ContentInformationC.h"
#include "model/quality/DQ_DataQualityCollection.h"
#include "model/record/MD_IdentificationCollection.h"
#include "model/record/md_metadata.h"
#include "support/ModalAnswer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// The editor opens this series and addSheet() stores its sheet under the same number, which is
// what ties the two together.
constexpr qint64 kLanguageButtonsTestSeries = 100002;

using Editor = frm_MD_Metadata;
using Value = std::function<VersioIdiomaticaPtr(Editor &)>;

// Reads either kind of text box. The second cast is used unchecked, so the widget must be a
// QLineEdit or a QPlainTextEdit.
QString boxText(QWidget *box)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return line->text();
    return qobject_cast<QPlainTextEdit *>(box)->toPlainText();
}

void setBoxText(QWidget *box, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->setText(text);
    else
        qobject_cast<QPlainTextEdit *>(box)->setPlainText(text);
}

// This and the next helpers look their object up again on each call. That matters where a row
// empties a collection first and a new part takes the old one's place; a reference kept from
// before would dangle. Those using Item(1) need the part to exist.
md_metadata &record(Editor &e)
{
    return *e.context().dataset;
}
MD_Identification &identification(Editor &e)
{
    return *record(e).identificationInfo->Item(1);
}
dq_dataquality &section(Editor &e)
{
    return *record(e).dataQualityInfo->Item(1);
}
MD_StandardOrderProcess &orderProcess(Editor &e)
{
    return *record(e).distributionInfo->distributor->Item(1)->distributionOrderProcess->Item(1);
}
binding::QualityReportEditor &reports(Editor &e)
{
    return binding::QualityReportEditor::of(e);
}
// Returns the report held by the record. The one being edited is a working copy and gets here when
// the report is saved.
ElementPtr storedReport(Editor &e)
{
    return section(e).Report->Item(1);
}
// Looks the control up as QAbstractButton, so it serves push buttons, tool buttons and radio
// buttons alike. Qt ignores click() on a disabled button.
void click(Editor &e, const char *name)
{
    e.control<QAbstractButton>(QString::fromLatin1(name))->click();
}

// Fixture that opens and closes editors on demand instead of in SetUp, because the table test
// needs a new one for each row.
class LanguageButtonsTest : public EditorTest {
protected:
    // The series with one stored sheet, whose bounds make it valid to save.
    void addSheet() const
    {
        db().execute(QStringLiteral("INSERT INTO MD_FULL (METADATA_FILEIDENTIFIER, TITOL, IDENTIFICADORFULL, "
                                    "NORTHBOUNDLATITUDE, SOUTHBOUNDLATITUDE, EASTBOUNDLONGITUDE, WESTBOUNDLONGITUDE) "
                                    "VALUES (?, 'Full A', 'A1', 42.5, 41.5, 3.0, 2.0)"),
            {kLanguageButtonsTestSeries});
    }

    // The editor on the series with the tab shown, so that the tab's loader has run.
    Editor *open(int tab)
    {
        Editor *editor = show(kLanguageButtonsTestSeries);
        if (editor) {
            auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
            // Qt disables the page along with its tab, and with it the controls on the page. Tab
            // 7, the one with the sheets, is therefore enabled before it is shown.
            tabs->setTabEnabled(7, true);
            tabs->setCurrentIndex(tab);
        }
        // Drops whatever was reported while opening, so that messages() returns just what the test
        // itself causes.
        m_dialogs->clear();
        return editor;
    }

    // Deletes the editor at once, so the caller's pointer and references into it are invalid
    // afterwards. Objects handed to deleteLater() would otherwise wait for an event loop; sending
    // the deferred deletes here removes them before the next editor opens.
    void closeEditor(Editor *editor)
    {
        editor->context().metasetModificat = false;
        delete editor;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QStringList messages() const
    {
        QStringList texts;
        for (const auto &shown : m_dialogs->messages())
            texts << shown.text;
        return texts;
    }
};

// A language of the list other than the metaset's.
QString otherLanguage(Editor &e)
{
    // Takes the first language whose definition differs from the metaset's. If there is none the
    // result is empty.
    const GlobalsPtr &globals = e.context().globals();
    for (const CodeElementPtr &language : globals->languageCode->items()) {
        if (language->definition != globals->idiomaDelMetaset->definition)
            return language->definition;
    }
    return {};
}

// The quality tab with a report of the first type that holds quantitative values only, highlighted
// and in the edit look.
void editReport(Editor &e)
{
    // The report has to be in the section before LoadQuality() runs, since the list is filled from
    // the record. The first type is Item(1) in the code list but row 0 in the check list, and that
    // row must be highlighted before the edit button is pressed.
    dq_dataquality &quality = section(e);
    auto report = std::make_shared<DQ_Element>();
    report->tipusReport = e.context().globals()->tipusReportCode->Item(1);
    quality.Report->Add(report);
    report->resultQuantitative->valueUnit = QStringLiteral("m");
    report->resultQuantitative->values = QStringLiteral("0,5");
    Loader::LoadQuality(e);
    e.control<fields::CheckList>(QStringLiteral("checkedList_DQ_ReportTypes"))->setHighlighted(0);
    click(e, "b_DQ_EditReport");
}

// The sheet tab with its stored sheet read, selected and in the edit look.
void editSheet(Editor &e)
{
    // The order counts: the sheets are read into the list, the first one is made current, and then
    // action 2 starts editing it. Action 3, used in the table below, stores it.
    SheetEditor &sheets = SheetEditor::of(e);
    sheets.bt_CarregarFulls_Click();
    auto *list = e.control<QTreeWidget>(QStringLiteral("lstview_Fulls"));
    list->setCurrentItem(list->topLevelItem(0));
    sheets.b_Fulls_Click(2);
}

TEST_F(LanguageButtonsTest, EveryButtonEditsItsValueMakingTheOwnerItNeedsAndTheVersionsReachTheRecord)
{
    // Stored once before the loop, so every editor opened below finds the sheet.
    addSheet();
    const auto none = [](Editor &) {};
    // Returns a function for the given tab. The number is captured by value because the parameter
    // is gone by the time the function is called.
    const auto update = [](int tab) { return [tab](Editor &e) { updateTab(tab, e, false); }; };
    const auto constraints = [](Editor &e) { return identification(e).resourceConstraints->Count(); };
    const auto saveReport = [](Editor &e) { click(e, "b_DQ_GravarReport"); };
    // Gives null when the first constraint is of another kind, so the row's check fails cleanly
    // instead of reading through a bad pointer.
    const auto legal = [](Editor &e) {
        return std::dynamic_pointer_cast<MD_LegalConstraints>(
            identification(e).resourceConstraints->Item(1)->subClasse());
    };

    // For a row the loop calls prepare, counts the owners, presses the button, writes back and
    // reads the result through kept. Where owners is null the counting is skipped, as for the
    // abstract, which belongs to the identification itself.
    const struct Case {
        const char *button;
        const char *box;
        int tab;
        std::function<void(Editor &)> prepare;
        std::function<int(Editor &)> owners; // what the button makes when missing; null: nothing
        std::function<void(Editor &)> writeBack;
        Value kept; // where the versions are found once written back
    } kCases[] = {
        {"bLang_Id_Abstract", "txt_Id_Abstract", 1, none, nullptr, update(1),
            [](Editor &e) { return identification(e).Abstract; }},
        {"bLang_Id_Purpose", "txt_Id_purpose", 1, none, nullptr, update(1),
            [](Editor &e) { return identification(e).purpose; }},
        {"bLang_id_RC_Uselimitation", "txt_Id_RC_Uselimitation", 1, none, constraints, update(1),
            [](Editor &e) { return identification(e).resourceConstraints->Item(1)->useLimitation; }},
        {"bLang_id_RC_OtherConstraints", "txt_id_RC_OtherConstraints", 1, none, constraints, update(1),
            [&](Editor &e) { return legal(e) ? legal(e)->otherConstraints : nullptr; }},
        {"bLang_Id_RC_UserNote", "txt_Id_RC_UserNote", 1, none, constraints,
            [](Editor &e) {
                // The user note belongs to the security kind, so that option is chosen before the
                // tab is stored; with the legal kind stored, the cast below would give null.
                click(e, "optButConstraintType(1)");
                updateTab(1, e, false);
            },
            [](Editor &e) {
                const auto security = std::dynamic_pointer_cast<MD_SecurityConstraints>(
                    identification(e).resourceConstraints->Item(1)->subClasse());
                return security ? security->userNote : nullptr;
            }},
        {"bLang_id_MaintenanceNote", "txt_id_MaintenanceNote", 1, none,
            [](Editor &e) { return identification(e).resourceMaintenance->Count(); }, update(1),
            [](Editor &e) { return identification(e).resourceMaintenance->Item(1)->maintenanceNote; }},
        {"bLang_Id_Description", "txt_Id_Description", 1, none,
            [](Editor &e) { return identification(e).graphicOverview->Count(); }, update(1),
            [](Editor &e) { return identification(e).graphicOverview->Item(1)->fileDescription; }},
        {"bLang_ID_ExtentDescription", "txt_ID_ExtentDescription", 1, none,
            [](Editor &e) { return identification(e).dataid->extent->Count(); }, update(1),
            [](Editor &e) { return identification(e).dataid->extent->Item(1)->description; }},
        {"bLang_DQ_Lineage", "txt_DQ_Lineage", 2, [](Editor &e) { record(e).dataQualityInfo->RemoveAll(); },
            [](Editor &e) { return record(e).dataQualityInfo->Count(); }, update(2),
            [](Editor &e) { return section(e).lineage->statement; }},
        {"bLang_DQ_SourceDescription", "txt_DQ_SourceDescription", 2,
            [](Editor &e) { record(e).dataQualityInfo->RemoveAll(); },
            [](Editor &e) { return record(e).dataQualityInfo->Count(); }, update(2),
            [](Editor &e) { return section(e).lineage->source->description; }},
        {"bLang_DQ_NameOfMeasure", "txt_DQ_NameOfMeasure", 2, editReport, nullptr, saveReport,
            [](Editor &e) { return storedReport(e)->nameOfMeasure; }},
        {"bLang_DQ_MeasureDescription", "txt_DQ_MeasureDescription", 2, editReport, nullptr, saveReport,
            [](Editor &e) { return storedReport(e)->measureDescription; }},
        {"bLang_DQ_DQ_EvaluationMethodDescription", "txt_DQ_EvaluationMethodDescription", 2, editReport, nullptr,
            saveReport, [](Editor &e) { return storedReport(e)->evaluationMethodDescription; }},
        {"bLang_DQ_Explanation", "txt_DQ_Explanation", 2, editReport,
            [](Editor &e) { return reports(e).workingCopy()->result->Count(); },
            [](Editor &e) {
                // The prepared report has quantitative values but no conformance result, so the
                // one used here comes from pressing the button. It is still part of the working
                // copy and reaches the record with the save that follows.
                reports(e).firstConformanceResult().specification->title->setTXT(QStringLiteral("Norma"));
                click(e, "b_DQ_GravarReport");
            },
            [](Editor &e) { return storedReport(e)->result->Item(1)->confResult->explanation; }},
        {"bLang_Content_AttributeDescription", "txt_Content_AttributeDescription", 5, none, nullptr,
            [](Editor &e) {
                // The attribute description is read from a coverage description, so the content
                // type is chosen before the tab is stored.
                click(e, "optBut_Dist_ContentType(0)");
                updateTab(5, e, false);
            },
            [](Editor &e) {
                const auto coverage
                    = std::dynamic_pointer_cast<MD_CoverageDescription>(record(e).contentInfo->Item(1)->subClasse);
                return coverage ? coverage->attributeDescription : nullptr;
            }},
        {"bLang_D_OrderingInstructions", "txt_D_OrderingInstructions", 6, none, nullptr, update(6),
            [](Editor &e) { return orderProcess(e).orderingInstructions; }},
        {"bLang_D_Turnaround", "txt_D_Turnaround", 6, none, nullptr, update(6),
            [](Editor &e) { return orderProcess(e).turnaround; }},
        {"bLang_Full_DescripcioFont", "txt_Full_DescripcioFont", 7, editSheet, nullptr,
            [](Editor &e) { SheetEditor::of(e).b_Fulls_Click(3); },
            [](Editor &e) { return record(e).FULLS->Item(1)->descripcio; }},
    };

    // A failed fatal assertion ends the whole test, so the rows after it are not run.
    for (const Case &c : kCases) {
        // Adds the button's name to any failure in this pass, since the checks are the same for
        // all rows.
        SCOPED_TRACE(c.button);
        Editor *editor = open(c.tab);
        ASSERT_TRUE(editor);
        Editor &e = *editor;
        // Runs after the tab was loaded, because the preparations change the open editor's record
        // or press its controls.
        c.prepare(e);
        auto *button = e.control<QToolButton>(QString::fromLatin1(c.button));
        ASSERT_TRUE(button && button->isEnabled());
        QWidget *box = e.control(QString::fromLatin1(c.box));
        // A tab shown on an unchanged record has already written back the owner its save would
        // make; otherwise the button makes it.
        const int ownersBefore = c.owners ? c.owners(e) : 0;
        // With no owner yet one must appear, and with one already there it must stay at one:
        // max(0, 1) and max(1, 1) both give 1. Both clicks below are held to this number.
        const int ownersNeeded = std::max(ownersBefore, 1);

        // No metadata language: only the warning, and the owner made first stays.
        const CodeElementPtr language = record(e).language;
        // An element without values stands for a missing metadata language. The real one is kept
        // aside and put back before the second click, which would otherwise end in the same
        // warning.
        record(e).language = std::make_shared<isoCodeListElement>();
        {
            ModalAnswer guard;
            button->click();
        }
        // The whole list is compared, so a second message would fail the check as well.
        EXPECT_EQ(messages(), QStringList {QStringLiteral("Cal especificar l'idioma de la metadada")});
        if (c.owners) {
            EXPECT_EQ(c.owners(e), ownersNeeded);
        }
        record(e).language = language;

        // The editor shows the box as typed; a version in another language and an edited first
        // row are saved; a second click makes no second owner.
        const QString other = otherLanguage(e);
        // Typed straight into the box and not stored, so the dialog can show this text only if it
        // takes it from the box rather than from the record.
        setBoxText(box, QStringLiteral("Tecleig"));
        QString firstRowShown;
        // Has to be set up before the click, because the click returns after the dialog has
        // closed. The function fills in the dialog meanwhile: it notes the first row, replaces it,
        // adds a version in the second row and saves.
        ModalAnswer answer([&](QWidget *modal) {
            auto *first = modal->findChild<QPlainTextEdit *>(QStringLiteral("txt_Idioma_0"));
            firstRowShown = first->toPlainText();
            first->setPlainText(QStringLiteral("Text editat"));
            auto *combo = modal->findChild<QComboBox *>(QStringLiteral("cb_Idioma_1"));
            // The row is found by the language's definition, stored as item data, and not by the
            // name shown, which depends on the interface language.
            combo->setCurrentIndex(combo->findData(other));
            modal->findChild<QPlainTextEdit *>(QStringLiteral("txt_Idioma_1"))->setPlainText(QStringLiteral("Version"));
            modal->findChild<QPushButton *>(QStringLiteral("bGravar"))->click();
        });
        button->click();
        // If no dialog had been answered, firstRowShown would be empty and the checks after it
        // would mislead.
        ASSERT_TRUE(answer.answered());
        EXPECT_EQ(firstRowShown, QStringLiteral("Tecleig"));
        EXPECT_EQ(boxText(box), QStringLiteral("Text editat"));
        if (c.owners) {
            EXPECT_EQ(c.owners(e), ownersNeeded);
        }

        c.writeBack(e);
        // Fetched after the write-back, which may replace the part that owns the value, as when a
        // constraint becomes a security one.
        const VersioIdiomaticaPtr kept = c.kept(e);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->getTXT(), QStringLiteral("Text editat"));
        // The version is looked up by the language's definition, the same key that was chosen in
        // the dialog.
        EXPECT_EQ(kept->campIdiomatic.Item(other)->str, QStringLiteral("Version"));
        closeEditor(editor);
    }
}

// The sheets are read, but none is selected or put into editing, so the button has no value to
// work on and must stay silent.
TEST_F(LanguageButtonsTest, TheSheetButtonDoesNothingWhileNoSheetIsEdited)
{
    Editor *editor = open(7);
    ASSERT_TRUE(editor);
    SheetEditor::of(*editor).bt_CarregarFulls_Click();
    auto *button = editor->control<QToolButton>(QStringLiteral("bLang_Full_DescripcioFont"));
    // Enabled by hand: the view look keeps it disabled.
    button->setEnabled(true);
    ModalAnswer guard;
    button->click();
    // Neither a message nor a dialog may appear. Checking both rules out a button that merely
    // warns as well as one that opens the editor on nothing.
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_FALSE(guard.answered());
}

} // namespace
