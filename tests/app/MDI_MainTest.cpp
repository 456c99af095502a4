/*
 * Drives the main window through its menu commands and checks what follows: captions, windows
 * opened, settings stored, boxes shown and errors logged. The tests find menus and items by object
 * name, which stays the same when the language changes, and run them by triggering the action, by
 * real clicks and keys through choose(), or by calling the command's method. A command that asks
 * something does so before it returns, so answers are queued in m_dialogs, or a ModalAnswer is set
 * up, before the command is started. Settings that shape the window are likewise written before
 * openMainWindow(). Where a test checks that a window is gone, it first delivers the deferred
 * deletes by hand.
 */
#include "app/MDI_Main.h"

#include "MainWindowFixture.h"
#include "SourceWaitUser.h"
#include "app/HelpWindow.h"
#include "core/MessageTexts.h"
#include "core/RvCustomizer.h"
#include "core/RvLog.h"
#include "dialogs/DateField.h"
#include "dialogs/frm_MD_Keywords.h"
#include "editor/NavigationTree.h"
#include "editor/frm_MD_Metadata.h"
#include "exchange/frm_Importacio_Metadades.h"
#include "exchange/frm_Upload_Publicacio.h"
#include "exchange/frm_XMLViewer.h"
#include "platform/DatabaseFile.h"
#include "platform/IniFile.h"
#include "platform/RuntimeError.h"
#include "support/ModalAnswer.h"
#include "support/ShellHolding.h"
#include "support/WindowSystemEvents.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>
#include <QWindow>
#include <functional>
#include <stdexcept>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// The section in which the tests look up ultimIdiomaCarregat, the language stored for the user.
const QString kDistribucio = QStringLiteral("Distribucio");

// The name of the node i1001 in a tree document: it differs by tree language.
QString hierarchyNodeName(const platform::XmlDocument &tree)
{
    // Looks at the children of the root's children only, not deeper, and takes the first one whose
    // id matches.
    for (const platform::XmlElement &section : tree.root().children()) {
        for (const platform::XmlElement &node : section.children()) {
            if (node.attribute(QStringLiteral("id")) == QLatin1String("i1001"))
                return node.name();
        }
    }
    // A tree without the node gives a null string and no failure of its own.
    return {};
}

// Gives the expected name by parsing the tree text of that language afresh, so the tests can
// compare it with the program's own tree without spelling out any translation. The name is
// returned by value and outlives the local document.
QString hierarchyNodeName(TreeLanguage language)
{
    platform::XmlDocument tree;
    parseNavigationTree(navigationTreeText(language), tree);
    return hierarchyNodeName(tree);
}

// Adds to the main window fixture the means to reach a menu or an item, to choose it as a user
// would, and to write and read back stored settings.
class MainWindowMenusTest : public MainWindowTest {
protected:
    static QAction *item(const MDI_Main &main, const char *name)
    {
        // The name must be that of an existing action: findChild() gives null for another, and the
        // callers use the result at once.
        return main.findChild<QAction *>(QLatin1String(name));
    }
    static QMenu *menu(const MDI_Main &main, const char *name) { return main.findChild<QMenu *>(QLatin1String(name)); }

    // How choose() reaches the command. The two ways differ in which event is still being handled
    // while the command runs, and in which window must be active beforehand.
    enum class By { Mouse, Keys };
    // The user chooses an item of a menu of the menu bar: by the mouse, a click on the menu's title
    // and one on the item, or by Alt and the menu's access key, then the item's. The command runs
    // under the menu's own click or key.
    static void choose(MDI_Main &main, const char *menuName, const char *itemName, By by)
    {
        // Both are looked up before anything is clicked, as the command may change captions or
        // close windows. A failed ASSERT below leaves only this function: the calling test goes on
        // after it.
        QMenu *dropDown = menu(main, menuName);
        QAction *chosen = item(main, itemName);
        if (by == By::Mouse) {
            QMenuBar *bar = main.menuBar();
            // The title has no widget of its own, so the click goes to the menu bar at the centre
            // of the title's rectangle, in the bar's coordinates.
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(dropDown->menuAction()).center());
            ASSERT_TRUE(dropDown->isVisible()) << "the menu did not drop down";
            // The command runs inside this click, so choose() returns only when the command has,
            // with whatever dialogs and waits it went through.
            QTest::mouseClick(dropDown, Qt::LeftButton, {}, dropDown->actionGeometry(chosen).center());
        } else {
            QTest::keyClick(&main, accessKey(dropDown->title()), Qt::AltModifier);
            ASSERT_TRUE(dropDown->isVisible()) << "the menu did not drop down";
            // With the menu dropped down the letter alone chooses the item, so no Alt is sent
            // here.
            QTest::keyClick(dropDown, accessKey(chosen->text()));
        }
    }
    // Finds the letter after the first ampersand, in upper case: "&Arxiu" has its mark at 0, the
    // letter at 1 is A, and Qt::Key_A has the same value as that character. A caption without a
    // mark gives Key_unknown. The mark must not be the last character.
    static Qt::Key accessKey(const QString &caption)
    {
        const qsizetype mark = caption.indexOf(QLatin1Char('&'));
        return mark < 0 ? Qt::Key_unknown : Qt::Key(caption.at(mark + 1).toUpper().unicode());
    }

    static void writeSetting(const char *section, const char *key, const char *value)
    {
        app::writeSetting(QLatin1String(section), QLatin1String(key), QLatin1String(value));
    }

    QString storedSetting(const char *section, const char *key) const
    {
        // Opens the file anew at each call, so the answer is what has been stored and not a value
        // some object still holds. The default "<absent>" tells a missing key from one stored
        // empty.
        return platform::IniFile(path(QStringLiteral("Kelmo.ini")))
            .read(QLatin1String(section), QLatin1String(key), QStringLiteral("<absent>"));
    }
};

