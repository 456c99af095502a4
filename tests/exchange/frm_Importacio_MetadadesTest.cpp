#include "exchange/frm_Importacio_Metadades.h"

#include "ImportFixture.h"
#include "core/MessageTexts.h"
#include "dialogs/LockWait.h"
#include "platform/DatabaseFile.h"
#include "platform/widgets/QtDialogs.h"
#include "support/InterfaceLanguage.h"
#include "support/LockHolder.h"
#include "support/ModalAnswer.h"
#include "support/WindowSystemEvents.h"

#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <atomic>
#include <optional>
#include <thread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelmo::test {
namespace {

using platform::MessageAnswer;
using platform::ScriptedDialogs;

// An FGDC importer that answers each file from a table: imported, failed with a reason, or the
// request to edit the metaset.
class ScriptedFgdc : public FgdcImporter {
public:
    bool mapping = true;
    QStringList imported;

    bool CarregarImportINI() override { return mapping; }
    QString ImportarXML(const QString &path) override
    {
        if (path.endsWith(QLatin1String("edit.xml")))
            throw platform::RuntimeError(ErrorEditorRequested, QStringLiteral("UnloadImportForm"), QString());
        imported << path;
        return path.endsWith(QLatin1String("bad.xml")) ? QStringLiteral("not FGDC") : QString();
    }
};

class ImportDialogTest : public ImportTest {
protected:
    template<class T> T *find(const frm_Importacio_Metadades &dialog, const char *name) const
    {
        T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    void click(const frm_Importacio_Metadades &dialog, const char *name) const
    {
        find<QPushButton>(dialog, name)->click();
    }

    QList<ScriptedDialogs::Shown> messages() const { return m_dialogs->messages(); }
};

TEST_F(ImportDialogTest, ListsTheChosenSourceAndChecksRows)
{
    frm_Importacio_Metadades dialog(nullptr, m_globals);
    m_dialogs->enqueue(std::optional<QString>(m_sourcePath));
    click(dialog, "cmd_Escollir_BDD");
    // The chooser asks for the source database, in the words of the command that opens it.
    ASSERT_FALSE(m_dialogs->shown().isEmpty());
    EXPECT_EQ(m_dialogs->shown().first().title, QStringLiteral("frm_ImportacioMD.escullBDD"));
    auto *list = find<QTreeWidget>(dialog, "listViewDatasets");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->headerItem()->text(3), QStringLiteral("listview.fid"));
    QStringList kinds;
    for (int i = 0; i < 2; ++i) {
        const QTreeWidgetItem *row = list->topLevelItem(i);
        kinds << row->text(1);
        // The date in the interface's short form, as the metaset list shows it.
        EXPECT_EQ(row->text(2), QLocale().toString(QDate(2024, 2, 29), QLocale::ShortFormat));
        // The title and the type, which the list may cut short, give their whole text as a tip.
        EXPECT_EQ(row->toolTip(0), row->text(0));
        EXPECT_EQ(row->toolTip(1), row->text(1));
    }
    EXPECT_TRUE(kinds.contains(QStringLiteral("conjuntDeDades")));
    EXPECT_TRUE(kinds.contains(QStringLiteral("listView.serie")));

    // Select all alternates, whatever the rows were; a double click toggles one row.
    Q_EMIT list->itemDoubleClicked(list->topLevelItem(0), 0);
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    click(dialog, "cmd_selectAll_mdb");
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
    click(dialog, "cmd_selectAll_mdb");
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);

    // Nothing checked: the end message at once, nothing stored.
    m_dialogs->clear();
    click(dialog, "cmd_importar_mdb");
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].text, QStringLiteral("frm_ImportacioMD.importacioFinalitzada"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")), 0);
}

