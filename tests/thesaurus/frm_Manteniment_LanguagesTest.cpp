/*
 * Drives the window that maintains the list of languages, by calling its slots or sending it key
 * events, and checks its boxes, its dialogs and the "LANGUAGE" table. A test picks a row or starts
 * a new one, fills the four boxes, then saves or deletes. Dialogs are answered from a queue, so an
 * answer must be queued before the action that asks. The last tests cover the layout with long
 * names and the refusals for languages in use. The interface language and the editor callback
 * outlive a window, so tests that change them put them back.
 */
#include "thesaurus/frm_Manteniment_Languages.h"

#include "ThesaurusFixture.h"
#include "app/WindowTexts.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/isoCodeList.h"
#include "support/InterfaceLanguage.h"
#include "thesaurus/DataLanguages.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTreeWidget>

namespace kelmo::test {
namespace {

using platform::MessageAnswer;

// Finds the window's controls by object name, so renaming one in the window breaks these helpers
// while they still compile.
class LanguageWindowTest : public ThesaurusTest {
protected:
    // The name must belong to an existing QLineEdit, because the result of findChild is
    // dereferenced at once.
    static QLineEdit &box(QWidget &w, const char *name) { return *w.findChild<QLineEdit *>(QString::fromLatin1(name)); }
    static QTreeWidget &languages(QWidget &w)
    {
        return *w.findChild<QTreeWidget *>(QStringLiteral("listView_languages"));
    }

    // The order is code, Catalan, Spanish, English, the same as the columns of the list.
    static void fill(QWidget &w, const QString &code, const QString &ca, const QString &es, const QString &en)
    {
        box(w, "txt_codi").setText(code);
        box(w, "txt_ca").setText(ca);
        box(w, "txt_es").setText(es);
        box(w, "txt_en").setText(en);
    }

    // Setting the current item from code is not a mouse click, so the click slot is called by hand
    // afterwards. The code must be in the list: without a match, the slot runs on whatever was
    // selected before.
    static void choose(frm_Manteniment_Languages &w, const QString &code)
    {
        QTreeWidget &list = languages(w);
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            if (list.topLevelItem(i)->text(0) == code) {
                list.setCurrentItem(list.topLevelItem(i));
                list.topLevelItem(i)->setSelected(true);
            }
        }
        w.listView_languages_Click();
    }

    // Joins the seven columns with bars, NULL showing as an empty cell. A row that exists gives at
    // least six bars, so an empty result means there is no such row.
    QString row(qint64 id)
    {
        platform::Cursor r
            = db().query(QStringLiteral("SELECT DEF, DEF_CA, DEF_SP, NAME_CA, NAME_SP, NAME, ONLYFORDATA "
                                        "FROM \"LANGUAGE\" WHERE ID = ?"),
                {id});
        if (!r.next())
            return {};
        QStringList cells;
        for (int i = 0; i < 7; ++i)
            cells << r.value(i).toString();
        return cells.join(QLatin1Char('|'));
    }

