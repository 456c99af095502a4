/*
 * Drives the thesaurus maintenance window against a test database, by calling its command handlers
 * or by sending mouse and key events, then checks the tables, the enabled controls and the dialogs
 * shown. The answers to dialogs are queued on m_dialogs before the command that asks for them,
 * because a command runs to its end within the call. Import tests choose a source database, then a
 * table and a destination; keyword tests list a thesaurus and type before they add, edit or
 * delete. Settings that outlive a window, such as the interface language and the check for
 * keywords the editor holds, are put back by scope guards or by the fixture.
 */
#include "thesaurus/frm_Manteniment_Thesaurus.h"

#include "ThesaurusFixture.h"
#include "core/MessageTexts.h"
#include "core/RvLog.h"
#include "platform/widgets/TypingLimit.h"
#include "support/InterfaceLanguage.h"
#include "support/LimitedBoxEdits.h"
#include "support/LongTexts.h"
#include "support/RowWindowWalk.h"
#include "thesaurus/Funcions_Manteniment_Thesaurus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <sys/stat.h>

namespace kelmo::test {
namespace {

using platform::MessageAnswer;
using Kind = platform::ScriptedDialogs::Kind;
using State = frm_Manteniment_Thesaurus::KeywordState;

class ThesaurusWindowTest : public ThesaurusTest {
public:
    // The environment belongs to the window class, not to one window, so one set by a test would
    // reach the windows of the next test.
    void TearDown() override
    {
        frm_Manteniment_Thesaurus::setEnvironment({});
        ThesaurusTest::TearDown();
    }

    // Widgets are found by object name and type at run time, so renaming one in the window still
    // compiles and fails here. The name has to exist: the helpers below dereference the result at
    // once.
    template<class T> static T *child(QWidget &w, const QString &name)
    {
        T *found = w.findChild<T *>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    static QComboBox &combo(QWidget &w, const char *name) { return *child<QComboBox>(w, QString::fromLatin1(name)); }
    static QPushButton &button(QWidget &w, const char *name)
    {
        return *child<QPushButton>(w, QString::fromLatin1(name));
    }
    static QTreeWidget &tree(QWidget &w, const char *name) { return *child<QTreeWidget>(w, QString::fromLatin1(name)); }
    // Boxes of a group are named by group and index: "txt_Nom_Keyword" and 2 give
    // "txt_Nom_Keyword_2". For keywords, index 0 is the Catalan text, 1 the Spanish and 2 the
    // English.
    static QLineEdit &box(QWidget &w, const char *group, int i)
    {
        return *child<QLineEdit>(w, QStringLiteral("%1_%2").arg(QLatin1String(group)).arg(i));
    }

    // Picks an item by its data rather than its text, so it works in whatever language the texts
    // are. Data not found gives index -1, which the assertion reports; it ends only this helper,
    // and the calling test goes on.
    static void choose(QComboBox &combo, const QVariant &data)
    {
        combo.setCurrentIndex(combo.findData(data));
        ASSERT_GE(combo.currentIndex(), 0) << data.toString().toStdString();
    }

    // Lists the keywords of a thesaurus and type.
    static void list(frm_Manteniment_Thesaurus &window, qint64 thesaurusId, qint16 type)
    {
        choose(combo(window, "cmb_Manteniment_KW_Thesaurus"), thesaurusId);
        choose(combo(window, "cmb_Manteniment_KW_Tipus"), type);
        // The combos' handler goes first, as when a user picks a pair and then refreshes: it turns
        // adding, editing and deleting off until the refresh lists the new pair.
        window.cmb_Manteniment_KW_Click();
        window.cmd_Actualitzar_Llistat_KW_Click();
    }

    // Rows are matched on the first column, which holds the Catalan text in whatever interface
    // language. A text that is not listed selects nothing and reports nothing, so a test that
    // depends on the selection has to check its effect.
    static void selectRows(QTreeWidget &list, const QStringList &catalan)
    {
        list.clearSelection();
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            list.topLevelItem(i)->setSelected(catalan.contains(list.topLevelItem(i)->text(0)));
    }

    // Packs seven enabled states into one text, 1 for on and 0 for off, in the order of the names
    // below, then the thesaurus combo and the first keyword box. So "0001001" means that only
    // saving and the keyword box are on, as while a keyword is being added.
    static QString buttons(frm_Manteniment_Thesaurus &w)
    {
        QString on;
        for (const char *name :
            {"cmd_Alta", "cmd_Editar", "cmd_Borrar", "cmd_Guardar_Keyword", "cmd_Actualitzar_Llistat_KW"})
            on += button(w, name).isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        on += combo(w, "cmb_Manteniment_KW_Thesaurus").isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        on += box(w, "txt_Nom_Keyword", 0).isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return on;
    }

    // Adds the row that makes a keyword count as used by a stored metaset. SelectMax supplies the
    // ID of the new row, so it is asked again for each insert.
    void useKeyword(qint64 keyword)
    {
        db().execute(QStringLiteral("INSERT INTO KEYWORDS (ID, DATAIDENT_ID, KEYWORDLIS_ID) VALUES (?, 1, ?)"),
            {m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("KEYWORDS")), keyword});
    }

    // A source database with a valid keyword table, one without the TYPE column and one whose
    // rows pass the check but cannot be copied (a Catalan text missing).
    QString sourceDatabase()
    {
        const QString file = path(QStringLiteral("source.sqlite"));
        platform::Database source(file, platform::Database::OpenMode::Create);
        // The rows of rius mix types 2 and 5, so an import that ignored the TYPE column would show
        // in the results. In trencada the good row comes before the one with NULL, so that a
        // failed import has had a row it could have stored and must not keep.
        source.executeScript(QStringLiteral(
            "CREATE TABLE rius (CA TEXT, ES TEXT, EN TEXT, TYPE INTEGER);"
            "INSERT INTO rius VALUES ('Ter', 'Ter', 'Ter', 2), ('aigua', 'agua', 'water', 5), ('Segre', 'Segre', "
            "'Segre', 2);"
            "CREATE TABLE altres (CA TEXT, ES TEXT, EN TEXT);"
            "CREATE TABLE trencada (CA TEXT, ES TEXT, EN TEXT, TYPE INTEGER);"
            "INSERT INTO trencada VALUES ('Besòs', 'Besós', 'Besos', 2), (NULL, 'Cinca', 'Cinca', 2);"));
        return file;
    }

