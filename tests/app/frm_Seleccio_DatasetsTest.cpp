/*
 * Exercises the metaset list window inside the main window: filling, sorting, selection, size,
 * keys, filter and export. Rows are written to the database first and the list is opened
 * afterwards, because it reads them on opening and again on show all. The filter and export
 * dialogs are modal, so whatever answers them is set up before the click or key that opens them.
 * Identifiers are compared in the order shown, which is by title until a test changes the sorting.
 */
#include "app/frm_Seleccio_Datasets.h"

#include "MainWindowFixture.h"
#include "app/MDI_Main.h"
#include "app/MetasetListModel.h"
#include "exchange/frm_ExportacioXML.h"
#include "model/record/isoDatasetSummaryCollection.h"
#include "platform/NameOrder.h"
#include "support/ModalAnswer.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

using namespace kelmo;
using namespace kelmo::test;

namespace {

class MetasetListTest : public MainWindowTest {
protected:
    static QTreeView *view(const frm_Seleccio_Datasets &list)
    {
        return list.findChild<QTreeView *>(QStringLiteral("listViewDatasets"));
    }
    static QPushButton *button(const frm_Seleccio_Datasets &list, const char *name)
    {
        return list.findChild<QPushButton *>(QLatin1String(name));
    }
    static QString countText(const frm_Seleccio_Datasets &list)
    {
        return list.findChild<QLabel *>(QStringLiteral("lblNombre"))->text();
    }
    // Delivers the key straight to one control, so a test can choose which control receives it
    // without the window being active.
    static void press(QWidget *target, int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &event);
    }
};

TEST_F(MetasetListTest, ListsEachMetasetOnceWithItsTypeDateAndIdentifier)
{
    // The third value is the level: 5, 6 and 14 come out below as "Conjunt de dades", "Sèrie" and
    // "Servei", and a null level as an empty cell. The rows are added out of title order so that
    // the list has to sort them.
    addMetasets({
        {100002, QStringLiteral("Rius"), 5, QStringLiteral("2021-03-04")},
        {100001, QStringLiteral("Fulls 1:5000"), 6, QVariant()},
        {100003, QStringLiteral("Sense àmbit"), QVariant(), QStringLiteral("2019-12-31")},
        {100004, QStringLiteral("Visor"), 14, QVariant()},
    });
    // A metaset with a second identification stays one row, under its first identification's title.
    addIdentification(100002, QStringLiteral("Annex dels rius"));

    // The default locale is set before the list opens, because the date column is written with it.
    QLocale::setDefault(platform::interfaceLocale(QStringLiteral("CA")));
    frm_Seleccio_Datasets *list = openList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Selecció de registres de metadades"));
    EXPECT_EQ(column(*list, 0), QStringList({"Fulls 1:5000", "Rius", "Sense àmbit", "Visor"}));
    // A level not given is shown as none; every other level by its name, as the editor offers it.
    EXPECT_EQ(column(*list, 1), QStringList({"Sèrie", "Conjunt de dades", "", "Servei"}));
    // Dates in the interface language's short form.
    EXPECT_EQ(column(*list, 2), QStringList({"", "4/3/21", "31/12/19", ""}));
    EXPECT_EQ(column(*list, 3), QStringList({"100001", "100002", "100003", "100004"}));
    // The key of a row is its identifier followed by the letter K.
    EXPECT_EQ(list->model()->index(1, 0).data(MetasetListModel::KeyRole), QStringLiteral("100002K"));
    EXPECT_EQ(list->model()->headerData(2, Qt::Horizontal), QStringLiteral("Data creació"));
    EXPECT_EQ(countText(*list), QStringLiteral("Metadades a la llista: 4"));

    // The shared summary collection also counts 4: the second identification of 100002 adds
    // nothing there either.
    EXPECT_EQ(objecteArrel().globals->sum->Count(), 4);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("events.log")))) << log().toStdString();
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
    EXPECT_TRUE(mainWindow()->formConsultaCarregat);
}