    // Links the language to a metadata identification, which is what makes the window treat it as
    // used by stored metasets.
    void useLanguage(qint64 id)
    {
        db().execute(
            QStringLiteral("INSERT INTO LANGUAGE_MD_DATAIDENTIFICATION (DATAIDENT_ID, LANGUAGE_ID) VALUES (1, ?)"),
            {id});
    }
};

// Each save must stop at the first check that fails and show one message. The first case breaks
// two rules, an empty Spanish name and a one-letter code, and the missing name wins. "EN" and
// "ITALIÀ" show that codes and names are compared without regard to case, accented letters
// included.
TEST_F(LanguageWindowTest, SaveChecksComeInOrder)
{
    // Language 4 is French, the one edited in the case of a language in use.
    useLanguage(4);
    const struct {
        const char *name;
        const char *choose; // a listed language being edited, or a new one
        QStringList boxes;
        QString refusal;
    } cases[] = {
        {"a name missing before a bad code", nullptr, {"e", "x", "", "x"}, uiText("frm_Language.faltanDatos")},
        {"one letter", nullptr, {"e", "x", "x", "x"}, uiText("frm_Language.codiIncorrecte")},
        {"three letters", nullptr, {"eng", "x", "x", "x"}, uiText("frm_Language.codiIncorrecte")},
        {"pasted digits", nullptr, {"e1", "x", "x", "x"}, uiText("frm_Language.codiIncorrecte")},
        {"a metadata language's code", nullptr, {"EN", "x", "x", "x"}, uiText("frm_Language.jaExisteix")},
        {"a language in use changed", "fr", {"fr", "Francès", "Francés", "French (France)"},
            messageText("llista.canviUsatPerRegistres").arg(QStringLiteral("Francès"))},
        {"another row's Catalan name", nullptr, {"xx", "ITALIÀ", "x", "x"}, uiText("frm_Language.nomRepetit")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        frm_Manteniment_Languages window;
        if (c.choose)
            choose(window, QString::fromLatin1(c.choose));
        else
            window.cmd_afegir_Click();
        fill(window, c.boxes[0], c.boxes[1], c.boxes[2], c.boxes[3]);
        // The row count catches an unwanted insert, and the two rows catch an unwanted change to
        // French (4) or Italian (5).
        const QString before
            = row(4) + row(5) + QString::number(count(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\"")));
        m_dialogs->clear();
        window.cmd_ok_Click();
        ASSERT_EQ(m_dialogs->messages().size(), 1);
        EXPECT_EQ(m_dialogs->messages().last().text, c.refusal);
        EXPECT_EQ(
            row(4) + row(5) + QString::number(count(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\""))), before);
    }
}

TEST_F(LanguageWindowTest, InsertsEditsAndDeletesAndTheListsFollowOnClosing)
{
    // The ID that the next inserted language will get, read before the window inserts it.
    const qint64 next = m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("\"LANGUAGE\""));
    {
        frm_Manteniment_Languages window;
        EXPECT_FALSE(window.findChild<QPushButton *>(QStringLiteral("cmd_eliminar"))->isEnabled());
        window.cmd_afegir_Click();
        fill(window, QStringLiteral("LA"), QStringLiteral("Llatí d'Occitània"), QStringLiteral("Latín"),
            QStringLiteral("Latin"));
        window.cmd_ok_Click();
        // The code is typed as "LA" but stored in lower case, and it fills the three DEF columns.
        // The final 1 is ONLYFORDATA.
        EXPECT_EQ(row(next), QStringLiteral("la|la|la|Llatí d'Occitània|Latín|Latin|1"));
        // After an insert the window goes on editing the new row. Without this ID the second save
        // would add another row instead of changing this one.
        EXPECT_EQ(window.idIdioma(), QString::number(next));
        // Saved again, the same row changes.
        box(window, "txt_en").setText(QStringLiteral("Latin (Occitania)"));
        window.cmd_ok_Click();
        EXPECT_EQ(row(next), QStringLiteral("la|la|la|Llatí d'Occitània|Latín|Latin (Occitania)|1"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\" WHERE DEF = 'la'")), 1);

        // Puts Italian in use: its deletion must end in a single refusal, with no question before
        // it.
        useLanguage(5);
        choose(window, QStringLiteral("it"));
        m_dialogs->clear();
        window.cmd_eliminar_Click();
        EXPECT_EQ(m_dialogs->messages().size(), 1);
        EXPECT_EQ(
            m_dialogs->messages().last().text, messageText("llista.usatPerRegistres").arg(QStringLiteral("Italià")));
        EXPECT_FALSE(row(5).isEmpty());

        choose(window, QStringLiteral("de"));
        // The question is answered while cmd_eliminar_Click runs, so the Yes has to be waiting
        // already.
        m_dialogs->enqueue(MessageAnswer::Yes);
        window.cmd_eliminar_Click();
        EXPECT_TRUE(row(6).isEmpty());
        // With its row deleted the window edits nothing, so the ID is cleared and Delete is off
        // again.
        EXPECT_TRUE(window.idIdioma().isEmpty());
        EXPECT_FALSE(window.findChild<QPushButton *>(QStringLiteral("cmd_eliminar"))->isEnabled());
        window.close();
    }
    // Read after the window has closed, when the shared code lists must reflect the table: Latin
    // has come in and German has gone.
    QStringList data;
    for (const CodeElementPtr &e : m_globals->languageDataCode->items())
        data << e->definition;
    EXPECT_TRUE(data.contains(QStringLiteral("la")));
    EXPECT_FALSE(data.contains(QStringLiteral("de")));
    // The list of metadata languages keeps its three entries, because the new language is for data
    // only.
    EXPECT_EQ(m_globals->languageCode->Count(), 3);
}