    // Leaves the source connection open and its three tables listed, with none of them chosen yet.
    void openSource(frm_Manteniment_Thesaurus &window)
    {
        m_dialogs->enqueue(std::optional<QString>(sourceDatabase()));
        window.cmd_Escollir_BDD_Click();
    }

    // The old selection is cleared first, so a name that is not listed leaves no table chosen.
    static void selectTable(frm_Manteniment_Thesaurus &window, const QString &name)
    {
        QTreeWidget &tables = tree(window, "listView_Taules");
        tables.clearSelection();
        for (int i = 0; i < tables.topLevelItemCount(); ++i) {
            if (tables.topLevelItem(i)->text(0) == name)
                tables.topLevelItem(i)->setSelected(true);
        }
    }

    // Gives the texts of the dialogs from index from on. Take the size of shown() just before a
    // command and pass it here to see what that command alone showed; if it showed nothing, the
    // list is empty.
    QStringList shownSince(int from) const
    {
        QStringList texts;
        for (int i = from; i < m_dialogs->shown().size(); ++i)
            texts << m_dialogs->shown()[i].text;
        return texts;
    }
};

// The cases share one window and build on each other: the third needs the source opened in the
// second, and the fourth finds the name typed in the third. Each removes one reason for refusal
// and so uncovers the next, which makes their order part of the test.
TEST_F(ThesaurusWindowTest, ImportRefusalsComeInOrderAndAnInvalidTableBeforeAnyQuestion)
{
    frm_Manteniment_Thesaurus window;
    const QString before = snapshot();
    const struct {
        const char *name;
        std::function<void(ThesaurusWindowTest &, frm_Manteniment_Thesaurus &)> setUp;
        QString refusal;
    } cases[] = {
        {"no source", [](auto &, auto &) {}, "frm_Manteniment_Thesaurus.PrimerConnecta"},
        {"no table", [](ThesaurusWindowTest &t, auto &w) { t.openSource(w); }, "frm_Manteniment_Thesaurus.EscullTaula"},
        {"no destination, names filled",
            [](auto &, frm_Manteniment_Thesaurus &w) {
                selectTable(w, QStringLiteral("rius"));
                // The name is typed without choosing the option for a new thesaurus, so it does
                // not count as a destination.
                box(w, "txt_Nom_Thesaurus", 0).setText(QStringLiteral("Nou"));
            },
            "frm_Manteniment_Thesaurus.EscullDesti"},
        {"invalid table",
            [](auto &, frm_Manteniment_Thesaurus &w) {
                selectTable(w, QStringLiteral("altres"));
                // With a destination chosen, the missing TYPE column is the one reason left to
                // refuse.
                combo(w, "cmb_Thesaurus").setCurrentIndex(0);
            },
            "frm_Manteniment_Thesaurus.TaulaNoValida"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp(*this, window);
        const int from = int(m_dialogs->shown().size());
        window.cmd_Importar_Click();
        // Exactly one dialog may appear, and it has to be a popup, which asks nothing.
        ASSERT_EQ(shownSince(from).size(), 1);
        EXPECT_EQ(m_dialogs->shown().last().kind, Kind::Popup);
        EXPECT_EQ(m_dialogs->shown().last().text, textosIdioma().Item(c.refusal));
    }
    EXPECT_EQ(snapshot(), before);
}

// Chosen by the mouse, a new thesaurus as the import's destination shows its three name boxes
// below the options, within the destination's frame, each at least as large as it asks to be,
// with the focus in the first; the names typed into them by the keyboard make the thesaurus. So in
// each interface language.
TEST_F(ThesaurusWindowTest, ANewThesaurusIsNamedOnScreenInEachLanguage)
{
    // The loop ends in English and an ASSERT may leave it early; the guard puts Catalan back in
    // both cases.
    const auto catalan = qScopeGuard([] { useInterfaceLanguage(QStringLiteral("CA")); });
    const QString source = sourceDatabase();
    for (const char *language : {"CA", "ES", "EN"}) {
        SCOPED_TRACE(language);
        useInterfaceLanguage(QString::fromLatin1(language));
        frm_Manteniment_Thesaurus window;
        window.show();
        QTabBar &tabs = *child<QTabWidget>(window, QStringLiteral("tabThesaurus"))->tabBar();
        // The import controls are on the first tab, which has to be in front before they can be
        // clicked as a user would.
        QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, tabs.tabRect(0).center());
        m_dialogs->enqueue(std::optional<QString>(source));
        QTest::mouseClick(&button(window, "cmd_Escollir_BDD"), Qt::LeftButton);
        QTreeWidget &tables = tree(window, "listView_Taules");
        const QList<QTreeWidgetItem *> rius = tables.findItems(QStringLiteral("rius"), Qt::MatchExactly);
        ASSERT_EQ(rius.size(), 1);
        clickRow(tables, tables.indexOfTopLevelItem(rius.first()));
        auto &create = *child<QRadioButton>(window, QStringLiteral("op2_Crear_Nou"));
        // The click goes 8 pixels from the left edge, onto the round mark. A radio button answers
        // only on its mark and text, so the centre of a wide button with a short text could miss.
        QTest::mouseClick(&create, Qt::LeftButton, Qt::NoModifier, QPoint(8, create.height() / 2));
        // Lets pending layout work finish before positions and sizes are read.
        QCoreApplication::processEvents();
        ASSERT_TRUE(create.isChecked());

        const auto &names = *child<QGroupBox>(window, QStringLiteral("frm_Nou_Thesaurus"));
        const auto &destination = *child<QGroupBox>(window, QStringLiteral("frame_Import_Desti"));
        EXPECT_TRUE(names.isVisible());
        EXPECT_FALSE(child<QGroupBox>(window, QStringLiteral("frm_Escull_Thesaurus"))->isVisible());
        // Positions are relative to the parent widget, so this comparison and the next rest on the
        // option and the names' box both lying directly in the destination's frame.
        EXPECT_GT(names.y(), create.geometry().bottom());
        EXPECT_TRUE(destination.rect().contains(names.geometry()));
        // The window's own focusWidget() is asked because it answers even when the window is not
        // the active one, as can happen on a test machine.
        EXPECT_EQ(window.focusWidget(), &box(window, "txt_Nom_Thesaurus", 0));
        // The language goes into the names to keep the thesauri of the three rounds apart, and the
        // index added below tells the boxes apart: the first round types "Rius CA0", "Rius CA1"
        // and "Rius CA2".
        const QString typed = QStringLiteral("Rius %1").arg(QLatin1String(language));
        for (int i = 0; i < 3; ++i) {
            QLineEdit &name = box(window, "txt_Nom_Thesaurus", i);
            const QLabel &label = *child<QLabel>(window, QStringLiteral("lbl_Nom_Thesaurus_%1").arg(i));
            EXPECT_GE(name.height(), name.sizeHint().height()) << i;
            EXPECT_GE(name.width(), name.sizeHint().width()) << i;
            // A label narrower than its size hint would cut its text, whose length changes with
            // the language.
            EXPECT_GE(label.width(), label.sizeHint().width()) << i;
            EXPECT_TRUE(names.rect().contains(name.geometry())) << i;
            QTest::mouseClick(&name, Qt::LeftButton);
            QTest::keyClicks(&name, typed + QString::number(i));
        }
        m_dialogs->enqueue(MessageAnswer::Yes);
        QTest::mouseClick(&button(window, "cmd_Importar"), Qt::LeftButton);
        // The three names of a thesaurus are kept in TITLE, ISBN and ISSN, in the order of the
        // boxes. As each typed text is different, a count of 1 also proves that no two were
        // swapped.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE TITLE = ? AND ISBN = ? AND ISSN = ?"),
                      {typed + QLatin1Char('0'), typed + QLatin1Char('1'), typed + QLatin1Char('2')}),
            1);
    }
}

