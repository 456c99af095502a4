/*
 * Drives the main window through creating a metaset and leaving its editor, pressing the real
 * buttons and menu items and then checking windows, database and log. Two kinds of dialog are
 * answered in advance: message boxes take their answers in order from the m_dialogs queue, and
 * modal forms are filled in by a ModalAnswer callback. Both have to be ready before the click that
 * brings the dialog up, since the click returns only once the dialog is done. The tests share the
 * rule that a changed record is given up only after a Yes, and that a No leaves the record and the
 * open windows alone.
 */
#include "MainWindowFixture.h"
#include "app/MDI_Main.h"
#include "editor/frm_MD_Metadata.h"
#include "model/citation/MD_Keywords.h"
#include "model/citation/isoKeyword.h"
#include "model/citation/isoKeywordCollection.h"
#include "model/record/MD_Identification.h"
#include "support/ModalAnswer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeView>

using namespace kelmo;
using namespace kelmo::test;

namespace {

using NewMetasetTest = MainWindowTest;

// The editor on the list's first metaset, opened by the list's Show (the list opened first when it
// is closed); null when none opens.
frm_MD_Metadata *showFirstMetaset(MDI_Main &main)
{
    if (!main.metasetList())
        main.mnu_Arxiu_Consulta_Metaset_Click();
    auto *rows = main.metasetList()->findChild<QTreeView *>(QStringLiteral("listViewDatasets"));
    // The database must hold at least one metaset: on an empty list the index is invalid, nothing
    // is selected, and Show has no row to open.
    rows->selectionModel()->select(
        rows->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    main.metasetList()->findChild<QPushButton *>(QStringLiteral("bMostrar"))->click();
    return frm_MD_Metadata::current();
}

TEST_F(NewMetasetTest, TheListAndTheFileMenuOpenTheEditorOnTheCompletedRecord)
{
    addMetasets({{100001, QStringLiteral("Ortofoto"), 5, QVariant()}});
    // Counted before anything is created, so that the check further down shows that completing the
    // dialog alone writes no record.
    const qint64 stored = db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toLongLong();
    for (const char *from : {"list", "menu"}) {
        SCOPED_TRACE(from);
        // The second pass reuses the main window of the first, but has to open the list again,
        // because New closes it.
        MDI_Main *main = mainWindow() ? mainWindow() : openMainWindow();
        if (!main->metasetList())
            main->mnu_Arxiu_Consulta_Metaset_Click();
        ASSERT_NE(main->metasetList(), nullptr);
        QString title;
        // The callback runs while the click or trigger below is still in progress. It copies the
        // window title out because the dialog is examined only there.
        ModalAnswer answer([&](QWidget *dialog) {
            title = dialog->windowTitle();
            // Preset in the interface language, Catalan.
            auto *language = dialog->findChild<QComboBox *>(QStringLiteral("cb_Language"));
            EXPECT_EQ(language->currentText(), QStringLiteral("Català"));
            language->setCurrentIndex(language->findText(QStringLiteral("Anglès")));
            dialog->findChild<QLineEdit *>(QStringLiteral("txtTitle"))->setText(QStringLiteral("New map"));
            dialog->findChild<QPushButton *>(QStringLiteral("bOK"))->click();
        });
        // The comparison goes through QLatin1String because == on two char pointers would compare
        // addresses, not text.
        if (QLatin1String(from) == QLatin1String("list")) {
            QPushButton *button = main->metasetList()->findChild<QPushButton *>(QStringLiteral("bNouDataset"));
            ASSERT_TRUE(button->isEnabled());
            button->click();
        } else {
            // The menu is never popped up here, so its signal is sent by hand before the item's
            // enabled state is read.
            Q_EMIT main->findChild<QMenu *>(QStringLiteral("mnu_Archivo"))->aboutToShow();
            QAction *item = main->findChild<QAction *>(QStringLiteral("mnu_Arxiu_Nou_Metaset"));
            ASSERT_TRUE(item->isEnabled());
            item->trigger();
        }
        ASSERT_TRUE(answer.answered());
        EXPECT_EQ(title, QStringLiteral("Camps obligatoris"));
        frm_MD_Metadata *editor = frm_MD_Metadata::current();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Editant un nou registre de metadades"));
        EXPECT_EQ(main->metasetList(), nullptr);
        const EditContext &context = editor->context();
        // The identifier stays 0 until the record is stored.
        EXPECT_EQ(context.dataset->fileIdentifier, 0);
        // The editor and the program's root object must hold the very same dataset, not equal
        // copies, or edits would reach only one of them.
        EXPECT_EQ(objecteArrel().dataset, context.dataset);
        // The record is shown in the language under which the dialog stored its title.
        EXPECT_EQ(context.globals()->idiomaDelMetaset->definition, QStringLiteral("en"));
        EXPECT_EQ(context.dataset->identificationInfo->Item(1)->citation->title->getTXT(), QStringLiteral("New map"));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toLongLong(), stored);
        // The new record counts as changed, so closing asks; Yes lets the editor go, and the next
        // pass starts with none open.
        m_dialogs->enqueue(platform::MessageAnswer::Yes);
        editor->close();
        EXPECT_EQ(frm_MD_Metadata::current(), nullptr);
    }
    EXPECT_TRUE(log().isEmpty()) << log().toStdString();
}

// What the mandatory-fields dialog wrote is a change of its own: leaving the editor at once asks
// before it is thrown away, and what was written can then be stored.
TEST_F(NewMetasetTest, LeavingTheNewMetasetAtOnceAsksBeforeItIsThrownAway)
{
    // The contact has to exist before the dialog opens, since the callback picks it by name from
    // the combo box; findText gives -1 for a name that is not there.
    db().execute(QStringLiteral("INSERT INTO CI_RESPONSIBLEPARTY (ID, INDIVIDUALNAME) VALUES (1, 'Anna Puig')"));
    const qint64 stored = db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toLongLong();
    MDI_Main *main = openMainWindow();
    ModalAnswer answer([&](QWidget *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("txtTitle"))->setText(QStringLiteral("Mapa nou"));
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("txt_Abstract"))->setPlainText(QStringLiteral("Resum"));
        auto *contact = dialog->findChild<QComboBox *>(QStringLiteral("cb_Contact"));
        contact->setCurrentIndex(contact->findText(QStringLiteral("Anna Puig")));
        dialog->findChild<QListWidget *>(QStringLiteral("lst_Language"))->item(0)->setCheckState(Qt::Checked);
        dialog->findChild<QListWidget *>(QStringLiteral("checkedlist_TopicCategoryCode"))
            ->item(2)
            ->setCheckState(Qt::Checked);
        const struct {
            const char *box;
            // Typed with decimal commas. The box is a proper one: north 42,9 is above south 40,5,
            // and east 3,3 is beyond west 0,2.
            const char *value;
        } kBounds[] = {{"txt_Id_N", "42,9"}, {"txt_Id_S", "40,5"}, {"txt_Id_E", "3,3"}, {"txt_Id_W", "0,2"}};
        for (const auto &bound : kBounds)
            dialog->findChild<QLineEdit *>(QString::fromLatin1(bound.box))->setText(QString::fromLatin1(bound.value));
        dialog->findChild<QPushButton *>(QStringLiteral("bOK"))->click();
    });
    Q_EMIT main->findChild<QMenu *>(QStringLiteral("mnu_Archivo"))->aboutToShow();
    main->findChild<QAction *>(QStringLiteral("mnu_Arxiu_Nou_Metaset"))->trigger();
    ASSERT_TRUE(answer.answered());
    frm_MD_Metadata *editor = frm_MD_Metadata::current();
    ASSERT_NE(editor, nullptr);
    auto *leave = editor->control<QPushButton>(QStringLiteral("bTancar"));

    // No keeps the editor and what the dialog wrote.
    m_dialogs->clear();
    m_dialogs->enqueue(platform::MessageAnswer::No);
    leave->click();
    EXPECT_EQ(shownTexts(), QStringList({textosIdioma().Item(QStringLiteral("MB057"))}));
    ASSERT_EQ(frm_MD_Metadata::current(), editor);
    EXPECT_EQ(editor->context().dataset->identificationInfo->Item(1)->citation->title->getTXT(),
        QStringLiteral("Mapa nou"));

    // Stored, the metaset shows the identifier it was given, its window names it, and it leaves
    // without a question, however the user walked through its fields after the save.
    editor->control<QPushButton>(QStringLiteral("cbGravar"))->click();
    // Exactly one row is added. If the save is refused, the messages shown are printed with the
    // failure and tell why.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toLongLong(), stored + 1)
        << shownTexts().join(QLatin1Char('|')).toStdString();
    // The highest identifier in the table is taken to be the one just given, and the field and the
    // stored row are compared through it.
    const QString given = db().scalar(QStringLiteral("SELECT MAX(FILEIDENTIFIER) FROM MD_METADATA")).toString();
    EXPECT_NE(given, QStringLiteral("0"));
    EXPECT_EQ(editor->control<QLineEdit>(QStringLiteral("txt_Met_fileIdentifier"))->text(), given);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Mapa nou"));
    for (const char *field :
        {"txt_Met_MetadataStandardName", "cb_Met_CharacterSet", "dpick_Met_DateStamp", "txt_Met_fileIdentifier"}) {
        // Focus events are sent straight to each field, one in and one out, so its handlers run
        // without the window having real focus. A handler that marked the stored record as changed
        // would bring the question back on leaving.
        for (const QEvent::Type type : {QEvent::FocusIn, QEvent::FocusOut}) {
            QFocusEvent event(type, Qt::TabFocusReason);
            QApplication::sendEvent(editor->control(QString::fromLatin1(field)), &event);
        }
    }
    // The question answered No earlier has to be forgotten here, or the last check of this test
    // would still find it.
    m_dialogs->clear();
    leave->click();
    EXPECT_EQ(frm_MD_Metadata::current(), nullptr);
    EXPECT_TRUE(shownTexts().filter(textosIdioma().Item(QStringLiteral("MB057"))).isEmpty());
}