TEST_F(MainWindowMenusTest, OpensWithItsCaptionsAndTheListCentredAboveTheMiddle)
{
    // Written before the window is opened, which takes its first size from it. Maximised, it could
    // not have the size expected below.
    writeSetting("PANTALLA", "MAXIMITZAT", "0");
    MDI_Main *main = openMainWindow();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Kelmo - Kelmo.mdb"));
    EXPECT_FALSE(main->isMaximized());
    EXPECT_EQ(main->size(), QSize(805, 600));
    EXPECT_EQ(menu(*main, "mnu_Archivo")->title(), QStringLiteral("&Arxiu"));
    EXPECT_EQ(item(*main, "mnu_Importacio_Metadades")->text(), QStringLiteral("&Importació de metadades"));
    EXPECT_EQ(item(*main, "mnu_Manteniment_Thesaurus")->text(), QStringLiteral("&Manteniment tesaurus"));
    EXPECT_EQ(main->findChild<QLabel *>(QStringLiteral("statusComment"))->text(), QStringLiteral("Comentari"));

    frm_Seleccio_Datasets *list = main->metasetList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    const QSize outer = main->frameGeometry().size();
    // Centred by the outer frame, then raised by 33 pixels. An outer size of 805 by 640 and a list
    // of 600 by 400 would give x = 205 / 2 = 102 and y = 240 / 2 - 33 = 87, in whole numbers.
    EXPECT_EQ(list->pos(), QPoint((outer.width() - list->width()) / 2, (outer.height() - list->height()) / 2 - 33));
}

TEST_F(MainWindowMenusTest, TheStoredStateChoosesMaximisedOrTheStartSize)
{
    struct Case {
        const char *stored;
        bool maximised;
    };
    // Only "1" maximises. The empty value and a word such as "si" count as not maximised, the same
    // as "0".
    for (const Case c : {Case {"1", true}, Case {"0", false}, Case {"", false}, Case {"si", false}}) {
        writeSetting("PANTALLA", "MAXIMITZAT", c.stored);
        MDI_Main *main = openMainWindow();
        EXPECT_EQ(main->isMaximized(), c.maximised) << '"' << c.stored << '"';
        // Deleted so that the next round opens a new window, which has to read the value just
        // written.
        delete main;
    }
}

TEST_F(MainWindowMenusTest, WhileTheEditorIsOpenItsMenusDisableWhatItMustNotMeet)
{
    MDI_Main *main = openMainWindow();
    struct Case {
        const char *menu;
        const char *item;
        bool enabledOutsideEditMode;
        bool enabledInEditMode;
    };
    // One row for each item, under the menu that holds it. The menu matters as much as the item,
    // since it is the one whose aboutToShow is emitted before the item is looked at.
    const Case cases[] = {
        {"mnu_Archivo", "mnu_Arxiu_Consulta_Metaset", true, false},
        {"mnu_Archivo", "mnu_Arxiu_Escull_BDD", true, false},
        {"mnu_Archivo", "mnu_Archivo_Salir", true, true},
        {"mnu_Idioma", "mnu_A_Catala", true, false},
        {"mnu_Idioma", "mnu_A_Espanyol", true, false},
        {"mnu_Idioma", "mnu_A_Angles", true, false},
        {"mnu_AJuda", "mnu_Ajut_loadHelp", true, true},
        {"mnu_AJuda", "mnu_Ajut_aPropositDeKelmo", true, true},
        {"mnu_Utilitats", "mnu_Importacio_Metadades", true, false},
        {"mnu_Utilitats", "mnu_XMLViewer", true, true},
        {"mnu_Utilitats", "mnu_Manteniment_Thesaurus", true, false},
        {"mnu_Utilitats", "mnu_EdicioIdiomes", true, true},
        {"mnu_Utilitats", "mnu_Publicacio", true, true},
        {"mnu_Archivo", "mnu_Arxiu_Nou_Metaset", true, false},
    };
    // Editing comes first, then its end, then editing again: this shows the items coming back
    // after the editor and being taken away a second time, not just their first state.
    for (const bool editing : {true, false, true}) {
        main->inEditMode = editing;
        for (const Case &c : cases) {
            // The items are enabled or disabled as their menu is about to show. Emitting the
            // signal does this without a menu on the screen; without it the item would keep the
            // state of the round before.
            Q_EMIT menu(*main, c.menu)->aboutToShow();
            EXPECT_EQ(item(*main, c.item)->isEnabled(), editing ? c.enabledInEditMode : c.enabledOutsideEditMode)
                << c.item << (editing ? " while editing" : "");
        }
    }
}

TEST_F(MainWindowMenusTest, TheMaintenanceCommandsOpenTheirWindowsModally)
{
    MDI_Main *main = openMainWindow();
    for (const char *command : {"mnu_Manteniment_Thesaurus", "mnu_EdicioIdiomes"}) {
        QString opened;
        // Must stand before the command is triggered: trigger() returns only once the modal window
        // is closed, and it is this callback that closes it from within.
        const test::ModalAnswer close([&](QWidget *modal) {
            // Kept as text, because the window itself may be gone by the time the name is
            // compared.
            opened = modal->objectName();
            modal->close();
        });
        item(*main, command)->trigger();
        EXPECT_TRUE(close.answered()) << command;
        EXPECT_EQ(opened,
            QString::fromLatin1(command) == QLatin1String("mnu_EdicioIdiomes")
                ? QStringLiteral("frm_Manteniment_Languages")
                : QStringLiteral("frm_Manteniment_Thesaurus"));
    }
    // The keyword picker opens the same window.
    frm_MD_Keywords picker;
    EXPECT_TRUE(picker.findChild<QPushButton *>(QStringLiteral("bMantenimentThesaurus"))->isEnabled());
    QString opened;
    {
        const test::ModalAnswer close([&](QWidget *modal) {
            opened = modal->objectName();
            modal->close();
        });
        // Called directly and not through a click, hence the separate check above that the button
        // is enabled.
        picker.bMantenimentThesaurus_Click();
    }
    EXPECT_EQ(opened, QStringLiteral("frm_Manteniment_Thesaurus"));
    delete main;
}

