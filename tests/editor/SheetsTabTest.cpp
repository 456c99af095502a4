/*
 * Drives the sheets tab of the metaset editor and compares what its widgets show with the sheet
 * collection in memory and, after a save, with the MD_FULL table. Stored sheets go in through
 * addSheets, openSheetsTab then opens the editor on them, and load reads them, because opening the
 * tab reads none. Questions are answered from a scripted queue, so an answer has to be enqueued
 * before the click that asks. Actions during a load come from zero timers set beforehand, which
 * fire while the load processes events. Edits are made on a working copy that reaches the
 * collection on a valid save and the database when the metaset is saved.
 */
#include "EditorFixture.h"
#include "core/LanguageTexts.h"
#include "dialogs/DateField.h"
#include "editor/binding/Loader.h"
#include "editor/binding/Sheets.h"
#include "model/record/md_metadata.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

using namespace kelmo;
using namespace kelmo::test;
using platform::MessageAnswer;

namespace {

// The metaset that addSheets writes under and openSheetsTab opens; the two must agree or the tab
// would find no sheets.
constexpr qint64 kSeries = 100002;

// Expected captions and messages are looked up by key, so the checks follow whichever language is
// loaded.
QString text(const char *key)
{
    return textosIdioma().Item(QString::fromLatin1(key));
}

// The editor on the series, its sheets tab shown.
class SheetsTabTest : public EditorTest {
protected:
    // One row for addSheets. The default bounds form a proper box (north 42.5 above south 41.5,
    // east 3 beyond west 2), so a test that is not about bounds gives just a title and an
    // identifier. An empty QVariant stands for a value not given.
    struct Sheet {
        QString title;
        QString identifier;
        QVariant north = 42.5, south = 41.5, east = 3.0, west = 2.0;
        QVariant flightDate {};
    };