// The list reopened by a switch of the interface language shows its dates in that language's
// short form; they still sort in time.
TEST_F(MetasetListTest, DatesFollowTheInterfaceLanguage)
{
    addMetasets({{100001, QStringLiteral("Rius"), 5, QStringLiteral("2019-12-31")},
        {100002, QStringLiteral("Camins"), 5, QStringLiteral("2021-01-02")}});
    MDI_Main *main = openMainWindow();
    const struct {
        const char *item;
        QStringList dates;
    } kSwitches[] = {{"mnu_A_Angles", {"02/01/2021", "31/12/2019"}}, {"mnu_A_Espanyol", {"2/1/21", "31/12/19"}},
        {"mnu_A_Catala", {"2/1/21", "31/12/19"}}};
    for (const auto &s : kSwitches) {
        SCOPED_TRACE(s.item);
        main->findChild<QAction *>(QLatin1String(s.item))->trigger();
        // The window is fetched anew after each switch, since the pointer from the previous round
        // belongs to a list that has been replaced.
        frm_Seleccio_Datasets *list = main->metasetList();
        ASSERT_TRUE(list);
        EXPECT_EQ(column(*list, 2), s.dates);
        // Sorting the displayed text would put 2021 first, as "02/01/2021" comes before
        // "31/12/2019" and "2/1/21" before "31/12/19". Getting Rius, of 2019, first proves that
        // the dates themselves are compared.
        list->model()->sort(MetasetListModel::Date);
        EXPECT_EQ(column(*list, 0), QStringList({"Rius", "Camins"}));
    }
}

TEST_F(MetasetListTest, AnEmptyDatabaseGivesTheHeadersAndNoRows)
{
    // With no rows the window still opens normally: headers are present, the selection count is
    // zero and nothing is logged.
    frm_Seleccio_Datasets *list = openList();
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal), QStringLiteral("Títol"));
    EXPECT_EQ(list->ComptaSeleccionats(), 0);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("events.log"))));
}

TEST_F(MetasetListTest, AHeaderClickSortsByItsColumnAndASecondClickReversesTheOrder)
{
    // The three rows give a different order for title, type and date, and the identifiers 99 and
    // 100001 differ in length so that text and number order disagree.
    addMetasets({
        {99, QStringLiteral("b"), 6, QStringLiteral("2020-01-02")},
        {100001, QStringLiteral("A"), 5, QStringLiteral("2019-05-01")},
        {100002, QStringLiteral("c"), 5, QVariant()},
    });
    frm_Seleccio_Datasets *list = openList();
    QHeaderView *header = view(*list)->header();

    struct Case {
        int column;
        QStringList ascending;
    };
    const Case cases[] = {
        {1, {"A", "c", "b"}}, // "Conjunt de dades" before "Sèrie", equal types in the order they had
        {2, {"c", "A", "b"}}, // no date first, then by date
        {3, {"A", "c", "b"}}, // identifiers compare as text: "100001" before "99"
        {0, {"A", "b", "c"}}, // letter case plays no part
    };
    for (const Case &c : cases) {
        // The signal is emitted directly, which does what a click on the header does without
        // needing its position on screen.
        Q_EMIT header->sectionClicked(c.column);
        EXPECT_EQ(list->sortColumn(), c.column);
        EXPECT_EQ(column(*list, 0), c.ascending) << "column " << c.column;
        EXPECT_EQ(header->sortIndicatorSection(), c.column);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

        // The same column again flips the direction. A different column in the next round starts
        // ascending, although this one ended descending.
        Q_EMIT header->sectionClicked(c.column);
        EXPECT_EQ(list->sortOrder(), Qt::DescendingOrder);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // Titles are all different, so their descending order is exactly the ascending one
        // reversed.
        if (c.column == 0) {
            QStringList descending = c.ascending;
            std::reverse(descending.begin(), descending.end());
            EXPECT_EQ(column(*list, 0), descending);
        }
    }
    // A third click sorts ascending again; the next fill keeps the order chosen.
    Q_EMIT header->sectionClicked(0);
    EXPECT_EQ(column(*list, 0), QStringList({"A", "b", "c"}));
    // The loop left the titles descending and the click above made them ascending, so this one
    // makes them descending again. The refill on the next line has to keep that order and not fall
    // back to ascending.
    Q_EMIT header->sectionClicked(0);
    list->bMostrarTots_Click();
    EXPECT_EQ(column(*list, 0), QStringList({"c", "b", "A"}));
}

