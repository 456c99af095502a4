/*
 * Types a change into the language or the thesaurus window, leaves it unsaved, and then tries the
 * ways a user could move off it. Each test loops over ways and, where a question is expected, over
 * answers; it queues the answer first, acts on the window, then compares the question, the
 * database, the boxes and the chosen row. The passes of one test share a database, so what one
 * pass saves is still there in the next, and stored values are read afresh in each. Answers must
 * be queued before the action, since the dialog is answered while the action runs.
 */
#include "ThesaurusFixture.h"
#include "core/LanguageTexts.h"
#include "support/UserInput.h"
#include "thesaurus/frm_Manteniment_Languages.h"
#include "thesaurus/frm_Manteniment_Thesaurus.h"

#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

namespace kelmo::test {
namespace {

using platform::MessageAnswer;

// Where the user's way leads once the edit under way is settled.
enum class Goes { ToOtherRow, ToNoRow, ToNewRow, Leaves };

// The name only labels the trace. The action is chosen by the entry's place in kWays, and goes
// says what to expect once the answer is Yes or No.
struct Way {
    const char *name;
    Goes goes;
};

// The order is tied to the switch in the data language test: entry 0 is case 0, and so on, with
// Esc, entry 6, as the default. An entry added or moved here needs the same change there.
const Way kWays[] = {
    {"a click on another row", Goes::ToOtherRow},
    {"a click under the rows", Goes::ToNoRow},
    {"a Ctrl+click on the chosen row", Goes::ToNoRow},
    {"Add", Goes::ToNewRow},
    {"Close", Goes::Leaves},
    {"the close box", Goes::Leaves},
    {"Esc", Goes::Leaves},
};

// The place of an answer also matters: the test of new languages derives a distinct code from it.
const struct {
    const char *name;
    MessageAnswer answer;
} kAnswers[] = {{"Save", MessageAnswer::Yes}, {"Discard", MessageAnswer::No}, {"Cancel", MessageAnswer::Cancel}};

class EditUnderWayTest : public ThesaurusTest {
protected:
    template<class T> static T &child(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return *found;
    }
    // click() does nothing on a disabled button, so a press that has no effect may mean that the
    // command was off.
    static void press(QWidget &w, const char *button) { child<QPushButton>(w, button).click(); }

    // The values come in the order of the boxes: code, Catalan, Spanish, English. An id without a
    // row gives an empty list, so callers that index the result need an id that is stored.
    QStringList storedLanguage(const QString &id)
    {
        platform::Cursor row
            = db().query(QStringLiteral("SELECT DEF, NAME_CA, NAME_SP, NAME FROM \"LANGUAGE\" WHERE ID = ?"), {id.toLongLong()});
        return row.next() ? QStringList {row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                                row.value(3).toString()}
                          : QStringList();
    }
    // Catalan, Spanish and English, the order of the boxes txt_Nom_Keyword_0 to 2.
    QStringList storedKeyword(const QString &id)
    {
        platform::Cursor row = db().query(
            QStringLiteral("SELECT KEYWORD, KEYWORD_SP, KEYWORD_EN FROM KEYWORDLIST WHERE ID = ?"), {id.toLongLong()});
        return row.next() ? QStringList {row.value(0).toString(), row.value(1).toString(), row.value(2).toString()}
                          : QStringList();
    }