// Each level is named as the metaset list names it, in the interface language: a service is no
// series, and a metaset whose level is not given shows none.
TEST_F(ImportDialogTest, TheSourceListNamesEachLevelAsTheMetasetListDoes)
{
    const qint64 service = 900001;
    const qint64 noLevel = 900002;
    {
        platform::Database source(m_sourcePath);
        for (const auto &[fileIdentifier, level] : {std::pair(service, QVariant(14)), std::pair(noLevel, QVariant())})
            source.execute(
                QStringLiteral("INSERT INTO MD_METADATA (FILEIDENTIFIER, LANGUAGE_ID, SCOPECD_ID) VALUES (?, 1, ?)"),
                {fileIdentifier, level});
    }
    const struct {
        const char *language;
        const char *dataset;
        const char *series;
        const char *service;
    } cases[] = {
        {"CA", "Conjunt de dades", "Sèrie", "Servei"},
        {"ES", "Conjunto de datos", "Serie", "Servicio"},
        {"EN", "Dataset", "Series", "service"},
    };
    for (const auto &c : cases) {
        useInterfaceLanguage(QLatin1String(c.language));
        frm_Importacio_Metadades dialog(nullptr, m_globals);
        dialog.escollirBDD(m_sourcePath);
        const QTreeWidget *list = find<QTreeWidget>(dialog, "listViewDatasets");
        QHash<qint64, QString> kinds;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            kinds.insert(list->topLevelItem(i)->text(3).toLongLong(), list->topLevelItem(i)->text(1));
        const QHash<qint64, QString> expected {{m_dataset, QString::fromUtf8(c.dataset)},
            {m_series, QString::fromUtf8(c.series)}, {service, QString::fromUtf8(c.service)}, {noLevel, QString()}};
        EXPECT_EQ(kinds, expected) << c.language;
    }
}

TEST_F(ImportDialogTest, TheEndMessageCountsTheMetasetsNotImported)
{
    frm_Importacio_Metadades dialog(nullptr, m_globals);
    dialog.escollirBDD(m_sourcePath);
    click(dialog, "cmd_selectAll_mdb");
    // The series' sheets cannot be stored: the series fails, the dataset is imported.
    m_globals->conn->execute(QStringLiteral(
        "CREATE TRIGGER forced BEFORE INSERT ON MD_FULL BEGIN SELECT RAISE(ABORT, 'no sheets here'); END"));
    m_dialogs->clear();
    click(dialog, "cmd_importar_mdb");
    ASSERT_EQ(messages().size(), 1);
    const QString said = messages()[0].text;
    EXPECT_TRUE(said.contains(QStringLiteral("frm_ImportacioMD.noImportades 1"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::number(m_series))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("no sheets here"))) << said.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")), 1);

    // Again: the dataset's identifier is taken now, and the answer No adds it anew.
    m_dialogs->clear();
    m_dialogs->enqueue(MessageAnswer::No);
    click(dialog, "cmd_importar_mdb");
    EXPECT_TRUE(messages()[0].text.startsWith(messageText("imp.identificador").arg(m_dataset) + QLatin1Char('\n')));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")), 2);
}

// Both answers of the replace question write; Cancel, which Esc answers, ends the run with nothing
// written, the data languages included.
TEST_F(ImportDialogTest, CancelAtTheReplaceQuestionWritesNothing)
{
    frm_Importacio_Metadades dialog(nullptr, m_globals);
    dialog.escollirBDD(m_sourcePath);
    click(dialog, "cmd_selectAll_mdb");
    click(dialog, "cmd_importar_mdb");
    const auto rows = [this] {
        return count(QStringLiteral("SELECT (SELECT COUNT(*) FROM MD_METADATA) + (SELECT COUNT(*) FROM CI_CITATION) "
                                    "+ (SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY) + (SELECT COUNT(*) FROM \"LANGUAGE\")"));
    };
    const qint64 before = rows();
    m_globals->conn->execute(QStringLiteral("DELETE FROM \"LANGUAGE\" WHERE ID = (SELECT MAX(ID) FROM \"LANGUAGE\")"));
    const qint64 withoutALanguage = rows();
    ASSERT_EQ(withoutALanguage, before - 1);

    m_dialogs->clear();
    m_dialogs->enqueue(MessageAnswer::Cancel);
    click(dialog, "cmd_importar_mdb");
    ASSERT_EQ(messages().size(), 1) << "one question, then the run ends without its end message";
    EXPECT_EQ(messages()[0].buttons, platform::MessageButtons::YesNoCancel);
    EXPECT_EQ(rows(), withoutALanguage);
}