// The window grows with its list and columns, keeps the size the user gave it for the next opening,
// and stays inside a main window that the window system did not maximise.
TEST_F(MetasetListTest, TheListIsResizableAndItsSizeIsKeptPerUser)
{
    frm_Seleccio_Datasets *list = openList();
    MDI_Main *main = mainWindow();
    // The main window is made larger first so that the list has room to grow to 1100 by 700.
    // Events are processed after each resize because the layouts are updated through the event
    // loop.
    main->resize(1400, 1000);
    QApplication::processEvents();
    const int listWidthBefore = view(*list)->width();
    list->resize(1100, 700);
    QApplication::processEvents();
    // The tree must take up most of the added width; a layout that only widened the margins would
    // fail here.
    EXPECT_GT(view(*list)->width(), listWidthBefore + 300);
    EXPECT_GT(view(*list)->header()->sectionSize(0), view(*list)->width() / 2) << "the title keeps its share";
    list->close();
    // The closing is completed before the list is opened again, so the next call makes a new
    // window instead of finding the old one.
    QApplication::processEvents();

    main->mnu_Arxiu_Consulta_Metaset_Click();
    list = main->metasetList();
    ASSERT_TRUE(list);
    const QSize room = main->findChild<QMdiArea *>()->viewport()->size();
    // Width and height are limited separately to the space available. With room for 1390 by 650,
    // for example, the expected size is 1100 by 650.
    EXPECT_EQ(list->size(), QSize(1100, 700).boundedTo(room));

    // A main window smaller than the list: the list gets the room there is, in sight.
    main->resize(700, 500);
    QApplication::processEvents();
    const QRect area = main->findChild<QMdiArea *>()->viewport()->rect();
    EXPECT_TRUE(area.contains(list->geometry())) << list->geometry().width() << "x" << list->geometry().height();
}