    // The questions asked about an edit under way: Save, Discard or Cancel.
    QStringList questions() const
    {
        QStringList asked;
        for (const auto &shown : m_dialogs->messages()) {
            // The set of buttons tells these questions from other boxes. The warning about a
            // keyword in use is shown with other buttons and so is not counted.
            if (shown.buttons == platform::MessageButtons::YesNoCancel)
                asked << shown.text;
        }
        return asked;
    }
};

// A language's name typed and not stored is asked about by every way that would drop it, in the
// user's language and naming the language; the database holds what was answered and the window
// goes where the user went, or stays as it was.
TEST_F(EditUnderWayTest, ADataLanguageTypedAndNotStoredIsSavedDroppedOrKeptAsAnswered)
{
    // Seven ways by three answers give 21 passes, each with a new window.
    for (const Way &way : kWays) {
        for (const auto &answer : kAnswers) {
            SCOPED_TRACE(std::string(way.name) + ", " + answer.name);
            auto window = std::make_unique<frm_Manteniment_Languages>();
            window->show();
            auto &list = child<QTreeWidget>(*window, "listView_languages");
            auto &english = child<QLineEdit>(*window, "txt_en");
            clickRow(list, 0);
            const QString a = window->idIdioma();
            const QStringList storedA = storedLanguage(a);
            // Read before the edit, while the rows are still as first listed. The item holds the
            // id with a K at its end, "7K" for id 7, while idIdioma() gives the bare id.
            const QString b = list.topLevelItem(1)->data(0, Qt::UserRole).toString().remove(QLatin1Char('K'));
            const qint64 languages = count(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\""));
            QTest::keyClicks(&english, QStringLiteral(" bis"));
            // What the boxes should hold now: only the English name, the last value, has changed.
            const QStringList typed {storedA[0], storedA[1], storedA[2], storedA[3] + QStringLiteral(" bis")};
            // Cleared before the click on the same row, so that a question wrongly asked by it
            // would be seen. The answer is queued only after that check, so this click cannot use
            // it up.
            m_dialogs->clear();
            // A click on the row being edited chooses it again: nothing changes and nothing is asked.
            clickRow(list, 0);
            EXPECT_EQ(english.text(), typed[3]);
            EXPECT_TRUE(m_dialogs->messages().isEmpty());
            m_dialogs->enqueue(answer.answer);

            // The place is worked out from the address of way, which therefore has to be a
            // reference into kWays and not a copy.
            switch (int(&way - kWays)) {
            case 0:
                clickRow(list, 1);
                break;
            case 1:
                ASSERT_TRUE(clickUnderRows(list));
                break;
            case 2:
                // With Ctrl held, a click on a selected row deselects it, which is a way of
                // choosing no row.
                clickRow(list, 0, Qt::ControlModifier);
                break;
            case 3:
                press(*window, "cmd_afegir");
                break;
            case 4:
                press(*window, "cmd_Sortir");
                break;
            case 5:
                window->close();
                break;
            default:
                pressKey(english, Qt::Key_Escape);
            }

            // An assertion that ends the test, because first() below needs a question to be there.
            ASSERT_EQ(questions().size(), 1);
            // The question names the language by its stored Catalan name, value 1, which this edit
            // has not touched.
            EXPECT_TRUE(questions().first().contains(storedA[1])) << questions().first().toStdString();
            EXPECT_TRUE(questions().first().contains(QStringLiteral("no s'han desat")));
            // Yes stores the typed values in the row that was being edited. The unchanged count
            // below shows that no row was added instead.
            EXPECT_EQ(storedLanguage(a), answer.answer == MessageAnswer::Yes ? typed : storedA);
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\"")), languages);
            // A function rather than a value, so the boxes are read after the answer has taken
            // effect.
            const auto shown = [&] {
                return QStringList {child<QLineEdit>(*window, "txt_codi").text(),
                    child<QLineEdit>(*window, "txt_ca").text(), child<QLineEdit>(*window, "txt_es").text(),
                    english.text()};
            };
            // Cancel is checked alike for every way: window, id, typed text and the row marked in
            // the list all stay. The row is checked apart from the id because the click itself may
            // have moved the selection. The continue skips the checks of where the way leads, as
            // it was not taken.
            if (answer.answer == MessageAnswer::Cancel) {
                EXPECT_TRUE(window->isVisible());
                EXPECT_EQ(window->idIdioma(), a);
                EXPECT_EQ(shown(), typed);
                EXPECT_EQ(list.currentItem() && list.currentItem()->isSelected()
                        ? list.currentItem()->data(0, Qt::UserRole).toString()
                        : QString(),
                    a + QLatin1Char('K'));
                continue;
            }
            // Reached only after Yes or No: both let the user go on, and they differ only in what
            // was stored.
            switch (way.goes) {
            case Goes::ToOtherRow:
                EXPECT_EQ(window->idIdioma(), b);
                EXPECT_EQ(shown(), storedLanguage(b));
                break;
            case Goes::ToNoRow:
            case Goes::ToNewRow:
                // No row and a new row both show four empty boxes and no id. They differ in
                // whether the boxes accept typing: after Add they do, with no row chosen they do
                // not.
                EXPECT_TRUE(window->idIdioma().isEmpty());
                EXPECT_EQ(shown(), QStringList(4, QString()));
                EXPECT_EQ(english.isEnabled(), way.goes == Goes::ToNewRow);
                break;
            case Goes::Leaves:
                EXPECT_FALSE(window->isVisible());
                break;
            }
        }
    }
}