TEST_F(MainWindowMenusTest, PublicationOpensItsWindowModallyWithTheConfiguredAddresses)
{
    // Neither address is http, so nothing is fetched.
    variables().URLPublicacio = QStringLiteral("ftp://default.example/");
    // The two addresses differ, so the text in the window tells which of them was taken: the one
    // held in variables() at first, the one in the configuration once chk_DefaultURL is clicked.
    configuracio().setClau(
        QStringLiteral("DEVOVEZOD"), QStringLiteral("URLPUBLICACIO"), QStringLiteral("ftp://ini.example/"));
    MDI_Main *main = openMainWindow();
    QStringList addresses;
    const ModalAnswer answer([&](QWidget *modal) {
        auto *window = qobject_cast<frm_Upload_Publicacio *>(modal);
        // A modal window of another kind adds no address, and the cast keeps the callback from
        // reading fields it does not have.
        if (!window)
            return;
        auto *address = window->findChild<QLineEdit *>(QStringLiteral("txt_URL"));
        addresses << address->text();
        window->findChild<QCheckBox *>(QStringLiteral("chk_DefaultURL"))->click();
        addresses << address->text();
        // Ends the modal window, so that trigger() can return, without publishing.
        window->reject();
    });
    item(*main, "mnu_Publicacio")->trigger();
    EXPECT_TRUE(answer.answered());
    EXPECT_EQ(
        addresses, (QStringList {QStringLiteral("ftp://default.example/"), QStringLiteral("ftp://ini.example/")}));
    delete main;
}

TEST_F(MainWindowMenusTest, ASecondaryConnectionOffersNoNewMetasetAndLanguagesOnlyWhenEnabled)
{
    // Both flags are set before the window is opened, so that it finds them in place as it builds
    // its menus.
    objecteArrel().globals->connexioSecundaria = true;
    variables().idiomaESEnabled = false;
    MDI_Main *main = openMainWindow();
    // This is the action's own visible flag, which does not depend on its menu being dropped down,
    // so no menu has to be opened here.
    EXPECT_FALSE(item(*main, "mnu_Arxiu_Nou_Metaset")->isVisible());
    EXPECT_TRUE(item(*main, "mnu_Arxiu_Consulta_Metaset")->isVisible());
    EXPECT_FALSE(item(*main, "mnu_A_Espanyol")->isVisible());
    EXPECT_TRUE(item(*main, "mnu_A_Catala")->isVisible());
    EXPECT_TRUE(item(*main, "mnu_A_Angles")->isVisible());
}

// One switch of language and all that must hold after it. The texts are in UTF-8 and are converted
// where they are compared.
struct Switch {
    const char *item;
    const char *notice; // told in the language being left
    const char *fileMenu; // the File menu's caption afterwards
    const char *listTitle;
    // Expected in two places: as LANGID in the texts loaded, and as the language stored for the
    // user.
    const char *langid;
    TreeLanguage tree;
    const char *help;
    QLocale::Language locale; // of the dates in a date field of the list opened after the switch
};

TEST_F(MainWindowMenusTest, TheLanguageSwitchAnnouncesInTheOldLanguageAndRecaptionsInTheNew)
{
    // The order of the rows matters, as each notice is worded in the language the row before left
    // behind. The window opens in Catalan, so the switch to Spanish is told in Catalan and the one
    // to English in Spanish.
    const Switch steps[] = {
        {"mnu_A_Espanyol", "Canviat idioma a Espanyol...", "&Archivo", "Selección de registros de metadatos", "ES",
            TreeLanguage::Spanish, "esp", QLocale::Spanish},
        {"mnu_A_Angles", "Idioma cambiado a Inglés...", "&File", "Metadata record selection", "EN",
            TreeLanguage::English, "eng", QLocale::English},
        {"mnu_A_Catala", "Language changed to Catalan...", "&Arxiu", "Selecció de registres de metadades", "CA",
            TreeLanguage::Catalan, "cat", QLocale::Catalan},
        // The language in use runs every step again.
        {"mnu_A_Catala", "Canviat idioma a Català...", "&Arxiu", "Selecció de registres de metadades", "CA",
            TreeLanguage::Catalan, "cat", QLocale::Catalan},
    };
    MDI_Main *main = openMainWindow();
    for (const Switch &s : steps) {
        // Drops the boxes of the step before, so that the single one expected below can only be
        // this step's.
        m_dialogs->clear();
        // A list closed before the switch is open after it.
        main->metasetList()->close();
        item(*main, s.item)->trigger();

        ASSERT_EQ(m_dialogs->shown().size(), 1) << s.item;
        EXPECT_EQ(m_dialogs->shown().first().text, QString::fromUtf8(s.notice));
        EXPECT_EQ(m_dialogs->shown().first().popupIcon, 6);
        EXPECT_EQ(m_dialogs->shown().first().seconds, 2);
        EXPECT_EQ(menu(*main, "mnu_Archivo")->title(), QString::fromUtf8(s.fileMenu));
        EXPECT_EQ(textosIdioma().Item(QStringLiteral("LANGID")), QLatin1String(s.langid));
        // Compares the tree the program now holds with a fresh parse of the one for the language,
        // by the name of the same node in both.
        EXPECT_EQ(hierarchyNodeName(arbreXML()), hierarchyNodeName(s.tree));
        EXPECT_EQ(variables().helpFile, path(QStringLiteral("resource/help/") + QLatin1String(s.help)));
        EXPECT_EQ(userValue(kDistribucio, QStringLiteral("ultimIdiomaCarregat")), QLatin1String(s.langid));
        // The list is asked for again after the switch, as no pointer to it was kept from before.
        ASSERT_TRUE(main->metasetList());
        EXPECT_TRUE(main->metasetList()->isVisible());
        EXPECT_EQ(main->metasetList()->windowTitle(), QString::fromUtf8(s.listTitle));
        // Dates read in the new language, also in the windows the main window already held.
        dialogs::DateField field(main->metasetList(), QStringLiteral("dt_Data"));
        field.setDate(QDate(2024, 3, 7));
        EXPECT_EQ(field.picker()->text(),
            QLocale(s.locale).toString(QDate(2024, 3, 7), QString::fromLatin1(dialogs::kDateFieldFormat)));
    }
}