// The row the keyboard highlights is the row chosen, as a click chooses it: its texts fill the edit
// area, and Delete, after a question that names it in the interface language, deletes it.
// The window opens with no row chosen: none is drawn highlighted, the edit area is empty and Delete
// is off, until the user chooses a row; the first key then reaches the first row and shows it.
TEST_F(LanguageWindowTest, OpensWithNoRowHighlightedUntilOneIsChosen)
{
    frm_Manteniment_Languages window;
    // Shown before the checks, since showing a window can move the focus and, with it, the current
    // row.
    window.show();
    QTreeWidget &list = languages(window);
    ASSERT_GT(list.topLevelItemCount(), 0);
    EXPECT_EQ(list.currentItem(), nullptr);
    EXPECT_TRUE(list.selectedItems().isEmpty());
    EXPECT_TRUE(box(window, "txt_codi").text().isEmpty());
    EXPECT_FALSE(window.findChild<QPushButton *>(QStringLiteral("cmd_eliminar"))->isEnabled());

    list.setFocus();
    // sendEvent delivers the key before it returns, so the result can be checked on the next line.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(&list, &press);
    // From no row at all, Down has to land on the first row and not skip to the second.
    ASSERT_EQ(list.currentItem(), list.topLevelItem(0));
    EXPECT_TRUE(list.topLevelItem(0)->isSelected());
    EXPECT_EQ(box(window, "txt_codi").text(), list.topLevelItem(0)->text(0));
    EXPECT_TRUE(window.findChild<QPushButton *>(QStringLiteral("cmd_eliminar"))->isEnabled());
}

TEST_F(LanguageWindowTest, TheRowReachedByTheKeyboardIsTheOneEditedAndDeleted)
{
    const struct {
        const char *name;
        Qt::Key key;
        const char *interface;
        // The list column that holds the name in the interface language: 1 is Catalan and 3 is
        // English, after the code in column 0.
        int nameColumn;
    } cases[] = {
        {"End after a click", Qt::Key_End, "CA", 1},
        {"Down after a click", Qt::Key_Down, "EN", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        useInterfaceLanguage(QString::fromLatin1(c.interface));
        frm_Manteniment_Languages window;
        window.show();
        QTreeWidget &list = languages(window);
        // Each case deletes one language from the same table, so the second starts with a shorter
        // list.
        ASSERT_GT(list.topLevelItemCount(), 2);
        choose(window, list.topLevelItem(0)->text(0));
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QCoreApplication::sendEvent(&list, &press);
        const QTreeWidgetItem *highlighted = list.currentItem();
        ASSERT_TRUE(highlighted && highlighted != list.topLevelItem(0));
        const QString code = highlighted->text(0);
        // The row's key is the ID followed by K, so "6K" gives 6.
        const qint64 id = highlighted->data(0, Qt::UserRole).toString().remove(QLatin1Char('K')).toLongLong();
        EXPECT_EQ(window.idIdioma(), QString::number(id));
        EXPECT_EQ(box(window, "txt_codi").text(), code);
        EXPECT_EQ(box(window, "txt_en").text(), highlighted->text(3));
        // Put together before the deletion, like the code and the ID above, because the
        // highlighted item may no longer exist once its row is deleted.
        const QString question = uiText("frm_Language.eliminar").arg(highlighted->text(c.nameColumn), code);

        m_dialogs->clear();
        m_dialogs->enqueue(MessageAnswer::Yes);
        window.findChild<QPushButton *>(QStringLiteral("cmd_eliminar"))->click();
        ASSERT_FALSE(m_dialogs->messages().isEmpty());
        EXPECT_EQ(m_dialogs->messages().first().text, question);
        EXPECT_TRUE(row(id).isEmpty());
        // The row clicked first must still have its record: the deletion goes by the highlighted
        // row and not by the last click.
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\" WHERE DEF = ?"), {list.topLevelItem(0)->text(0)}),
            1);
    }
    useInterfaceLanguage(QStringLiteral("CA"));
}