// Enter at the question whether to replace a metaset that exists, in Qt's own box as the user meets
// it, keeps the user's record as it is and adds the imported one anew: No is the box's default.
TEST_F(ImportDialogTest, EnterAtTheReplaceQuestionKeepsTheMetasetThatExists)
{
    frm_Importacio_Metadades dialog(nullptr, m_globals);
    dialog.escollirBDD(m_sourcePath);
    auto *list = find<QTreeWidget>(dialog, "listViewDatasets");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = list->topLevelItem(i);
        row->setCheckState(0, row->text(3) == QString::number(m_dataset) ? Qt::Checked : Qt::Unchecked);
    }
    click(dialog, "cmd_importar_mdb");
    const QString title = QStringLiteral(
        "SELECT TITLE FROM CI_CITATION WHERE ID IN (SELECT CITATION_ID FROM MD_DATAIDENTIFICATION WHERE "
        "METADATA_FILEIDENTIFIER = ?)");
    m_globals->conn->execute(QStringLiteral("UPDATE CI_CITATION SET TITLE = ? WHERE ID IN (SELECT CITATION_ID FROM "
                                            "MD_DATAIDENTIFICATION WHERE METADATA_FILEIDENTIFIER = ?)"),
        {QStringLiteral("El meu títol"), m_dataset});
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA"));

    platform::setDialogs(std::make_unique<platform::QtDialogs>());
    const auto scripted = qScopeGuard([this] { m_dialogs = &platform::installScriptedDialogs(); });
    // Enter at every box: the question, then the end message.
    QStringList boxes;
    QTimer enter;
    QObject::connect(&enter, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || (!boxes.isEmpty() && boxes.last() == box->text()))
            return;
        boxes << box->text();
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    });
    enter.start(5);
    const ModalAnswer guard;
    click(dialog, "cmd_importar_mdb");
    ASSERT_EQ(boxes.size(), 2) << boxes.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(boxes[0].startsWith(messageText("imp.identificador").arg(m_dataset))) << boxes[0].toStdString();
    EXPECT_EQ(m_globals->conn->scalar(title, {m_dataset}).toString(), QStringLiteral("El meu títol"))
        << "the user's record was replaced";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")), before + 1);
}

TEST_F(ImportDialogTest, AFileThatIsNotADatabaseIsRefusedWithItsReason)
{
    const QString text = path(QStringLiteral("notes.mdb"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just some notes\n");
    file.close();
    frm_Importacio_Metadades dialog(nullptr, m_globals);
    dialog.escollirBDD(m_sourcePath);
    m_dialogs->clear();
    m_dialogs->enqueue(std::optional<QString>(text));
    click(dialog, "cmd_Escollir_BDD");
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].text, messageText("imp.noEsArxiuDeBaseDeDades").arg(text));
    EXPECT_EQ(find<QTreeWidget>(dialog, "listViewDatasets")->topLevelItemCount(), 0);
}

TEST_F(ImportDialogTest, TheQueueHoldsEachFileOnceAndRemovesTheSelected)
{
    frm_Importacio_Metadades dialog(nullptr, m_globals);
    auto *queue = find<QTreeWidget>(dialog, "listview_selectedFiles");
    EXPECT_EQ(queue->headerItem()->text(0), QStringLiteral("frm_Manteniment_Thesaurus.taula"));
    dialog.afegirFitxers({QStringLiteral("/d/a.xml"), QStringLiteral("/d/b.xml"), QStringLiteral("/d/a.xml")});
    dialog.afegirFitxers({QStringLiteral("/d/b.xml"), QStringLiteral("/d/c.xml")});
    ASSERT_EQ(queue->topLevelItemCount(), 3);
    click(dialog, "cmd_Treure"); // nothing selected: nothing removed
    EXPECT_EQ(queue->topLevelItemCount(), 3);
    queue->topLevelItem(0)->setSelected(true);
    queue->topLevelItem(2)->setSelected(true);
    click(dialog, "cmd_Treure");
    ASSERT_EQ(queue->topLevelItemCount(), 1);
    EXPECT_EQ(queue->topLevelItem(0)->text(0), QStringLiteral("/d/b.xml"));
    // Without an FGDC importer the import stays off.
    EXPECT_FALSE(find<QPushButton>(dialog, "cmd_importar_xml")->isEnabled());
}