TEST_F(MainWindowMenusTest, TheXmlViewerOpensBesideTheMainWindowOnceAtATime)
{
    MDI_Main *main = openMainWindow();
    m_dialogs->enqueue(std::optional<QString>()); // the file the viewer asks for at once: cancelled
    item(*main, "mnu_XMLViewer")->trigger();
    QCoreApplication::processEvents();
    // A QPointer turns null when its window is deleted, which is how the test sees below that the
    // viewer is really gone and not just hidden.
    QPointer<frm_XMLViewer> viewer = main->xmlViewer();
    ASSERT_TRUE(viewer);
    // The command has returned and the main window takes input while the viewer is open.
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(viewer->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    item(*main, "mnu_XMLViewer")->trigger();
    EXPECT_EQ(main->xmlViewer(), viewer);
    // Counted as well, since a second viewer could stand beside the one that xmlViewer() returns.
    EXPECT_EQ(main->findChildren<frm_XMLViewer *>().size(), 1);

    viewer->findChild<QPushButton *>(QStringLiteral("bSortir"))->click();
    // Closing the viewer only schedules its deletion. With no event loop running in the test, the
    // deletion has to be delivered by hand before the pointer can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(viewer);
    EXPECT_EQ(main->xmlViewer(), nullptr);
}

// The viewer opens again from its command after every way it was left: its Close, Esc and its close
// box, a close event as the window system sends it; it asks for a document again and shows the one
// chosen. Before, the close box only hid it, and the command raised the hidden window.
TEST_F(MainWindowMenusTest, TheXmlViewerOpensAgainAfterEveryWayItWasLeft)
{
    // Each way is a function on the open viewer, so the same loop can go through them and name the
    // one that failed.
    const struct {
        const char *way;
        std::function<void(frm_XMLViewer &)> leave;
    } ways[] = {
        {"Close",
            [](frm_XMLViewer &viewer) {
                QTest::mouseClick(viewer.findChild<QPushButton *>(QStringLiteral("bSortir")), Qt::LeftButton);
            }},
        {"Esc", [](frm_XMLViewer &viewer) { QTest::keyClick(&viewer, Qt::Key_Escape); }},
        {"the close box",
            [](frm_XMLViewer &viewer) {
                // Sent to the native window's QWindow and not through QWidget::close(), to take
                // the path a close from the window system takes.
                QCloseEvent close;
                QCoreApplication::sendEvent(viewer.windowHandle(), &close);
            }},
    };
    MDI_Main *main = openMainWindow();
    // Writes the document, chooses it in advance, runs the command and waits until it is shown.
    // Returns null when no viewer came, or when it went away while loading.
    const auto open = [&](const QString &document) {
        // The file's own name is its title, so the text in the viewer tells which file was loaded:
        // primer.xml must show "primer.xml" and not what was there before.
        writeFile(document, "<fitxa><titol>" + document.toUtf8() + "</titol></fitxa>");
        m_dialogs->enqueue(std::optional<QString>(path(document)));
        item(*main, "mnu_XMLViewer")->trigger();
        QCoreApplication::processEvents();
        QPointer<frm_XMLViewer> viewer = main->xmlViewer();
        if (!viewer)
            return viewer;
        // The document is prepared after the command has returned, so events are run until it is
        // there. The limit of 30 seconds makes a document that does not come a failed check and
        // not an endless loop.
        QDeadlineTimer deadline(30000);
        while (viewer && (viewer->preparing() || !viewer->hasDocument()) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return viewer;
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        // Two documents for each way: the second opening follows directly on that way of leaving,
        // and its different text shows that nothing old was raised again.
        for (const QString &document : {QStringLiteral("primer.xml"), QStringLiteral("segon.xml")}) {
            QPointer<frm_XMLViewer> viewer = open(document);
            ASSERT_TRUE(viewer) << "not opened for " << document.toStdString();
            EXPECT_TRUE(viewer->isVisible()) << "not shown for " << document.toStdString();
            EXPECT_TRUE(
                viewer->findChild<QTextBrowser *>(QStringLiteral("XMLViewer"))->toPlainText().contains(document))
                << document.toStdString();
            QApplication::setActiveWindow(viewer);
            way.leave(*viewer);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(viewer) << "left open";
            EXPECT_EQ(main->xmlViewer(), nullptr);
        }
    }
}

// The database command, chosen from the File menu by the mouse or by its keys, waits for a database
// another program keeps locked; its wait belongs to the main window, which asked for it, whichever
// window was active as it showed. The viewer, active then and closed by its close box during the
// reading, takes nothing with it, and the wait's Cancel still ends the reading within a second. The
// main window closed during the reading, by its close box or File -> Exit, its question answered
// Yes, stops the reading and closes at once, but is deleted, its menus with it, only once the
// command has returned: the click or key that chose the command is still under way until then.
TEST_F(MainWindowMenusTest, TheDatabaseCommandsWaitIsTheMainWindowsOwnWhateverClosesDuringIt)
{
    // The block closes its connection before any other program locks the file; the table gives
    // that program something to read.
    const QString locked = path(QStringLiteral("locked.mdb"));
    {
        platform::Database other(locked, platform::Database::OpenMode::Create);
        other.execute(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    }
    // Raised so that the reading goes on waiting for the lock, and only the Cancel or the closing
    // under test ends it.
    platform::setBusyTimeout(120000);
    // Puts the timeout back when the test is left, also through a failed ASSERT, which returns at
    // once; later tests would otherwise run with the raised one.
    struct Restore {
        ~Restore() { platform::setBusyTimeout(platform::kDefaultBusyTimeout); }
    } restore;
    enum class Closed { Viewer, MainByCloseBox, MainByExit };
    const struct {
        const char *closed;
        Closed what;
    } cases[] = {
        {"the viewer by its close box, active as the wait showed", Closed::Viewer},
        {"the main window by its close box", Closed::MainByCloseBox},
        {"the main window by File -> Exit", Closed::MainByExit},
    };
    // Two ways to choose the command by three things to close make six rounds, each with a main
    // window, a viewer and a lock of its own.
    for (const By by : {By::Mouse, By::Keys}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.closed) + (by == By::Mouse ? ", chosen by the mouse" : ", chosen by its keys"));
            const bool mainWindow = c.what != Closed::Viewer;
            MDI_Main *main = openMainWindow();
            // As the start-up opens it.
            main->setAttribute(Qt::WA_DeleteOnClose);
            // Watches the main window, which deletes itself in four of the six rounds; main alone
            // could not tell whether it still points to anything.
            const QPointer<MDI_Main> living(main);
            // The native window must be up, as the close events below go to its window handle.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
            writeFile(QStringLiteral("primer.xml"), "<fitxa><titol>primer</titol></fitxa>");
            m_dialogs->enqueue(std::optional<QString>(path(QStringLiteral("primer.xml"))));
            item(*main, "mnu_XMLViewer")->trigger();
            const QPointer<frm_XMLViewer> viewer = main->xmlViewer();
            ASSERT_TRUE(viewer);
            QDeadlineTimer shown(30000);
            while (viewer && (viewer->preparing() || !viewer->hasDocument()) && !shown.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            // Another process takes the exclusive lock and, with no COMMIT, keeps it until it is
            // killed.
            test::ShellHolding locker(locked, QStringLiteral("BEGIN EXCLUSIVE; SELECT COUNT(*) FROM T;"));
            // Prepared before the command, which does not return while the wait shows. The first
            // function plays the user at the wait window; the second frees the database by killing
            // the process that locks it.
            test::SourceWaitUser user(
                [&](frmWait &wait) {
                    if (c.what == Closed::MainByCloseBox) {
                        // Queued here, while the command is already waiting: the path to the
                        // database was the first answer and has been used by then, so this one
                        // goes to the question about leaving.
                        m_dialogs->enqueue(platform::MessageAnswer::Yes);
                        // Synchronous delivery means that the closing, its question included, has
                        // been dealt with when this call returns.
                        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
                            main->windowHandle());
                        return;
                    }
                    if (c.what == Closed::MainByExit) {
                        m_dialogs->enqueue(platform::MessageAnswer::Yes);
                        // A second choice made inside the first, which is still under way. It goes
                        // by the mouse in both ways of choosing.
                        choose(*main, "mnu_Archivo", "mnu_Archivo_Salir", By::Mouse);
                        return;
                    }
                    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
                        viewer->windowHandle());
                    // Deletes the viewer while the wait still shows, so that a wait window
                    // belonging to the viewer would be lost here and not pass unnoticed.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    EXPECT_FALSE(viewer) << "the viewer stayed";
                    QPushButton *cancel = wait.findChild<QPushButton *>(QStringLiteral("cmdCancel"));
                    ASSERT_TRUE(cancel) << "the wait went with the viewer";
                    test::clickThroughWindowSystem(*cancel);
                },
                [&] { locker.kill(); });
            // Comes after the viewer's own file was asked for, and leaves the locked database as
            // the only answer waiting.
            m_dialogs->clear();
            m_dialogs->enqueue(std::optional<QString>(locked));
            // Keys go to the active window; a click reaches the menu bar with the viewer still active.
            QApplication::setActiveWindow(by == By::Keys ? static_cast<QWidget *>(main) : viewer.data());
            choose(*main, "mnu_Archivo", "mnu_Arxiu_Escull_BDD", by);
            user.readingEnded();
            EXPECT_TRUE(user.acted()) << "no wait window showed";
            EXPECT_EQ(user.owner(), main) << "the wait belonged to another window";
            EXPECT_FALSE(user.outlasted()) << "the reading went on past a second";
            EXPECT_TRUE(runningReaders().isEmpty()) << "the reader still runs";
            // Looked at before the deferred deletes are delivered: closed or not, the window must
            // still exist at this point, or the click or key that chose the command would return
            // into a deleted menu.
            ASSERT_TRUE(living) << "the main window was deleted under the command";
            // The viewer's closing leaves the main window visible; its own closing hides it at
            // once, ahead of its deletion.
            EXPECT_EQ(main->isVisible(), !mainWindow) << "the main window stayed open, or closed";
            // Only now may the main window go: its deletion, scheduled by the closing, is carried
            // out here.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(test::shownSourceWait(), nullptr) << "the wait window stayed";
            EXPECT_EQ(!living, mainWindow) << "the main window stayed, or went";
            EXPECT_EQ(storedSetting("MDB", "PATH") == locked, false) << "the cancelled check took the database";
            // Clears up what the round left. A window already deleted reads as null through its
            // pointer, and deleting null does nothing, so the viewer may also have gone with the
            // main window.
            delete living.data();
            delete viewer.data();
        }
    }
}