// A name longer than any listed, once saved, widens the window at once: the list keeps beside the
// edit panel, every column whole while the screen has room for it; the window, placed at the screen's right edge, is moved back
// within the screen.
TEST_F(LanguageWindowTest, SavingALongerNameWidensTheWindowAtOnce)
{
    frm_Manteniment_Languages window;
    window.show();
    // Lets the pending layout and move events take effect; without this the sizes read below could
    // be out of date.
    QCoreApplication::processEvents();
    const QRect area = window.screen()->availableGeometry();
    // QRect::right() is one less than the true edge, hence the 1. On an area 1600 wide starting at
    // 0, right() is 1599, and a frame 600 wide goes to x = 1000, touching the edge exactly.
    window.move(area.right() + 1 - window.frameGeometry().width(), area.top() + 100);
    QCoreApplication::processEvents();
    // The starting state must be good: window on screen, list clear of the panel and no cell cut.
    // Otherwise the checks after saving would prove nothing.
    ASSERT_EQ(offScreen(window), QString());
    const int before = window.width();
    QTreeWidget &list = languages(window);
    const QWidget &panel = *window.findChild<QWidget *>(QStringLiteral("frm_edicio"));
    ASSERT_LE(list.geometry().right(), panel.geometry().left());
    ASSERT_EQ(cutCells(list), QStringList());

    window.cmd_afegir_Click();
    fill(window, QStringLiteral("la"), QStringLiteral("Llatí medieval de les cancelleries de la Corona d'Aragó"),
        QStringLiteral("Latín medieval de las cancillerías de la Corona de Aragón"),
        QStringLiteral("Medieval Latin of the chanceries of the Crown of Aragon"));
    window.cmd_ok_Click();
    QCoreApplication::processEvents();
    // Growing from the right edge would push the window off the screen, so it must have been moved
    // left as well as widened.
    EXPECT_GT(window.width(), before);
    EXPECT_EQ(offScreen(window), QString());
    EXPECT_LE(list.geometry().right(), panel.geometry().left()) << "the list runs under the edit panel";
    EXPECT_EQ(cutCells(list), QStringList());
    EXPECT_EQ(coveredControls(window), QStringList());
}

// Names too long for the screen keep the window within it, its Save and Close in reach: the columns
// share the list, each cut name shown from its start with the whole name as its tip.
TEST_F(LanguageWindowTest, NamesLongerThanTheScreenKeepTheWindowWithinIt)
{
    const struct {
        const char *name;
        int ca, es, en;
    } cases[] = {
        {"82 characters in Catalan and Spanish", 82, 82, 10},
        {"150 characters in every language", 150, 150, 150},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Repeats a 19-character phrase until the name is long enough, then cuts it to the exact
        // length. "Llengua" grows from 7 to 83 in four steps and is cut to 82.
        const auto longName = [](const char *start, int length) {
            QString name = QString::fromUtf8(start);
            while (name.size() < length)
                name += QStringLiteral(" de les valls altes");
            return name.left(length);
        };
        frm_Manteniment_Languages window;
        window.show();
        QCoreApplication::processEvents();
        window.cmd_afegir_Click();
        fill(window, QStringLiteral("lx"), longName("Llengua", c.ca), longName("Lengua", c.es),
            longName("Language", c.en));
        window.cmd_ok_Click();
        QCoreApplication::processEvents();
        const QRect area = window.screen()->availableGeometry();
        // The name lengths are meant for a screen of this size. On a larger one the names might
        // fit, and the test would no longer cover cut columns.
        ASSERT_EQ(area.size(), QSize(1600, 1000));
        EXPECT_EQ(offScreen(window), QString());
        for (const char *button : {"cmd_ok", "cmd_Sortir", "cmd_eliminar"}) {
            const auto *shown = window.findChild<QPushButton *>(QString::fromLatin1(button));
            // Mapped to screen coordinates, as the available area is given in those and the
            // button's own position is relative to its parent.
            EXPECT_TRUE(area.contains(QRect(shown->mapToGlobal(QPoint(0, 0)), shown->size()))) << button;
        }
        QTreeWidget &list = languages(window);
        const QWidget &panel = *window.findChild<QWidget *>(QStringLiteral("frm_edicio"));
        EXPECT_LE(list.geometry().right(), panel.geometry().left()) << "the list runs under the edit panel";
        QStringList tipped;
        // Cells that are cut but carry a tip go into tipped and are not returned as faults. The
        // list must appear there, which proves that names really were cut.
        EXPECT_EQ(cutCells(list, &tipped), QStringList());
        EXPECT_TRUE(tipped.contains(QStringLiteral("listView_languages")));
        EXPECT_EQ(coveredControls(window), QStringList());
        // The language saved stays highlighted: it is the one the window edits.
        ASSERT_TRUE(list.currentItem());
        EXPECT_EQ(list.currentItem()->text(0), QStringLiteral("lx"));
        // Removes the language so that the next case can add the same code as a new one.
        db().execute(QStringLiteral("DELETE FROM \"LANGUAGE\" WHERE DEF = 'lx'"));
    }
}

