// Every command a user starts that reads the database, started by the mouse or the keys while
// another program of this computer holds the database whole: the wait shows with its Cancel over the
// main window and answers the user, the refusal at its bound names another program on this computer
// in the interface language and never shows the log's box, the row the user chose stays chosen, and
// nothing stored changes. Cancel, Esc and the wait's close box end the wait at once, without a word.

#include "EditorFixture.h"
#include "LockWaitWatch.h"
#include "ProgramBoxes.h"
#include "app/frmWait.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/isoCodeList.h"
#include "core/isoVariablesGlobals.h"
#include "model/record/RootFixture.h"
#include "platform/Database.h"
#include "platform/DatabaseFile.h"
#include "support/ModalAnswer.h"
#include "support/ShellHolding.h"
#include "support/WindowSystemEvents.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

namespace kelmo::test {
namespace {

void queueKey(QWidget &window, int key)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
            window.windowHandle(), type, key, Qt::NoModifier);
}

class ReadPathsTest;

// A command that reads, set up on the state it starts from and started as the user starts it.
struct ReadPath {
    const char *name;
    std::function<void(ReadPathsTest &)> open;
    std::function<void(ReadPathsTest &)> start;
    // What the user chose that must stay: the list's row, or the editor's own record.
    std::function<void(ReadPathsTest &)> expectChoiceKept;
    // A command of a window of its own, which start opens and in which it starts the command under
    // the other program's lock (underLock); the wait shows over that window.
    bool inItsWindow = false;
};

void PrintTo(const ReadPath &path, std::ostream *out)
{
    *out << path.name;
}

class ReadPathsTest : public EditorTest {
public:
    void TearDown() override
    {
        platform::setBusyTimeout(platform::kDefaultBusyTimeout);
        EditorTest::TearDown();
    }

    frm_Seleccio_Datasets &list() const
    {
        frm_Seleccio_Datasets *shown = openList();
        if (!shown)
            throw std::runtime_error("no list");
        return *shown;
    }

    static void chooseRow() { selectInList(100002); }