TEST_F(MetasetListTest, TheSelectionFollowsItsRowsThroughASort)
{
    addMetasets({
        {100001, QStringLiteral("Zeta"), 5, QVariant()},
        {100002, QStringLiteral("Alfa"), 5, QVariant()},
        {100003, QStringLiteral("Mu"), 5, QVariant()},
    });
    frm_Seleccio_Datasets *list = openList();
    QItemSelectionModel *selection = view(*list)->selectionModel();
    // In title order the rows are Alfa, Mu and Zeta, so rows 0 and 2 are 100002 and 100001.
    selection->select(list->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(list->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(list->selectedFileIdentifiers(), QList<qint64>({100002, 100001}));

    // By identifier the order becomes Zeta, Mu, Alfa. The same two metasets stay selected but are
    // now reported as 100001 and 100002, because the result follows the rows on screen and not the
    // order of selecting.
    list->listViewDatasets_ColumnClick(3);
    EXPECT_EQ(list->ComptaSeleccionats(), 2);
    EXPECT_EQ(list->selectedFileIdentifiers(), QList<qint64>({100001, 100002}));
}

TEST_F(MetasetListTest, EscClosesTheListWhicheverControlHasTheFocus)
{
    struct Case {
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    const Case cases[] = {
        {"Esc", Qt::Key_Escape, Qt::NoModifier, true},
        // Shift+X exports (here: says the list has nothing to export); nothing else.
        {"Shift+X", Qt::Key_X, Qt::ShiftModifier, false},
        {"Ctrl+Shift+X", Qt::Key_X, Qt::ShiftModifier | Qt::ControlModifier, false},
    };
    for (const Case &c : cases) {
        for (const char *target : {"listViewDatasets", "bFiltrar"}) {
            // The main window is opened once and then reused in all rounds. The list is asked for
            // each time, since the Esc rounds close it.
            MDI_Main *main = mainWindow() ? mainWindow() : openMainWindow();
            main->mnu_Arxiu_Consulta_Metaset_Click();
            frm_Seleccio_Datasets *list = main->metasetList();
            press(list->findChild<QWidget *>(QLatin1String(target)), c.key, c.modifiers);
            // The main window gives a null list once the window has closed, so that stands for
            // closed here.
            EXPECT_EQ(main->metasetList() == nullptr, c.closes) << c.name << " on " << target;
        }
    }
    QStringList told;
    for (const auto &shown : m_dialogs->shown())
        told << shown.text;
    // Shift+X ran on two controls and each time told that there is nothing to export. Exactly two
    // messages therefore also prove that Ctrl+Shift+X did nothing.
    EXPECT_EQ(told, QStringList(2, QStringLiteral("Cap registre de metadades a exportar")));
}

TEST_F(MetasetListTest, EveryCommandIsAvailable)
{
    frm_Seleccio_Datasets *list = openList();
    for (const char *name : {"bNouDataset", "bDropMetaSet", "bDuplicar", "bMostrar", "bExportarXML", "bFiltrar",
             "bMostrarTots", "bCancelar"})
        EXPECT_TRUE(button(*list, name)->isEnabled()) << name;
    EXPECT_EQ(button(*list, "bMostrarTots")->text(), QStringLiteral("Mostrar &Tots"));
}

TEST_F(MetasetListTest, AFilterResultNarrowsTheListUntilShowAll)
{
    addMetasets({
        {100001, QStringLiteral("Sèrie A"), 6, QVariant()},
        {100002, QStringLiteral("Sèrie B"), 6, QVariant()},
        {100003, QStringLiteral("Dades"), 5, QVariant()},
    });
    db().execute(
        QStringLiteral("INSERT INTO MD_FULL (METADATA_FILEIDENTIFIER, TITOL) VALUES (100002, 'Full de Tremp')"));
    // A metaset open in English, as the editor holds it.
    db().execute(QStringLiteral("UPDATE MD_METADATA SET LANGUAGE_ID = 3 WHERE FILEIDENTIFIER = 100003"));
    EditContext editor(objecteArrel().globals);
    // The reference points to the metaset held by the editor, so the editor must outlive it. It is
    // checked again after the filter to show that the open metaset was left alone.
    const md_metadata &open = editor.Load(100003);
    frm_Seleccio_Datasets *list = openList();

    {
        // The answer must exist before the button is clicked, because the click returns only after
        // the dialog has closed. The inner block ends its life before the next dialog gets its own
        // answer.
        const test::ModalAnswer filter([](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("txtTitolFull"))->setText(QStringLiteral("tremp"));
            dialog->findChild<QPushButton *>(QStringLiteral("bFilterTitolFull"))->click();
        });
        button(*list, "bFiltrar")->click();
        EXPECT_TRUE(filter.answered());
    }
    EXPECT_EQ(column(*list, 3), QStringList({"100002"}));
    // The shared collection is narrowed together with the rows on screen.
    EXPECT_EQ(objecteArrel().globals->sum->Count(), 1);
    EXPECT_EQ(countText(*list), QStringLiteral("Metadades a la llista: 1 (filtre actiu)"));
    // The dialogs opened from the filter show texts in the interface language; the open metaset
    // keeps its own.
    EXPECT_EQ(list->globals()->idiomaDelMetaset->definition, QStringLiteral("ca"));
    EXPECT_EQ(editor.globals()->idiomaDelMetaset->definition, QStringLiteral("en"));
    EXPECT_EQ(open.identificationInfo->Item(1)->citation->title->getTXT(), QStringLiteral("Dades"));

    // A cancelled filter leaves the list as it was.
    {
        const test::ModalAnswer cancel(
            [](QWidget *dialog) { dialog->findChild<QPushButton *>(QStringLiteral("bSortir"))->click(); });
        button(*list, "bFiltrar")->click();
        EXPECT_TRUE(cancel.answered());
    }
    // The earlier filter remains in force after the cancel; the list goes back neither to all rows
    // nor to none.
    EXPECT_EQ(column(*list, 3), QStringList({"100002"}));

    button(*list, "bMostrarTots")->click();
    // The order is by title again: Dades, Sèrie A, Sèrie B.
    EXPECT_EQ(column(*list, 3), QStringList({"100003", "100001", "100002"}));
    EXPECT_EQ(countText(*list), QStringLiteral("Metadades a la llista: 3"));
}

TEST_F(MetasetListTest, ExportHandsTheSelectedIdentifiersInTheListsOrderOrSaysWhatIsMissing)
{
    frm_Seleccio_Datasets *empty = openList();
    button(*empty, "bExportarXML")->click();
    EXPECT_EQ(m_dialogs->shown().last().text, QStringLiteral("Cap registre de metadades a exportar"));
    EXPECT_EQ(m_dialogs->shown().last().popupIcon, 1);
    // The empty list is closed before the rows are added, so that the menu command below opens a
    // new one that reads them.
    empty->close();

    addMetasets({
        {100001, QStringLiteral("Carreteres"), 5, QVariant()},
        {100002, QStringLiteral("Aeroports"), 5, QVariant()},
        {100003, QStringLiteral("Boscos"), 5, QVariant()},
    });
    MDI_Main *main = mainWindow();
    main->mnu_Arxiu_Consulta_Metaset_Click();
    frm_Seleccio_Datasets *list = main->metasetList();
    // There are rows now but none is selected, which gives a different message and icon from the
    // empty list.
    button(*list, "bExportarXML")->click();
    EXPECT_EQ(m_dialogs->shown().last().text, QStringLiteral("Seleccioni un registre de metadades"));
    EXPECT_EQ(m_dialogs->shown().last().popupIcon, 2);

    // Chosen last row first; the list shows Aeroports, Boscos, Carreteres.
    QItemSelectionModel *selection = view(*list)->selectionModel();
    for (int row : {2, 0})
        selection->select(list->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The identifiers are copied out while the dialog is alive, because they are compared only
    // after it has closed.
    QList<qint64> handed;
    {
        const test::ModalAnswer exportDialog([&](QWidget *dialog) {
            // The cast is unchecked and relies on the export dialog being the one modal window
            // that opens here.
            handed = static_cast<frm_ExportacioXML *>(dialog)->fileIdentifiers();
            dialog->findChild<QPushButton *>(QStringLiteral("bSortir"))->click();
        });
        // The key is used here in place of the button, so both ways of starting the export are
        // covered.
        press(view(*list), Qt::Key_X, Qt::ShiftModifier);
        EXPECT_TRUE(exportDialog.answered());
    }
    // Row 2 was selected before row 0, yet Aeroports (100002) comes before Carreteres (100001), as
    // in the list.
    EXPECT_EQ(handed, (QList<qint64> {100002, 100001}));
    EXPECT_EQ(column(*list, 3), QStringList({"100002", "100003", "100001"}));
}

TEST_F(MetasetListTest, EnterInAFilterBoxRunsItsFilter)
{
    addMetasets({{100001, QStringLiteral("Sèrie A"), 6, QVariant()}, {100002, QStringLiteral("Dades"), 5, QVariant()}});
    db().execute(
        QStringLiteral("INSERT INTO MD_FULL (METADATA_FILEIDENTIFIER, TITOL) VALUES (100001, 'Full de Tremp')"));
    frm_Seleccio_Datasets *list = openList();
    // The timer is queued before the click and fires inside the dialog's own event loop, when the
    // dialog is already the active modal window.
    QTimer::singleShot(0, [] {
        auto *box = QApplication::activeModalWidget()->findChild<QLineEdit *>(QStringLiteral("txtTitolFull"));
        box->setFocus();
        box->setText(QStringLiteral("TREMP"));
        // Return is sent to the title box and no button is clicked, so the box alone must decide
        // which filter runs. The filter then accepts the dialog, which lets the click below
        // return.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
    });
    button(*list, "bFiltrar")->click();
    EXPECT_EQ(column(*list, 3), QStringList({"100001"}));
    EXPECT_TRUE(list->isFiltered());
}

TEST_F(MetasetListTest, AFailedOpeningIsLoggedWithItsBoxAndLeavesTheWindowOpen)
{
    // The table is dropped before the list is opened, so it is the very first fill that fails.
    db().execute(QStringLiteral("DROP TABLE CI_CITATION"));
    frm_Seleccio_Datasets *list = openList();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isVisible());
    // No partial rows are left behind: the window stays usable but empty.
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("frm_Seleccio_Datasets.Form_load()"))) << log().toStdString();
    // The log's box is shown whatever the show-errors setting.
    EXPECT_EQ(m_dialogs->messages().size(), 1);
}

} // namespace
