/*
 * Opens the metadata editor from the metaset list, works it through key, mouse and direct handler
 * calls, and checks the windows, controls and messages that result. The tests share
 * application-wide state: the root object, the language texts, the control registry and the
 * current main window and editor, so what a test varies there is set before the editor opens.
 * Message boxes are answered by m_dialogs, whose answers must be queued before the action that
 * asks. A closed window is deleted later rather than at once, so a test closes it and then flushes
 * the deferred deletions before it looks at what is left.
 */
#include "editor/frm_MD_Metadata.h"

#include "EditorFixture.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "dialogs/DateField.h"
#include "editor/ControlRegistry.h"
#include "editor/EditorDesign.h"
#include "editor/Funcions_Metadata.h"
#include "model/record/isoDatasetSummaryCollection.h"
#include "platform/Database.h"
#include "support/UserInput.h"
#include "support/WindowSystemEvents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// Twips per pixel. The design tables are in twips and Qt geometry is in pixels, so a width of 3000
// twips is 3000 / 15 = 200 pixels. Dividing two ints drops the fraction: 11000 / 15 gives 733.
constexpr int kTwips = 15;

// Reads the caption a control shows, whatever its kind. A name with a colon means one page of a
// tab widget: "tabMD:2" gives the text of page 2 of tabMD. Any other name must belong to a label,
// a button or a group box.
QString captionOf(const frm_MD_Metadata &editor, const QString &name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon >= 0)
        return editor.control<QTabWidget>(name.left(colon))->tabText(name.mid(colon + 1).toInt());
    QWidget *target = editor.control(name);
    // A label too narrow for its caption shows it shortened, and whole in its tooltip.
    if (auto *label = qobject_cast<QLabel *>(target))
        return label->toolTip().isEmpty() ? label->text() : label->toolTip();
    if (auto *button = qobject_cast<QAbstractButton *>(target))
        return button->text();
    // Reached once label and button are ruled out, so the cast relies on the control being a group
    // box; a caption table entry for another kind of control needs its own branch above.
    return qobject_cast<QGroupBox *>(target)->title();
}

// Every text box of the editor, on every tab, passes Tab on to the next field and Shift+Tab back,
// as the dialogs' do: a tab character would be stored in the record's text.
TEST_F(EditorTest, TabMovesFocusOutOfEveryTextBox)
{
    frm_MD_Metadata *editor = show(100002);
    ASSERT_TRUE(editor);
    const QList<QPlainTextEdit *> boxes = editor->findChildren<QPlainTextEdit *>();
    // Guards the loop below, which would pass without checking anything if no text box were found.
    ASSERT_GT(boxes.size(), 5);
    for (QPlainTextEdit *box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_TRUE(box->tabChangesFocus());
        const QString before = box->toPlainText();
        // The event carries the tab character as its text, as a real key press does, so a box that
        // did not pass the key on would insert it and fail the comparison below.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QCoreApplication::sendEvent(box, &tab);
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
        QCoreApplication::sendEvent(box, &back);
        EXPECT_EQ(box->toPlainText(), before);
        EXPECT_FALSE(box->toPlainText().contains(QLatin1Char('\t')));
    }
    editor->close();
    // Closing only schedules the deletion, which would otherwise wait for the event loop. Flushing
    // it here makes the editor go before the test ends, so nothing of it reaches the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Esc that no field takes leaves the editor as its Close does.
TEST_F(EditorTest, EscFromAFieldClosesTheEditorAsItsCloseDoes)
{
    frm_MD_Metadata *editor = show(100002);
    ASSERT_TRUE(editor);
    // The pointer turns null when the editor is deleted, so the check after the flush can ask
    // whether the window is gone or merely hidden without touching freed memory.
    QPointer<frm_MD_Metadata> open(editor);
    QPlainTextEdit *box = editor->findChildren<QPlainTextEdit *>().value(0);
    ASSERT_TRUE(box);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &esc);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!open || !open->isVisible());
    // The metaset was not edited, so leaving by Esc must not ask anything.
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
}