    static void closeList()
    {
        openList()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void clickInList(const char *button) const
    {
        QTest::mouseClick(list().findChild<QPushButton *>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    void expectRowKept() const
    {
        EXPECT_EQ(list().selectedFileIdentifiers(), QList<qint64>({100002}));
        EXPECT_EQ(column(list(), 3).size(), 3) << "the list lost its rows";
        EXPECT_EQ(frm_MD_Metadata::current(), nullptr) << "an editor opened on what could not be read";
    }

    // The editor on metaset 100001, opened before the other program took the database.
    void openEditor()
    {
        frm_MD_Metadata *editor = show(100001);
        ASSERT_TRUE(editor);
        m_editor = editor;
    }

    // The boxes shown, one text each.
    QStringList boxes() const { return shownTexts(); }

    // Starts the command while another program of this computer holds the database whole, with a
    // short wait: notes whether the wait showed, and over which window.
    void underLock(const QWidget *window, const std::function<void()> &start)
    {
        const ShellHolding program(db().path(), QStringLiteral("BEGIN EXCLUSIVE;"));
        platform::setBusyTimeout(400);
        const LockWaitWatch wait;
        start();
        m_waitShown = wait.shown();
        m_waitOverTheWindow = wait.owner() == window;
        platform::setBusyTimeout(platform::kDefaultBusyTimeout);
    }

    // Clicks an item of a menu of the main window's bar, as the user does.
    static void clickMenu(const char *menu, const char *item)
    {
        MDI_Main &main = *MDI_Main::current();
        auto *dropDown = main.findChild<QMenu *>(QString::fromLatin1(menu));
        auto *chosen = main.findChild<QAction *>(QString::fromLatin1(item));
        QMenuBar *bar = main.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(dropDown->menuAction()).center());
        ASSERT_TRUE(dropDown->isVisible()) << "the menu did not drop down";
        QTest::mouseClick(dropDown, Qt::LeftButton, {}, dropDown->actionGeometry(chosen).center());
    }

    // Opens the modal window that `opener` opens, sets it up by `prepare` (the database free), starts
    // `command` in it under the lock, and closes it by Esc as the user does.
    void inWindow(const std::function<void()> &opener, const std::function<void(QWidget &)> &command,
        const std::function<void(QWidget &)> &prepare = {})
    {
        const ModalAnswer answer([this, command, prepare](QWidget *window) {
            if (prepare)
                prepare(*window);
            underLock(window, [&] { command(*window); });
            // Unless the command closed it, the window takes its events again, as it does once its
            // command returns, and is closed.
            if (window->isVisible()) {
                QCoreApplication::processEvents();
                QTest::keyClick(window, Qt::Key_Escape);
            }
        });
        opener();
        EXPECT_TRUE(answer.answered()) << "no window opened";
    }

    void inWindowFromList(const char *opener, const std::function<void(QWidget &)> &command)
    {
        inWindow([this, opener] { clickInList(opener); }, command);
    }

    // Starts a command that opens a modal window, noting whether one opened; one that did is
    // closed by its close box.
    void opening(const std::function<void()> &start)
    {
        const ModalAnswer opened([](QWidget *window) { window->close(); });
        start();
        m_windowOpened = opened.answered();
    }

    void expectNoWindowOpened() const
    {
        EXPECT_FALSE(m_windowOpened) << "the window opened on lists it could not read";
        expectRowKept();
    }

    QPointer<frm_MD_Metadata> m_editor;
    bool m_windowOpened = false;
    bool m_waitShown = false;
    bool m_waitOverTheWindow = false;
};

const ReadPath kReadPaths[] = {
    {"Show", [](ReadPathsTest &t) { t.chooseRow(); }, [](ReadPathsTest &t) { t.clickInList("bMostrar"); },
        [](ReadPathsTest &t) { t.expectRowKept(); }},
    {"Delete", [](ReadPathsTest &t) { t.chooseRow(); }, [](ReadPathsTest &t) { t.clickInList("bDropMetaSet"); },
        [](ReadPathsTest &t) { t.expectRowKept(); }},
    {"Duplicate", [](ReadPathsTest &t) { t.chooseRow(); }, [](ReadPathsTest &t) { t.clickInList("bDuplicar"); },
        [](ReadPathsTest &t) { t.expectRowKept(); }},
    {"ShowAll", [](ReadPathsTest &t) { t.chooseRow(); }, [](ReadPathsTest &t) { t.clickInList("bMostrarTots"); },
        [](ReadPathsTest &t) { t.expectRowKept(); }},
    {"ListFromTheMenu", [](ReadPathsTest &t) { t.closeList(); },
        [](ReadPathsTest &t) { t.clickMenu("mnu_Archivo", "mnu_Arxiu_Consulta_Metaset"); },
        [](ReadPathsTest &) {}},
    {"EditorSelector", [](ReadPathsTest &t) { t.openEditor(); },
        [](ReadPathsTest &t) {
            auto *selector = t.m_editor->control<QComboBox>(QStringLiteral("imgComboSelector"));
            selector->setFocus();
            QTest::keyClick(selector, Qt::Key_Down);
        },
        [](ReadPathsTest &t) {
            ASSERT_TRUE(t.m_editor) << "the editor went";
            EXPECT_EQ(frm_MD_Metadata::current(), t.m_editor.data());
            EXPECT_EQ(t.m_editor->context().dataset->fileIdentifier, 100001);
            EXPECT_EQ(t.m_editor->control<QComboBox>(QStringLiteral("imgComboSelector"))->currentData().toString(),
                QStringLiteral("100001K"));
        }},
    {"FilterByKeyword", [](ReadPathsTest &t) { t.chooseRow(); },
        [](ReadPathsTest &t) {
            t.inWindowFromList("bFiltrar", [](QWidget &filter) {
                auto *keyword = filter.findChild<QLineEdit *>(QStringLiteral("txtKeyword"));
                QTest::keyClicks(keyword, QStringLiteral("ortofoto"));
                QTest::keyClick(keyword, Qt::Key_Return);
            });
        },
        [](ReadPathsTest &t) { t.expectRowKept(); }, true},
    {"Export", [](ReadPathsTest &t) { t.chooseRow(); },
        [](ReadPathsTest &t) {
            t.inWindowFromList("bExportarXML", [](QWidget &exportWindow) {
                QTest::mouseClick(exportWindow.findChild<QPushButton *>(QStringLiteral("bExport")), Qt::LeftButton);
            });
        },
        [](ReadPathsTest &t) { t.expectRowKept(); }, true},
    {"DirectoryFromTheFilter", [](ReadPathsTest &t) { t.chooseRow(); },
        [](ReadPathsTest &t) {
            t.inWindowFromList("bFiltrar", [](QWidget &filter) {
                const ModalAnswer directory([](QWidget *window) { QTest::keyClick(window, Qt::Key_Escape); });
                QTest::mouseClick(filter.findChild<QPushButton *>(QStringLiteral("bContactDetail")), Qt::LeftButton);
                EXPECT_FALSE(directory.answered()) << "the directory opened on contacts not read";
            });
        },
        [](ReadPathsTest &t) { t.expectRowKept(); }, true},
    {"ThesaurusCounts", [](ReadPathsTest &t) { t.chooseRow(); },
        [](ReadPathsTest &t) {
            t.inWindow([] { ReadPathsTest::clickMenu("mnu_Utilitats", "mnu_Manteniment_Thesaurus"); },
                [](QWidget &thesauri) {
                    auto *chosen = thesauri.findChild<QComboBox *>(QStringLiteral("cmb_Thesaurus"));
                    chosen->setFocus();
                    QTest::keyClick(chosen, Qt::Key_Down);
                });
        },
        [](ReadPathsTest &t) { t.expectRowKept(); }, true},
    {"ThesaurusKeywordList", [](ReadPathsTest &t) { t.chooseRow(); },
        [](ReadPathsTest &t) {
            t.inWindow([] { ReadPathsTest::clickMenu("mnu_Utilitats", "mnu_Manteniment_Thesaurus"); },
                [](QWidget &thesauri) {
                    QTest::mouseClick(thesauri.findChild<QPushButton *>(QStringLiteral("cmd_Actualitzar_Llistat_KW")),
                        Qt::LeftButton);
                },
                [](QWidget &thesauri) {
                    // A thesaurus and a type of keyword chosen by the keys.
                    for (const char *name : {"cmb_Manteniment_KW_Thesaurus", "cmb_Manteniment_KW_Tipus"}) {
                        auto *chosen = thesauri.findChild<QComboBox *>(QString::fromLatin1(name));
                        chosen->setFocus();
                        QTest::keyClick(chosen, Qt::Key_Down);
                        ASSERT_GE(chosen->currentIndex(), 0) << name;
                    }
                });
        },
        [](ReadPathsTest &t) { t.expectRowKept(); }, true},
    // The data languages window reads the lists of languages again as it closes.
    {"LanguagesWindowClosed", [](ReadPathsTest &t) { t.chooseRow(); },
        [](ReadPathsTest &t) {
            t.inWindow([] { ReadPathsTest::clickMenu("mnu_Utilitats", "mnu_EdicioIdiomes"); },
                [](QWidget &languages) { QTest::keyClick(&languages, Qt::Key_Escape); });
        },
        [](ReadPathsTest &t) { t.expectRowKept(); }, true},
    // A window whose first read is refused does not open on empty lists: the refusal is told
    // instead.
    {"LanguagesWindowOpened", [](ReadPathsTest &t) { t.chooseRow(); },
        [](ReadPathsTest &t) { t.opening([] { ReadPathsTest::clickMenu("mnu_Utilitats", "mnu_EdicioIdiomes"); }); },
        [](ReadPathsTest &t) { t.expectNoWindowOpened(); }},
    {"ThesaurusWindowOpened", [](ReadPathsTest &t) { t.chooseRow(); },
        [](ReadPathsTest &t) {
            t.opening([] { ReadPathsTest::clickMenu("mnu_Utilitats", "mnu_Manteniment_Thesaurus"); });
        },
        [](ReadPathsTest &t) { t.expectNoWindowOpened(); }},
    {"NewMetaset", [](ReadPathsTest &t) { t.chooseRow(); },
        [](ReadPathsTest &t) { t.opening([] { ReadPathsTest::clickMenu("mnu_Archivo", "mnu_Arxiu_Nou_Metaset"); }); },
        [](ReadPathsTest &t) { t.expectNoWindowOpened(); }},
};

// What a user reads names the cause in words: no statement, no SQLite code or message, no log.
void expectWordsOfAUser(const QString &text)
{
    for (const char *jargon : {"SELECT", "MD_METADATA", "[", "SQLite", "locked", "3218", "events.log"})
        EXPECT_FALSE(text.contains(QLatin1String(jargon))) << text.toStdString();
}

class ReadPathsRefusalTest : public ReadPathsTest,
                             public ::testing::WithParamInterface<std::tuple<ReadPath, const char *>> { };

TEST_P(ReadPathsRefusalTest, TheWaitShowsAndTheRefusalNamesAnotherProgramOnThisComputer)
{
    const auto &[path, language] = GetParam();
    const QString langid = QString::fromLatin1(language);
    useLanguage(langid);
    path.open(*this);
    ASSERT_FALSE(HasFatalFailure());
    const DatabaseSnapshot before = snapshotOf(db());
    m_dialogs->clear();
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    if (path.inItsWindow)
        path.start(*this);
    else
        underLock(MDI_Main::current(), [&] { path.start(*this); });
    EXPECT_TRUE(m_waitShown) << "no wait with its Cancel showed";
    EXPECT_TRUE(m_waitOverTheWindow) << "the wait showed over another window";
    EXPECT_EQ(boxes(), QStringList({messageText("bdd.programaLocal", langid)})) << log().toStdString();
    for (const QString &text : boxes())
        expectWordsOfAUser(text);
    EXPECT_TRUE(log().contains(QLatin1String("another program of this computer")));
    path.expectChoiceKept(*this);
    EXPECT_EQ(tablesChanged(before, snapshotOf(db())), QStringList());
    EXPECT_EQ(db().transactionDepth(), 0);
    // Once the other program has ended, the wait is gone and the same command reads.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<frmWait *>(window) && window->isVisible()) << "the wait stayed in sight";
}

std::string refusalName(const ::testing::TestParamInfo<ReadPathsRefusalTest::ParamType> &info)
{
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param);
}

INSTANTIATE_TEST_SUITE_P(EveryRead, ReadPathsRefusalTest,
    ::testing::Combine(::testing::ValuesIn(kReadPaths), ::testing::Values("CA", "ES", "EN")), refusalName);

// The data languages window closed while another program holds the database: the read of the
// language lists it makes as it closes is refused and told, and the lists read before stay, so that
// once the other program has ended the thesaurus window lists the thesauri and a metaset opens
// (the utilities are off while an editor is open), without a word.
TEST_F(ReadPathsTest, TheLanguageListsReadBeforeStayWhenTheirReadIsRefused)
{
    const GlobalsPtr globals = objecteArrel().globals;
    const int metadataLanguages = globals->languageCode->Count();
    const int dataLanguages = globals->languageDataCode->Count();
    ASSERT_GT(metadataLanguages, 0);
    chooseRow();
    m_dialogs->clear();
    inWindow([] { clickMenu("mnu_Utilitats", "mnu_EdicioIdiomes"); },
        [](QWidget &languages) { QTest::keyClick(&languages, Qt::Key_Escape); });
    EXPECT_EQ(boxes(), QStringList({messageText("bdd.programaLocal")})) << log().toStdString();
    EXPECT_EQ(globals->languageCode->Count(), metadataLanguages);
    EXPECT_EQ(globals->languageDataCode->Count(), dataLanguages);

    m_dialogs->clear();
    int thesauri = -1;
    {
        const ModalAnswer listed([&thesauri](QWidget *window) {
            thesauri = window->findChild<QComboBox *>(QStringLiteral("cmb_Manteniment_KW_Thesaurus"))->count();
            QTest::keyClick(window, Qt::Key_Escape);
        });
        clickMenu("mnu_Utilitats", "mnu_Manteniment_Thesaurus");
        EXPECT_TRUE(listed.answered()) << "the thesaurus window did not open";
    }
    EXPECT_GT(thesauri, 0) << "the thesaurus window listed no thesaurus";
    clickInList("bMostrar");
    EXPECT_NE(frm_MD_Metadata::current(), nullptr) << "the metaset did not open";
    EXPECT_EQ(boxes(), QStringList()) << log().toStdString();
}

// The thesaurus window opened from the keyword picker while another program holds the database
// says why it stays closed, although the picker keeps its own failures out of its words.
TEST_F(ReadPathsTest, TheThesaurusWindowOpenedFromTheKeywordPickerSaysWhyItStaysClosed)
{
    openEditor();
    ASSERT_FALSE(HasFatalFailure());
    m_editor->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(1);
    m_dialogs->clear();
    bool thesaurusOpened = true;
    {
        const ModalAnswer picked([this, &thesaurusOpened](QWidget *picker) {
            const ModalAnswer opened([](QWidget *window) { window->close(); });
            underLock(picker, [picker] {
                QTest::mouseClick(
                    picker->findChild<QPushButton *>(QStringLiteral("bMantenimentThesaurus")), Qt::LeftButton);
            });
            thesaurusOpened = opened.answered();
            QTest::keyClick(picker, Qt::Key_Escape);
        });
        m_editor->control<QPushButton>(QStringLiteral("bt_Keywords(2)"))->click();
        EXPECT_TRUE(picked.answered()) << "the picker did not open";
    }
    EXPECT_FALSE(thesaurusOpened) << "the thesaurus window opened on lists it could not read";
    EXPECT_TRUE(m_waitShown);
    EXPECT_TRUE(m_waitOverTheWindow) << "the wait showed over another window than the picker";
    EXPECT_EQ(boxes(), QStringList({messageText("bdd.programaLocal")})) << log().toStdString();
}

// The thesauri the window listed stay listed when their reading again is refused: the import of a
// table into a new thesaurus whose names are not typed lists them again, while another program
// holds the database.
TEST_F(ReadPathsTest, TheThesauriListedStayWhenTheirReadIsRefused)
{
    const QString file = path(QStringLiteral("source.sqlite"));
    {
        platform::Database source(file, platform::Database::OpenMode::Create);
        source.executeScript(QStringLiteral("CREATE TABLE rius (CA TEXT, ES TEXT, EN TEXT, TYPE INTEGER);"
                                            "INSERT INTO rius VALUES ('Ter', 'Ter', 'Ter', 2);"));
    }
    const auto counts = [](QWidget &window) {
        QList<int> listed;
        for (const char *name : {"cmb_Thesaurus", "cmb_Manteniment_KW_Thesaurus"})
            listed << window.findChild<QComboBox *>(QString::fromLatin1(name))->count();
        return listed;
    };
    QList<int> listed;
    QList<int> kept;
    chooseRow();
    m_dialogs->clear();
    inWindow([] { clickMenu("mnu_Utilitats", "mnu_Manteniment_Thesaurus"); },
        [&](QWidget &thesauri) {
            m_dialogs->enqueue(platform::MessageAnswer::Yes);
            QTest::mouseClick(thesauri.findChild<QPushButton *>(QStringLiteral("cmd_Importar")), Qt::LeftButton);
            kept = counts(thesauri);
        },
        [&](QWidget &thesauri) {
            thesauri.findChild<QTabWidget *>(QStringLiteral("tabThesaurus"))->setCurrentIndex(0);
            m_dialogs->enqueue(std::optional<QString>(file));
            QTest::mouseClick(thesauri.findChild<QPushButton *>(QStringLiteral("cmd_Escollir_BDD")), Qt::LeftButton);
            auto *tables = thesauri.findChild<QTreeWidget *>(QStringLiteral("listView_Taules"));
            const QList<QTreeWidgetItem *> found = tables->findItems(QStringLiteral("rius"), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << "the source's table is not listed";
            tables->setCurrentItem(found.first());
            found.first()->setSelected(true);
            QTest::mouseClick(thesauri.findChild<QRadioButton *>(QStringLiteral("op2_Crear_Nou")), Qt::LeftButton);
            listed = counts(thesauri);
        });
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_GT(listed.first(), 0);
    EXPECT_EQ(kept, listed) << "the thesauri went from the window";
    EXPECT_TRUE(boxes().contains(messageText("bdd.programaLocal"))) << log().toStdString();
}

// The user ends the wait of Show: by its Cancel, by Esc, or by its close box, each queued as the
// window system queues what the user does while the program waits. The wait's bound is far: only the
// user's act ends it before, which no refusal then follows; the row stays chosen.
TEST_F(ReadPathsTest, TheUserEndsTheWaitByItsCancelEscOrCloseBox)
{
    const struct {
        const char *name;
        std::function<void(frmWait &)> act;
    } acts[] = {
        {"its Cancel clicked", [](frmWait &wait) { queueClick(*wait.findChild<QPushButton *>("cmdCancel")); }},
        {"Esc in the window the user types in", [](frmWait &) { queueKey(*MDI_Main::current(), Qt::Key_Escape); }},
        {"its close box",
            [](frmWait &wait) {
                QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                    wait.windowHandle());
            }},
    };
    for (const auto &act : acts) {
        SCOPED_TRACE(act.name);
        selectInList(100002);
        m_dialogs->clear();
        {
            const ShellHolding program(db().path(), QStringLiteral("BEGIN EXCLUSIVE;"));
            platform::setBusyTimeout(60000);
            const LockWaitWatch wait(act.act);
            clickInList("bMostrar");
            EXPECT_TRUE(wait.shown());
        }
        platform::setBusyTimeout(platform::kDefaultBusyTimeout);
        EXPECT_EQ(boxes(), QStringList()) << log().toStdString();
        expectRowKept();
        QCoreApplication::processEvents();
    }
}

// The main window's close box clicked while Show waits: the click is not lost, and the main window
// is not deleted under the command; it closes once the wait is over, when the program takes the
// user's input again.
TEST_F(ReadPathsTest, TheMainWindowClosedDuringTheWaitClosesOnceTheWaitIsOver)
{
    MDI_Main *main = MDI_Main::current() ? MDI_Main::current() : openMainWindow();
    main->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    const QPointer<MDI_Main> livingMain(main);
    selectInList(100002);
    m_dialogs->clear();
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    {
        const ShellHolding program(db().path(), QStringLiteral("BEGIN EXCLUSIVE;"));
        platform::setBusyTimeout(60000);
        const LockWaitWatch wait([main](frmWait &wait) {
            QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(
                main->windowHandle());
            queueClick(*wait.findChild<QPushButton *>("cmdCancel"));
        });
        clickInList("bMostrar");
        EXPECT_TRUE(wait.shown());
    }
    platform::setBusyTimeout(platform::kDefaultBusyTimeout);
    ASSERT_TRUE(livingMain) << "the main window was deleted under the command";
    EXPECT_TRUE(main->isVisible()) << "the main window closed under the command";
    QCoreApplication::processEvents();
    EXPECT_FALSE(livingMain && livingMain->isVisible()) << "the close box's click was lost";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(livingMain) << "the main window stayed";
}

// What the wait lets run (a queued call, as a signal between windows makes one) starts no statement
// inside SQLite's wait on the connection that waits: such a statement is refused as busy at once,
// without a wait of its own inside the other, and the wait goes on to its own refusal.
TEST_F(ReadPathsTest, AStatementStartedFromAnEventTheWaitLetsRunIsRefused)
{
    selectInList(100002);
    m_dialogs->clear();
    // Each way a statement reaches the connection: a prepared one, a script, the schema's tables.
    const std::vector<std::pair<const char *, std::function<void()>>> ways = {
        {"a statement", [this] { db().scalar(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION")); }},
        {"a script", [this] { db().executeScript(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION;")); }},
        {"the tables", [this] { db().tables(); }},
    };
    std::vector<std::optional<long>> refused(ways.size());
    std::vector<bool> waitedInside(ways.size(), false);
    {
        const ShellHolding program(db().path(), QStringLiteral("BEGIN EXCLUSIVE;"));
        platform::setBusyTimeout(400);
        const LockWaitWatch wait([&](frmWait &) {
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    for (std::size_t i = 0; i < ways.size(); ++i) {
                        try {
                            ways[i].second();
                            refused[i] = 0;
                        } catch (const platform::RuntimeError &e) {
                            refused[i] = e.number();
                            waitedInside[i] = dynamic_cast<const platform::DatabaseHeldLocally *>(&e) != nullptr;
                        }
                    }
                },
                Qt::QueuedConnection);
        });
        clickInList("bMostrar");
        EXPECT_TRUE(wait.shown());
    }
    platform::setBusyTimeout(platform::kDefaultBusyTimeout);
    for (std::size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(ways[i].first);
        ASSERT_TRUE(refused[i]) << "the queued call did not run during the wait";
        EXPECT_EQ(*refused[i], platform::ErrorNumber::DatabaseBusy);
        EXPECT_FALSE(waitedInside[i]) << "the statement waited for the lock inside the other's wait";
    }
    EXPECT_EQ(boxes(), QStringList({messageText("bdd.programaLocal")})) << log().toStdString();
    expectRowKept();
}

// A box that something the wait let run asks answers the user as the wait does, and the wait goes on
// once it is answered: it would wait for the user in vain otherwise.
TEST_F(ReadPathsTest, ABoxAskedFromWhatTheWaitLetsRunAnswersTheUser)
{
    selectInList(100002);
    m_dialogs->clear();
    bool answered = false;
    {
        const ShellHolding program(db().path(), QStringLiteral("BEGIN EXCLUSIVE;"));
        platform::setBusyTimeout(400);
        const LockWaitWatch wait([&](frmWait &) {
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    QDialog box;
                    auto *ok = new QPushButton(QStringLiteral("OK"), &box);
                    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
                    box.setModal(true);
                    box.show();
                    queueClick(*ok);
                    answered = box.exec() == QDialog::Accepted;
                },
                Qt::QueuedConnection);
        });
        clickInList("bMostrar");
        EXPECT_TRUE(wait.shown());
    }
    platform::setBusyTimeout(platform::kDefaultBusyTimeout);
    EXPECT_TRUE(answered);
    EXPECT_EQ(boxes(), QStringList({messageText("bdd.programaLocal")})) << log().toStdString();
    expectRowKept();
}

// A box asked while the wait is the active window (as a window manager that gives it the focus makes
// it) belongs to the window the wait shows over, never to the wait, which goes when its statement
// returns: the box outlives it, and the refusal after it is answered as any other.
TEST_F(ReadPathsTest, ABoxAskedWhileTheWaitIsTheActiveWindowIsNotTheWaits)
{
    selectInList(100002);
    m_dialogs->clear();
    const QWidget *waitWindow = nullptr;
    const QWidget *boxOwner = nullptr;
    bool answered = false;
    QStringList shown;
    {
        ProgramBoxes boxes(m_dialogs, QMessageBox::Ok);
        const ShellHolding program(db().path(), QStringLiteral("BEGIN EXCLUSIVE;"));
        platform::setBusyTimeout(400);
        const LockWaitWatch wait([&](frmWait &waiting) {
            waitWindow = &waiting;
            QApplication::setActiveWindow(&waiting);
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    // Answered by a click from within its own loop.
                    QMetaObject::invokeMethod(
                        qApp,
                        [&] {
                            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                            if (!box)
                                return;
                            boxOwner = box->parentWidget();
                            queueClick(*box->buttons().constFirst());
                        },
                        Qt::QueuedConnection);
                    platform::dialogs().message(QStringLiteral("Asked meanwhile"), platform::MessageIcon::Information);
                    answered = true;
                },
                Qt::QueuedConnection);
        });
        clickInList("bMostrar");
        EXPECT_TRUE(wait.shown());
        shown = boxes.shown();
    }
    platform::setBusyTimeout(platform::kDefaultBusyTimeout);
    EXPECT_TRUE(answered);
    ASSERT_TRUE(boxOwner) << "the box did not show";
    EXPECT_NE(boxOwner, waitWindow) << "the box belonged to the wait";
    EXPECT_EQ(shown, QStringList({messageText("bdd.programaLocal")}));
    expectRowKept();
}

} // namespace
} // namespace kelmo::test