TEST_F(ImportDialogTest, TheFolderTreeIsLabelledReachesEveryFolderAndStartsAtTheLastOneShown)
{
    writeFile(QStringLiteral("records/fgdc/one.xml"), "<metadata/>");
    const QString records = path(QStringLiteral("records"));
    const QString fgdc = path(QStringLiteral("records/fgdc"));
    {
        frm_Importacio_Metadades dialog(nullptr, m_globals);
        auto *tree = find<QTreeView>(dialog, "Dir1");
        EXPECT_EQ(find<QLabel>(dialog, "lbl_unitat")->text(), QStringLiteral("frm_ImportacioMD.lbl_unitat"));
        EXPECT_EQ(find<QLabel>(dialog, "lbl_unitat")->buddy(), tree);
        // At first the home folder is shown, in a tree whose top is the root of the file system.
        EXPECT_EQ(dialog.carpeta(), QDir::homePath());
        auto *folders = qobject_cast<QFileSystemModel *>(tree->model());
        ASSERT_NE(folders, nullptr);
        EXPECT_EQ(folders->filePath(folders->index(0, 0, tree->rootIndex())), QDir::rootPath());

        tree->setCurrentIndex(folders->index(fgdc));
        EXPECT_EQ(dialog.carpeta(), fgdc);
        auto *files = find<QListWidget>(dialog, "File1");
        ASSERT_EQ(files->count(), 1);
        EXPECT_EQ(files->item(0)->text(), QStringLiteral("one.xml"));
    }
    {
        // The next dialog starts there, the tree opened down to it.
        frm_Importacio_Metadades dialog(nullptr, m_globals);
        EXPECT_EQ(dialog.carpeta(), fgdc);
        auto *tree = find<QTreeView>(dialog, "Dir1");
        auto *folders = qobject_cast<QFileSystemModel *>(tree->model());
        EXPECT_EQ(folders->filePath(tree->currentIndex()), fgdc);
        EXPECT_TRUE(tree->isExpanded(folders->index(records)));
        EXPECT_EQ(find<QListWidget>(dialog, "File1")->count(), 1);
    }
    // A folder that is gone gives the nearest one above it.
    ASSERT_TRUE(QDir(fgdc).removeRecursively());
    frm_Importacio_Metadades dialog(nullptr, m_globals);
    EXPECT_EQ(dialog.carpeta(), records);
}