// A source the import refuses is told once, in words: with error boxes on, no log's box comes
// before the refusal, whether the file is no database, empty, or a database beside which a link, a
// FIFO or a folder stands where SQLite keeps its journal.
TEST_F(ThesaurusWindowTest, ARefusedSourceIsToldOnceWithoutTheLogsBox)
{
    // mostrarErrors() gives a reference to a shared flag, so its value is copied first and put
    // back on leaving, also after a failed ASSERT.
    const bool showing = mostrarErrors();
    const auto restore = qScopeGuard([showing] { mostrarErrors() = showing; });
    mostrarErrors() = true;
    writeFile(QStringLiteral("text.sqlite"), "These are not the bytes of a database file, whatever its name says.");
    // SQLite takes an empty file for a database without tables, so opening this one gives no error
    // by itself.
    writeFile(QStringLiteral("empty.sqlite"), "");
    // The target of the link made below: a file that exists and has content of its own.
    writeFile(QStringLiteral("elsewhere"), QByteArray(4096, 'x'));
    // Makes a valid database with an importable table and then lets make put something at the name
    // of its journal, so "link.sqlite" gets a "link.sqlite-journal". The table itself would pass,
    // which leaves what stands beside the file as the reason to refuse. The Database is a
    // temporary and is gone before make runs.
    const auto besideIt = [this](const char *name, const std::function<void(const QString &)> &make) {
        const QString file = path(QString::fromLatin1(name));
        platform::Database(file, platform::Database::OpenMode::Create)
            .executeScript(QStringLiteral("CREATE TABLE rius (CA TEXT, ES TEXT, EN TEXT, TYPE INTEGER);"));
        make(file + QStringLiteral("-journal"));
        return file;
    };
    const QString sources[] = {path(QStringLiteral("text.sqlite")), path(QStringLiteral("empty.sqlite")),
        besideIt("link.sqlite",
            [this](const QString &journal) {
                ASSERT_TRUE(QFile::link(path(QStringLiteral("elsewhere")), journal));
            }),
        besideIt("fifo.sqlite",
            [](const QString &journal) { ASSERT_EQ(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0); }),
        besideIt("folder.sqlite", [](const QString &journal) { ASSERT_TRUE(QDir().mkpath(journal)); })};
    frm_Manteniment_Thesaurus window;
    window.show();
    QPushButton &choose = button(window, "cmd_Escollir_BDD");
    // Brings the button's tab to the front without knowing its index. A page of a QTabWidget lies
    // in an inner stack, so the tab widget is the page's grandparent; the walk up from the button
    // tests each ancestor for that and makes it the current page.
    for (QWidget *on = &choose; on; on = on->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(on->parentWidget() ? on->parentWidget()->parentWidget() : nullptr))
            tabs->setCurrentWidget(on);
    }
    for (const QString &source : sources) {
        SCOPED_TRACE(source.toStdString());
        // Cleared for each source, so that the count of one below is about this source alone.
        m_dialogs->clear();
        m_dialogs->enqueue(std::optional<QString>(source));
        QTest::mouseClick(&choose, Qt::LeftButton);
        ASSERT_EQ(m_dialogs->messages().size(), 1);
        EXPECT_EQ(m_dialogs->messages().first().icon, platform::MessageIcon::Warning);
        const QString told = m_dialogs->messages().first().text;
        // The refusal has to name the chosen file, and the next check shows that no source
        // connection stays behind it.
        EXPECT_TRUE(told.contains(source)) << told.toStdString();
        EXPECT_EQ(thesaurus::connOrigen(), nullptr);
    }
}

