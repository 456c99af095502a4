/*
 * Exercises the keyword picker, which shows the entries of a thesaurus beside the keywords that
 * the current record holds for one type. The tests fill the record with hold, open the picker, act
 * on either list and then compare heldIds, the list lines, the counters and the recorded messages.
 * Entries come from the test database, which several tests alter by SQL, before opening the picker
 * or while it is open, to see whether it follows. The order of the record's keywords matters
 * throughout, because lines are removed by position.
 */
#include "dialogs/frm_MD_Keywords.h"

#include "KeywordsFixture.h"
#include "core/MessageTexts.h"
#include "support/InterfaceLanguage.h"
#include "support/RowWindowWalk.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

namespace kelmo::test {
namespace {

// The key has been handled by the time this returns, so visibility can be checked straight away.
void pressKey(QWidget *target, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

using platform::MessageAnswer;
using Kind = platform::ScriptedDialogs::Kind;

// Positions counted from 0, as Form_Inicialitza takes them. The type ids in the database and in
// hold are one higher: Place is 1 here and type 2 there, Theme is 4 and type 5.
constexpr int Place = 1;
constexpr int Theme = 4;

class KeywordPickerTest : public KeywordsTest {
protected:
    // The picker for the type, shown, so that its first activation has filled it.
    std::unique_ptr<frm_MD_Keywords> open(int typeIndex)
    {
        auto picker = std::make_unique<frm_MD_Keywords>();
        // Must come before show, because the lists are filled on activation and depend on the
        // type.
        picker->Form_Inicialitza(typeIndex);
        picker->show();
        return picker;
    }

    // The name has to be that of a widget in the picker: the list and label helpers dereference
    // the result. A missing one is reported by name first.
    template<class T> static T *child(QWidget &w, const char *name)
    {
        T *found = w.findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    static QListWidget &thesaurusList(QWidget &w) { return *child<QListWidget>(w, "lst_KeywordsGlobal"); }
    static QListWidget &metasetList(QWidget &w) { return *child<QListWidget>(w, "lst_KeywordsMetaset"); }
    static QString label(QWidget &w, const char *name) { return child<QLabel>(w, name)->text(); }

    static QStringList comboItems(QWidget &w)
    {
        auto *combo = child<QComboBox>(w, "cb_Thesaurus");
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    // Picks the first line with each text, so it cannot reach the second of two equal lines;
    // selectRows is for that. The assertion leaves just this helper, not the calling test.
    static void select(QListWidget &list, const QStringList &texts)
    {
        list.clearSelection();
        for (const QString &text : texts) {
            const QList<QListWidgetItem *> found = list.findItems(text, Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty()) << text.toStdString();
            found.first()->setSelected(true);
        }
    }

    // By position, for lines that are empty or share their text with another. The rows must exist.
    static void selectRows(QListWidget &list, std::initializer_list<int> rows)
    {
        list.clearSelection();
        for (int row : rows)
            list.item(row)->setSelected(true);
    }

    // Sorted, because selectedItems promises no particular order.
    QStringList selectedTexts(QListWidget &list) const
    {
        QStringList texts;
        for (const QListWidgetItem *item : list.selectedItems())
            texts << item->text();
        texts.sort();
        return texts;
    }
};

// Runs the same record through three metaset languages. An entry with no text in the language is
// shown in brackets with a text it does have, as "[Segre]" in Catalan.
TEST_F(KeywordPickerTest, ShowsTheThesauriOfTheTypeAndTheirEntriesInTheMetasetLanguageWithBracketedFallbacks)
{
    const struct {
        const char *language;
        QStringList thesauri;
        QString caption;
        QStringList rivers;
    } cases[] = {
        // The caption names the type in the interface language (Catalan here), whatever the metaset's.
        {"ca", {"Divisions administratives de Catalunya", "Rius"},
            "Paraules clau de tipus Lloc al tesaurus:", {"[Segre]", "Ebre", "Llobregat", "Ter"}},
        {"es", {"Divisiones administrativas de Cataluña", "Ríos"},
            "Paraules clau de tipus Lloc al tesaurus:", {"[Llobregat]", "Ebro", "Segre", "Ter"}},
        {"en", {"Administrative divisions of Catalonia", "Rivers"},
            "Paraules clau de tipus Lloc al tesaurus:", {"[Ebre]", "[Segre]", "Llobregat river", "Ter"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        useLanguage(c.language);
        // Id 203 before 32, so an order by id would show up in the last check of this test.
        hold(2, {203, 32});
        auto picker = open(Place);
        EXPECT_EQ(comboItems(*picker), c.thesauri);
        EXPECT_EQ(label(*picker, "lblCaptionListKeywordsThesaurus"), c.caption);
        EXPECT_EQ(thesaurusList(*picker).count(), 5); // Catalonia and its four provinces
        child<QComboBox>(*picker, "cb_Thesaurus")->setCurrentIndex(1);
        // The expected order puts the bracketed entries ahead of the plain ones.
        EXPECT_EQ(lines(thesaurusList(*picker)), c.rivers);
        EXPECT_EQ(label(*picker, "lblNumKeywords"), QStringLiteral("4 paraules clau al tesaurus"));
        // The record's keywords keep their stored texts, in their order.
        EXPECT_EQ(metasetList(*picker).count(), 2);
        EXPECT_EQ(label(*picker, "lblNumKeywordsMetaset"), QStringLiteral("2 paraules clau a la metadada"));
    }
    // The language is still English from the last case. The record's line for 203 is empty, with
    // no bracketed fallback, unlike the thesaurus entries. The picker is a temporary that lasts
    // until its lines have been copied.
    EXPECT_EQ(lines(metasetList(*open(Place))), (QStringList {"", "Catalonia"}));
}

TEST_F(KeywordPickerTest, ATypeWithoutThesaurusShowsOnlyTheRecordsKeywords)
{
    hold(1, {1});
    auto picker = open(0);
    EXPECT_TRUE(comboItems(*picker).isEmpty());
    EXPECT_EQ(thesaurusList(*picker).count(), 0);
    // With no thesaurus to load, the counter keeps its initial loading text.
    EXPECT_EQ(label(*picker, "lblNumKeywords"), QStringLiteral("Carregant la llista de paraules clau..."));
    EXPECT_EQ(lines(metasetList(*picker)), QStringList {"aigua"});
    // One keyword takes the singular form of the counter.
    EXPECT_EQ(label(*picker, "lblNumKeywordsMetaset"), QStringLiteral("1 paraula clau a la metadada"));
}

TEST_F(KeywordPickerTest, EscClosesAsCancelAndNoButtonIsTheDefault)
{
    auto picker = open(Theme);
    // QDialog would press a default or auto-default button on Return, so staying open here goes
    // together with the check of the buttons below.
    pressKey(picker.get(), Qt::Key_Return);
    EXPECT_TRUE(picker->isVisible());
    pressKey(picker.get(), Qt::Key_Escape);
    EXPECT_FALSE(picker->isVisible());
    for (const QPushButton *button : picker->findChildren<QPushButton *>())
        EXPECT_FALSE(button->isDefault() || button->autoDefault()) << button->objectName().toStdString();
}

TEST_F(KeywordPickerTest, AddingAppendsNewEntriesAndNamesTheOnesTheRecordHolds)
{
    hold(5, {1});
    auto picker = open(Theme);
    QListWidget &thesaurus = thesaurusList(*picker);

    // "aigua" is held already, so of the three just ids 4 and 6 are new. One duplicate does not
    // stop the others from being added, and the message names it in the singular.
    select(thesaurus, {"aigua", "bosc", "clima"});
    picker->bAddKeyword_Click();
    EXPECT_EQ(heldIds(5), (QStringList {"1", "4", "6"}));
    EXPECT_EQ(lines(metasetList(*picker)), (QStringList {"aigua", "bosc", "clima"}));
    EXPECT_EQ(label(*picker, "lblNumKeywordsMetaset"), QStringLiteral("3 paraules clau a la metadada"));
    // The selection in the thesaurus survives the addition.
    EXPECT_EQ(selectedTexts(thesaurus), (QStringList {"aigua", "bosc", "clima"}));
    ASSERT_EQ(m_dialogs->messages().size(), 1);
    EXPECT_EQ(m_dialogs->messages().last().text,
        QStringLiteral(
            "La paraula clau: \n      -->aigua\nja apareix a la metadada La resta s'han afegit correctament"));

    m_dialogs->clear();
    // Both are held now, so nothing is added and the message changes to the plural and to the
    // ending that says so.
    select(thesaurus, {"aigua", "bosc"});
    picker->bAddKeyword_Click();
    EXPECT_EQ(heldIds(5), (QStringList {"1", "4", "6"}));
    ASSERT_EQ(m_dialogs->messages().size(), 1);
    EXPECT_EQ(m_dialogs->messages().last().text,
        QStringLiteral("Les seguents paraules clau: \n      -->aigua\n      -->bosc\nja apareixen a la metadada Res a "
                       "afegir."));

    m_dialogs->clear();
    select(thesaurus, {"sòl"});
    picker->bAddKeyword_Click();
    // The new id 3 goes to the end, after 6: the record keeps the order of addition and is not
    // sorted.
    EXPECT_EQ(heldIds(5), (QStringList {"1", "4", "6", "3"}));
    // An addition without duplicates is silent.
    EXPECT_TRUE(m_dialogs->shown().isEmpty());

    thesaurus.clearSelection();
    picker->bAddKeyword_Click();
    ASSERT_EQ(m_dialogs->shown().size(), 1);
    // An empty selection gives a popup and leaves the record alone.
    EXPECT_EQ(m_dialogs->shown().last().kind, Kind::Popup);
    EXPECT_EQ(m_dialogs->shown().last().text, QStringLiteral("Cap paraula clau seleccionada."));
    EXPECT_EQ(heldIds(5).size(), 4);
}

TEST_F(KeywordPickerTest, TheDuplicateMessageNamesTwentyOneEntriesThenEtc)
{
    QString rows;
    // Makes 25 entries, e00 to e24, of type 3. The number is padded to two digits so that their
    // order as text is also their numeric order.
    for (int i = 0; i < 25; ++i)
        rows
            += QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) "
                              "VALUES (%1, 20, 3, 'e%2', 'e%2', 'e%2');")
                   .arg(300 + i)
                   .arg(i, 2, 10, QLatin1Char('0'));
    db().executeScript(rows);
    // Position 2 stands for type 3, the one given to the new entries.
    auto picker = open(2);
    child<QComboBox>(*picker, "cb_Thesaurus")->setCurrentIndex(0);
    thesaurusList(*picker).selectAll();
    // The first call puts the whole thesaurus in the record, and its messages are dropped. The
    // second call then finds nothing but duplicates.
    picker->bAddKeyword_Click();
    m_dialogs->clear();
    picker->bAddKeyword_Click();
    ASSERT_EQ(m_dialogs->messages().size(), 1);
    const QStringList named = m_dialogs->messages().last().text.split(QLatin1Char('\n'));
    // One heading line, 21 names, the "etc..." line and the closing line: 24 in all.
    ASSERT_EQ(named.size(), 1 + 21 + 1 + 1);
    // The names run from index 1 to 21. The last is e19, the twentieth of the new entries, so one
    // other entry of the thesaurus is named before it.
    EXPECT_EQ(named[21], QStringLiteral("      -->e19"));
    EXPECT_EQ(named[22], QStringLiteral("etc..."));
    EXPECT_TRUE(named[23].endsWith(QStringLiteral(" Res a afegir.")));
}

TEST_F(KeywordPickerTest, RemovingTakesTheSelectedLinesByPositionAfterTheQuestion)
{
    // A second entry with the text "aigua", so the record can hold two equal lines that differ by
    // id alone.
    db().execute(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, "
                                "KEYWORD_EN) VALUES (211, 20, 5, 'aigua', 'agua', 'water')"));
    hold(5, {1, 202, 211, 2});
    auto picker = open(Theme);
    QListWidget &metaset = metasetList(*picker);
    ASSERT_EQ(lines(metaset), (QStringList {"aigua", "", "aigua", "aire"}));

    // Row 1 is the empty line, id 202, and row 2 the second "aigua", id 211. Looking lines up by
    // text would find id 1 instead.
    selectRows(metaset, {1, 2});
    m_dialogs->enqueue(MessageAnswer::No);
    picker->bRemoveKeyword_Click();
    EXPECT_EQ(m_dialogs->messages().last().text,
        QStringLiteral("Confirma eliminar les 2 paraules clau?\n      -->\n      -->aigua"));
    EXPECT_EQ(heldIds(5), (QStringList {"1", "202", "211", "2"}));

    // The empty line and the second of two equal texts go.
    m_dialogs->enqueue(MessageAnswer::Yes);
    // The rows are still selected after the No, so this call asks about the same two keywords.
    picker->bRemoveKeyword_Click();
    EXPECT_EQ(heldIds(5), (QStringList {"1", "2"}));
    EXPECT_EQ(lines(metaset), (QStringList {"aigua", "aire"}));
    EXPECT_TRUE(metaset.selectedItems().isEmpty());
    EXPECT_EQ(label(*picker, "lblNumKeywordsMetaset"), QStringLiteral("2 paraules clau a la metadada"));

    // The rows have moved up since the removal: row 1 is now "aire", id 2. A single keyword gets
    // the singular question.
    selectRows(metaset, {1});
    m_dialogs->enqueue(MessageAnswer::Yes);
    picker->bRemoveKeyword_Click();
    EXPECT_EQ(m_dialogs->messages().last().text, QStringLiteral("Confirma eliminar la paraula clau?\n      -->aire"));
    EXPECT_EQ(heldIds(5), QStringList {"1"});

    m_dialogs->clear();
    metaset.clearSelection();
    // With no line selected there is a notice instead of a question, and the record keeps its
    // keyword.
    picker->bRemoveKeyword_Click();
    ASSERT_EQ(m_dialogs->shown().size(), 1);
    EXPECT_EQ(m_dialogs->shown().last().text, QStringLiteral("Cap paraula clau seleccionada"));
    EXPECT_EQ(heldIds(5), QStringList {"1"});
}

// A keyword of the user thesaurus that stored metasets use is not deleted, and the refusal, in
// the interface language and naming the keyword in it, comes without a question first.
TEST_F(KeywordPickerTest, DeletingAnEntryStoredMetasetsUseIsRefusedWithoutAskingFirst)
{
    // Citation 3 is the thesaurus listed as "Altres", chosen below by its text.
    db().execute(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, "
                                "KEYWORD_EN) VALUES (300, 3, 5, 'riu', 'río', 'river')"));
    // This row is what makes the entry count as used by a stored metaset.
    db().execute(QStringLiteral("INSERT INTO KEYWORDS (DATAIDENT_ID, KEYWORDLIS_ID) VALUES (1, 300)"));
    // Puts Catalan back even when an assertion leaves the test early, since the tests that follow
    // expect Catalan texts.
    const auto restore = qScopeGuard([] { useInterfaceLanguage(QStringLiteral("CA")); });
    const struct {
        const char *interface;
        const char *name;
    } kInterfaces[] = {{"CA", "riu"}, {"ES", "río"}, {"EN", "river"}};
    for (const auto &interface : kInterfaces) {
        SCOPED_TRACE(interface.interface);
        const QString langid = QString::fromLatin1(interface.interface);
        useInterfaceLanguage(langid);
        auto picker = open(Theme);
        auto *thesauri = child<QComboBox>(*picker, "cb_Thesaurus");
        thesauri->setCurrentIndex(thesauri->findText(QStringLiteral("Altres")));
        QListWidget &entries = thesaurusList(*picker);
        // Looked up as "riu" in all three passes, because the list follows the metaset's language.
        // The interface language decides the refusal's text and the name in it.
        const QList<QListWidgetItem *> found = entries.findItems(QStringLiteral("riu"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        entries.clearSelection();
        entries.setCurrentItem(found.first());
        m_dialogs->clear();
        m_dialogs->enqueue(MessageAnswer::Yes); // Yes to a question, should one come first
        picker->bBaixaKeyword_Click();
        ASSERT_EQ(m_dialogs->messages().size(), 1);
        EXPECT_EQ(m_dialogs->messages().first().text,
            messageText("llista.usatPerRegistres", langid).arg(QString::fromUtf8(interface.name)));
        // The entry must still be in the database, even with a Yes waiting.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE ID = 300")).toInt(), 1);
    }
}

// The record's keyword list as one of the lists with commands on a chosen row: row A clicked, row B
// reached by the keyboard, and Remove takes B after a question that names it.
TEST_F(KeywordPickerTest, RemoveActsOnTheLineTheKeyboardChose)
{
    // Declared outside the description because open creates the picker and the other functions
    // reach it by reference. They can be called once open has run.
    std::unique_ptr<frm_MD_Keywords> picker;
    const RowWindow keywords {
        .name = "record keywords",
        .open =
            [&] {
                hold(5, {1, 2, 3});
                picker = open(Theme);
            },
        .list = [&] { return &metasetList(*picker); },
        .key =
            [&] {
                // A line counts as chosen when it is both current and selected. Its row gives the
                // id, which relies on the list and the record having the same order.
                const QListWidget &list = metasetList(*picker);
                const QListWidgetItem *line = list.currentItem();
                return line && line->isSelected() ? heldIds(5).value(list.row(line)) : QString();
            },
        .stored =
            [&](const QString &key) {
                // Looked up by id in the record itself; an empty list means that the keyword is
                // gone.
                const KeywordPtr held = keywordsOfType(5)->getbyId(key.toLongLong());
                return held ? QStringList {held->keyword} : QStringList();
            },
        .remove = [&] { picker->bRemoveKeyword_Click(); },
        .count = [&] { return qint64(keywordsOfType(5)->Count()); },
    };
    walkRowWindow(keywords, *m_dialogs);
}

// The record mixes keywords of two thesauri, so dropping some of them shows whether the rest keep
// their places. Ids 13 and 14 belong to citation 2, which the last case moves to another type.
TEST_F(KeywordPickerTest, ResynchronisingFollowsTheStoredThesauriAndKeepsTheOrder)
{
    const struct {
        const char *name;
        const char *change;
        QStringList ids;
        QString textOf2;
    } cases[] = {
        {"nothing changed", "", {"1", "13", "2", "14", "3"}, "aire"},
        {"an entry renamed", "UPDATE KEYWORDLIST SET KEYWORD = 'aire net', KEYWORD_EN = 'clean air' WHERE ID = 2",
            {"1", "13", "2", "14", "3"}, "aire net"},
        {"an entry deleted", "DELETE FROM KEYWORDLIST WHERE ID = 14", {"1", "13", "2", "3"}, "aire"},
        {"a thesaurus emptied of the type", "UPDATE KEYWORDLIST SET KEYTYPCD_ID = 2 WHERE CITATION_ID = 2",
            {"1", "2", "3"}, "aire"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        useLanguage("ca");
        hold(5, {1, 13, 2, 14, 3});
        // Opened before the change, so the picker and the record still hold the old texts when
        // resynchronising starts.
        auto picker = open(Theme);
        // Keeps the change to this pass: the case after the renaming expects "aire" again, not
        // "aire net".
        platform::Transaction change(db());
        if (*c.change)
            db().execute(QString::fromLatin1(c.change));
        picker->ResincronitzaKeywordsMetaset();
        EXPECT_EQ(heldIds(5), c.ids);
        EXPECT_EQ(keywordsOfType(5)->getbyId(2)->keyword, c.textOf2);
    }
}

// A keyword an imported record brings is in no thesaurus until the record is saved: following the
// stored thesauri keeps it.
TEST_F(KeywordPickerTest, ResynchronisingKeepsTheKeywordsAnUnsavedImportBrings)
{
    hold(5, {1, 2});
    auto brought = std::make_shared<isoKeyword>();
    // An id and a thesaurus of -1 mark a keyword with no entry in the database. A lookup finds
    // nothing for it, yet it must not be treated like a deleted entry.
    brought->id = -1;
    brought->CITATION_ID = -1;
    brought->type_id = 5;
    brought->keyword = QStringLiteral("riera");
    keywordsOfType(5)->Add(brought);
    auto picker = open(Theme);
    picker->ResincronitzaKeywordsMetaset();
    // Kept, and in its place at the end.
    EXPECT_EQ(heldIds(5), QStringList({"1", "2", "-1"}));
}

TEST_F(KeywordPickerTest, AfterMaintenanceLeftNoThesaurusOfTheTypeBothListsAreEmpty)
{
    hold(2, {32, 200});
    auto picker = open(Place);
    ASSERT_EQ(comboItems(*picker).size(), 2);
    // Moves the whole type 2 to type 1 while the picker is open, as maintenance could do, so no
    // thesaurus is left for Place.
    db().execute(QStringLiteral("UPDATE KEYWORDLIST SET KEYTYPCD_ID = 1 WHERE KEYTYPCD_ID = 2"));
    picker->bMantenimentThesaurus_Click();
    EXPECT_TRUE(comboItems(*picker).isEmpty());
    EXPECT_EQ(thesaurusList(*picker).count(), 0);
    // The record loses both keywords too, not just the lists on the screen.
    EXPECT_TRUE(heldIds(2).isEmpty());
    EXPECT_EQ(metasetList(*picker).count(), 0);
    // Adding with no thesaurus left must end in the usual notice for an empty selection.
    picker->bAddKeyword_Click();
    EXPECT_EQ(m_dialogs->shown().last().text, QStringLiteral("Cap paraula clau seleccionada."));
}

} // namespace
} // namespace kelmo::test