// A file or folder whose name is not valid text cannot be shown in the lists nor opened by a name the
// lists could give; it is said, in the interface language, each time its folder is shown, while the
// files named in text are listed as ever, hidden and other files left out.
TEST_F(ImportDialogTest, TheFilesAndFoldersOfTheFolderNamedByNoValidTextAreSaid)
{
    writeFile(QStringLiteral("records/one.xml"), "<metadata/>");
    writeFile(QStringLiteral("records/Two.XML"), "<metadata/>");
    writeFile(QStringLiteral("records/.hidden.xml"), "<metadata/>");
    const QString records = path(QStringLiteral("records"));
    const QByteArray folder = QFile::encodeName(records);
    const QList<QByteArray> made = {"/Cam\xED.xml", "/\xFF\xFE.XML", "/notes\xFF.txt", "/.\xFF.xml"};
    // The test's folder is removed by text names, which these have none of.
    const auto removeMade = qScopeGuard([&] {
        for (const QByteArray &name : made)
            ::unlink((folder + name).constData());
        ::rmdir((folder + "/arxiu \xE9s").constData());
    });
    for (const QByteArray &name : made) {
        const int fd = ::open((folder + name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    ASSERT_EQ(::mkdir((folder + "/arxiu \xE9s").constData(), 0700), 0);

    for (const char *language : {"CA", "EN"}) {
        SCOPED_TRACE(language);
        useInterfaceLanguage(QLatin1String(language));
        m_dialogs->clear();
        frm_Importacio_Metadades dialog(nullptr, m_globals);
        auto *tree = find<QTreeView>(dialog, "Dir1");
        auto *folders = qobject_cast<QFileSystemModel *>(tree->model());
        tree->setCurrentIndex(folders->index(records));
        ASSERT_EQ(dialog.carpeta(), records);
        auto *files = find<QListWidget>(dialog, "File1");
        ASSERT_EQ(files->count(), 2);
        EXPECT_EQ(files->item(0)->text(), QStringLiteral("one.xml"));
        EXPECT_EQ(files->item(1)->text(), QStringLiteral("Two.XML"));
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(messages()[0].text,
            messageText("imp.nomsNoSonText")
                .arg(records, QStringLiteral("Cam\uFFFD.xml\narxiu \uFFFDs\n\uFFFD\uFFFD.XML")));
        EXPECT_EQ(messages()[0].icon, platform::MessageIcon::Warning);
    }
    EXPECT_NE(
        messageText("imp.nomsNoSonText", QStringLiteral("EN")), messageText("imp.nomsNoSonText", QStringLiteral("CA")));
}

// While the folders above the chosen one are read, the tree keeps the chosen one in sight; once
// the user scrolls away, a folder read later leaves the tree where the user put it.
TEST_F(ImportDialogTest, TheFolderTreeStaysWhereTheUserScrollsIt)
{
    for (int i = 0; i < 60; ++i)
        QDir(m_folder.path()).mkpath(QStringLiteral("records/f%1").arg(i, 2, 10, QLatin1Char('0')));
    const QString chosen = path(QStringLiteral("records/f59"));
    {
        frm_Importacio_Metadades dialog(nullptr, m_globals);
        auto *tree = find<QTreeView>(dialog, "Dir1");
        auto *folders = qobject_cast<QFileSystemModel *>(tree->model());
        tree->setCurrentIndex(folders->index(chosen));
    }
    frm_Importacio_Metadades dialog(nullptr, m_globals);
    dialog.resize(600, 400);
    dialog.show();
    auto *tree = find<QTreeView>(dialog, "Dir1");
    auto *folders = qobject_cast<QFileSystemModel *>(tree->model());
    ASSERT_EQ(folders->filePath(tree->currentIndex()), chosen);
    QScrollBar *bar = tree->verticalScrollBar();

    bar->setValue(0);
    Q_EMIT folders->directoryLoaded(path(QStringLiteral("records")));
    EXPECT_GT(bar->value(), 0) << "the folder read brings the chosen one back into sight";

    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    ASSERT_EQ(bar->value(), 0);
    Q_EMIT folders->directoryLoaded(path(QStringLiteral("records")));
    EXPECT_EQ(bar->value(), 0) << "the user scrolled away";
}

TEST_F(ImportDialogTest, TheFgdcQueueReportsEachFailedFileAndStopsAtAnEditorRequest)
{
    auto fgdc = std::make_shared<ScriptedFgdc>();
    {
        fgdc->mapping = false;
        frm_Importacio_Metadades dialog(nullptr, m_globals, fgdc);
        EXPECT_FALSE(find<QPushButton>(dialog, "cmd_importar_xml")->isEnabled());
        fgdc->mapping = true;
    }
    frm_Importacio_Metadades dialog(nullptr, m_globals, fgdc);
    ASSERT_TRUE(find<QPushButton>(dialog, "cmd_importar_xml")->isEnabled());
    dialog.afegirFitxers({QStringLiteral("/d/good.xml"), QStringLiteral("/d/bad.xml")});
    m_dialogs->clear();
    click(dialog, "cmd_importar_xml");
    const auto shown = m_dialogs->shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, QStringLiteral(" /d/bad.xml\n\nnot FGDC"));
    EXPECT_EQ(shown[1].kind, ScriptedDialogs::Kind::Popup);
    EXPECT_EQ(shown[1].text, QStringLiteral("frm_ImportacioMD.importacioFinalitzadaAmbErrors"));
    EXPECT_EQ(shown[1].popupIcon, 1);

    fgdc->imported.clear();
    dialog.afegirFitxers({QStringLiteral("/d/edit.xml"), QStringLiteral("/d/later.xml")});
    click(dialog, "cmd_importar_xml");
    EXPECT_TRUE(dialog.editorRequested());
    EXPECT_FALSE(fgdc->imported.contains(QStringLiteral("/d/later.xml")));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A database known to be read-only refuses the import before its question: a metaset imported
// already is not offered for replacing only to be refused.
TEST_F(ImportDialogTest, ADatabaseKnownReadOnlyRefusesBeforeAskingToReplace)
{
    frm_Importacio_Metadades dialog(nullptr, m_globals);
    dialog.escollirBDD(m_sourcePath);
    click(dialog, "cmd_selectAll_mdb");
    click(dialog, "cmd_importar_mdb");
    const qint64 stored = count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA"));
    ASSERT_GT(stored, 0);
    click(dialog, "cmd_selectAll_mdb");
    click(dialog, "cmd_selectAll_mdb");

    const QString database = m_globals->conn->path();
    setNomesLectura(database, platform::WriteAccess::FileReadOnly);
    m_dialogs->clear();
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    click(dialog, "cmd_importar_mdb");
    setNomesLectura(database, platform::WriteAccess::Writable);
    QStringList shown;
    for (const auto &box : m_dialogs->shown())
        shown << box.text;
    EXPECT_EQ(shown, QStringList({messageText("bdd.desarNomesLectura").arg(messageText("bdd.arxiuNomesLectura"))}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")), stored);
}

// The wait of an FGDC import for another program's lock, the import button clicked again just before
// the lock: the wait shows over the import window with its Cancel, and it is gone as soon as the
// statement that waited has its answer (the other program let go), while the import goes on.
TEST_F(ImportDialogTest, TheWaitOfAnImportShowsAfterAClickAndGoesOnceTheOtherProgramLetsGo)
{
    std::atomic<bool> waitShown {false};
    QPointer<QWidget> wait;
    const QWidget *waitOwner = nullptr;
    setLockWaitMaker([&](QWidget *owner) -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<QDialog>(owner ? owner->window() : nullptr);
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), window.get());
        cancel->setObjectName(QStringLiteral("cmdCancel"));
        QObject::connect(cancel, &QPushButton::clicked, [] { platform::cancelBusyWait(); });
        wait = window.get();
        waitOwner = owner ? owner->window() : nullptr;
        waitShown = true;
        return window;
    });
    const auto noWait = qScopeGuard([] {
        setLockWaitMaker(nullptr);
        platform::setBusyTimeout(platform::kDefaultBusyTimeout);
    });
    class ReadingFgdc : public ScriptedFgdc {
    public:
        std::function<void()> read;
        QString ImportarXML(const QString &path) override
        {
            read();
            return ScriptedFgdc::ImportarXML(path);
        }
    };
    auto fgdc = std::make_shared<ReadingFgdc>();
    std::optional<bool> goneAfterItsStatement;
    fgdc->read = [&] {
        m_globals->conn->scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA"));
        if (!goneAfterItsStatement)
            goneAfterItsStatement = wait.isNull();
    };
    frm_Importacio_Metadades dialog(nullptr, m_globals, fgdc);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.afegirFitxers({QStringLiteral("/d/good.xml"), QStringLiteral("/d/later.xml")});
    auto *import = find<QPushButton>(dialog, "cmd_importar_xml");
    m_dialogs->clear();
    {
        std::atomic<bool> letGo {false};
        platform::setBusyTimeout(60000);
        const LockHolder other(m_globals->conn->path(), QStringLiteral("BEGIN EXCLUSIVE"), QStringLiteral("MD_METADATA"),
            [&] { return letGo.load(); }, std::chrono::seconds(20));
        // The other program lets go a moment after the wait showed.
        std::thread letter([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
            while (!waitShown && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            letGo = true;
        });
        // A click the window system holds while the import runs, made just before the lock is met.
        QWindow *window = dialog.windowHandle();
        const QPointF local = import->mapTo(&dialog, QPointF(import->rect().center()));
        const QPointF global = import->mapToGlobal(QPointF(import->rect().center()));
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(window, local, global,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton, type);
        QTest::mouseClick(import, Qt::LeftButton);
        letter.join();
    }
    EXPECT_TRUE(waitShown) << "no wait showed";
    EXPECT_EQ(waitOwner, &dialog) << "the wait showed over another window";
    ASSERT_TRUE(goneAfterItsStatement);
    EXPECT_TRUE(*goneAfterItsStatement) << "the wait stayed in sight after the other program let go";
    EXPECT_EQ(fgdc->imported, (QStringList {QStringLiteral("/d/good.xml"), QStringLiteral("/d/later.xml")}));
    QCoreApplication::processEvents();
}

} // namespace
} // namespace kelmo::test