// A language in use is neither changed nor deleted, and the refusal says why: the open editor's
// record uses it, or stored metasets do; in the interface language, naming the language in it, and
// without a question first.
TEST_F(LanguageWindowTest, InUseRefusalsSayTheirReasonInTheInterfaceLanguageWithoutAskingFirst)
{
    useLanguage(5);
    // Stands in for the open editor, which here holds German (6), while Italian (5) is used by
    // stored metasets. Each language thus has one reason for refusal.
    DataLanguages::setHeldByEditor([](qint64 id) { return id == 6; });
    // Runs on every way out of the test, including a failed ASSERT, so that later tests do not
    // inherit the callback or the last interface language.
    const auto restore = qScopeGuard([] {
        DataLanguages::setHeldByEditor({});
        useInterfaceLanguage(QStringLiteral("CA"));
    });
    // The name expected in the message for each interface language; it has to change together with
    // the text around it.
    const struct {
        const char *interface;
        const char *italian;
        const char *german;
    } kInterfaces[] = {{"CA", "Italià", "Alemany"}, {"ES", "Italiano", "Alemán"}, {"EN", "Italian", "German"}};
    const struct {
        const char *what;
        const char *code;
        bool byEditor;
        bool rename;
        const char *told;
    } kCases[] = {
        {"renaming one stored metasets use", "it", false, true, "llista.canviUsatPerRegistres"},
        {"deleting one stored metasets use", "it", false, false, "llista.usatPerRegistres"},
        {"renaming one the open editor uses", "de", true, true, "llista.canviUsatAlEditor"},
        {"deleting one the open editor uses", "de", true, false, "llista.usatAlEditor"},
    };
    for (const auto &interface : kInterfaces) {
        const QString langid = QString::fromLatin1(interface.interface);
        useInterfaceLanguage(langid);
        for (const auto &c : kCases) {
            SCOPED_TRACE(std::string(interface.interface) + ": " + c.what);
            const qint64 id = c.byEditor ? 6 : 5;
            const QString before = row(id);
            // A new window for each case, opened after the language is set, so that a refused
            // change still in the boxes does not carry over.
            frm_Manteniment_Languages window;
            choose(window, QString::fromLatin1(c.code));
            m_dialogs->clear();
            m_dialogs->enqueue(MessageAnswer::Yes); // Yes to a question, should one come first
            if (c.rename) {
                box(window, "txt_en").setText(QStringLiteral("Renamed"));
                window.cmd_ok_Click();
            } else {
                window.cmd_eliminar_Click();
            }
            const QString name = QString::fromUtf8(c.byEditor ? interface.german : interface.italian);
            // Exactly one message, so the refusal came without a question; a question would have
            // taken the queued Yes and been recorded as well.
            ASSERT_EQ(m_dialogs->messages().size(), 1);
            EXPECT_EQ(m_dialogs->messages().first().text, messageText(c.told, langid).arg(name));
            EXPECT_EQ(row(id), before);
        }
    }
}

} // namespace
} // namespace kelmo::test