// A whole new language typed after Add is stored, dropped or kept as answered when another row is
// chosen or the window is closed.
TEST_F(EditUnderWayTest, ANewDataLanguageTypedAfterAddIsSavedDroppedOrKeptAsAnswered)
{
    for (const bool closing : {false, true}) {
        for (const auto &answer : kAnswers) {
            SCOPED_TRACE(std::string(closing ? "Close" : "a click on a row") + ", " + answer.name);
            auto window = std::make_unique<frm_Manteniment_Languages>();
            window->show();
            auto &list = child<QTreeWidget>(*window, "listView_languages");
            const qint64 languages = count(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\""));
            press(*window, "cmd_afegir");
            const char *boxes[] = {"txt_codi", "txt_ca", "txt_es", "txt_en"};
            // Gives each pass its own code: a click on a row uses "za", "zb" and "zc" for Save,
            // Discard and Cancel, and Close uses "zd", "ze" and "zf". A language saved by an
            // earlier pass then cannot be counted as this one.
            const QString code = QStringLiteral("z") + QChar(u'a' + int(&answer - kAnswers) + (closing ? 3 : 0));
            const QStringList typed {code, QStringLiteral("Nou ") + code, QStringLiteral("Nuevo ") + code,
                QStringLiteral("New ") + code};
            for (int i = 0; i < 4; ++i)
                QTest::keyClicks(&child<QLineEdit>(*window, boxes[i]), typed[i]);
            // Add has already been pressed, so the one question counted below comes from leaving
            // and not from Add.
            m_dialogs->clear();
            m_dialogs->enqueue(answer.answer);
            if (closing)
                press(*window, "cmd_Sortir");
            else
                clickRow(list, 0);

            ASSERT_EQ(questions().size(), 1);
            EXPECT_TRUE(questions().first().contains(typed[1])) << questions().first().toStdString();
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\"")),
                languages + (answer.answer == MessageAnswer::Yes ? 1 : 0));
            // All four columns must match in one row, so a language stored with its names swapped
            // would not count.
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\" WHERE DEF = ? AND NAME_CA = ? AND "
                                           "NAME_SP = ? AND NAME = ?"),
                          {typed[0], typed[1], typed[2], typed[3]}),
                answer.answer == MessageAnswer::Yes ? 1 : 0);
            // A click on a row leaves the window open whatever is answered; Close leaves it open
            // only on Cancel.
            EXPECT_EQ(window->isVisible(), !closing || answer.answer == MessageAnswer::Cancel);
            if (answer.answer == MessageAnswer::Cancel) {
                // After Cancel the language is still a new one: it has no id and the list marks no
                // row, although the user clicked on one.
                EXPECT_TRUE(window->idIdioma().isEmpty());
                EXPECT_EQ(child<QLineEdit>(*window, "txt_en").text(), typed[3]);
                EXPECT_FALSE(list.selectionModel()->hasSelection());
            } else if (!closing) {
                // The first row is read now and not before the click, since a saved language may
                // have changed which row comes first.
                EXPECT_EQ(window->idIdioma(),
                    list.topLevelItem(0) ? list.topLevelItem(0)->data(0, Qt::UserRole).toString().remove(QLatin1Char('K'))
                                         : QString());
            }
        }
    }
}

