/*
 * Drives the metaset list inside a real main window: a test stores metasets, selects rows through
 * the view's selection model, clicks a command button and then compares what is left in the
 * database, the images folder, the list's columns, the log and the recorded dialogs. Column 0 of
 * the list holds the title and column 3 the file identifier. The list shows rows as they were when
 * it was last loaded, so metasets stored behind its back need bMostrarTots_Click before they can
 * be selected. The scripted dialogs are shared by all steps of a test: they are cleared first,
 * given their answers next, and read only after the click.
 */
#include "MainWindowFixture.h"
#include "app/MDI_Main.h"
#include "app/frm_Seleccio_Datasets.h"
#include "core/GraphicOverviewFile.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/RvLog.h"
#include "editor/frm_MD_Metadata.h"
#include "model/record/iso19115.h"
#include "platform/DatabaseFile.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"
#include "support/ModalAnswer.h"
#include "support/ProcessLocks.h"
#include "support/RowWindowWalk.h"
#include "support/WindowSystemEvents.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTreeView>
#include <QWindow>
#include <functional>
#include <unistd.h>

using namespace kelmo;
using namespace kelmo::test;

namespace {

using platform::MessageAnswer;
using Kind = platform::ScriptedDialogs::Kind;

// Every row of every table, to tell that a failed command changed nothing.
QStringList everyRow(platform::Database &db)
{
    // Gives one line of text for each row, headed by its table's name, so two calls can be
    // compared as plain lists. A difference in any table, even one the command has no business
    // with, makes the lists unequal.
    QStringList rows;
    // SQLite's own bookkeeping tables are left out by the name filter. Sorting the names here and
    // the rows by rowid below keeps the order stable between two calls, so unequal lists mean
    // changed data and not another reading order.
    platform::Cursor tables = db.query(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString &table : names) {
        platform::Cursor row = db.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (row.next()) {
            QStringList values {table};
            for (int i = 0; i < row.columnCount(); ++i)
                values << row.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// Adds to the start-up fixture a folder for images, a small set of metasets and the readers the
// tests compare results with. The readers ask the database or the disk anew at each call, so they
// show the stored state and not what the list believes.
class MetasetListCommandsTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        QDir(platform::programFolder()).mkpath(QStringLiteral("images"));
    }

    // Looks the button up by object name at any depth of the window. The result is null when no
    // button has that name, and the tests use it unchecked, so the names passed here must match
    // the window's.
    static QPushButton *button(const frm_Seleccio_Datasets &list, const char *name)
    {
        return list.findChild<QPushButton *>(QLatin1String(name));
    }

    // Replaces the selection with whole rows, given by their position in the list's model; an
    // empty list of rows leaves nothing selected. Only the selection changes, not the current
    // index. A row of -1, as indexOf gives for a missing identifier, makes an invalid index and
    // selects nothing.
    static void select(frm_Seleccio_Datasets &list, std::initializer_list<int> rows)
    {
        QItemSelectionModel *selection
            = list.findChild<QTreeView *>(QStringLiteral("listViewDatasets"))->selectionModel();
        selection->clearSelection();
        for (int row : rows)
            selection->select(list.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // A series with sheets and a metaset whose overview is an image of the images folder.
    void addFixture()
    {
        // 100001 is a dataset (scope 5) and 100002 a series (scope 6); the date stamp is left
        // null. Tests count on these being the only two metasets and on the next free identifier
        // being 100003.
        addMetasets({
            {100001, QStringLiteral("Ortofoto"), 5, QVariant()},
            {100002, QStringLiteral("Topogràfic"), 6, QVariant()},
        });
        for (const char *title : {"Full de Tremp", "Full de Vic"})
            db().execute(QStringLiteral("INSERT INTO MD_FULL (METADATA_FILEIDENTIFIER, TITOL) VALUES (100002, ?)"),
                {QString::fromUtf8(title)});
        // The four bytes are no real picture. They only have to arrive unchanged in the file a
        // duplicate gets, which the duplicate test reads back.
        writeFile(QStringLiteral("images/100001.jpg"), "JPEG");
        // The identification's ID is given by the database on insertion, so it is read back here
        // to tie the overview to it. Each metaset of the fixture has a single identification,
        // which makes the answer unique.
        const QVariant identification = db().scalar(
            QStringLiteral("SELECT ID FROM MD_DATAIDENTIFICATION WHERE METADATA_FILEIDENTIFIER = 100001"));
        db().execute(QStringLiteral("INSERT INTO MD_BROWSEGRAPHIC (DATAIDENT_ID, FILENAME) VALUES (?, ?)"),
            {identification, image(100001)});
    }

    // Builds the path an image named after its metaset has, for example 100005.jpg in the images
    // folder for 100005. The fixture stores this full path as the overview's name, and the tests
    // expect a copy to carry the same form with its own identifier.
    static QString image(qint64 fid)
    {
        return QDir(GraphicOverviewFile::carpetaImatges()).filePath(QString::number(fid) + QStringLiteral(".jpg"));
    }

    // Goes from the overview through its identification to the metaset, because MD_BROWSEGRAPHIC
    // holds no file identifier of its own.
    QString overviewOf(qint64 fid) const
    {
        return db()
            .scalar(QStringLiteral("SELECT FILENAME FROM MD_BROWSEGRAPHIC B JOIN MD_DATAIDENTIFICATION D ON "
                                   "B.DATAIDENT_ID = D.ID WHERE D.METADATA_FILEIDENTIFIER = ?"),
                {fid})
            .toString();
    }

    qint64 sheetsOf(qint64 fid) const
    {
        return db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM MD_FULL WHERE METADATA_FILEIDENTIFIER = ?"), {fid})
            .toLongLong();
    }

    // Joins text and icon number, so one comparison covers both: the text "Duplicació concluida"
    // with icon 2 reads "Duplicació concluida /2". Questions are of another kind and do not appear
    // here; tests read those through messages().
    QStringList popups() const
    {
        QStringList texts;
        for (const auto &shown : m_dialogs->shown()) {
            if (shown.kind == Kind::Popup)
                texts << shown.text + QStringLiteral(" /") + QString::number(shown.popupIcon);
        }
        return texts;
    }

    // Lists plain files only, sorted by name. A subfolder such as the one the shared image test
    // makes does not show up in the result.
    static QStringList imagesFolder()
    {
        return QDir(GraphicOverviewFile::carpetaImatges()).entryList(QDir::Files, QDir::Name);
    }
};

// Each command is clicked with a selection it must refuse, first on an empty list and then on the
// two fixture metasets. Export has no case for two chosen rows, since it accepts several;
// duplicate and delete take exactly one.
TEST_F(MetasetListCommandsTest, SelectionRulesOfDuplicateDeleteAndExport)
{
    const struct Case {
        const char *command;
        bool emptyList;
        std::initializer_list<int> rows;
        const char *told; // the pop-up and its icon
    } cases[] = {
        {"bDuplicar", false, {}, "Cap registre de metadades per mostrar /1"},
        {"bDuplicar", false, {0, 1}, "Selecciona un registre /2"},
        {"bDuplicar", true, {}, "Cap registre de metadades per mostrar /1"},
        {"bDropMetaSet", false, {}, "Cap registre de metadades a eliminar /1"},
        {"bDropMetaSet", false, {0, 1}, "No es poden eliminar multiples registres de metadades a la vegada /1"},
        {"bDropMetaSet", true, {}, "Cap registre de metadades a eliminar /1"},
        {"bExportarXML", false, {}, "Seleccioni un registre de metadades /2"},
        {"bExportarXML", true, {}, "Cap registre de metadades a exportar /1"},
    };
    // The empty pass has to come first, as the fixture is added to the same database and nothing
    // takes it out again. Both passes work on the same main window.
    for (const bool empty : {true, false}) {
        if (!empty)
            addFixture();
        MDI_Main *main = mainWindow() ? mainWindow() : openMainWindow();
        main->mnu_Arxiu_Consulta_Metaset_Click();
        frm_Seleccio_Datasets *list = main->metasetList();
        // Reloads the list, which in the second pass may still show the empty database from before
        // the fixture was stored.
        list->bMostrarTots_Click();
        for (const Case &c : cases) {
            if (c.emptyList != empty)
                continue;
            m_dialogs->clear();
            select(*list, c.rows);
            button(*list, c.command)->click();
            EXPECT_EQ(popups(), QStringList {QString::fromUtf8(c.told)}) << c.command;
        }
    }
    // Both fixture metasets are still there and no third has joined them, so no refused command
    // did part of its work before telling the user.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toLongLong(), 2);
}

TEST_F(MetasetListCommandsTest, DuplicateCopiesUnderTheNextIdentifierWithSheetsWhenAskedAndItsOwnImage)
{
    addFixture();
    frm_Seleccio_Datasets *list = openList();
    // Ortofoto, Topogràfic.
    const struct Case {
        // The expected identifiers build on each other, so the order of the cases matters. The
        // cancelled case makes no copy, which leaves 100003 free for the next one; the copy with
        // sheets then gets 100004 and the dataset's copy 100005. For the cancelled case the copy
        // and sheets values are never compared.
        const char *shows;
        int row;
        MessageAnswer answer;
        qint64 copy;
        qint64 sheets;
        bool asked;
    } cases[] = {
        // Both other answers copy: Cancel (and Esc, which answers it) is the way out.
        {"a series, cancelled", 1, MessageAnswer::Cancel, 100003, 0, true},
        {"a series, sheets not wanted", 1, MessageAnswer::No, 100003, 0, true},
        {"a series with its sheets", 1, MessageAnswer::Yes, 100004, 2, true},
        {"a metaset that is no series", 0, MessageAnswer::Yes, 100005, 0, false},
    };
    for (const Case &c : cases) {
        // The list is reloaded for each case, and rows 0 and 1 must still be the two sources
        // although copies have been added. The third case shows this for the series: its copy can
        // have two sheets only if it was made from 100002, as 100003 has none.
        list->bMostrarTots_Click();
        m_dialogs->clear();
        select(*list, {c.row});
        if (c.asked)
            m_dialogs->enqueue(c.answer);
        const qint64 before = db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toLongLong();
        button(*list, "bDuplicar")->click();
        // A series brings up one question about its sheets and a plain dataset none, so the Yes in
        // the last case is never put to use.
        ASSERT_EQ(m_dialogs->messages().size(), c.asked ? 1 : 0) << c.shows;
        if (c.asked) {
            EXPECT_EQ(m_dialogs->messages().constFirst().buttons, platform::MessageButtons::YesNoCancel);
            // The question names the metaset it is about.
            EXPECT_TRUE(m_dialogs->messages().constFirst().text.startsWith(QStringLiteral("Topogràfic\n")));
        }
        if (c.answer == MessageAnswer::Cancel) {
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toLongLong(), before);
            EXPECT_EQ(popups(), QStringList()) << c.shows;
            continue;
        }
        EXPECT_EQ(sheetsOf(c.copy), c.sheets) << c.shows;
        EXPECT_EQ(popups(), QStringList {QStringLiteral("Duplicació concluida /2")}) << c.shows;
        EXPECT_TRUE(column(*list, 3).contains(QString::number(c.copy))) << c.shows;
        EXPECT_TRUE(list->findChild<QLabel *>(QStringLiteral("lblLoadStatus"))->text().isEmpty()) << c.shows;
    }
    // The source and the two copies 100003 and 100004 make three; the cancelled attempt added
    // none.
    EXPECT_EQ(column(*list, 0).count(QStringLiteral("Topogràfic")), 3);
    // The dataset's copy names a file of its own, 100005.jpg, with the source's bytes in it. The
    // series has no overview, so its copies add no file and the folder ends with exactly two.
    EXPECT_EQ(overviewOf(100005), image(100005));
    EXPECT_EQ(readFile(QStringLiteral("images/100005.jpg")), QByteArray("JPEG"));
    EXPECT_EQ(imagesFolder(), (QStringList {"100001.jpg", "100005.jpg"}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Makes the database refuse a row in the middle of the copy and checks that nothing of the copy
// remains. The state to return to is recorded once before the cases, so the second case also shows
// that the first left nothing behind.
TEST_F(MetasetListCommandsTest, AFailedDuplicateLeavesTheDatabaseTheImagesAndTheListAsTheyWere)
{
    addFixture();
    frm_Seleccio_Datasets *list = openList();
    const QStringList rowsBefore = column(*list, 3);
    const QStringList before = everyRow(db());
    const QStringList imagesBefore = imagesFolder();
    const struct Case {
        const char *shows;
        int row;
        const char *table;
        int stored; // the rows of the copy stored before the failing one
    } cases[] = {
        {"a series whose second sheet cannot be stored", 1, "MD_FULL", 1},
        {"a metaset whose overview cannot be stored", 0, "MD_BROWSEGRAPHIC", 0},
    };
    for (const Case &c : cases) {
        const qint64 rows
            = db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(c.table))).toLongLong();
        // The trigger runs after the insertion, so its count includes the new row. MD_FULL starts
        // with 2 rows and one may be stored, giving a limit of 3: the first copied sheet makes 3
        // and passes, the second makes 4 and fails. MD_BROWSEGRAPHIC starts with 1 and allows
        // none, so the first insertion makes 2 and fails. ABORT undoes only the failing statement,
        // so rows stored earlier in the copy go away only when the whole transaction is rolled
        // back.
        db().execute(QStringLiteral("CREATE TEMP TRIGGER injected AFTER INSERT ON %1 WHEN "
                                    "(SELECT COUNT(*) FROM %1) > %2 BEGIN SELECT RAISE(ABORT, 'injected'); END")
                         .arg(QLatin1String(c.table))
                         .arg(rows + c.stored));
        m_dialogs->clear();
        select(*list, {c.row});
        m_dialogs->enqueue(MessageAnswer::Yes);
        button(*list, "bDuplicar")->click();
        // The trigger must go before the next case creates one of the same name. Being temporary,
        // it belongs to this connection and is not stored in the database file.
        db().execute(QStringLiteral("DROP TRIGGER injected"));
        EXPECT_EQ(everyRow(db()), before) << c.shows;
        EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok")) << c.shows;
        EXPECT_EQ(imagesFolder(), imagesBefore) << c.shows;
        EXPECT_EQ(column(*list, 3), rowsBefore) << c.shows;
        // A failed copy must not announce that it is finished; what the test looks for instead is
        // an entry in the log naming the command.
        EXPECT_TRUE(popups().isEmpty()) << c.shows;
        EXPECT_TRUE(list->findChild<QLabel *>(QStringLiteral("lblLoadStatus"))->text().isEmpty()) << c.shows;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.shows;
        EXPECT_TRUE(log().contains(QLatin1String("bDuplicar_Click()"))) << c.shows;
    }
}

// A metaset whose overview names the database, or a file SQLite keeps beside it, is duplicated
// without that file being opened inside the copy's transaction: another program cannot begin
// writing at any moment of it, and the copy keeps the name as it was. A shared-memory file that
// stands there looks like an image.
TEST_F(MetasetListCommandsTest, DuplicateOfAMetasetWhoseOverviewNamesTheDatabaseOpensNoFileOfIt)
{
    addFixture();
    frm_Seleccio_Datasets *list = openList();
    const QString database = db().path();
    writeFile(QStringLiteral("mdb/Kelmo.mdb-shm"), "\xFF\xD8\xFF\xE0 JPEG");
    // Makes sure the file just written is the one beside the open database. If the database had
    // another name or folder, the -shm case would point at nothing and prove nothing.
    ASSERT_TRUE(QFile::exists(database + QStringLiteral("-shm")));
    const QStringList imagesBefore = imagesFolder();
    for (const QString &named : {database, database + QStringLiteral("-journal"), database + QStringLiteral("-wal"),
             database + QStringLiteral("-shm")}) {
        SCOPED_TRACE(named.toStdString());
        db().execute(QStringLiteral("UPDATE MD_BROWSEGRAPHIC SET FILENAME = ? WHERE DATAIDENT_ID IN (SELECT ID FROM "
                                    "MD_DATAIDENTIFICATION WHERE METADATA_FILEIDENTIFIER = 100001)"),
            {named});
        list->bMostrarTots_Click();
        select(*list, {int(column(*list, 3).indexOf(QStringLiteral("100001")))});
        m_dialogs->clear();
        QStringList found;
        // Asks from another process whether it can write while the copy's transaction is open, at
        // most three times per name, and once more at each commit. This matters because on POSIX
        // systems closing any descriptor of a file drops all the locks the process holds on it.
        // Merely opening and closing the database file to look at it as an image would let another
        // program in.
        test::setProgressObserver([&] {
            if (platform::openWriteTransactions() > 0 && found.size() < 3)
                found << test::whatAnotherProcessFinds(database);
        });
        test::setCommitObserver([&] { found << test::whatAnotherProcessFinds(database); });
        button(*list, "bDuplicar")->click();
        // Both observers refer to the local list of findings, so they are taken off before that
        // list goes out of scope, and before the assertions below, which can leave the test early.
        test::setProgressObserver({});
        test::setCommitObserver({});
        ASSERT_EQ(popups(), QStringList {QStringLiteral("Duplicació concluida /2")});
        // Without this check the next one would pass with no probe made at all, since 0 "locked"
        // answers out of 0 would count as a match.
        ASSERT_FALSE(found.isEmpty());
        EXPECT_EQ(found.count(QStringLiteral("locked")), found.size())
            << found.join(QStringLiteral(", ")).toStdString();
        // The copy takes the next identifier after the highest, so the maximum is the metaset just
        // made; copies from earlier rounds stay in the database.
        const qint64 copy = db().scalar(QStringLiteral("SELECT MAX(FILEIDENTIFIER) FROM MD_METADATA")).toLongLong();
        EXPECT_EQ(overviewOf(copy), named);
        EXPECT_EQ(imagesFolder(), imagesBefore);
        EXPECT_TRUE(log().contains(
            QStringLiteral("The graphic overview '%1' is a file of the database the program has open").arg(named)));
        EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
}

TEST_F(MetasetListCommandsTest, DeleteAsksThenListsEveryMetasetAndKeepsAnImageAnotherStillNames)
{
    addFixture();
    frm_Seleccio_Datasets *list = openList();
    // A copy made by hand that kept the source's image name.
    select(*list, {0});
    // The copy becomes 100003 with its own 100003.jpg. The update then points it back at
    // 100001.jpg and the unused file is removed, so two metasets name one image.
    button(*list, "bDuplicar")->click();
    db().execute(
        QStringLiteral("UPDATE MD_BROWSEGRAPHIC SET FILENAME = ? WHERE FILENAME = ?"), {image(100001), image(100003)});
    QFile::remove(image(100003));
    list->bMostrarTots_Click();

    m_dialogs->clear();
    select(*list, {0});
    // With the answer No the metaset has to stay. Three rows are expected: the two of the fixture
    // and the copy.
    m_dialogs->enqueue(MessageAnswer::No);
    button(*list, "bDropMetaSet")->click();
    ASSERT_EQ(m_dialogs->messages().size(), 1);
    EXPECT_EQ(m_dialogs->messages().first().text,
        QStringLiteral("Confirmar eliminació del registre de metadades \nOrtofoto?"));
    EXPECT_EQ(column(*list, 3).size(), 3);

    // The source goes but its image stays, since the copy names it; a metaset whose image no
    // other names takes it along.
    writeFile(QStringLiteral("images/100002.jpg"), "JPEG");
    // Deleting 100001 must leave 100001.jpg in place, as 100003 still names it. No row of
    // MD_BROWSEGRAPHIC names 100002.jpg: the file belongs to 100002 by its name alone and has to
    // go with it.
    for (qint64 fid : {100001, 100002}) {
        const int row = int(column(*list, 3).indexOf(QString::number(fid)));
        select(*list, {row});
        m_dialogs->clear();
        m_dialogs->enqueue(MessageAnswer::Yes);
        button(*list, "bDropMetaSet")->click();
        EXPECT_FALSE(column(*list, 3).contains(QString::number(fid))) << fid;
        EXPECT_EQ(popups(), QStringList {QStringLiteral("Registre de metadades eliminat /2")}) << fid;
        EXPECT_EQ(QFile::exists(image(fid)), fid == 100001) << fid;
    }
    EXPECT_EQ(column(*list, 3), QStringList {QStringLiteral("100003")});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The main window's close box clicked as the user deletes a metaset, its question answered Yes: the
// main window closes, the list with it, as soon as the deletion lets the user's input in, and the
// deletion goes on to its end; both are deleted once the command has returned, not under the click
// on Delete.
TEST_F(MetasetListCommandsTest, TheMainWindowClosedDuringADeletionGoesOnceTheDeletionReturned)
{
    addFixture();
    frm_Seleccio_Datasets *list = openList();
    MDI_Main *main = mainWindow();
    // As the start-up opens it.
    main->setAttribute(Qt::WA_DeleteOnClose);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    // These pointers turn null by themselves when the window they watch is destroyed, so the test
    // can ask whether each still exists without touching freed memory.
    const QPointer<MDI_Main> livingMain(main);
    const QPointer<frm_Seleccio_Datasets> livingList(list);
    select(*list, {0});
    const QString fid = column(*list, 3).value(0);
    m_dialogs->clear();
    // One Yes answers the question of the deletion and the other the main window's question on
    // closing. The count of two messages further down shows that both came up within the single
    // click.
    m_dialogs->enqueue(MessageAnswer::Yes);
    m_dialogs->enqueue(MessageAnswer::Yes);
    // Asynchronous delivery only queues the close event. It waits there until the deletion
    // processes events, which puts the closing in the middle of the command and not before the
    // click.
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(main->windowHandle());
    QTest::mouseClick(button(*list, "bDropMetaSet"), Qt::LeftButton);
    ASSERT_EQ(m_dialogs->messages().size(), 2) << "the deletion's and the main window's questions were not both asked";
    ASSERT_TRUE(livingList) << "the list was deleted under its command";
    ASSERT_TRUE(livingMain) << "the main window was deleted under the list's command";
    EXPECT_FALSE(main->isVisible()) << "the main window stayed open";
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA WHERE FILEIDENTIFIER = ?"), {fid}).toInt(), 0)
        << "the deletion stopped";
    EXPECT_EQ(popups(), QStringList {QStringLiteral("Registre de metadades eliminat /2")});
    // A window marked for deletion on close is destroyed by a deferred event. Sending those events
    // by hand stands for the return to the event loop, and only after it may both pointers be
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(livingList) << "the list stayed";
    EXPECT_FALSE(livingMain) << "the main window stayed";
}

// The metaset list as one of the lists with commands on a chosen row: row A clicked, row B reached
// by the keyboard, and Delete takes B after a question that names it.
TEST_F(MetasetListCommandsTest, DeleteActsOnTheRowTheKeyboardChose)
{
    addFixture();
    frm_Seleccio_Datasets *list = nullptr;
    QHash<QString, QString> titles;
    // Describes the list to the shared walk through callbacks: how to open it, which row is
    // chosen, what is stored under a key and how to remove it. A key is the file identifier as
    // text, and it is empty unless exactly one row is selected.
    const RowWindow metasets {
        .name = "metaset list",
        .open =
            [&] {
                list = openList();
                list->bMostrarTots_Click();
                // The titles are noted while all rows are still listed, so that a stored metaset
                // can later be described by the title the user saw for it.
                for (int row = 0; row < list->model()->rowCount(); ++row)
                    titles.insert(column(*list, 3).value(row), column(*list, 0).value(row));
            },
        .list = [&] { return list->findChild<QTreeView *>(QStringLiteral("listViewDatasets")); },
        .key =
            [&] {
                const QList<qint64> chosen = list->selectedFileIdentifiers();
                return chosen.size() == 1 ? QString::number(chosen.constFirst()) : QString();
            },
        .stored =
            [&](const QString &key) {
                const bool kept
                    = db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA WHERE FILEIDENTIFIER = ?"),
                              {key.toLongLong()})
                          .toLongLong()
                    > 0;
                return kept ? QStringList {titles.value(key)} : QStringList();
            },
        .remove = [&] { button(*list, "bDropMetaSet")->click(); },
        .count = [&] { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toLongLong(); },
    };
    walkRowWindow(metasets, *m_dialogs);
}

// A record that names a metaset's image by another name of the file (a link to it, a path through a
// link to a folder and "..", a link whose target goes that way, a second hard name) shares it: the
// metaset's Delete keeps the image, whether that record is stored or only open in the editor.
TEST_F(MetasetListCommandsTest, DeleteKeepsAnImageAnotherRecordNamesByAnotherNameOfTheFile)
{
    addFixture();
    // images/inner is a real folder and elsewhere/inner a link to it. The system therefore
    // resolves elsewhere/inner/../100001.jpg to images/100001.jpg, while shortening the path as
    // text would give elsewhere/100001.jpg, a file that does not exist. Names have to be compared
    // by the file they reach.
    QDir(GraphicOverviewFile::carpetaImatges()).mkpath(QStringLiteral("inner"));
    QDir(platform::programFolder()).mkpath(QStringLiteral("elsewhere"));
    const QString elsewhere = platform::programPath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QFile::link(
        GraphicOverviewFile::carpetaImatges() + QStringLiteral("/inner"), elsewhere + QStringLiteral("/inner")));
    // Calls the system directly so that the link holds the target text exactly as given, with its
    // "inner/.." part. An existing link is removed first because symlink() fails on a name already
    // taken, and each way is made twice, once for each value of inEditor.
    const auto symbolic = [](const QString &target, const QString &link) {
        QFile::remove(link);
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
    };
    struct Way {
        const char *name;
        QString named;
        std::function<bool()> make;
    };
    const Way ways[] = {
        {"a link", elsewhere + QStringLiteral("/linked.jpg"),
            [&] { return symbolic(image(100001), elsewhere + QStringLiteral("/linked.jpg")); }},
        {"a path through a folder link and ..", elsewhere + QStringLiteral("/inner/../100001.jpg"),
            [] { return true; }},
        {"a link through a folder link and ..", elsewhere + QStringLiteral("/up.jpg"),
            [&] { return symbolic(QStringLiteral("inner/../100001.jpg"), elsewhere + QStringLiteral("/up.jpg")); }},
        {"a hard link", elsewhere + QStringLiteral("/hard.jpg"),
            [&] {
                // A hard link cannot replace an existing name either. Removing the old one takes
                // away that name only; the image stays reachable by its other name.
                QFile::remove(elsewhere + QStringLiteral("/hard.jpg"));
                return ::link(QFile::encodeName(image(100001)).constData(),
                           QFile::encodeName(elsewhere + QStringLiteral("/hard.jpg")).constData())
                    == 0;
            }},
    };
    // Deletes before inserting, so 100002 has exactly one overview row whatever the round before
    // left. Given an empty name, the row stays but names no image.
    const auto setOverviewOf100002 = [this](const QString &named) {
        db().execute(QStringLiteral("DELETE FROM MD_BROWSEGRAPHIC WHERE DATAIDENT_ID IN (SELECT ID FROM "
                                    "MD_DATAIDENTIFICATION WHERE METADATA_FILEIDENTIFIER = 100002)"));
        db().execute(QStringLiteral("INSERT INTO MD_BROWSEGRAPHIC (DATAIDENT_ID, FILENAME) SELECT ID, ? FROM "
                                    "MD_DATAIDENTIFICATION WHERE METADATA_FILEIDENTIFIER = 100002"),
            {named});
    };
    // Reopens the list if it has been closed meanwhile, reloads it and finds the row by
    // identifier, since positions change as metasets are deleted and added again.
    const auto listRowOf = [](qint64 fid) {
        MDI_Main *main = mainWindow() ? mainWindow() : openMainWindow();
        if (!main->metasetList())
            main->mnu_Arxiu_Consulta_Metaset_Click();
        frm_Seleccio_Datasets *list = main->metasetList();
        list->bMostrarTots_Click();
        select(*list, {int(column(*list, 3).indexOf(QString::number(fid)))});
        return list;
    };
    for (const bool inEditor : {false, true}) {
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(inEditor ? "the editor's record, " : "a stored record, ") + way.name);
            // Every round ends with 100001 deleted, so each later round has to store it again with
            // its overview. Only the first finds it there from the fixture.
            if (!db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA WHERE FILEIDENTIFIER = 100001"))
                     .toInt()) {
                addMetasets({{100001, QStringLiteral("Ortofoto"), 5, QVariant()}});
                db().execute(QStringLiteral("INSERT INTO MD_BROWSEGRAPHIC (DATAIDENT_ID, FILENAME) SELECT ID, ? FROM "
                                            "MD_DATAIDENTIFICATION WHERE METADATA_FILEIDENTIFIER = 100001"),
                    {image(100001)});
            }
            // The image must exist before the way is made, because a hard link can only be made to
            // an existing file.
            writeFile(QStringLiteral("images/100001.jpg"), "JPEG");
            ASSERT_TRUE(way.make());
            setOverviewOf100002(way.named);
            frm_MD_Metadata *editor = nullptr;
            if (inEditor) {
                // The editor is opened while the stored row still names the image, so its record
                // takes the name in. The row is emptied afterwards, which leaves the open record
                // as the only other holder of the name.
                listRowOf(100002)->findChild<QPushButton *>(QStringLiteral("bMostrar"))->click();
                editor = frm_MD_Metadata::current();
                ASSERT_NE(editor, nullptr);
                // Only the editor's record names the image now.
                setOverviewOf100002(QString());
            }
            frm_Seleccio_Datasets *list = listRowOf(100001);
            m_dialogs->clear();
            m_dialogs->enqueue(MessageAnswer::Yes);
            button(*list, "bDropMetaSet")->click();
            EXPECT_EQ(popups(), QStringList {QStringLiteral("Registre de metadades eliminat /2")});
            EXPECT_TRUE(QFile::exists(image(100001)));
            // The editor is closed before the next way, so that its record does not go on naming
            // the image and decide a later round.
            if (editor) {
                editor->close();
                QCoreApplication::processEvents();
            }
        }
    }
}

TEST_F(MetasetListCommandsTest, OnASecondaryConnectionOnlyExportShowAllAndFilterWork)
{
    addFixture();
    // The flag is set before the list is opened, so the window comes up with the connection
    // already marked as secondary.
    objecteArrel().globals->connexioSecundaria = true;
    frm_Seleccio_Datasets *list = openList();
    // The commands that would write are off, and each says why in its tip, as the editor's do.
    for (const char *name : {"bNouDataset", "bDuplicar", "bDropMetaSet"}) {
        EXPECT_FALSE(button(*list, name)->isEnabled()) << name;
        EXPECT_EQ(button(*list, name)->toolTip(), uiText("bdd.nomesLecturaOrdre")) << name;
    }
    for (const char *name : {"bExportarXML", "bMostrarTots", "bFiltrar", "bMostrar"})
        EXPECT_TRUE(button(*list, name)->isEnabled()) << name;
    // The root object refuses to copy or delete by itself, so the rule does not rest on the
    // disabled buttons alone. The two rows counted at the end show that neither call changed
    // anything.
    EXPECT_THROW(objecteArrel().CopiarMetaset(100001), platform::RuntimeError);
    EXPECT_THROW(objecteArrel().BorrarMetaset(100001), platform::RuntimeError);
    list->bMostrarTots_Click();
    EXPECT_EQ(column(*list, 3).size(), 2);
}

// A metaset another program deleted after the list was filled: every command on the chosen row
// says so in words and shows the list as stored, with no error box; the export window says it in
// its report when the metaset goes while it is open. The commands are the window's buttons, found
// by walking it, with the double-click and Shift+X that run them: each button must be in the table.
TEST_F(MetasetListCommandsTest, EveryCommandOnAMetasetAnotherProgramDeletedSaysSoPlainly)
{
    addFixture();
    mostrarErrors() = true;
    // Works through a second connection to the same file, as another program would, and closes it
    // on return. Sheets and identifications go before the metaset they refer to. Calling it again
    // for the same identifier matches no rows.
    const auto deleteElsewhere = [this](qint64 fileIdentifier) {
        platform::Database other(db().path());
        other.execute(QStringLiteral("DELETE FROM MD_FULL WHERE METADATA_FILEIDENTIFIER = ?"), {fileIdentifier});
        other.execute(
            QStringLiteral("DELETE FROM MD_DATAIDENTIFICATION WHERE METADATA_FILEIDENTIFIER = ?"), {fileIdentifier});
        other.execute(QStringLiteral("DELETE FROM MD_METADATA WHERE FILEIDENTIFIER = ?"), {fileIdentifier});
    };
    const auto storedIdentifiers = [this] {
        QStringList identifiers;
        platform::Cursor rows = db().query(QStringLiteral("SELECT FILEIDENTIFIER FROM MD_METADATA"));
        while (rows.next())
            identifiers << rows.value(0).toString();
        identifiers.sort();
        return identifiers;
    };
    const QString errorBox = uiText("MB096");
    const auto messages = [this] {
        QStringList texts;
        for (const auto &shown : m_dialogs->shown()) {
            if (shown.kind == Kind::Message)
                texts << shown.text;
        }
        return texts;
    };
    const auto pressIn
        = [](QWidget *dialog, const char *name) { dialog->findChild<QPushButton *>(QLatin1String(name))->click(); };
    // A dialog is rejected, which ends its modal loop; any other window is simply closed.
    const auto leaveModal = [](QWidget *dialog) {
        if (auto *window = qobject_cast<QDialog *>(dialog))
            window->reject();
        else
            dialog->close();
    };

    // Told means one message naming the metaset, ToldInTheReport a line in the export's closing
    // message, and NotOnARow a command that does not act on the chosen row, for which only the
    // absence of an error box is checked.
    enum class Outcome { Told, ToldInTheReport, NotOnARow };
    struct Command {
        const char *name;
        Outcome outcome;
        bool series = false;
        // Runs the command on the list; deleted is called when the metaset is to go.
        std::function<void(frm_Seleccio_Datasets &, const std::function<void()> &deleted)> run;
    };
    // Returns the action for the table and does not run it. The metaset is deleted before the
    // click, while the list still shows its row.
    const auto clickOnRow = [](const char *name) {
        return [name](frm_Seleccio_Datasets &list, const std::function<void()> &deleted) {
            deleted();
            const ModalAnswer guard;
            button(list, name)->click();
        };
    };
    // The returned function outlives this call, so it keeps its own copies of the name and of
    // leaveModal. These commands may open a window of their own, which has to be dismissed for the
    // click to return.
    const auto clickElsewhere = [leaveModal](const char *name) {
        return [name, leaveModal](frm_Seleccio_Datasets &list, const std::function<void()> &deleted) {
            deleted();
            const ModalAnswer answer(leaveModal);
            button(list, name)->click();
        };
    };
    const QList<Command> commands = {
        {"bMostrar", Outcome::Told, false, clickOnRow("bMostrar")},
        {"bDuplicar", Outcome::Told, false, clickOnRow("bDuplicar")},
        {"bDropMetaSet", Outcome::Told, false, clickOnRow("bDropMetaSet")},
        {"bExportarXML", Outcome::Told, false, clickOnRow("bExportarXML")},
        {"double-click", Outcome::Told, false,
            [](frm_Seleccio_Datasets &list, const std::function<void()> &deleted) {
                deleted();
                // The view still holds the row, as the list has not been reloaded since the
                // deletion, so the first selected index is valid although its metaset is gone.
                auto *view = list.findChild<QTreeView *>(QStringLiteral("listViewDatasets"));
                Q_EMIT view->doubleClicked(view->selectionModel()->selectedRows().constFirst());
            }},
        {"Shift+X", Outcome::Told, false,
            [](frm_Seleccio_Datasets &list, const std::function<void()> &deleted) {
                deleted();
                const ModalAnswer guard;
                QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::ShiftModifier, QStringLiteral("X"));
                QApplication::sendEvent(list.findChild<QTreeView *>(QStringLiteral("listViewDatasets")), &key);
            }},
        {"export, deleted while its window is open", Outcome::ToldInTheReport, false,
            [pressIn](frm_Seleccio_Datasets &list, const std::function<void()> &deleted) {
                // The handler runs inside the click, while the export window is open. The metaset
                // thus passes the check made before opening and disappears just before bExport is
                // pressed; bSortir then closes the window so that the click can return.
                const ModalAnswer answer([&](QWidget *dialog) {
                    deleted();
                    pressIn(dialog, "bExport");
                    pressIn(dialog, "bSortir");
                });
                button(list, "bExportarXML")->click();
                EXPECT_TRUE(answer.answered());
            }},
        {"export of chosen sheets, deleted while its window is open", Outcome::ToldInTheReport, true,
            [pressIn](frm_Seleccio_Datasets &list, const std::function<void()> &deleted) {
                const ModalAnswer answer([&](QWidget *dialog) {
                    deleted();
                    // Option2 is chosen before exporting, so the export works on chosen sheets;
                    // for this the command is marked as a series and its metaset gets a sheet.
                    dialog->findChild<QRadioButton *>(QStringLiteral("Option2"))->click();
                    pressIn(dialog, "bExport");
                    pressIn(dialog, "bSortir");
                });
                button(list, "bExportarXML")->click();
                EXPECT_TRUE(answer.answered());
            }},
        {"bNouDataset", Outcome::NotOnARow, false, clickElsewhere("bNouDataset")},
        {"bFiltrar", Outcome::NotOnARow, false, clickElsewhere("bFiltrar")},
        {"bMostrarTots", Outcome::NotOnARow, false, clickElsewhere("bMostrarTots")},
        {"bCancelar", Outcome::NotOnARow, false, clickElsewhere("bCancelar")},
    };

    MDI_Main *main = mainWindow() ? mainWindow() : openMainWindow();
    main->mnu_Arxiu_Consulta_Metaset_Click();
    QSet<QString> known;
    for (const Command &command : commands)
        known << QString::fromLatin1(command.name);
    // A button added to the window without a row in the table fails here, so a new command cannot
    // escape this test. The names that are no buttons, such as "double-click", do no harm in the
    // set.
    for (const QPushButton *each : main->metasetList()->findChildren<QPushButton *>())
        EXPECT_TRUE(known.contains(each->objectName())) << each->objectName().toStdString();

    // Each command gets a fresh metaset. The twelve commands use 100010 to 100021, clear of the
    // fixture's 100001 and 100002 and of the 100030 and 100031 used at the end.
    qint64 next = 100010;
    for (const Command &command : commands) {
        SCOPED_TRACE(command.name);
        const qint64 gone = next++;
        const QString title = QStringLiteral("Esborrada %1").arg(gone);
        addMetasets({{gone, title, command.series ? 6 : 5, QVariant()}});
        if (command.series)
            db().execute(
                QStringLiteral("INSERT INTO MD_FULL (METADATA_FILEIDENTIFIER, TITOL) VALUES (?, 'Full')"), {gone});
        if (!main->metasetList())
            main->mnu_Arxiu_Consulta_Metaset_Click();
        frm_Seleccio_Datasets *list = main->metasetList();
        list->bMostrarTots_Click();
        select(*list, {int(column(*list, 3).indexOf(QString::number(gone)))});
        m_dialogs->clear();
        command.run(*list, [&] { deleteElsewhere(gone); });

        const QStringList shown = messages();
        for (const QString &text : shown)
            EXPECT_FALSE(text.contains(errorBox)) << text.toStdString();
        if (command.outcome == Outcome::NotOnARow) {
            // New may have opened the editor on a new metaset.
            delete frm_MD_Metadata::current();
            // The command's run has already deleted the metaset; repeating it costs nothing and
            // leaves the database ready for the next command.
            deleteElsewhere(gone);
            continue;
        }
        EXPECT_EQ(frm_MD_Metadata::current(), nullptr);
        if (command.outcome == Outcome::Told) {
            EXPECT_EQ(shown, QStringList {messageText("llista.jaNoHiEs").arg(title)});
        } else {
            // For the first export case the identifier is 100016, so the report has to contain
            // "FID = 100016 -[" followed by the text for a metaset that is gone. Exactly one
            // message may hold it, and none may speak of an unknown error.
            const QString reported = QStringLiteral("FID = %1 -[%2]").arg(gone).arg(messageText("exportacio.jaNoHiEs"));
            EXPECT_EQ(shown.filter(reported).size(), 1) << shown.join(u'|').toStdString();
            EXPECT_TRUE(shown.filter(uiText("frm_ExportacioXML.errorDesconegut")).isEmpty());
        }
        // The list stays, showing the metasets as stored.
        ASSERT_EQ(main->metasetList(), list);
        // Both sides are sorted as text because the list's order of display need not be that of
        // the identifiers. Equal lists mean the deleted row has left the window and no other was
        // lost.
        QStringList listed = column(*list, 3);
        listed.sort();
        EXPECT_EQ(listed, storedIdentifiers());
    }

    // Several chosen, two of them gone: the export window does not open, and each is named.
    addMetasets(
        {{100030, QStringLiteral("Primera"), 5, QVariant()}, {100031, QStringLiteral("Segona"), 5, QVariant()}});
    main->mnu_Arxiu_Consulta_Metaset_Click();
    frm_Seleccio_Datasets *list = main->metasetList();
    list->bMostrarTots_Click();
    const QStringList identifiers = column(*list, 3);
    // Three rows are chosen and only 100001 remains stored. The positions come from a single
    // reading of the column, taken before the two deletions.
    select(*list,
        {int(identifiers.indexOf(QStringLiteral("100001"))), int(identifiers.indexOf(QStringLiteral("100030"))),
            int(identifiers.indexOf(QStringLiteral("100031")))});
    deleteElsewhere(100030);
    deleteElsewhere(100031);
    m_dialogs->clear();
    {
        const ModalAnswer guard;
        button(*list, "bExportarXML")->click();
    }
    // One message names both missing metasets, one title to a line, instead of one message for
    // each.
    EXPECT_EQ(messages(), QStringList {messageText("llista.jaNoHiSon").arg(QStringLiteral("Primera\nSegona"))});
    EXPECT_EQ(column(*list, 3).size(), storedIdentifiers().size());
}

} // namespace