// The window reads a private copy of the database chosen, which holds nothing of the source open and
// goes when the window closes.
TEST_F(ThesaurusWindowTest, TheCopyOfTheChosenDatabaseGoesWithTheWindow)
{
    // Kept outside the inner block, since the file is looked for again after the window has been
    // destroyed at that block's end.
    QString copy;
    {
        frm_Manteniment_Thesaurus window;
        window.show();
        openSource(window);
        ASSERT_TRUE(thesaurus::connOrigen());
        copy = thesaurus::connOrigen()->path();
        // Canonical paths resolve links, so a mere link to the source would count as the source
        // and fail. A missing file has an empty canonical path and would pass here, which is why
        // its existence is checked next.
        EXPECT_NE(
            QFileInfo(copy).canonicalFilePath(), QFileInfo(path(QStringLiteral("source.sqlite"))).canonicalFilePath());
        EXPECT_TRUE(QFileInfo::exists(copy));
        // The tables without TYPE or with a missing text are listed too; they are refused only
        // when imported.
        EXPECT_EQ(tree(window, "listView_Taules").topLevelItemCount(), 3);
    }
    EXPECT_EQ(thesaurus::connOrigen(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(copy));
}

// One window makes four imports in a row: into an existing thesaurus, the same again, into a new
// one, and one that fails. The source stays open throughout, and rius stays chosen for the first
// three.
TEST_F(ThesaurusWindowTest, ImportsIntoBothDestinationsAndAFailedImportLeavesNothing)
{
    frm_Manteniment_Thesaurus window;
    openSource(window);

    selectTable(window, QStringLiteral("rius"));
    // The items of this combo carry text as data, here the one for citation 4, while those of the
    // maintenance combo carry the number alone.
    choose(combo(window, "cmb_Thesaurus"), QStringLiteral("4K"));
    m_dialogs->enqueue(MessageAnswer::Yes);
    window.cmd_Importar_Click();
    EXPECT_EQ(m_dialogs->messages().last().text, QStringLiteral("Executar importació de rius ?"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE CITATION_ID = 4 AND KEYWORD IN "
                                   "('Ter', 'Segre', 'aigua')")),
        3);
    // Again: every row is a duplicate now, and the report says so.
    m_dialogs->enqueue(MessageAnswer::Yes);
    window.cmd_Importar_Click();
    const QString report = child<QPlainTextEdit>(window, QStringLiteral("txt_Debug"))->toPlainText();
    EXPECT_TRUE(report.contains(QStringLiteral("   Ter"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("   aigua")));

    window.op2_Crear_Nou_Click();
    for (int i = 0; i < 3; ++i)
        box(window, "txt_Nom_Thesaurus", i).setText(QStringList {"Rius", "Ríos", "Rivers"}[i]);
    m_dialogs->enqueue(MessageAnswer::Yes);
    window.cmd_Importar_Click();
    // count() returns the single number a query yields, so it serves to fetch an ID as well.
    const qint64 rivers
        = count(QStringLiteral("SELECT ID FROM CI_CITATION WHERE TITLE = 'Rius' AND ORIGEN = 'KEYFEA'"));
    ASSERT_GT(rivers, 0);
    // Each entry reads type:Catalan/Spanish/English. The source holds Ter, aigua, Segre in that
    // order; here the two of type 2 come before the one of type 5.
    EXPECT_EQ(keywords(rivers), (QStringList {"2:Ter/Ter/Ter", "2:Segre/Segre/Segre", "5:aigua/agua/water"}));
    // The new thesaurus is offered as a destination at once, but none is left chosen.
    EXPECT_GE(combo(window, "cmb_Thesaurus").findText(QStringLiteral("Rius")), 0);
    EXPECT_EQ(combo(window, "cmb_Thesaurus").currentIndex(), -1);

    const QString before = snapshot();
    // No option is clicked again: the window still imports into a new thesaurus, so this failure
    // has both a thesaurus and keywords to undo.
    box(window, "txt_Nom_Thesaurus", 0).setText(QStringLiteral("Trencat"));
    selectTable(window, QStringLiteral("trencada"));
    m_dialogs->enqueue(MessageAnswer::Yes);
    window.cmd_Importar_Click();
    EXPECT_EQ(m_dialogs->messages().last().text,
        textosIdioma().Item(QStringLiteral("frm_Manteniment_Thesaurus.errorImportant")));
    // Neither the thesaurus Trencat nor the good row Besòs may remain.
    EXPECT_EQ(snapshot(), before);
}

// Each step starts from the state the one before left, so steps cannot be moved freely. Cancelar,
// for one, gives "1110110" rather than "1000110" because bosc is still chosen when the adding
// ends.
TEST_F(ThesaurusWindowTest, KeywordTabStatesFollowTheCommands)
{
    frm_Manteniment_Thesaurus window;
    // Alta, Editar, Borrar, Guardar, refresh, thesaurus combo, edit box.
    const struct {
        const char *step;
        std::function<void(frm_Manteniment_Thesaurus &)> run;
        QString enabled;
    } steps[] = {
        {"opened", [](auto &) {}, "0000110"},
        // Editar and Borrar act on the keyword chosen: off until one is.
        {"listed", [](frm_Manteniment_Thesaurus &w) { list(w, 1, 5); }, "1000110"},
        {"a keyword chosen", [](frm_Manteniment_Thesaurus &w) { selectRows(tree(w, "listView_Keywords"), {"bosc"}); },
            "1110110"},
        {"Alta", [](frm_Manteniment_Thesaurus &w) { w.cmd_Alta_Click(); }, "0001001"},
        {"Cancelar", [](frm_Manteniment_Thesaurus &w) { w.cmd_Cancel_Keyword_Click(); }, "1110110"},
        {"another type chosen",
            [](frm_Manteniment_Thesaurus &w) {
                // Thesaurus 1 has no keyword of type 3. Changing the combos turns adding off, and
                // listing the pair turns it on again even though the list is empty, so that a
                // first keyword can be added.
                choose(combo(w, "cmb_Manteniment_KW_Tipus"), 3);
                w.cmb_Manteniment_KW_Click();
            },
            "0000110"},
        {"an empty pair listed", [](frm_Manteniment_Thesaurus &w) { w.cmd_Actualitzar_Llistat_KW_Click(); }, "1000110"},
        {"Editar",
            [](frm_Manteniment_Thesaurus &w) {
                list(w, 1, 5);
                selectRows(tree(w, "listView_Keywords"), {"bosc"});
                w.cmd_Editar_Click();
            },
            "0001001"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        s.run(window);
        EXPECT_EQ(buttons(window), s.enabled);
    }
    // The notice about the empty pair is still the last dialog, so the Editar step that follows it
    // showed none.
    EXPECT_EQ(
        m_dialogs->shown().last().text, textosIdioma().Item(QStringLiteral("frm_Manteniment_Thesaurus.capTrobat")));
}

TEST_F(ThesaurusWindowTest, AddsAndEditsKeywordsWithTheirThreeTexts)
{
    frm_Manteniment_Thesaurus window;
    list(window, 3, 2);
    window.cmd_Alta_Click();
    box(window, "txt_Nom_Keyword", 0).setText(QStringLiteral("Montseny"));
    window.cmd_Guardar_Keyword_Click();
    EXPECT_EQ(m_dialogs->shown().last().text,
        textosIdioma().Item(QStringLiteral("frm_Manteniment_Thesaurus.tresObligatoris")));
    EXPECT_TRUE(keywords(3).isEmpty());
    // The refusal left the adding under way: the two missing texts are filled in and saved without
    // a second Alta.
    box(window, "txt_Nom_Keyword", 1).setText(QStringLiteral("Montseny"));
    box(window, "txt_Nom_Keyword", 2).setText(QStringLiteral("Montseny massif"));
    window.cmd_Guardar_Keyword_Click();
    EXPECT_EQ(keywords(3), QStringList {"2:Montseny/Montseny/Montseny massif"});
    // Saving also brings the list up to date; the test does not refresh it.
    EXPECT_EQ(treeRows(tree(window, "listView_Keywords")), QStringList {"Montseny|Montseny|Montseny massif"});

    // An edited keyword needs its three texts too; one that a metaset uses asks first.
    const qint64 id = count(QStringLiteral("SELECT ID FROM KEYWORDLIST WHERE CITATION_ID = 3"));
    useKeyword(id);
    selectRows(tree(window, "listView_Keywords"), {"Montseny"});
    window.cmd_Editar_Click();
    box(window, "txt_Nom_Keyword", 2).clear();
    window.cmd_Guardar_Keyword_Click();
    EXPECT_EQ(keywords(3), QStringList {"2:Montseny/Montseny/Montseny massif"});
    box(window, "txt_Nom_Keyword", 2).setText(QStringLiteral("Montseny range"));
    m_dialogs->enqueue(MessageAnswer::No);
    window.cmd_Guardar_Keyword_Click();
    EXPECT_EQ(m_dialogs->messages().last().text,
        textosIdioma().Item(QStringLiteral("frm_Manteniment_Thesaurus.AdvertirUtilitzat")));
    EXPECT_EQ(keywords(3), QStringList {"2:Montseny/Montseny/Montseny massif"});
    // Answering No kept the stored texts, so the edit starts again from the stored keyword before
    // the answer is Yes.
    selectRows(tree(window, "listView_Keywords"), {"Montseny"});
    window.cmd_Editar_Click();
    box(window, "txt_Nom_Keyword", 2).setText(QStringLiteral("Montseny range"));
    m_dialogs->enqueue(MessageAnswer::Yes);
    window.cmd_Guardar_Keyword_Click();
    EXPECT_EQ(keywords(3), QStringList {"2:Montseny/Montseny/Montseny range"});
    // Editar and Borrar are on, which they are only with a keyword chosen: the saved one stays
    // selected in the list.
    EXPECT_EQ(buttons(window), QStringLiteral("1110110"));
}

// A keyword stored with texts longer than the boxes take typed (an import's, say): edited in one
// language, the others are stored whole; the one edited, shortened, is stored as shortened.
TEST_F(ThesaurusWindowTest, AKeywordsLongTextsAreStoredWholeUnlessShortened)
{
    frm_Manteniment_Thesaurus window;
    list(window, 3, 2);
    window.cmd_Alta_Click();
    QList<QLineEdit *> boxes;
    // Counts the line edits that limit typing. Exactly three are expected in the window, one for
    // each text of a keyword.
    for (QLineEdit *line : window.findChildren<QLineEdit *>()) {
        if (platform::typingLimit(*line) > 0)
            boxes << line;
    }
    ASSERT_EQ(boxes.size(), 3);
    for (int i = 0; i < 3; ++i)
        box(window, "txt_Nom_Keyword", i).setText(QStringLiteral("Montseny %1").arg(i));
    window.cmd_Guardar_Keyword_Click();
    // Gives the long text that belongs to each short one. The loop below writes the long texts
    // itself, so a round does not depend on what the round before stored.
    const QHash<QString, QString> stored = lengthenStored(
        db(), {QStringLiteral("Montseny 0"), QStringLiteral("Montseny 1"), QStringLiteral("Montseny 2")});
    ASSERT_EQ(stored.size(), 3);
    const QString catalan = stored.value(QStringLiteral("Montseny 0"));

    for (int edited = 0; edited < 3; ++edited) {
        SCOPED_TRACE(edited);
        QStringList texts;
        for (int i = 0; i < 3; ++i)
            texts << stored.value(QStringLiteral("Montseny %1").arg(i));
        db().execute(QStringLiteral("UPDATE KEYWORDLIST SET KEYWORD = ?, KEYWORD_SP = ?, KEYWORD_EN = ? "
                                    "WHERE CITATION_ID = 3"),
            {texts[0], texts[1], texts[2]});
        // The row was changed behind the window's back, so it has to be listed again before it can
        // be chosen by its long text.
        window.cmd_Actualitzar_Llistat_KW_Click();
        selectRows(tree(window, "listView_Keywords"), {catalan});
        window.cmd_Editar_Click();
        // The boxes have to show the stored text whole, although it is longer than they let a user
        // type.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(box(window, "txt_Nom_Keyword", i).text(), texts[i]);
        QLineEdit &shortened = box(window, "txt_Nom_Keyword", edited);
        // Backspace with the cursor at 300 deletes the character at index 299, which is what
        // remove(299, 1) does to the expected text. The stored texts must have at least 300
        // characters for the two to agree. A key event is sent rather than setText, so that the
        // box meets it as a user's edit.
        shortened.setCursorPosition(300);
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(&shortened, &back);
        texts[edited].remove(299, 1);
        window.cmd_Guardar_Keyword_Click();
        EXPECT_EQ(keywords(3), QStringList {QStringLiteral("2:") + texts.join(u'/')});
    }
}

// Esc ends a keyword being added or edited as its Cancel does, with nothing stored and the window
// open; with nothing under way it leaves the window.
TEST_F(ThesaurusWindowTest, EscEndsTheKeywordUnderWayBeforeItLeavesTheWindow)
{
    frm_Manteniment_Thesaurus window;
    window.show();
    list(window, 3, 2);
    window.cmd_Alta_Click();
    for (int i = 0; i < 3; ++i)
        box(window, "txt_Nom_Keyword", i).setText(QStringLiteral("Montseny"));
    window.cmd_Guardar_Keyword_Click();
    const QStringList stored = keywords(3);
    ASSERT_EQ(stored.size(), 1);
    // Sends Esc to where the focus is, as a keyboard would; a widget that does not take the key
    // passes it on to its parents, up to the window. Without a focused widget the window gets it
    // directly.
    const auto esc = [&] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window.focusWidget() ? window.focusWidget() : &window, &key);
    };
    const struct {
        const char *what;
        std::function<void()> begin;
    } kUnderWay[] = {
        {"adding", [&] { window.cmd_Alta_Click(); }},
        {"editing",
            [&] {
                selectRows(tree(window, "listView_Keywords"), {QStringLiteral("Montseny")});
                window.cmd_Editar_Click();
            }},
    };
    for (const auto &underWay : kUnderWay) {
        underWay.begin();
        // The focus is put in the box being edited, so Esc starts its way there and not at a
        // button.
        box(window, "txt_Nom_Keyword", 0).setFocus();
        box(window, "txt_Nom_Keyword", 0).setText(QStringLiteral("Tibidabo"));
        // Esc asks about the typed keyword; the user gives it up.
        m_dialogs->enqueue(platform::MessageAnswer::No);
        esc();
        EXPECT_TRUE(window.isVisible()) << underWay.what;
        EXPECT_FALSE(button(window, "cmd_Guardar_Keyword").isEnabled()) << underWay.what;
        // The typed text has to be gone from the box as well, besides not being stored.
        EXPECT_NE(box(window, "txt_Nom_Keyword", 0).text(), QStringLiteral("Tibidabo")) << underWay.what;
        EXPECT_EQ(keywords(3), stored) << underWay.what;
    }
    // The same key with nothing being added or edited, and with no answer queued, closes the
    // window.
    esc();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ThesaurusWindowTest, DeletingWithNoRowChosenAsksNothing)
{
    frm_Manteniment_Thesaurus window;
    list(window, 1, 5);
    // Called directly, since the button is off while no row is chosen and a click would not reach
    // the handler.
    window.cmd_Borrar_Click();
    EXPECT_EQ(
        m_dialogs->shown().last().text, textosIdioma().Item(QStringLiteral("frm_Manteniment_Thesaurus.escullKeyword")));
    // messages() does not hold popups, so the notice above does not count here and an empty list
    // means that no question was asked.
    EXPECT_TRUE(m_dialogs->messages().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE CITATION_ID = 1")), 12);
}

TEST_F(ThesaurusWindowTest, AThesaurusInUseIsKeptAndAnotherIsDeleted)
{
    frm_Manteniment_Thesaurus window;
    // Keyword 13 belongs to thesaurus 2, and this one use is enough to keep the whole thesaurus
    // with its 19 keywords.
    useKeyword(13);
    choose(combo(window, "cmb_Manteniment_KW_Thesaurus"), 2);
    m_dialogs->enqueue(MessageAnswer::Yes); // Yes to a question, should one come first
    window.cmd_BorrarTesurus_Click();
    ASSERT_EQ(m_dialogs->messages().size(), 1);
    EXPECT_EQ(m_dialogs->messages().last().text,
        messageText("llista.usatPerRegistres").arg(combo(window, "cmb_Manteniment_KW_Thesaurus").currentText()));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE CITATION_ID = 2")), 19);

    list(window, 1, 5);
    m_dialogs->enqueue(MessageAnswer::Yes);
    window.cmd_BorrarTesurus_Click();
    // The deletion takes the keywords, the thesaurus's own row and its item in the combo, and
    // leaves the tab as it was when opened: nothing chosen, nothing listed, adding off.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE CITATION_ID = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE ID = 1")), 0);
    EXPECT_EQ(combo(window, "cmb_Manteniment_KW_Thesaurus").findData(1), -1);
    EXPECT_EQ(combo(window, "cmb_Manteniment_KW_Thesaurus").currentIndex(), -1);
    EXPECT_EQ(tree(window, "listView_Keywords").topLevelItemCount(), 0);
    EXPECT_EQ(buttons(window), QStringLiteral("0000110"));
    EXPECT_EQ(m_dialogs->shown().last().seconds, 1);
}

TEST_F(ThesaurusWindowTest, WithoutCatalanTheEditRowsReadSpanishEnglishCatalan)
{
    for (const bool catalan : {true, false}) {
        SCOPED_TRACE(catalan);
        frm_Manteniment_Thesaurus::setEnvironment({catalan, {}});
        frm_Manteniment_Thesaurus window;
        window.show();
        QList<int> tops;
        for (int i = 0; i < 3; ++i)
            tops << box(window, "txt_Nom_Keyword", i).y();
        if (catalan)
            EXPECT_TRUE(tops[0] < tops[1] && tops[1] < tops[2]);
        else
            EXPECT_TRUE(tops[1] < tops[2] && tops[2] < tops[0]);
    }
}

TEST_F(ThesaurusWindowTest, HelpOpensTheThesaurusPageAndASecondaryConnectionStillWrites)
{
    QString shown;
    // The callback writes to a local of this test, so it must not be called after the test's end;
    // TearDown removes it.
    frm_Manteniment_Thesaurus::setEnvironment({true, [&](const QString &topic) { shown = topic; }});
    // Set before the window is built, so the keyword below is added with the flag on from the
    // start.
    m_globals->connexioSecundaria = true;
    frm_Manteniment_Thesaurus window;
    window.cmd_Ajuda_Click();
    EXPECT_EQ(shown, QStringLiteral("html/tesaurus.htm"));
    list(window, 3, 4);
    window.cmd_Alta_Click();
    for (int i = 0; i < 3; ++i)
        box(window, "txt_Nom_Keyword", i).setText(QStringLiteral("1714"));
    window.cmd_Guardar_Keyword_Click();
    EXPECT_EQ(keywords(3), QStringList {"4:1714/1714/1714"});
}

// Every limited box of the window takes what the user makes of a long value up to its length.
TEST_F(ThesaurusWindowTest, EveryLimitedBoxTakesEditsUpToTheLengthItWasGiven)
{
    frm_Manteniment_Thesaurus window;
    list(window, 3, 2);
    // The keyword boxes take input only while a keyword is added or edited, so one is begun before
    // the boxes are tried.
    window.cmd_Alta_Click();
    window.show();
    // The helper returns how many boxes it edited. The three are those of the keyword; a lower
    // count would mean that one was passed over.
    EXPECT_EQ(test::editEveryLimitedBox(window), 3);
}

// The window is titled by what it does, in the interface language.
TEST_F(ThesaurusWindowTest, TheTitleNamesTheWindowInTheInterfaceLanguage)
{
    const auto restore = qScopeGuard([] { useInterfaceLanguage(QStringLiteral("CA")); });
    const struct {
        const char *interface;
        const char *title;
    } kTitles[]
        = {{"CA", "Manteniment tesaurus"}, {"ES", "Mantenimiento de tesauros"}, {"EN", "Thesaurus maintenance"}};
    // The language is set before each window is built, so the titles checked are those a window
    // opens with.
    for (const auto &title : kTitles) {
        useInterfaceLanguage(QString::fromLatin1(title.interface));
        frm_Manteniment_Thesaurus window;
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(title.title)) << title.interface;
    }
}