// An editor that keeps its change keeps everything as it was: its record stays the program's, so
// the keyword picker lists and edits that record's keywords, and the list New came from stays open.
TEST_F(NewMetasetTest, ANewTheChangedEditorKeepsLeavesEverythingAsItWas)
{
    addMetasets({{100001, QStringLiteral("Ortofoto"), 5, QVariant()}});
    MDI_Main *main = openMainWindow();
    for (const char *from : {"menu", "list"}) {
        SCOPED_TRACE(from);
        frm_MD_Metadata *editor = showFirstMetaset(*main);
        ASSERT_NE(editor, nullptr);
        editor->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(1);
        auto keyword = std::make_shared<isoKeyword>();
        keyword->Inicialitzar(editor->context().globals());
        // The same text goes into all three fields, so the picker shows "riera" whichever of them
        // it reads.
        keyword->keyword = keyword->keyword_sp = keyword->keyword_en = QStringLiteral("riera");
        keyword->type_id = 5;
        // Added to the record directly, with no widget involved: the editor has to notice the
        // change from the record itself.
        editor->context().dataset->identificationInfo->Item(1)->descriptiveKeywords->keyword_theme->Add(keyword);
        // The list open beside the editor, as it is after an import.
        main->mnu_Arxiu_Consulta_Metaset_Click();
        frm_Seleccio_Datasets *list = main->metasetList();
        ASSERT_NE(list, nullptr);

        m_dialogs->clear();
        m_dialogs->enqueue(platform::MessageAnswer::No);
        {
            // Not expected to run. Should the mandatory-fields dialog open after all, the callback
            // closes it, so the test fails at the check below instead of hanging. The block ends
            // its life before the picker gets a ModalAnswer of its own.
            const ModalAnswer mandatory([](QWidget *dialog) { dialog->close(); });
            if (QLatin1String(from) == QLatin1String("list"))
                list->findChild<QPushButton *>(QStringLiteral("bNouDataset"))->click();
            else
                main->findChild<QAction *>(QStringLiteral("mnu_Arxiu_Nou_Metaset"))->trigger();
            EXPECT_FALSE(mandatory.answered());
        }
        EXPECT_EQ(shownTexts(), QStringList({textosIdioma().Item(QStringLiteral("MB057"))}));
        ASSERT_EQ(frm_MD_Metadata::current(), editor);
        EXPECT_EQ(objecteArrel().dataset, editor->context().dataset);
        EXPECT_EQ(main->metasetList(), list);

        QStringList listed;
        ModalAnswer picker([&](QWidget *dialog) {
            const auto *kept = dialog->findChild<QListWidget *>(QStringLiteral("lst_KeywordsMetaset"));
            // A missing list leaves the result empty, which fails the comparison below without
            // dereferencing null.
            for (int row = 0; kept && row < kept->count(); ++row)
                listed << kept->item(row)->text();
            dialog->close();
        });
        editor->control<QPushButton>(QStringLiteral("bt_Keywords(4)"))->click();
        EXPECT_TRUE(picker.answered());
        EXPECT_EQ(listed, QStringList({QStringLiteral("riera")}));

        // Yes throws the keyword away, so the next pass opens the stored metaset without it and
        // again expects a single "riera".
        m_dialogs->enqueue(platform::MessageAnswer::Yes);
        editor->close();
        ASSERT_EQ(frm_MD_Metadata::current(), nullptr);
        // Runs the pending deleteLater deletions now, as no event loop does it between passes; the
        // next pass then starts without the closed windows.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(log().isEmpty()) << log().toStdString();
}

// Leaving the program asks the editor before any other window goes: an editor that keeps its change
// keeps the program open with every window as it was, the list open beside it included.
TEST_F(NewMetasetTest, LeavingTheProgramAsksTheChangedEditorBeforeAnyOtherWindowCloses)
{
    addMetasets({{100001, QStringLiteral("Ortofoto"), 5, QVariant()}});
    MDI_Main *main = openMainWindow();
    frm_MD_Metadata *editor = showFirstMetaset(*main);
    ASSERT_NE(editor, nullptr);
    editor->context().dataset->identificationInfo->Item(1)->Abstract->setTXT(QStringLiteral("Resum canviat"));
    main->mnu_Arxiu_Consulta_Metaset_Click();
    ASSERT_NE(main->metasetList(), nullptr);
    // Hidden subwindows are skipped because the area may still list them. The result keeps the
    // area's order, so comparing two results checks both which windows are shown and their order.
    const auto shownWindows = [main] {
        QList<QMdiSubWindow *> shown;
        for (QMdiSubWindow *window : main->findChild<QMdiArea *>()->subWindowList()) {
            if (window->isVisible())
                shown << window;
        }
        return shown;
    };
    const QList<QMdiSubWindow *> before = shownWindows();
    // With fewer than two windows, the later comparison could not show that the list survives
    // beside the editor.
    ASSERT_GE(before.size(), 2) << "the editor and the list";

    m_dialogs->clear();
    // The order matters: Yes answers the question about leaving the program, MB018, and No the
    // editor's own, MB057.
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    m_dialogs->enqueue(platform::MessageAnswer::No);
    // QWidget::close returns false when the close event is refused, which is how the editor's No
    // reaches the caller.
    EXPECT_FALSE(main->close());
    // A window already scheduled for deletion would go only later; deleting it now makes the
    // comparison below notice the loss.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shownTexts(),
        QStringList({textosIdioma().Item(QStringLiteral("MB018")), textosIdioma().Item(QStringLiteral("MB057"))}));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(frm_MD_Metadata::current(), editor);
    EXPECT_EQ(shownWindows(), before);

    // The refused attempt leaves nothing half done, so the same two questions come again, and two
    // Yes answers close the editor, the list and the program.
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    EXPECT_TRUE(main->close());
    EXPECT_EQ(frm_MD_Metadata::current(), nullptr);
    EXPECT_FALSE(main->metasetList());
}

} // namespace