// The thesaurus window locks its list while a keyword is edited: a click on a row or under the
// rows and a Ctrl+click choose nothing and drop nothing, and Add and Delete are off. Close, the
// close box and Esc ask about a typed change and do what was answered: Esc ends the edit, as the
// keyword's Cancel does, and leaves the window open.
TEST_F(EditUnderWayTest, AKeywordTypedAndNotStoredIsLockedInOrAskedAboutByEveryWayOut)
{
    // Opens the window with the keywords of one thesaurus and type listed, both picked by the data
    // of their entries. The caller owns the window, and each pass opens its own.
    const auto open = [&] {
        auto window = std::make_unique<frm_Manteniment_Thesaurus>();
        window->show();
        QComboBox &thesauri = child<QComboBox>(*window, "cmb_Manteniment_KW_Thesaurus");
        QComboBox &types = child<QComboBox>(*window, "cmb_Manteniment_KW_Tipus");
        thesauri.setCurrentIndex(thesauri.findData(1));
        types.setCurrentIndex(types.findData(5));
        window->cmb_Manteniment_KW_Click();
        press(*window, "cmd_Actualitzar_Llistat_KW");
        return window;
    };
    // Gives the id only if the current row is also selected, so a row that a Ctrl+click deselected
    // counts as none.
    const auto chosenKey = [](const QTreeWidget &list) {
        const QTreeWidgetItem *row = list.currentItem();
        return row && row->isSelected() ? row->data(0, Qt::UserRole).toString().remove(QLatin1Char('K')) : QString();
    };
    // leaves marks the ways that ask about the edit, closes those that also shut the window. Esc
    // has the first without the second, as it ends the edit only. The order is tied to the chain
    // of at below.
    const struct {
        const char *name;
        bool leaves;
        bool closes;
    } ways[] = {{"a click on another row", false, false}, {"a click under the rows", false, false},
        {"a Ctrl+click on the chosen row", false, false}, {"Close", true, true}, {"the close box", true, true},
        {"Esc", true, false}};
    for (const auto &way : ways) {
        for (const auto &answer : kAnswers) {
            // A way the lock blocks asks nothing, so one pass is enough. It runs under Cancel
            // because the results expected of Cancel, typed text kept, edit going on and nothing
            // stored, are also those of a blocked click. That makes 3 passes for the blocked ways
            // and 9 for the others.
            if (!way.leaves && answer.answer != MessageAnswer::Cancel)
                continue;
            SCOPED_TRACE(std::string(way.name) + ", " + answer.name);
            auto window = open();
            auto &list = child<QTreeWidget>(*window, "listView_Keywords");
            clickRow(list, 0);
            const QString a = chosenKey(list);
            ASSERT_FALSE(a.isEmpty());
            const QStringList stored = storedKeyword(a);
            press(*window, "cmd_Editar");
            auto &english = child<QLineEdit>(*window, "txt_Nom_Keyword_2");
            QTest::keyClicks(&english, QStringLiteral(" bis"));
            const QStringList typed {stored[0], stored[1], stored[2] + QStringLiteral(" bis")};
            EXPECT_FALSE(child<QPushButton>(*window, "cmd_Alta").isEnabled());
            EXPECT_FALSE(child<QPushButton>(*window, "cmd_Borrar").isEnabled());
            EXPECT_FALSE(child<QPushButton>(*window, "cmd_BorrarTesurus").isEnabled());
            m_dialogs->clear();
            // Queued only where a question is expected, so no answer is left over for a later box.
            if (way.leaves)
                m_dialogs->enqueue(answer.answer);

            const int at = int(&way - ways);
            if (at == 0)
                clickRow(list, 1);
            else if (at == 1)
                clickUnderRows(list);
            else if (at == 2)
                clickRow(list, 0, Qt::ControlModifier);
            else if (at == 3)
                press(*window, "cmd_Sortir");
            else if (at == 4)
                window->close();
            else
                pressKey(english, Qt::Key_Escape);

            EXPECT_EQ(questions().size(), way.leaves ? 1 : 0);
            if (way.leaves) {
                EXPECT_TRUE(questions().first().contains(stored[0])) << questions().first().toStdString();
            }
            EXPECT_EQ(storedKeyword(a), answer.answer == MessageAnswer::Yes ? typed : stored);
            // Holds in every pass, also once the window has closed: closing hides it, and the
            // controls can be read until the pointer is released.
            EXPECT_EQ(chosenKey(list), a);
            const QStringList shown {child<QLineEdit>(*window, "txt_Nom_Keyword_0").text(),
                child<QLineEdit>(*window, "txt_Nom_Keyword_1").text(), english.text()};
            // On Yes or No, Close and the close box hide the window while Esc leaves it open. On
            // Cancel it stays open by any way.
            EXPECT_EQ(window->isVisible(), answer.answer == MessageAnswer::Cancel || !way.closes);
            EXPECT_EQ(english.isEnabled(), answer.answer == MessageAnswer::Cancel) << "whether the edit is under way";
            // Only No puts the stored texts back. After Yes the typed texts are the stored ones,
            // and after Cancel they are still being edited.
            EXPECT_EQ(shown, answer.answer == MessageAnswer::No ? stored : typed);
        }
    }
}