// A keyword, or a thesaurus, that the open editor's record or a stored metaset uses is refused
// before any question, the refusal in the interface language naming the keyword in it; the keywords
// chosen with it that nothing uses are asked about and deleted.
TEST_F(ThesaurusWindowTest, WhatIsUsedIsRefusedFirstAndNamedInTheInterfaceLanguage)
{
    // Both settings are shared by the whole test program, and a check left in place would make
    // keywords look used in later tests.
    const auto restore = qScopeGuard([] {
        Funcions_Manteniment_Thesaurus::setKeywordHeldByEditor({});
        useInterfaceLanguage(QStringLiteral("CA"));
    });
    // Each entry puts one cause of use in place for keyword 1 and names the message expected for
    // it. The other keyword differs between the two entries because a round ends by deleting it.
    const struct {
        const char *what;
        std::function<void(ThesaurusWindowTest &)> use;
        const char *refusal;
        const char *other; // a keyword nothing uses, chosen with the used one
    } kUses[] = {
        {"the open editor's record",
            [](ThesaurusWindowTest &) {
                Funcions_Manteniment_Thesaurus::setKeywordHeldByEditor([](qint64 id) { return id == 1; });
            },
            "llista.usatAlEditor", "aire"},
        {"a stored metaset", [](ThesaurusWindowTest &test) { test.useKeyword(1); }, "llista.usatPerRegistres", "bosc"},
    };
    const struct {
        const char *interface;
        const char *name;
    } kInterfaces[] = {{"CA", "aigua"}, {"ES", "agua"}, {"EN", "water"}};
    for (const auto &use : kUses) {
        SCOPED_TRACE(use.what);
        // Both causes are taken away before one is put in place, so a refusal can come only from
        // the cause of this round.
        Funcions_Manteniment_Thesaurus::setKeywordHeldByEditor({});
        db().execute(QStringLiteral("DELETE FROM KEYWORDS"));
        use.use(*this);
        // Counted anew in each round, since the round before has deleted one keyword of this
        // thesaurus.
        const qint64 keywords = count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE CITATION_ID = 1"));
        for (const auto &interface : kInterfaces) {
            SCOPED_TRACE(interface.interface);
            const QString langid = QString::fromLatin1(interface.interface);
            useInterfaceLanguage(langid);
            frm_Manteniment_Thesaurus window;
            list(window, 1, 5);
            // The row is picked by its Catalan text in every language, while the refusal uses the
            // interface's: in Spanish the row aigua has to be refused as agua.
            selectRows(tree(window, "listView_Keywords"), {"aigua"});
            m_dialogs->clear();
            m_dialogs->enqueue(MessageAnswer::Yes); // Yes to a question, should one come first
            window.cmd_Borrar_Click();
            // One message means the refusal alone. Had a question come, the queued Yes would have
            // deleted the keyword and the count below would show it.
            ASSERT_EQ(m_dialogs->messages().size(), 1);
            EXPECT_EQ(m_dialogs->messages().first().text,
                messageText(use.refusal, langid).arg(QString::fromUtf8(interface.name)));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE ID = 1")), 1);

            m_dialogs->clear();
            m_dialogs->enqueue(MessageAnswer::Yes);
            // The same use also holds the thesaurus, and this time the refusal names the thesaurus
            // as the combo shows it, not the keyword.
            window.cmd_BorrarTesurus_Click();
            ASSERT_EQ(m_dialogs->messages().size(), 1);
            EXPECT_EQ(m_dialogs->messages().first().text,
                messageText(use.refusal, langid).arg(combo(window, "cmb_Manteniment_KW_Thesaurus").currentText()));
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE CITATION_ID = 1")), keywords);
        }

        // Chosen with keywords nothing uses: the refusal names the used one, the question the others.
        useInterfaceLanguage(QStringLiteral("CA"));
        frm_Manteniment_Thesaurus window;
        list(window, 1, 5);
        const QString others = QString::fromLatin1(use.other);
        selectRows(tree(window, "listView_Keywords"), {"aigua", others});
        m_dialogs->clear();
        // The answers are used in the order the dialogs come, so the one for the refusal is queued
        // before the one for the question.
        m_dialogs->enqueue(MessageAnswer::Ok); // the refusal
        m_dialogs->enqueue(MessageAnswer::Yes); // the question
        window.cmd_Borrar_Click();
        ASSERT_EQ(m_dialogs->messages().size(), 2);
        EXPECT_EQ(m_dialogs->messages().first().text, messageText(use.refusal).arg(QStringLiteral("aigua")));
        EXPECT_FALSE(m_dialogs->messages().last().text.contains(QStringLiteral("aigua")));
        EXPECT_TRUE(m_dialogs->messages().last().text.contains(others));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE ID = 1")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE KEYWORD = ?"), {others}), 0);
        // Leaving out a used keyword is no failure, so the report box stays empty.
        EXPECT_TRUE(child<QPlainTextEdit>(window, QStringLiteral("txt_Debug"))->toPlainText().isEmpty());
    }
}