TEST_F(EditorTest, ShowOpensTheEditorOnTheSelectedMetasetInEditModeUntilItCloses)
{
    frm_MD_Metadata *editor = show(100002);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Mapa de sòls"));
    EXPECT_EQ(editor->context().dataset->fileIdentifier, 100002);
    // Compares the objects themselves, not their contents: the root object and the editor's
    // context must share one dataset, or a change made through one would be missed through the
    // other.
    EXPECT_EQ(objecteArrel().dataset, editor->context().dataset);
    EXPECT_FALSE(MDI_Main::current()->metasetList());
    EXPECT_TRUE(MDI_Main::current()->inEditMode);
    EXPECT_EQ(editor->mdiArea(), MDI_Main::current()->mdiArea());
    // The client area has its designed size, with the room its navigation tree needs.
    EXPECT_EQ(editor->widget()->size(),
        QSize((editor::kClientWidth + editor::kOpeningRoom) / kTwips, editor::kClientHeight / kTwips));
    // The activation has filled tab 0 only.
    EXPECT_EQ(editor->estatTabs[0], frm_MD_Metadata::Loaded);
    // The other seven tabs are filled later than the opening, so code that reads their controls
    // must not take them to hold the record yet.
    for (int tab = 1; tab < 8; ++tab)
        EXPECT_EQ(editor->estatTabs[tab], frm_MD_Metadata::NotLoaded) << tab;
    EXPECT_FALSE(editor->context().metasetModificat);

    editor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frm_MD_Metadata::current());
    EXPECT_FALSE(MDI_Main::current()->inEditMode);
    // The registry holds pointers to the controls of the open window, so it must be empty once
    // that window is gone.
    EXPECT_EQ(controlsPerId().Count(), 0);
}

// The main window's close box clicked as the user chooses another metaset in the editor's selector by
// the keys, its question answered Yes: the editor, which closes itself for the one chosen, and the
// main window go once the choice has returned, not under its key, and no editor is left open.
TEST_F(EditorTest, TheMainWindowClosedDuringAChoiceInTheSelectorGoesOnceTheChoiceReturned)
{
    frm_MD_Metadata *editor = show(100002);
    ASSERT_TRUE(editor);
    MDI_Main *main = MDI_Main::current();
    // As the start-up opens it.
    main->setAttribute(Qt::WA_DeleteOnClose);
    // The native window has to exist before windowHandle() can be given a close event below.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    const QPointer<MDI_Main> livingMain(main);
    const QPointer<frm_MD_Metadata> livingEditor(editor);
    m_dialogs->clear();
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    // Asynchronous delivery only queues the close. Delivered at once, it would be over before the
    // key press, and the overlap under test would never arise; queued, it is met while the choice
    // is being carried out.
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(main->windowHandle());
    auto *selector = editor->control<QComboBox>(QStringLiteral("imgComboSelector"));
    selector->setFocus();
    // On a closed combo box, Down moves to the next row and activates it, so this one key is a
    // complete choice and returns only when the editor's handler has returned.
    QTest::keyClick(selector, Qt::Key_Down);
    ASSERT_EQ(m_dialogs->messages().size(), 1) << "the main window's question was not asked";
    // These two must be assertions, not expectations: the raw pointers are used just below, which
    // is valid only while both windows are still alive. At this point they should be hidden with
    // their deletion pending, and the flush further down carries it out.
    ASSERT_TRUE(livingEditor) << "the editor was deleted under its command";
    ASSERT_TRUE(livingMain) << "the main window was deleted under the editor's command";
    EXPECT_FALSE(main->isVisible()) << "the main window stayed open";
    EXPECT_FALSE(editor->isVisible()) << "the editor stayed open";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(livingEditor) << "the editor stayed";
    EXPECT_FALSE(livingMain) << "the main window stayed";
    EXPECT_FALSE(frm_MD_Metadata::current()) << "an editor was left open";
}

// The main window's close box clicked as the user clicks the list's Show, its question answered Yes:
// the main window closes, and the list with it, while Show loads the metaset; the list, the main
// window and its area, where Show then opens the editor, go once Show has returned, not under its
// click, and no editor is left open.
TEST_F(EditorTest, TheMainWindowClosedDuringShowGoesOnceShowReturned)
{
    frm_Seleccio_Datasets *list = selectInList(100002);
    MDI_Main *main = MDI_Main::current();
    // As the start-up opens it.
    main->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    const QPointer<MDI_Main> livingMain(main);
    const QPointer<frm_Seleccio_Datasets> livingList(list);
    m_dialogs->clear();
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(main->windowHandle());
    // The click runs the whole of Show before it returns, with the close request already waiting
    // in the queue. The checks that follow therefore see the state right after the command, before
    // any pending deletion.
    QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("bMostrar")), Qt::LeftButton);
    ASSERT_EQ(m_dialogs->messages().size(), 1) << "the main window's question was not asked";
    ASSERT_TRUE(livingList) << "the list was deleted under its command";
    ASSERT_TRUE(livingMain) << "the main window was deleted under the list's command";
    EXPECT_FALSE(main->isVisible()) << "the main window stayed open";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(livingList) << "the list stayed";
    EXPECT_FALSE(livingMain) << "the main window stayed";
    EXPECT_FALSE(frm_MD_Metadata::current()) << "an editor was left open";
}