// A keyword that a metaset uses asks before its edit is stored; a No there is a Cancel of the save,
// by whatever way the save was asked for (Save, or Yes to the question of Close, the close box or
// Esc): the window stays, the edit goes on with the text as typed, and nothing is stored.
TEST_F(EditUnderWayTest, ASaveDeclinedForAKeywordInUseKeepsTheEditAsTyped)
{
    // asksToLeave marks the ways that first ask about the unsaved edit and only then, after a Yes,
    // come to the warning about use. Save goes straight to the warning.
    const struct {
        const char *name;
        bool asksToLeave;
    } ways[] = {{"Save", false}, {"Close", true}, {"the close box", true}, {"Esc", true}};
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        auto window = std::make_unique<frm_Manteniment_Thesaurus>();
        window->show();
        QComboBox &thesauri = child<QComboBox>(*window, "cmb_Manteniment_KW_Thesaurus");
        QComboBox &types = child<QComboBox>(*window, "cmb_Manteniment_KW_Tipus");
        thesauri.setCurrentIndex(thesauri.findData(1));
        types.setCurrentIndex(types.findData(5));
        window->cmb_Manteniment_KW_Click();
        press(*window, "cmd_Actualitzar_Llistat_KW");
        auto &list = child<QTreeWidget>(*window, "listView_Keywords");
        clickRow(list, 0);
        const QString id = list.currentItem()->data(0, Qt::UserRole).toString().remove(QLatin1Char('K'));
        // Puts the keyword to use by linking it to a DATAIDENT row, which is what makes the save
        // ask. It has to be done before the save is tried.
        db().execute(QStringLiteral("INSERT INTO KEYWORDS (ID, DATAIDENT_ID, KEYWORDLIS_ID) VALUES (?, 1, ?)"),
            {m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("KEYWORDS")), id.toLongLong()});
        const QStringList stored = storedKeyword(id);
        QTest::mouseClick(&child<QPushButton>(*window, "cmd_Editar"), Qt::LeftButton);
        auto &catalan = child<QLineEdit>(*window, "txt_Nom_Keyword_0");
        catalan.setFocus();
        // Moves the caret to the end and drops any selection, so the typing adds to the keyword
        // instead of replacing it.
        QTest::keyClick(&catalan, Qt::Key_End);
        QTest::keyClicks(&catalan, QStringLiteral(" riera"));
        const QString typed = stored[0] + QStringLiteral(" riera");
        m_dialogs->clear();
        // Answers are used in the order queued. A way that leaves needs Yes to save the edit and
        // then No to the warning; Save needs the No alone.
        if (way.asksToLeave)
            m_dialogs->enqueue(MessageAnswer::Yes);
        m_dialogs->enqueue(MessageAnswer::No);

        switch (int(&way - ways)) {
        case 0:
            QTest::mouseClick(&child<QPushButton>(*window, "cmd_Guardar_Keyword"), Qt::LeftButton);
            break;
        case 1:
            QTest::mouseClick(&child<QPushButton>(*window, "cmd_Sortir"), Qt::LeftButton);
            break;
        case 2:
            window->close();
            break;
        default:
            pressKey(catalan, Qt::Key_Escape);
        }

        // Counts only the question about leaving. The warning is checked apart, as the last
        // message shown.
        EXPECT_EQ(questions().size(), way.asksToLeave ? 1 : 0);
        EXPECT_TRUE(m_dialogs->messages().last().text.contains(
            textosIdioma().Item(QStringLiteral("frm_Manteniment_Thesaurus.AdvertirUtilitzat"))));
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(catalan.isEnabled()) << "whether the edit goes on";
        EXPECT_EQ(catalan.text(), typed);
        // Although the first answer was Yes, the No that followed left the database as it was.
        EXPECT_EQ(storedKeyword(id), stored);

        // The edit still under way is stored once the question is answered Yes.
        m_dialogs->clear();
        // Shows that the declined save left a usable edit: the same button now stores the typed
        // Catalan text, leaves the other two languages alone and ends the edit. The stored keyword
        // therefore grows with the passes, from "x" to "x riera" and then "x riera riera" if the
        // same row stays first, which is why stored is read in each pass.
        m_dialogs->enqueue(MessageAnswer::Yes);
        QTest::mouseClick(&child<QPushButton>(*window, "cmd_Guardar_Keyword"), Qt::LeftButton);
        EXPECT_EQ(storedKeyword(id), (QStringList {typed, stored[1], stored[2]}));
        EXPECT_FALSE(catalan.isEnabled());
    }
}

} // namespace
} // namespace kelmo::test