// Several used keywords refused together are named each as itself, quoted on its own, with the
// plural: a name holding a comma does not read as two, nor two names as one place.
TEST_F(ThesaurusWindowTest, SeveralUsedKeywordsAreNamedEachAsItselfWithThePlural)
{
    const auto restore = qScopeGuard([] {
        Funcions_Manteniment_Thesaurus::setKeywordHeldByEditor({});
        useInterfaceLanguage(QStringLiteral("CA"));
    });
    QList<qint64> places;
    for (const QStringList &names : {QStringList {"Comtat de Lakeland", "Condado de Lakeland", "Lakeland County"},
             QStringList {"Minnesota", "Minnesota", "Minnesota"}}) {
        // SelectMax is asked again after each insert, because the row just added changes the ID it
        // gives.
        places << m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("KEYWORDLIST"));
        db().execute(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, "
                                    "KEYWORD_EN) VALUES (?, 1, 5, ?, ?, ?)"),
            {places.last(), names[0], names[1], names[2]});
    }
    // For stored metasets the whole sentence is written out, so its wording is tested as well; for
    // the editor only the list of names is, and the sentence comes from the message texts. Each
    // name has its own quotation marks, « » in Catalan and Spanish and straight ones in English.
    const struct {
        const char *interface;
        const char *stored; // the refusal when stored metasets use both
        const char *names; // as the refusal of the open editor names them
    } kInterfaces[] = {
        {"CA", "No es poden eliminar «Comtat de Lakeland», «Minnesota»: hi ha metadades desades que els fan servir.",
            "«Comtat de Lakeland», «Minnesota»"},
        {"ES", "No se pueden eliminar «Condado de Lakeland», «Minnesota»: hay metadatos guardados que los usan.",
            "«Condado de Lakeland», «Minnesota»"},
        {"EN", "\"Lakeland County\", \"Minnesota\" cannot be deleted: stored metasets use them.",
            "\"Lakeland County\", \"Minnesota\""},
    };
    // Stored metasets go first because no check for the editor is set yet. In the other order that
    // check would still answer during the round for stored metasets, and would have to be removed
    // first.
    for (const bool byEditor : {false, true}) {
        SCOPED_TRACE(byEditor ? "the open editor's record" : "stored metasets");
        db().execute(QStringLiteral("DELETE FROM KEYWORDS"));
        // The check takes its own copy of places, and the other branch adds one use for each of
        // the two keywords.
        if (byEditor)
            Funcions_Manteniment_Thesaurus::setKeywordHeldByEditor([places](qint64 id) { return places.contains(id); });
        else
            for (const qint64 place : places)
                useKeyword(place);
        for (const auto &interface : kInterfaces) {
            SCOPED_TRACE(interface.interface);
            const QString langid = QString::fromLatin1(interface.interface);
            useInterfaceLanguage(langid);
            frm_Manteniment_Thesaurus window;
            list(window, 1, 5);
            window.show();
            QTreeWidget &keywords = tree(window, "listView_Keywords");
            // A plain click selects its row alone, and a click with Ctrl adds to the selection. So
            // the first matching row is clicked plain and the second with Ctrl, whichever of the
            // two the list shows first.
            Qt::KeyboardModifiers modifiers = Qt::NoModifier;
            for (int i = 0; i < keywords.topLevelItemCount(); ++i) {
                const QTreeWidgetItem *row = keywords.topLevelItem(i);
                if (row->text(0) != QLatin1String("Comtat de Lakeland") && row->text(0) != QLatin1String("Minnesota"))
                    continue;
                clickRow(keywords, i, modifiers);
                modifiers = Qt::ControlModifier;
            }
            // Makes sure that both clicks counted; with one row selected the refusal would be the
            // singular one.
            ASSERT_EQ(keywords.selectedItems().size(), 2);
            m_dialogs->clear();
            QTest::mouseClick(&button(window, "cmd_Borrar"), Qt::LeftButton);
            // One refusal covers both keywords. As no unused keyword is chosen with them, no
            // question follows, and so no answer is queued.
            ASSERT_EQ(m_dialogs->messages().size(), 1);
            EXPECT_EQ(m_dialogs->messages().first().text,
                byEditor ? messageText("llista.usatsAlEditor", langid).arg(QString::fromUtf8(interface.names))
                         : QString::fromUtf8(interface.stored));
            // Both rows have to survive each refusal, also because the next language and the
            // second cause use them again.
            EXPECT_EQ(
                count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE ID IN (?, ?)"), {places[0], places[1]}),
                2);
        }
    }
}

} // namespace

} // namespace kelmo::test