// Boxes as the scripted service answers them; the pop-up throws what the test chose.
class ThrowingPopups : public platform::ScriptedDialogs {
public:
    // Set before the service is installed; popup() calls it without a check, so it must hold a
    // function.
    std::function<void()> raise;
    void popup(const QString &, double, int, bool) override { raise(); }
};

TEST_F(MainWindowMenusTest, AnyExceptionOfACommandIsLoggedAndShownAndTheProgramGoesOn)
{
    const struct {
        const char *what;
        std::function<void()> raise;
        const char *description;
    } cases[] = {
        {"a numbered error", [] { throw platform::RuntimeError(75, QStringLiteral("Kelmo"), QStringLiteral("busy")); },
            "busy"},
        {"a standard exception", [] { throw std::runtime_error("no screen"); }, "no screen"},
        {"something that is no exception", [] { throw 7; }, "An error of unknown kind"},
    };
    // Switches on the showing of errors, so that the failure is seen as a box as well as in the
    // log.
    mostrarErrors() = true;
    MDI_Main *main = openMainWindow();
    // Taken before the failures, to show that none of them changes the stored language.
    const QString language = userValue(kDistribucio, QStringLiteral("ultimIdiomaCarregat"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A log of its own for each case: a line left by the one before could not satisfy the
        // check.
        QFile::remove(path(QStringLiteral("events.log")));
        auto dialogs = std::make_unique<ThrowingPopups>();
        dialogs->raise = c.raise;
        // The reference is taken before the pointer is moved away. The object lives on in the
        // dialog service, and the reference holds until the next round installs another.
        ThrowingPopups &shown = *dialogs;
        platform::setDialogs(std::move(dialogs));

        // The switch fails at its announcement, before it loads any text.
        item(*main, "mnu_A_Angles")->trigger();
        // The line names the command and then the cause; the first case gives
        // "MDI_Main.mnu_A_Angles_Click() - busy".
        EXPECT_TRUE(log().contains(QStringLiteral("MDI_Main.mnu_A_Angles_Click() - ") + QLatin1String(c.description)))
            << log().toStdString();
        // The pop-up throws before it can be recorded, so the one message is the box that tells
        // the error.
        ASSERT_EQ(shown.messages().size(), 1);
        EXPECT_EQ(shown.messages()[0].icon, platform::MessageIcon::Warning);
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(menu(*main, "mnu_Archivo")->title(), QStringLiteral("&Arxiu")) << "the interface is as it was";
        EXPECT_EQ(userValue(kDistribucio, QStringLiteral("ultimIdiomaCarregat")), language);
    }
    // The program goes on: the next command works.
    m_dialogs = &platform::installScriptedDialogs();
    item(*main, "mnu_A_Angles")->trigger();
    EXPECT_EQ(menu(*main, "mnu_Archivo")->title(), QStringLiteral("&File"));
}

TEST_F(MainWindowMenusTest, ASwitchToAMissingLanguageFileShowsCatalanButKeepsTheChoice)
{
    // Removed before the switch, which reads the file only then. The window still opens, in
    // Catalan.
    QFile::remove(path(QStringLiteral("resource/espanyol.ini")));
    MDI_Main *main = openMainWindow();
    item(*main, "mnu_A_Espanyol")->trigger();
    EXPECT_EQ(menu(*main, "mnu_Archivo")->title(), QStringLiteral("&Arxiu"));
    // Only the interface texts fall back to Catalan. The tree, the help folder and the stored
    // choice follow the language asked for.
    EXPECT_EQ(hierarchyNodeName(arbreXML()), hierarchyNodeName(TreeLanguage::Spanish));
    EXPECT_EQ(variables().helpFile, path(QStringLiteral("resource/help/esp")));
    EXPECT_EQ(userValue(kDistribucio, QStringLiteral("ultimIdiomaCarregat")), QStringLiteral("ES"));
    // The start-up's language stays what it was.
    EXPECT_TRUE(variables().ultimIdiomaCarregat.isEmpty());
}

TEST_F(MainWindowMenusTest, ClosingAsksAndStoresTheWindowStateOnlyOnYes)
{
    writeSetting("PANTALLA", "MAXIMITZAT", "1");
    MDI_Main *main = openMainWindow();
    // close() asks its question before it returns, so the answer has to be waiting.
    m_dialogs->enqueue(platform::MessageAnswer::No);
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(storedSetting("PANTALLA", "MAXIMITZAT"), QStringLiteral("1"));
    // Still the first question, the one answered No; it is read before the second closing asks
    // again.
    const auto question = m_dialogs->messages().first();
    EXPECT_EQ(question.text, QStringLiteral("Sortir de l'aplicació?"));
    EXPECT_EQ(question.buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(question.icon, platform::MessageIcon::Question);

    // The window opened with "1" stored. Minimised at the moment of closing it is not maximised,
    // so "0" must replace it, which also shows that the Yes stored something.
    main->showMinimized();
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    EXPECT_TRUE(main->close());
    EXPECT_EQ(storedSetting("PANTALLA", "MAXIMITZAT"), QStringLiteral("0"));
    EXPECT_FALSE(main->metasetList());
}

TEST_F(MainWindowMenusTest, ChoosingADatabaseStoresItForTheNextStartOnlyWhenItIsCurrent)
{
    // The files bear the same name in different folders, so that only their contents can decide
    // which is taken.
    const QString current = path(QStringLiteral("other/Kelmo.mdb"));
    const QString old = path(QStringLiteral("old/Kelmo.mdb"));
    const QString notADatabase = path(QStringLiteral("text/Kelmo.mdb"));
    QDir(m_folder.path()).mkpath(QStringLiteral("other"));
    QDir(m_folder.path()).mkpath(QStringLiteral("old"));
    writeFile(QStringLiteral("text/Kelmo.mdb"), "not a database");
    QFile::copy(defaultDatabase(), current);
    QFile::copy(defaultDatabase(), old);
    // One table less is enough to make this copy an old one. The connection is a temporary and
    // closes at the end of the statement, before the file is chosen.
    platform::Database(old).execute(QStringLiteral("DROP TABLE VERTICAL_EXTENTS"));

    struct Case {
        const char *name;
        QString chosen;
        bool stored;
        QStringList boxes;
    };
    const Case cases[] = {
        {"Cancelled", QString(), false, {}},
        {"OldSchema", old, false, {QStringLiteral("Versió de la base de dades incorrecta.")}},
        {"NotADatabase", notADatabase, false, {notADatabase + QStringLiteral(" no és un arxiu de base de dades.")}},
        {"Current", current, true, {QStringLiteral("Perquè els canvis tinguin efecte has de reiniciar Kelmo.")}},
    };
    MDI_Main *main = openMainWindow();
    for (const Case &c : cases) {
        // Read anew for each case, as a choice that is refused must leave exactly what stood there
        // just before.
        const QString before = storedSetting("MDB", "PATH");
        m_dialogs->clear();
        // In the first case this is an empty path, which stands for a file dialog that was
        // cancelled.
        m_dialogs->enqueue(std::optional<QString>(c.chosen));
        main->mnu_Arxiu_Escull_BDD_Click();
        // A copy under another name is listed too, and any file on request.
        ASSERT_FALSE(m_dialogs->shown().isEmpty());
        EXPECT_EQ(
            m_dialogs->shown()[0].filter, QStringLiteral("Bases de dades de Kelmo (*.mdb);;Tots els fitxers (*)"));
        EXPECT_EQ(storedSetting("MDB", "PATH"), c.stored ? c.chosen : before) << c.name;
        QStringList boxes;
        for (const auto &box : m_dialogs->messages())
            boxes << box.text;
        EXPECT_EQ(boxes.size(), c.boxes.size()) << c.name << ": " << boxes.join(QLatin1Char('|')).toStdString();
        // Stops at the shorter of the two lists, so a wrong number of boxes, reported above, does
        // not lead to reading past an end. Only the beginnings are compared, as a box may say more
        // after them.
        for (qsizetype i = 0; i < qMin(boxes.size(), c.boxes.size()); ++i)
            EXPECT_TRUE(boxes[i].startsWith(c.boxes[i])) << c.name << ": " << boxes[i].toStdString();
    }
    // The database in use stays the one opened at start.
    EXPECT_EQ(objecteArrel().globals->conn->path(), defaultDatabase());
}

// The files SQLite keeps beside the open database are no database to choose, whatever stands at
// their names (here a database of this version): the choice stores nothing and says why, as the
// imports do.
TEST_F(MainWindowMenusTest, AFileSQLiteKeepsBesideTheOpenDatabaseIsNoDatabaseToChoose)
{
    // A complete database of the current version, so its contents give no reason to refuse it and
    // only the name it is copied to can.
    const QString current = path(QStringLiteral("current.mdb"));
    buildDefaultDatabase(current);
    MDI_Main *main = openMainWindow();
    const QString open = objecteArrel().globals->conn->path();
    const QString before = storedSetting("MDB", "PATH");
    for (const char *companion : {"-journal", "-wal", "-shm"}) {
        SCOPED_TRACE(companion);
        // Built on the path of the connection in use: beside an open Kelmo.mdb this gives
        // Kelmo.mdb-journal, Kelmo.mdb-wal and Kelmo.mdb-shm in turn.
        const QString chosen = open + QLatin1String(companion);
        // QFile::copy() does not overwrite, so this also makes sure that SQLite has no file of its
        // own at that name.
        ASSERT_TRUE(QFile::copy(current, chosen));
        m_dialogs->clear();
        m_dialogs->enqueue(std::optional<QString>(chosen));
        main->mnu_Arxiu_Escull_BDD_Click();
        EXPECT_EQ(storedSetting("MDB", "PATH"), before);
        ASSERT_EQ(m_dialogs->messages().size(), 1) << shownTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(m_dialogs->messages()[0].text, messageText("bdd.esArxiuDeLaBaseOberta").arg(chosen));
        // Taken away again at once, so that the open database does not find a foreign file at a
        // name SQLite uses.
        ASSERT_TRUE(QFile::remove(chosen));
    }
}

TEST_F(MainWindowMenusTest, ResizingTheNormalWindowRecentresTheListUnlessTheEditorIsOpen)
{
    writeSetting("PANTALLA", "MAXIMITZAT", "0");
    MDI_Main *main = openMainWindow();
    frm_Seleccio_Datasets *list = main->metasetList();
    // Works out the place from the frame as it is when called, so it must be called after the
    // resize it is to check.
    const auto centred = [&] {
        const QSize outer = main->frameGeometry().size();
        return QPoint((outer.width() - list->width()) / 2, (outer.height() - list->height()) / 2 - 33);
    };

    main->resize(1000, 800);
    EXPECT_EQ(list->pos(), centred());

    main->inEditMode = true;
    // Where the resize to 1000 by 800 put the list; the two checks that follow both expect it to
    // stay there.
    const QPoint before = list->pos();
    main->resize(900, 700);
    EXPECT_EQ(list->pos(), before);

    main->inEditMode = false;
    // Editing is over by now, so what keeps the list in place here is that the window is
    // maximised.
    main->showMaximized();
    EXPECT_EQ(list->pos(), before);

    // The window is never smaller than its design.
    main->showNormal();
    main->resize(700, 500);
    EXPECT_EQ(main->size(), QSize(793, 600));
}

TEST_F(MainWindowMenusTest, HelpShowsTheStartPageOfTheInterfaceLanguage)
{
    // Written for English only and with a title of its own, so that the page and the caption
    // checked below can come from no other language.
    writeFile(QStringLiteral("resource/help/eng/portada.htm"),
        "<html><head><title>Kelmo help</title></head><body><p>Start</p></body></html>");
    MDI_Main *main = openMainWindow();
    item(*main, "mnu_A_Angles")->trigger();
    // Comes after the switch, which is what points the help to the folder of the new language.
    item(*main, "mnu_Ajut_loadHelp")->trigger();
    app::HelpWindow *help = app::HelpWindow::instance();
    ASSERT_TRUE(help);
    EXPECT_EQ(help->page(), path(QStringLiteral("resource/help/eng/portada.htm")));
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Kelmo help"));
    // Deleted here so that the help window does not outlast the test.
    delete help;
}

// Alt and the access key of a menu's title drop the menu down over the list and over the editor, in
// each interface language: no button of the windows the main window shows takes the key of a menu's
// title, which would take it from the menu.
TEST_F(MainWindowMenusTest, AltAndAMenusKeyDropItDownOverTheListAndTheEditorInEveryLanguage)
{
    // One record, so that the list has a row to select and the editor something to open.
    addMetasets({{100001, QStringLiteral("Ortofoto"), 5, QVariant()}});
    MDI_Main *main = openMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    // Found once for all languages: a switch changes the titles but keeps the menus, so the keys
    // are read from the titles each time they are needed.
    const QList<QMenu *> menus = {
        menu(*main, "mnu_Archivo"), menu(*main, "mnu_Idioma"), menu(*main, "mnu_Utilitats"), menu(*main, "mnu_AJuda")};
    // Every button of the window, on every tab, and each menu dropped down by its keys typed where
    // the window has the keyboard.
    const auto dropDownOver = [&](QWidget &window, QWidget &focus) {
        // The search goes through all descendants, so it also reaches buttons on tabs that are not
        // in front.
        for (const QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
            for (const QMenu *dropDown : menus) {
                // mnemonic() gives Alt with the marked letter, or an empty sequence for a text
                // without one; a button without an access key therefore differs from each menu
                // that has one.
                EXPECT_NE(QKeySequence::mnemonic(button->text()), QKeySequence::mnemonic(dropDown->title()))
                    << button->objectName().toStdString() << " \"" << button->text().toStdString()
                    << "\" takes the key of \"" << dropDown->title().toStdString() << '"';
            }
        }
        // The keys go to the active window, which is the main window as the user types. A key that
        // two controls of the window take goes to each in turn: each menu's is typed twice.
        QApplication::setActiveWindow(main);
        for (QMenu *dropDown : menus) {
            for (int time = 1; time <= 2; ++time) {
                // Set again before each key, as the menu dropped down before had the keyboard.
                focus.setFocus();
                QTest::keyClick(&focus, accessKey(dropDown->title()), Qt::AltModifier);
                EXPECT_TRUE(dropDown->isVisible())
                    << "Alt and the key of \"" << dropDown->title().toStdString() << "\", typed " << time
                    << " times, did not drop it down over " << window.objectName().toStdString();
                // Put away so that the next key has to drop a menu down by itself and does not
                // find one already open.
                dropDown->hide();
            }
        }
    };
    for (const char *language : {"mnu_A_Catala", "mnu_A_Espanyol", "mnu_A_Angles"}) {
        SCOPED_TRACE(language);
        // Done by the mouse, which needs no access key: the keys are what is under test and change
        // with the language.
        choose(*main, "mnu_Idioma", language, By::Mouse);
        frm_Seleccio_Datasets *list = main->metasetList();
        ASSERT_TRUE(list);
        auto *view = list->findChild<QTreeView *>(QStringLiteral("listViewDatasets"));
        // The Show button clicked below opens the selected record, so the single row is selected
        // first.
        view->selectionModel()->select(
            view->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        dropDownOver(*list, *view);
        QTest::mouseClick(list->findChild<QPushButton *>(QStringLiteral("bMostrar")), Qt::LeftButton);
        const QPointer<frm_MD_Metadata> editor = frm_MD_Metadata::current();
        ASSERT_TRUE(editor) << "Show opened no editor";
        // The editor's tree receives the keys here, as the list's view did before.
        dropDownOver(*editor, *editor->findChild<QTreeView *>());
        editor->close();
        // The editor must be gone before the next round switches the language, which its menu does
        // not allow while it is open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(editor) << "the editor stayed";
    }
}

} // namespace

namespace {

using ImportWithListOpenTest = MainWindowMenusTest;

// Metasets imported while the list is open show in it at once, a filter set before dropped.
TEST_F(ImportWithListOpenTest, FgdcFilesImportedShowInTheOpenList)
{
    // Added before the window is opened, so the list starts with these two, and out of
    // alphabetical order, so the check below also shows that it sorts by name.
    addMetasets({{100001, QStringLiteral("Ortofoto"), 5, QVariant()}, {100002, QStringLiteral("Mapa"), 6, QVariant()}});
    QDir(m_folder.path()).mkpath(QStringLiteral("resource"));
    // The import works from this file, which is taken from the program's own resources.
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(KELMO_SOURCE_DIR "/resource/import.ini"), path(QStringLiteral("resource/import.ini"))));
    QFile fixture(QStringLiteral(KELMO_SOURCE_DIR "/tests/data/fgdc/complete.xml"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray record = fixture.readAll();
    QStringList files;
    for (int i = 1; i <= 3; ++i) {
        QFile file(path(QStringLiteral("rius-%1.xml").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // replace() changes the array it is called on, so each file is made from a fresh copy of
        // the record; the first then holds "Rius 1" where the original has "Rivers of the valley".
        file.write(QByteArray(record).replace("Rivers of the valley", "Rius " + QByteArray::number(i)));
        files << file.fileName();
    }
    MDI_Main *main = openMainWindow();
    frm_Seleccio_Datasets *list = main->metasetList();
    ASSERT_TRUE(list);
    EXPECT_EQ(column(*list, 0), QStringList({QStringLiteral("Mapa"), QStringLiteral("Ortofoto")}));

    // The whole import runs in this callback, while the command still waits for its modal window
    // and the list stands open behind it. reject() then lets the command return.
    ModalAnswer answer([&](QWidget *dialog) {
        auto *import = qobject_cast<frm_Importacio_Metadades *>(dialog);
        ASSERT_TRUE(import);
        import->afegirFitxers(files);
        import->findChild<QPushButton *>(QStringLiteral("cmd_importar_xml"))->click();
        import->reject();
    });
    item(*main, "mnu_Importacio_Metadades")->trigger();
    ASSERT_TRUE(answer.answered());
    // The same list as before, so the new rows came into the open window and not into a new one.
    EXPECT_EQ(main->metasetList(), list);
    EXPECT_EQ(column(*list, 0),
        QStringList({QStringLiteral("Mapa"), QStringLiteral("Ortofoto"), QStringLiteral("Rius 1"),
            QStringLiteral("Rius 2"), QStringLiteral("Rius 3")}))
        << log().toStdString();
}

} // namespace