// Show needs exactly one selected row. The first click comes with none selected and gives MB135,
// the second with all rows selected and gives MB125; the order of the expected list tells the two
// cases apart.
TEST_F(EditorTest, ShowWithoutOneSelectedRowSaysSoAndOpensNothing)
{
    frm_Seleccio_Datasets *list = openList();
    list->bMostrar_Click();
    auto *view = list->findChild<QTreeView *>(QStringLiteral("listViewDatasets"));
    view->selectAll();
    list->bMostrar_Click();
    EXPECT_EQ(shownTexts(),
        QStringList({textosIdioma().Item(QStringLiteral("MB135")), textosIdioma().Item(QStringLiteral("MB125"))}));
    EXPECT_FALSE(frm_MD_Metadata::current());
    EXPECT_TRUE(MDI_Main::current()->metasetList());
}

// Show on the list while an edited metaset is open asks first: kept, the editor and the list both
// stay as they were; left, the other metaset opens in its place and the list closes.
TEST_F(EditorTest, ShowOverAnEditedMetasetKeepsTheListWhenTheEditorIsKept)
{
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    // Setting the flag alone makes the metaset count as edited, so the question is asked though no
    // field was changed.
    editor->context().metasetModificat = true;
    m_dialogs->clear();
    frm_Seleccio_Datasets *list = selectInList(100002);
    auto *status = list->findChild<QLabel *>(QStringLiteral("lblLoadStatus"));
    m_dialogs->enqueue(platform::MessageAnswer::No);
    list->findChild<QPushButton *>(QStringLiteral("bMostrar"))->click();
    // Flushed even though the editor is meant to stay: a deletion scheduled by mistake takes
    // effect here, before the checks that editor and list are still there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shownTexts(), QStringList({textosIdioma().Item(QStringLiteral("MB057"))}));
    EXPECT_EQ(frm_MD_Metadata::current(), editor);
    EXPECT_EQ(editor->context().dataset->fileIdentifier, 100001);
    ASSERT_EQ(MDI_Main::current()->metasetList(), list);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(status->text(), QString());

    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    list->findChild<QPushButton *>(QStringLiteral("bMostrar"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(frm_MD_Metadata::current());
    // Compared by identifier, since the metaset is now shown by another window and the old editor
    // pointer must no longer be used.
    EXPECT_EQ(frm_MD_Metadata::current()->context().dataset->fileIdentifier, 100002);
    EXPECT_FALSE(MDI_Main::current()->metasetList());
}

// Checks the registry in two ways. The loop over all identifiers compares it with its own name
// table, which would not notice a wrong entry in that table, so kCases pins a sample of pairs by
// hand. Two identifiers may lead to one control, as i5000 and i8000 both do to tabMD.
TEST_F(EditorTest, TheRegistryNamesTheControlsOfTheWindowThatIsOpen)
{
    const struct {
        const char *id;
        const char *control;
    } kCases[] = {
        {"i2501", "txt_Id_N"},
        {"i2504", "dpick_extent(0)"},
        {"i2505", "txt_extent(0)"},
        {"i6203", "txt_Content_ImageDesc(0)"},
        {"i1178", "txt_MD_Constraints(0)"},
        {"i2179", "txt_Id_Constraints(1)"},
        {"i1150", "optButMDConstraintType(0)"},
        {"i2175", "optButConstraintType(1)"},
        {"i4100", "optBut_SR_SRType(1)"},
        {"i6200", "optBut_Dist_ContentType(0)"},
        {"i3100", "checkedList_DQ_ReportTypes"},
        {"i5000", "tabMD"},
        {"i8000", "tabMD"},
        {"i1100", "tabMD_Metadata"},
        {"i2600", "SSTab1"},
        {"i7002", "combo_D_Role"},
        {"i7009", "txt_D_Fees"},
    };
    // The second opening shows that the registry is filled anew: an entry left from the first
    // window would point to a deleted control.
    for (int opening = 0; opening < 2; ++opening) {
        frm_MD_Metadata *editor = show(opening == 0 ? 100001 : 100003);
        ASSERT_TRUE(editor);
        ASSERT_EQ(controlsPerId().Count(), 108);
        for (const QString &id : ControlRegistry::identifiers()) {
            QWidget *control = controlsPerId().Item(id);
            EXPECT_EQ(control->objectName(), ControlRegistry::controlName(id)) << id.toStdString();
            EXPECT_EQ(control->window(), editor->window()) << id.toStdString();
            EXPECT_TRUE(editor->isAncestorOf(control)) << id.toStdString();
        }
        for (const auto &c : kCases)
            EXPECT_EQ(controlsPerId().Item(QLatin1String(c.id))->objectName(), QLatin1String(c.control)) << c.id;
        // The lookup throws rather than returning null, and takes identifiers only: "tabMD" is the
        // name of a registered control but not a key.
        for (const char *unknown : {"", "i9999", "tabMD"})
            EXPECT_THROW(controlsPerId().Item(QLatin1String(unknown)), platform::RuntimeError) << unknown;
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(EditorTest, EveryKeyedCaptionIsItsLanguageTextAndTheFixedOnesStay)
{
    for (const char *languageName : {"CA", "ES", "EN"}) {
        const struct {
            const char *language;
        } c {languageName};
        // The language has to be set before the editor opens, and each pass closes its editor, so
        // that the next one takes its captions from the new texts.
        useLanguage(QLatin1String(c.language));
        frm_MD_Metadata *editor = show(100001);
        ASSERT_TRUE(editor) << c.language;
        int keyed = 0;
        for (const editor::Caption &caption : editor::captions()) {
            if (!caption.control)
                continue;
            ++keyed;
            EXPECT_EQ(
                captionOf(*editor, QLatin1String(caption.control)), textosIdioma().Item(QLatin1String(caption.key)))
                << c.language << " " << caption.control;
        }
        // Pins the number of captions compared, so that entries lost from the table, or skipped
        // for having no control, do not go unnoticed.
        EXPECT_EQ(keyed, 243);
        // For a fixed caption the key field holds the text itself, in UTF-8, and is not looked up
        // in the language texts.
        for (const editor::Caption &fixed : editor::fixedCaptions())
            EXPECT_EQ(captionOf(*editor, QLatin1String(fixed.control)), QString::fromUtf8(fixed.key)) << fixed.control;
        isoCodeListElement language;
        // The code list names its languages in lower case, so "CA" is passed as "ca".
        language.definition = QString::fromLatin1(c.language).toLower();
        // The buttons count from 0 and the code list from 1: bt_Keywords(0) shows the name of
        // keyword type 1, and bt_Keywords(4) that of type 5.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(captionOf(*editor, QStringLiteral("bt_Keywords(%1)").arg(i)),
                objecteArrel().globals->keywordTypeCode->getbyId(i + 1)->getName(language))
                << c.language << i;
        }
        EXPECT_EQ(editor->control<QComboBox>(QStringLiteral("imgComboSelector"))->placeholderText(),
            textosIdioma().Item(QStringLiteral("escullMetadadesCarregar")));
        EXPECT_EQ(editor->control<QTreeWidget>(QStringLiteral("lstview_Fulls"))->headerItem()->text(0),
            textosIdioma().Item(QStringLiteral("Label24")));
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(EditorTest, PickersStartWithTodayOrEmptyAndAnEmptyOneOffersToday)
{
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    const QDate today = QDate::currentDate();
    // The metadata tab shows the record's own date stamp over today's.
    EXPECT_EQ(editor->control<dialogs::DateField>(QStringLiteral("dpick_Met_DateStamp"))->date(), QDate(2020, 3, 1));
    for (const char *name : {"dpick_D_PlannedAvailableDateTime", "dtpick_Full_DataDeVol", "dtpick_Full_DataEdicio"})
        EXPECT_EQ(editor->control<dialogs::DateField>(QLatin1String(name))->date(), today) << name;
    // These four have no date until their box is ticked, so an unset date stays distinct from
    // today's; ticking the box offers today as the first value.
    for (const char *name : {"dpick_Met_Maintenance_dateOfNextUpdate", "dpick_ID_Maintenance_dateOfNextUpdate",
             "dpick_extent(0)", "dpick_extent(1)"}) {
        auto *picker = editor->control<dialogs::DateField>(QLatin1String(name));
        EXPECT_FALSE(picker->date()) << name;
        picker->tickBox()->setChecked(true);
        EXPECT_EQ(picker->date(), today) << name;
    }
}

TEST_F(EditorTest, ASecondaryConnectionDisablesSavingAndTheCatalogueCommands)
{
    for (bool secondary : {false, true}) {
        // Set before the editor opens, as the buttons are checked straight after opening. Both
        // values are tried, so a button that was disabled in either case would fail the first
        // pass; b_RS_GravarRS is such a button and is checked separately.
        objecteArrel().globals->connexioSecundaria = secondary;
        frm_MD_Metadata *editor = show(100001);
        ASSERT_TRUE(editor);
        for (const char *name : {"cbGravar", "b_RS_NouRS", "b_RS_EliminarRS", "b_RS_EditarRS"})
            EXPECT_EQ(editor->control(QLatin1String(name))->isEnabled(), !secondary) << name;
        EXPECT_FALSE(editor->control(QStringLiteral("b_RS_GravarRS"))->isEnabled());
        // Its own state: the sheets page itself is disabled for a metaset that is no series.
        QWidget *loadSheets = editor->control(QStringLiteral("b_Fulls(0)"));
        EXPECT_TRUE(loadSheets->isEnabledTo(loadSheets->parentWidget()));
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(EditorTest, TheSelectorListsTheListedMetasetsByKeyAndSelectsNone)
{
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    auto *selector = editor->control<QComboBox>(QStringLiteral("imgComboSelector"));
    const auto &summaries = objecteArrel().globals->sum->items();
    ASSERT_EQ(selector->count(), summaries.size());
    for (int row = 0; row < selector->count(); ++row) {
        EXPECT_EQ(selector->itemText(row), summaries[row].title);
        // A row's key is the file identifier followed by "K", so metaset 100001 is stored as
        // "100001K". The parse back is checked too, because a choice is resolved from this key and
        // not from the title.
        EXPECT_EQ(selector->itemData(row).toString(), QStringLiteral("%1K").arg(summaries[row].fileIdentifier));
        EXPECT_EQ(
            Funcions_Metadata::fileIdentifierOfKey(selector->itemData(row).toString()), summaries[row].fileIdentifier);
    }
    EXPECT_EQ(selector->currentIndex(), -1);
}

// An editor opened by a choice in "Record to load" is titled and sized as the one the metaset list
// opens for the same metaset: by the title listed, at the designed size.
TEST_F(EditorTest, AnEditorChosenInTheSelectorIsTitledAndSizedAsOneFromTheList)
{
    frm_MD_Metadata *fromList = show(100002);
    ASSERT_TRUE(fromList);
    // Title and size are copied now because the window they come from is deleted before the
    // comparison.
    const QString title = fromList->windowTitle();
    const QSize size = fromList->size();
    EXPECT_EQ(title, QStringLiteral("Mapa de sòls"));
    ASSERT_TRUE(frm_MD_Metadata::closeCurrent());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    auto *selector = editor->control<QComboBox>(QStringLiteral("imgComboSelector"));
    const int row = selector->findData(QStringLiteral("100002K"));
    ASSERT_GE(row, 0);
    selector->showPopup();
    clickRow(*selector->view(), row);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frm_MD_Metadata *chosen = frm_MD_Metadata::current();
    ASSERT_TRUE(chosen);
    ASSERT_EQ(chosen->context().dataset->fileIdentifier, 100002);
    EXPECT_EQ(chosen->windowTitle(), title);
    EXPECT_EQ(chosen->size(), size);
}

// A metaset that another program deleted after the list or the selector was filled: each command
// says so in words, with no error box, and the list and the selector show what is stored now.
TEST_F(EditorTest, AMetasetDeletedByAnotherProgramIsToldAndTheListShownAgain)
{
    addMetasets(
        {{100004, QStringLiteral("Mostrat"), 5, QVariant()}, {100005, QStringLiteral("Duplicat"), 5, QVariant()},
            {100006, QStringLiteral("Eliminat"), 5, QVariant()}, {100007, QStringLiteral("Triat"), 5, QVariant()}});
    const auto deleteElsewhere = [](qint64 fileIdentifier) {
        // A second connection to the same database file stands for the other program. It closes
        // when the lambda returns, and the identification row goes before the metadata row it
        // refers to.
        platform::Database other(objecteArrel().globals->conn->path());
        other.execute(
            QStringLiteral("DELETE FROM MD_DATAIDENTIFICATION WHERE METADATA_FILEIDENTIFIER = ?"), {fileIdentifier});
        other.execute(QStringLiteral("DELETE FROM MD_METADATA WHERE FILEIDENTIFIER = ?"), {fileIdentifier});
    };
    // Counts afresh at each call, since every case below removes one more metaset.
    const auto stored = [this] { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toInt(); };
    const struct {
        const char *button;
        qint64 fileIdentifier;
        const char *title;
    } kCases[]
        = {{"bMostrar", 100004, "Mostrat"}, {"bDuplicar", 100005, "Duplicat"}, {"bDropMetaSet", 100006, "Eliminat"}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.button);
        frm_Seleccio_Datasets *list = selectInList(c.fileIdentifier);
        // The order matters: the row is selected while the metaset still exists and deleted
        // afterwards, so the list is out of date when the button is clicked.
        deleteElsewhere(c.fileIdentifier);
        m_dialogs->clear();
        list->findChild<QPushButton *>(QString::fromLatin1(c.button))->click();
        EXPECT_EQ(shownTexts(), QStringList({messageText("llista.jaNoHiEs").arg(QString::fromUtf8(c.title))}));
        EXPECT_FALSE(frm_MD_Metadata::current());
        ASSERT_EQ(MDI_Main::current()->metasetList(), list);
        const QAbstractItemModel *rows = list->findChild<QTreeView *>(QStringLiteral("listViewDatasets"))->model();
        EXPECT_EQ(rows->rowCount(), stored());
        // Column 3 of the list holds the file identifier. The row count alone could match with the
        // wrong row removed, so each row is checked as well.
        for (int row = 0; row < rows->rowCount(); ++row)
            EXPECT_NE(rows->index(row, 3).data().toString(), QString::number(c.fileIdentifier));
    }

    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    auto *selector = editor->control<QComboBox>(QStringLiteral("imgComboSelector"));
    const int chosen = selector->findData(QStringLiteral("100007K"));
    ASSERT_GE(chosen, 0);
    deleteElsewhere(100007);
    m_dialogs->clear();
    editor->imgComboSelector_Click(chosen);
    EXPECT_EQ(shownTexts(), QStringList({messageText("llista.jaNoHiEs").arg(QStringLiteral("Triat"))}));
    EXPECT_EQ(frm_MD_Metadata::current(), editor);
    EXPECT_EQ(editor->context().dataset->fileIdentifier, 100001);
    EXPECT_EQ(selector->count(), stored());
    EXPECT_EQ(selector->findData(QStringLiteral("100007K")), -1);
    // Refilling the selector puts it on the metaset that is still open, not on the failed choice,
    // although a newly opened editor has no row selected.
    EXPECT_EQ(selector->currentData().toString(), QStringLiteral("100001K"));
}

TEST_F(EditorTest, ControlsTakeTheirSharesOfAResizeAboveTheMinimumSizeOnly)
{
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    // Controls in a frame stand 4 pixels lower than designed, clear of its caption, and frames
    // are 4 pixels higher to hold them.
    QSet<QString> frames;
    for (const editor::ControlDesign &d : editor::controlDesigns()) {
        if (d.kind == editor::Kind::Frame)
            frames.insert(QLatin1String(d.name));
    }
    // The expected place of each control in twips, relative to its container. The shift applies to
    // a control directly inside a frame, and the extra height to the frame itself, so a frame
    // within a frame gets both: 4 pixels, or 60 twips, each.
    QHash<QString, QRect> designs;
    for (const editor::ControlDesign &d : editor::controlDesigns()) {
        QRect twips = d.twips;
        if (frames.contains(QLatin1String(d.container)))
            twips.translate(0, 4 * kTwips);
        if (d.kind == editor::Kind::Frame)
            twips.setHeight(twips.height() + 4 * kTwips);
        designs.insert(QLatin1String(d.name), twips);
    }
    // The editor opens with room beyond its design.
    const QSize designSize = editor->size() - QSize(editor::kOpeningRoom / kTwips, 0);
    // Changes of width and height in twips, measured from the design size: 3000 is 200 pixels
    // wider and 720 is 48 pixels higher. Shrinking after growing shows that places are worked out
    // from the design and do not add up from one resize to the next. With a left share of 0.5, a
    // change of 3000 moves a control by 1500 twips, or 100 pixels.
    const QList<QPoint> changes = {{3000, 1000}, {-500, 720}, {0, 0}};
    for (const QPoint &change : changes) {
        editor->resize(designSize + QSize(change.x(), change.y()) / kTwips);
        for (const editor::LayoutShare &share : editor::layoutShares()) {
            const QRect design = designs.value(QLatin1String(share.name));
            const QRect now = editor->control(QLatin1String(share.name))->geometry();
            const double dw = change.x(), dh = change.y();
            // Compared in twips, within the rounding of two pixels.
            EXPECT_NEAR(now.x() * kTwips, design.x() + share.left * dw, 2 * kTwips) << share.name;
            EXPECT_NEAR(now.y() * kTwips, design.y() + share.top * dh, 2 * kTwips) << share.name;
            EXPECT_NEAR(now.width() * kTwips, design.width() + share.width * dw, 2 * kTwips) << share.name;
            EXPECT_NEAR(now.height() * kTwips, design.height() + share.height * dh, 2 * kTwips) << share.name;
        }
    }
    // Below the minimum size nothing moves.
    const QRect tab = editor->control(QStringLiteral("tabMD"))->geometry();
    editor->resize(11000 / kTwips, 9000 / kTwips);
    EXPECT_EQ(editor->control(QStringLiteral("tabMD"))->geometry(), tab);
    // The error list's columns share its width.
    editor->resize(designSize + QSize(3000, 1000) / kTwips);
    auto *errors = editor->control<QTreeWidget>(QStringLiteral("ListView_Errors"));
    // 255 twips, or 17 pixels, are kept out of the split, and the rest is shared one to three: a
    // list 417 pixels wide gives columns of 100 and 300.
    const double room = errors->width() - 255 / kTwips;
    EXPECT_NEAR(errors->columnWidth(0), room * 0.25, 1);
    EXPECT_NEAR(errors->columnWidth(1), room * 0.75, 1);
}

// The button's caption is its state: ">>" widens the tree by 200 pixels and turns to "<<", and the
// next click goes back. Whoever changes the caption changes what the next click does.
TEST_F(EditorTest, TheTreeButtonWidensAndNarrowsButNeverBelowTheDesignWidth)
{
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    QWidget *tree = editor->control(QStringLiteral("treeValidacio"));
    auto *button = editor->control<QPushButton>(QStringLiteral("b_Met_ExpandCollapseTree"));
    const int narrow = tree->width();
    button->click();
    EXPECT_EQ(tree->width(), narrow + 3000 / kTwips);
    EXPECT_EQ(button->text(), QStringLiteral("<<"));
    button->click();
    EXPECT_EQ(tree->width(), narrow);
    EXPECT_EQ(button->text(), QStringLiteral(">>"));
    // A caption other than ">>" narrows; a narrow tree stays at its design width.
    button->setText(QStringLiteral("?"));
    button->click();
    EXPECT_EQ(tree->width(), narrow);
    EXPECT_EQ(button->text(), QStringLiteral(">>"));
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(EditorTest, AMissingCaptionKeyIsLoggedOnceAndClosesTheEditor)
{
    // The list is opened while the texts are still complete, so that clearing them affects the
    // editor alone. The context is then loaded by hand and the editor opened directly, without the
    // list's Show.
    openList();
    textosIdioma().clear();
    textosIdioma().Add(QStringLiteral("LANGID"), QStringLiteral("CA"));
    auto context = std::make_unique<EditContext>(objecteArrel().globals);
    context->Load(100001);
    frm_MD_Metadata *editor = frm_MD_Metadata::ObrirMetasetEditor(
        MDI_Main::current()->mdiArea(), std::move(context), QStringLiteral("Ortofoto de Girona"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The caller gets null rather than a pointer to the window that closed itself, so the result
    // has to be tested before use.
    EXPECT_FALSE(editor);
    EXPECT_FALSE(frm_MD_Metadata::current());
    EXPECT_FALSE(MDI_Main::current()->inEditMode);
    // Nearly all the texts are missing, yet one entry is expected: loading must stop at the first
    // failure instead of reporting each caption.
    EXPECT_EQ(log().count(QStringLiteral("frm_MD_Metadata.Form_Load()")), 1) << log().toStdString();
}

} // namespace