    void addSheets(const QList<Sheet> &sheets) const
    {
        for (const Sheet &s : sheets) {
            // The values follow the column list, not the order of the struct: the flight date
            // comes before the bounds here although Sheet holds it last.
            db().execute(QStringLiteral("INSERT INTO MD_FULL (METADATA_FILEIDENTIFIER, TITOL, IDENTIFICADORFULL, "
                                        "DATADEVOL, NORTHBOUNDLATITUDE, SOUTHBOUNDLATITUDE, EASTBOUNDLONGITUDE, "
                                        "WESTBOUNDLONGITUDE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {kSeries, s.title, s.identifier, s.flightDate, s.north, s.south, s.east, s.west});
        }
    }

    // Returns null when the editor does not open, so callers assert on the result. The sheets
    // themselves are still unread afterwards.
    frm_MD_Metadata *openSheetsTab()
    {
        frm_MD_Metadata *editor = show(kSeries);
        if (!editor)
            return nullptr;
        auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
        // The tab is enabled here explicitly, so reaching it does not depend on what the editor
        // decided for this metaset.
        tabs->setTabEnabled(7, true);
        tabs->setCurrentIndex(7);
        return editor;
    }

    static QWidget *c(frm_MD_Metadata *editor, const char *name) { return editor->control(QString::fromLatin1(name)); }
    static QLineEdit *box(frm_MD_Metadata *editor, const char *name)
    {
        return editor->control<QLineEdit>(QString::fromLatin1(name));
    }
    static QTreeWidget *list(frm_MD_Metadata *editor)
    {
        return editor->control<QTreeWidget>(QStringLiteral("lstview_Fulls"));
    }
    // Titles in the order the list displays them, which lets the tests check sorting as well as
    // content.
    static QStringList rows(frm_MD_Metadata *editor)
    {
        QStringList titles;
        for (int i = 0; i < list(editor)->topLevelItemCount(); ++i)
            titles << list(editor)->topLevelItem(i)->text(0);
        return titles;
    }
    // The collection the editor itself works on, not a copy, so changes made by the sheet editor
    // are visible through it. Its Item positions count from 1.
    static MD_FullCollection &sheets(frm_MD_Metadata *editor) { return *editor->context().dataset->FULLS; }
    // The look before a load and after a cancelled or failed one: the load button is offered,
    // while the list, the new, delete and edit buttons (0, 1 and 2) and the detail are out of
    // reach. isHidden is asked rather than isVisible because it tells whether the widget itself
    // was hidden, even if a parent is not on screen.
    static bool notLoadedLook(frm_MD_Metadata *editor)
    {
        return !c(editor, "bt_CarregarFulls")->isHidden() && !list(editor)->isEnabled()
            && !c(editor, "b_Fulls(0)")->isEnabled() && !c(editor, "b_Fulls(1)")->isEnabled()
            && !c(editor, "b_Fulls(2)")->isEnabled() && c(editor, "FrameColl(1)")->isHidden();
    }
    // The look once sheets can be worked on. The delete and edit buttons are left out of the
    // check, so it holds with or without a selected row.
    static bool usableLook(frm_MD_Metadata *editor)
    {
        return c(editor, "bt_CarregarFulls")->isHidden() && list(editor)->isEnabled()
            && c(editor, "b_Fulls(0)")->isEnabled() && !c(editor, "FrameColl(1)")->isHidden();
    }
    // Calls the click handler directly. The load has ended, been cancelled or failed by the time
    // this returns, though pending events are processed meanwhile.
    static void load(frm_MD_Metadata *editor) { SheetEditor::of(*editor).bt_CarregarFulls_Click(); }
    // Making the row current is what brings its sheet into the detail. The title must match
    // exactly one row, so sheets selected this way need distinct titles; a failed assertion leaves
    // this helper but not the calling test.
    static void select(frm_MD_Metadata *editor, const QString &title)
    {
        const auto found = list(editor)->findItems(title, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << title.toStdString();
        list(editor)->setCurrentItem(found.first());
    }
    // Keeps the plain messages and leaves out questions. The messages pile up until the dialogs
    // are cleared, which is why some tests look at the last one or search the list.
    QStringList popups() const
    {
        QStringList texts;
        for (const auto &shown : m_dialogs->shown()) {
            if (shown.kind == platform::ScriptedDialogs::Kind::Popup)
                texts << shown.text;
        }
        return texts;
    }
};

// Follows a stored series from the untouched tab, with an empty collection, through the load to a
// sorted list.
TEST_F(SheetsTabTest, AStoredSeriesShowsTheLoadButtonAndReadsItsSheetsOnlyWhenAsked)
{
    // Stored as 2, 1, 3 on purpose: after the load the list must show this order, and after the
    // header click 1, 2, 3, so the two orders cannot be confused.
    addSheets({{QStringLiteral("Full 2"), QStringLiteral("F2")}, {QStringLiteral("Full 1"), QStringLiteral("F1")},
        {QStringLiteral("Full 3"), QStringLiteral("F3")}});
    frm_MD_Metadata *editor = openSheetsTab();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(notLoadedLook(editor));
    EXPECT_TRUE(c(editor, "FrameColl(3)")->isHidden());
    EXPECT_EQ(sheets(editor).Count(), 0);
    EXPECT_TRUE(rows(editor).isEmpty());

    load(editor);
    EXPECT_TRUE(usableLook(editor));
    EXPECT_TRUE(c(editor, "FrameColl(3)")->isHidden());
    // The label gives the number of sheets and the bar runs from 1 to that number, here 1 to 3,
    // ending full.
    EXPECT_EQ(editor->control<QLabel>(QStringLiteral("lbl_loadingFulls(1)"))->text(), QStringLiteral("3"));
    auto *bar = editor->control<QProgressBar>(QStringLiteral("progressBar_LoadingFulls"));
    EXPECT_EQ(bar->minimum(), 1);
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(bar->value(), 3);
    EXPECT_TRUE(sheets(editor).FullsCarregats);
    EXPECT_EQ(
        rows(editor), (QStringList {QStringLiteral("Full 2"), QStringLiteral("Full 1"), QStringLiteral("Full 3")}));

    // A click on the header sorts the titles; rows added later take their place.
    SheetEditor::of(*editor).lstview_Fulls_ColumnClick(0);
    EXPECT_EQ(
        rows(editor), (QStringList {QStringLiteral("Full 1"), QStringLiteral("Full 2"), QStringLiteral("Full 3")}));
}

// The two edge cases of the progress range. With one sheet a range from 1 to 1 would have no
// length, so it starts at 0; with none the bar keeps the 0 to 100 that QProgressBar starts with.
TEST_F(SheetsTabTest, TheProgressRangeFollowsTheNumberOfSheets)
{
    const struct {
        const char *name;
        int sheets;
        int minimum, maximum;
    } kCases[] = {{"one sheet runs the bar from 0 to 1", 1, 0, 1}, {"no sheet keeps the bar's range", 0, 0, 100}};
    // Inside this loop c is the case and hides the helper of the same name, so widgets are reached
    // through the other helpers.
    for (const auto &c : kCases) {
        // The table is emptied first so that the sheets of the case before do not count in this
        // one.
        db().execute(QStringLiteral("DELETE FROM MD_FULL"));
        for (int i = 0; i < c.sheets; ++i)
            addSheets({{QStringLiteral("Full %1").arg(i), QStringLiteral("F%1").arg(i)}});
        frm_MD_Metadata *editor = openSheetsTab();
        ASSERT_TRUE(editor);
        load(editor);
        auto *bar = editor->control<QProgressBar>(QStringLiteral("progressBar_LoadingFulls"));
        EXPECT_EQ(bar->minimum(), c.minimum) << c.name;
        EXPECT_EQ(bar->maximum(), c.maximum) << c.name;
        EXPECT_TRUE(usableLook(editor)) << c.name;
        EXPECT_EQ(rows(editor).size(), c.sheets) << c.name;
        // The editor goes before the next case changes the table, so the next one starts from a
        // newly opened tab with nothing loaded.
        delete editor;
    }
}

// A cancelled load must leave no partial result: the collection, the list and the loaded flag are
// as before the load, and a second load gives the complete series.
TEST_F(SheetsTabTest, ACancelledLoadLeavesTheTabNotLoadedAndTheNextLoadStartsAgain)
{
    addSheets({{QStringLiteral("Full 1"), QStringLiteral("F1")}, {QStringLiteral("Full 2"), QStringLiteral("F2")},
        {QStringLiteral("Full 3"), QStringLiteral("F3")}});
    frm_MD_Metadata *editor = openSheetsTab();
    ASSERT_TRUE(editor);
    // The cancel button is pressed while the first sheet's events run.
    auto *cancel = editor->control<QPushButton>(QStringLiteral("bt_CarregarFullsCancel"));
    // Queued before the load starts, so the click can arrive only when the load lets events run. A
    // load that never did so would finish with three sheets and fail the checks below.
    QTimer::singleShot(0, cancel, &QPushButton::click);
    load(editor);
    EXPECT_EQ(sheets(editor).Count(), 0);
    EXPECT_FALSE(sheets(editor).FullsCarregats);
    EXPECT_TRUE(notLoadedLook(editor));
    EXPECT_TRUE(c(editor, "bt_CarregarFulls")->isEnabled());
    EXPECT_TRUE(c(editor, "FrameColl(3)")->isHidden());
    EXPECT_TRUE(rows(editor).isEmpty());

    // Loading again in the same editor must give exactly three rows; anything kept from the
    // cancelled attempt would show up as extra ones.
    load(editor);
    EXPECT_EQ(
        rows(editor), (QStringList {QStringLiteral("Full 1"), QStringLiteral("Full 2"), QStringLiteral("Full 3")}));
    EXPECT_EQ(sheets(editor).Item(1)->titol, QStringLiteral("Full 1"));
}

// A failure while reading is logged and told to the user, and the tab falls back to its not loaded
// look with the load button enabled, so the user can try again.
TEST_F(SheetsTabTest, AFailedLoadIsLoggedAndToldAndLeavesTheTabUsable)
{
    // The unreadable flight date is on the second sheet. The count of 0 below therefore shows that
    // a good sheet in the same load is not kept either.
    addSheets({{QStringLiteral("Full 1"), QStringLiteral("F1")},
        {QStringLiteral("Full 2"), QStringLiteral("F2"), 42.5, 41.5, 3.0, 2.0, QStringLiteral("no date")}});
    frm_MD_Metadata *editor = openSheetsTab();
    ASSERT_TRUE(editor);
    load(editor);
    EXPECT_EQ(sheets(editor).Count(), 0);
    EXPECT_TRUE(notLoadedLook(editor));
    EXPECT_TRUE(c(editor, "bt_CarregarFulls")->isEnabled());
    EXPECT_TRUE(c(editor, "FrameColl(3)")->isHidden());
    // The commands blocked during a load must come back after a failure too, or the editor could
    // no longer be saved.
    EXPECT_FALSE(editor->isSheetLoadRunning());
    EXPECT_TRUE(c(editor, "cbGravar")->isEnabled());
    ASSERT_FALSE(popups().isEmpty());
    // Just the beginning is compared, which leaves the message free to go on with details of the
    // failure.
    EXPECT_TRUE(popups().last().startsWith(text("frm_MD_Metadata.fullsNoCarregats"))) << popups().last().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("frm_MD_Metadata.bt_CarregarFulls()")));
}

// Save, validate and close are requested in the middle of a load. The first two must do nothing,
// and the close must wait until the load has unwound, since deleting the editor earlier would pull
// it from under the running load.
TEST_F(SheetsTabTest, WhileSheetsLoadSavingValidatingAndClosingWait)
{
    addSheets({{QStringLiteral("Full 1"), QStringLiteral("F1")}, {QStringLiteral("Full 2"), QStringLiteral("F2")}});
    frm_MD_Metadata *editor = openSheetsTab();
    ASSERT_TRUE(editor);
    // The changed mark and the earlier dialogs are cleared so that a message found after the load
    // comes from the calls made during it.
    editor->context().metasetModificat = false;
    m_dialogs->clear();
    bool commandsOffDuringLoad = false;
    // The captured locals are still alive when this runs, because it fires within the call to load
    // below.
    QTimer::singleShot(0, editor, [&] {
        commandsOffDuringLoad = !c(editor, "cbGravar")->isEnabled() && !c(editor, "cbValidar")->isEnabled()
            && !c(editor, "bTancar")->isEnabled() && !c(editor, "imgComboSelector")->isEnabled();
        // The handlers are called directly, past the disabled buttons, so this tests that they
        // refuse on their own and do not rely on the look.
        editor->cbGravar_Click();
        editor->cbValidar_Click();
        editor->close();
    });
    // A QPointer turns null when its object is destroyed, which makes it possible to ask later
    // whether the editor still exists.
    QPointer<frm_MD_Metadata> watched = editor;
    load(editor);
    EXPECT_TRUE(commandsOffDuringLoad);
    // Neither the save nor the validation ran; the close cancelled the load and waits for its end.
    EXPECT_TRUE(popups().isEmpty()) << popups().join(QLatin1Char('|')).toStdString();
    // The editor must have survived the load although its close was requested meanwhile.
    ASSERT_TRUE(watched);
    EXPECT_EQ(sheets(editor).Count(), 0);
    // The postponed close runs with the pending events. Deferred deletions are then sent
    // explicitly, because processEvents called outside an event loop need not carry them out.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched);
    EXPECT_FALSE(frm_MD_Metadata::current());
}

// A metaset that was never stored has no sheets to read, so the tab is usable at once and adding a
// sheet needs no load first.
TEST_F(SheetsTabTest, ANewMetasetOpensTheTabUsableWithoutLoadButton)
{
    // The editor is opened here from a context with a new dataset instead of through
    // openSheetsTab, which opens the stored series. The context is moved in, so the test must not
    // use it afterwards.
    auto context = std::make_unique<EditContext>(objecteArrel().globals);
    context->NouDataset();
    frm_MD_Metadata *editor = frm_MD_Metadata::ObrirMetasetEditor(
        MDI_Main::current() ? MDI_Main::current()->mdiArea() : nullptr, std::move(context), QStringLiteral("new"));
    ASSERT_TRUE(editor);
    auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
    tabs->setTabEnabled(7, true);
    tabs->setCurrentIndex(7);
    EXPECT_TRUE(usableLook(editor));
    EXPECT_TRUE(rows(editor).isEmpty());
    EXPECT_TRUE(c(editor, "b_Fulls(0)")->isEnabled());
}

// The sheet editor over two loaded sheets: each step of the table acts and then checks the mode,
// the looks, the collection and the list.
TEST_F(SheetsTabTest, TheSheetEditorGoesThroughItsStatesOnACopy)
{
    addSheets({{QStringLiteral("Full A"), QStringLiteral("A1")}, {QStringLiteral("Full B"), QStringLiteral("B1")}});
    frm_MD_Metadata *editor = openSheetsTab();
    ASSERT_TRUE(editor);
    load(editor);
    SheetEditor &sheetEditor = SheetEditor::of(*editor);
    auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
    auto *edit = editor->control<QPushButton>(QStringLiteral("b_Fulls(2)"));
    auto *save = editor->control<QPushButton>(QStringLiteral("b_Fulls(3)"));
    auto *detail = editor->control<QGroupBox>(QStringLiteral("FrameColl(1)"));
    // These refer to the sheets held by the collection itself. The steps read them to see that
    // typing leaves them alone and that a valid save changes these same objects instead of
    // replacing them.
    const FullPtr a = sheets(editor).Item(1);
    const FullPtr b = sheets(editor).Item(2);
    // A language of the description other than the metaset's.
    QString other;
    // Takes the first language whose key differs from the metaset's, ignoring case; compare gives
    // 0 for equal keys, so a nonzero result means another language. Keys count from 1.
    for (int i = 1; i <= a->descripcio->campIdiomatic.Count() && other.isEmpty(); ++i) {
        if (a->descripcio->campIdiomatic.Key(i).compare(
                editor->context().globals()->idiomaDelMetaset->definition, Qt::CaseInsensitive))
            other = a->descripcio->campIdiomatic.Key(i);
    }
    ASSERT_FALSE(other.isEmpty());
    const auto otherText = [&](const FullPtr &sheet) { return sheet->descripcio->campIdiomatic.Item(other)->str; };
    // Both languages get a text, so that a save or a cancel that handled just the displayed one
    // would be noticed.
    a->descripcio->setTXT(QStringLiteral("Descripció"));
    a->descripcio->setTXT(QStringLiteral("Description"), other);
    using Mode = SheetEditor::Mode;

    // Tells whether the editor has the complete look of editing (true) or of viewing (false). The
    // edit button doubles as Cancel, so its caption is part of the look.
    const auto lockedForEdit = [&](bool locked) {
        // Two flags are needed because a mixture of enabled and disabled tabs must satisfy neither
        // look; one flag and its negation would let it pass.
        bool tabsLocked = true, tabsFree = true;
        // Tabs 0 to 6 are the others; the sheets tab, 7, stays out of the check.
        for (int tab = 0; tab < 7; ++tab) {
            tabsLocked = tabsLocked && !tabs->isTabEnabled(tab);
            tabsFree = tabsFree && tabs->isTabEnabled(tab);
        }
        const bool commands = c(editor, "cbGravar")->isEnabled() && c(editor, "cbValidar")->isEnabled()
            && c(editor, "bTancar")->isEnabled();
        return locked
            ? tabsLocked && !commands && !list(editor)->isEnabled() && box(editor, "txt_Full_Title")->isEnabled()
                && save->isEnabled() && edit->text() == text("frm_ExportacioXML.bCancel")
            : tabsFree && commands && list(editor)->isEnabled() && !box(editor, "txt_Full_Title")->isEnabled()
                && !save->isEnabled() && edit->text() == text("frm_Manteniment_Thesaurus.cmd_Editar");
    };

    // The order of the steps matters: each one starts from the mode, selection and sheet values
    // that the step before left. The act runs first, then the mode is compared and the condition
    // evaluated.
    const struct Step {
        const char *name;
        std::function<void()> act;
        Mode mode;
        std::function<bool()> holds;
    } kSteps[] = {
        {"a click shows the row's sheet", [&] { select(editor, QStringLiteral("Full A")); }, Mode::Viewing,
            [&] {
                return box(editor, "txt_Full_Identificador")->text() == QLatin1String("A1")
                    && detail->title() == text("frame_Full_DetallFull_A") + QStringLiteral("Full A.")
                    && lockedForEdit(false);
            }},
        {"edit with a row selected locks the rest of the editor", [&] { sheetEditor.b_Fulls_Click(2); }, Mode::Editing,
            [&] { return lockedForEdit(true); }},
        {"a save that validation rejects leaves the collection's sheet as it was",
            [&] {
                // The emptied identifier is what validation objects to. The second language is
                // changed on the working sheet directly, as the detail has no box for it in this
                // test.
                box(editor, "txt_Full_Title")->setText(QStringLiteral("Rebutjat"));
                box(editor, "txt_Full_Identificador")->clear();
                sheetEditor.workingSheet()->descripcio->setTXT(QStringLiteral("Rebutjada"), other);
                sheetEditor.b_Fulls_Click(3);
            },
            Mode::Editing,
            [&] {
                // The sheet in the collection keeps its title, identifier and unmodified flag, and
                // both the general refusal and the specific reason are told.
                return a->titol == QLatin1String("Full A") && a->identificadorFull == QLatin1String("A1")
                    && !a->isModified && rows(editor).contains(QStringLiteral("Full A"))
                    && popups().contains(text("MB055")) && popups().contains(text("FULLS_2"));
            }},
        {"cancel answered No goes on editing with the typed values",
            [&] {
                m_dialogs->enqueue(MessageAnswer::No);
                sheetEditor.b_Fulls_Click(2);
            },
            Mode::Editing, [&] { return box(editor, "txt_Full_Title")->text() == QLatin1String("Rebutjat"); }},
        {"cancel answered Yes shows the sheet as the collection holds it",
            [&] {
                m_dialogs->enqueue(MessageAnswer::Yes);
                sheetEditor.b_Fulls_Click(2);
            },
            Mode::Viewing,
            [&] {
                // The other language reads Description again and not Rebutjada, so the working
                // copy was dropped without ever reaching the collection.
                return box(editor, "txt_Full_Title")->text() == QLatin1String("Full A")
                    && otherText(a) == QLatin1String("Description") && lockedForEdit(false);
            }},
        {"a valid save copies every field back, every language included, and flags the sheet",
            [&] {
                sheetEditor.b_Fulls_Click(2);
                box(editor, "txt_Full_Title")->setText(QStringLiteral("Full A nou"));
                editor->control<QPlainTextEdit>(QStringLiteral("txt_Full_DescripcioFont"))
                    ->setPlainText(QStringLiteral("Nova"));
                sheetEditor.workingSheet()->descripcio->setTXT(QStringLiteral("New"), other);
                // Box 2 is the east bound. The comma is read as the decimal sign, so 3,25 is
                // stored as 3.25.
                box(editor, "txt_Full_BBox(2)")->setText(QStringLiteral("3,25"));
                sheetEditor.b_Fulls_Click(3);
            },
            Mode::Viewing,
            [&] {
                // An existing sheet is flagged modified but not created; the two flags must stay
                // apart for the metaset save to tell an update from an insertion.
                return a->titol == QLatin1String("Full A nou") && a->isModified && !a->isCreated
                    && a->descripcio->getTXT() == QLatin1String("Nova") && otherText(a) == QLatin1String("New")
                    && a->caixa->eastBoundLongitude == 3.25 && rows(editor).contains(QStringLiteral("Full A nou"))
                    && lockedForEdit(false);
            }},
        {"an edited sheet that takes another's identifier gets a suffix, and the user is told",
            [&] {
                // B1 already belongs to Full B, so the first free form, B1(1), is given to this
                // sheet and the message ends with it.
                sheetEditor.b_Fulls_Click(2);
                box(editor, "txt_Full_Identificador")->setText(QStringLiteral("B1"));
                sheetEditor.b_Fulls_Click(3);
            },
            Mode::Viewing,
            [&] {
                return a->identificadorFull == QLatin1String("B1(1)")
                    && popups().last().endsWith(QStringLiteral(" B1(1)"))
                    && popups().last().startsWith(text("frm_MD_Metadata.fullIdentificadorCanviat"));
            }},
        {"new empties the detail under the new-sheet caption", [&] { sheetEditor.b_Fulls_Click(0); }, Mode::Creating,
            [&] {
                // The date must be empty as well, and the save button takes its caption for
                // adding.
                return box(editor, "txt_Full_Title")->text().isEmpty()
                    && !editor->control<dialogs::DateField>(QStringLiteral("dtpick_Full_DataDeVol"))->date()
                    && detail->title() == text("frame_Full_DetallFull_B")
                    && save->text() == text("b_Full_GravaFull_Alta") && lockedForEdit(true);
            }},
        {"cancelling a creation answered No keeps creating",
            [&] {
                box(editor, "txt_Full_Title")->setText(QStringLiteral("Full C"));
                m_dialogs->enqueue(MessageAnswer::No);
                sheetEditor.b_Fulls_Click(2);
            },
            Mode::Creating, [&] { return box(editor, "txt_Full_Title")->text() == QLatin1String("Full C"); }},
        {"a new sheet with a used identifier is appended with the next free suffix",
            [&] {
                // By now Full B holds B1 and the first sheet holds B1(1), so the next free
                // identifier is B1(2).
                box(editor, "txt_Full_Identificador")->setText(QStringLiteral("B1"));
                // A new sheet starts with empty bounds, so the four boxes are filled; the same
                // value in opposite bounds is accepted.
                for (int i = 0; i < 4; ++i)
                    box(editor, QStringLiteral("txt_Full_BBox(%1)").arg(i).toLatin1().constData())
                        ->setText(QStringLiteral("1"));
                sheetEditor.b_Fulls_Click(3);
            },
            Mode::Viewing,
            [&] {
                // The new sheet is appended as the third, flagged created, and its row becomes
                // both current and selected. The detail keeps the new-sheet caption while the save
                // button goes back to its usual one.
                return sheets(editor).Count() == 3
                    && sheets(editor).Item(3)->identificadorFull == QLatin1String("B1(2)")
                    && sheets(editor).Item(3)->isCreated && rows(editor).contains(QStringLiteral("Full C"))
                    && list(editor)->currentItem()->text(0) == QLatin1String("Full C")
                    && list(editor)->currentItem()->isSelected() && detail->title() == text("frame_Full_DetallFull_B")
                    && save->text() == text("b_Full_GravaFull");
            }},
        {"cancelling a creation answered Yes drops the new sheet and shows the selected row's",
            [&] {
                // The row of Full C is still current from the step before, so that is the sheet to
                // be shown once the empty creation is dropped.
                sheetEditor.b_Fulls_Click(0);
                m_dialogs->enqueue(MessageAnswer::Yes);
                sheetEditor.b_Fulls_Click(2);
            },
            Mode::Viewing,
            [&] {
                return sheets(editor).Count() == 3 && box(editor, "txt_Full_Title")->text() == QLatin1String("Full C");
            }},
        {"delete answered Yes flags the sheet and removes its row; the sheet stays in the collection",
            [&] {
                select(editor, QStringLiteral("Full B"));
                m_dialogs->enqueue(MessageAnswer::Yes);
                sheetEditor.b_Fulls_Click(1);
            },
            Mode::Viewing,
            [&] {
                // Deleting removes the row but only flags the sheet, so the count stays 3 until
                // the metaset is saved.
                return b->isDeleted && sheets(editor).Count() == 3 && !rows(editor).contains(QStringLiteral("Full B"));
            }},
        {"a reload of the tab never lists deleted sheets", [&] { Loader::LoadFulls(*editor); }, Mode::Viewing,
            [&] {
                return rows(editor) == QStringList({QStringLiteral("Full A nou"), QStringLiteral("Full C")});
            }},
    };
    for (const Step &step : kSteps) {
        step.act();
        EXPECT_EQ(sheetEditor.mode(), step.mode) << step.name;
        EXPECT_TRUE(step.holds()) << step.name;
    }

    // The metaset save writes the flags; rows, collection and stored sheets then agree.
    objecteArrel().dataset = editor->context().dataset;
    // The save works on the dataset of the root object, which is why the editor's dataset is
    // assigned to it just before.
    ASSERT_TRUE(objecteArrel().GravarMetaset(kSeries));
    // The save above went past the editor's own command, so the signal is emitted by hand to let
    // the tab catch up.
    Q_EMIT editor->metasetSaved();
    QStringList stored;
    platform::Cursor cursor = db().query(
        QStringLiteral("SELECT TITOL FROM MD_FULL WHERE METADATA_FILEIDENTIFIER = ? ORDER BY ID"), {kSeries});
    while (cursor.next())
        stored << cursor.value(0).toString();
    QStringList held;
    for (const FullPtr &sheet : sheets(editor).items())
        held << sheet->titol;
    // Full B is gone from the table, and the collection no longer holds it either: what was the
    // third sheet is now the second.
    EXPECT_EQ(stored, (QStringList {QStringLiteral("Full A nou"), QStringLiteral("Full C")}));
    EXPECT_EQ(held, stored);
    EXPECT_EQ(rows(editor), stored);
    // A row stands for its sheet, not for a position the save has shifted.
    select(editor, QStringLiteral("Full C"));
    EXPECT_EQ(box(editor, "txt_Full_Identificador")->text(), QStringLiteral("B1(2)"));
}

// Checks the number rule in both directions, from sheet to box and from box to sheet, and then
// through a refused save.
TEST_F(SheetsTabTest, TheBoxesShowAndTakeNumbersByTheOneRule)
{
    addSheets({{QStringLiteral("Full A"), QStringLiteral("A1"), 0.0, QVariant(), 12.5, -1.25}});
    frm_MD_Metadata *editor = openSheetsTab();
    ASSERT_TRUE(editor);
    load(editor);
    select(editor, QStringLiteral("Full A"));
    // North 0 is a value, south is not given.
    EXPECT_EQ(box(editor, "txt_Full_BBox(0)")->text(), QStringLiteral("0"));
    EXPECT_EQ(box(editor, "txt_Full_BBox(1)")->text(), QString());
    // The expected text is built with the current locale, since the decimal sign shown depends on
    // it.
    EXPECT_EQ(box(editor, "txt_Full_BBox(3)")->text(), QLocale().toString(-1.25));

    // A sheet outside the collection, so the cases can write to it without touching the loaded
    // one.
    MD_Full sheet;
    sheet.Inicialitzar(editor->context().globals());
    const struct {
        const char *name;
        QString typed;
        std::optional<double> north;
        bool taken;
    } kCases[] = {
        {"a comma is a decimal sign", QStringLiteral("12,5"), 12.5, true},
        {"so is a point", QStringLiteral("12.5"), 12.5, true},
        {"the empty box is not given", QString(), std::nullopt, true},
        {"a number followed by junk is refused and the bound kept", QStringLiteral("12abc"), std::nullopt, false},
    };
    // The cases share one sheet and their order counts: the refused 12abc must keep the bound as
    // the empty box left it, not given, so that case expects no value too.
    for (const auto &c : kCases) {
        box(editor, "txt_Full_BBox(0)")->setText(c.typed);
        // Returns the box whose content was refused, or null when everything could be read.
        QLineEdit *refused = Funcions_Fulls::updateFull(sheet, *editor);
        EXPECT_EQ(refused == nullptr, c.taken) << c.name;
        EXPECT_EQ(sheet.caixa->northBoundLatitude, c.north) << c.name;
    }

    // A save is refused naming the box and what it holds, not as a box that is missing.
    SheetEditor &sheetEditor = SheetEditor::of(*editor);
    sheetEditor.b_Fulls_Click(2);
    box(editor, "txt_Full_BBox(0)")->setText(QStringLiteral("12abc"));
    m_dialogs->clear();
    sheetEditor.b_Fulls_Click(3);
    // The whole list is compared, so the order is fixed: first the message naming the box and
    // quoting 12abc, then the general refusal.
    EXPECT_EQ(popups(),
        QStringList({text("frame_Full_Extensio") + QStringLiteral(" (") + text("Label_N") + QStringLiteral("): ")
                + text("NUMBERS_1").arg(QStringLiteral("12abc")),
            text("MB055")}));
    EXPECT_EQ(sheetEditor.mode(), SheetEditor::Mode::Editing);
    // The collection's sheet still has its north bound of 0, and the editor stays in editing so
    // the user can correct the box.
    EXPECT_EQ(*editor->context().dataset->FULLS->Item(1)->caixa->northBoundLatitude, 0.0);
}

// Returning from editing enables the commands again, but on a secondary connection saving has to
// stay off while validating comes back.
TEST_F(SheetsTabTest, LeavingTheEditLookOnASecondaryConnectionKeepsSavingOff)
{
    addSheets({{QStringLiteral("Full A"), QStringLiteral("A1")}});
    // Set before the editor opens, so that the editor is built under this restriction.
    objecteArrel().globals->connexioSecundaria = true;
    frm_MD_Metadata *editor = openSheetsTab();
    ASSERT_TRUE(editor);
    load(editor);
    select(editor, QStringLiteral("Full A"));
    SheetEditor &sheetEditor = SheetEditor::of(*editor);
    // The same button is pressed twice: first it starts the edit, then, as Cancel with the answer
    // queued, it leaves it.
    sheetEditor.b_Fulls_Click(2);
    m_dialogs->enqueue(MessageAnswer::Yes);
    sheetEditor.b_Fulls_Click(2);
    EXPECT_EQ(sheetEditor.mode(), SheetEditor::Mode::Viewing);
    EXPECT_FALSE(c(editor, "cbGravar")->isEnabled());
    EXPECT_TRUE(c(editor, "cbValidar")->isEnabled());
    // The flag lives on the root object rather than on the editor, so it is put back here.
    objecteArrel().globals->connexioSecundaria = false;
}

} // namespace
