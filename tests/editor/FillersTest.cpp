/*
 * Fills combos, check lists and plain lists from code lists, texts and thesauri, and checks the
 * rows shown, the row selected and the elements read back. A small list of three values is built
 * in three languages, and the metaset language passed to each call picks the names. Two values
 * share an English name, which shows where a row is found by its text and where by its id.
 * Elements are compared by pointer, so reading a selection back has to give the source's own
 * elements, not copies. A value missing from its list has to leave both a warning and a line in
 * the log.
 */
#include "editor/fields/Fillers.h"

#include "core/MessageTexts.h"
#include "core/isoString.h"
#include "editor/fields/CheckList.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QListWidget>

using namespace kelmo;
using kelmo::fields::CheckList;

namespace {

// Only the definition is set, as it carries the language code.
isoCodeListElement languageElement(const char *code)
{
    isoCodeListElement language;
    language.definition = QString::fromLatin1(code);
    return language;
}

CodeElementPtr code(qint16 id, const char *catalan, const char *spanish, const char *english)
{
    auto element = std::make_shared<isoCodeListElement>();
    // The names go in as English, Catalan, Spanish, each followed by an empty text, which is not
    // the order of this helper's own parameters.
    element->posarValors(id, QString::fromUtf8(english), QString(), QString::fromUtf8(catalan), QString(),
        QString::fromUtf8(spanish), QString());
    return element;
}

// Three values; the last two share their English name.
isoCodeList scopes()
{
    isoCodeList list;
    list.Add(code(1, "conjunt de dades", "conjunto de datos", "dataset"));
    list.Add(code(2, "sèrie", "serie", "series"));
    list.Add(code(3, "servei", "servicio", "series"));
    return list;
}

// Rows are compared as a whole list, so a wrong order or an extra row fails as well as a wrong
// text.
QStringList rows(const QComboBox &combo)
{
    QStringList texts;
    for (int row = 0; row < combo.count(); ++row)
        texts << combo.itemText(row);
    return texts;
}

QStringList rows(const QListWidget &list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts << list.item(row)->text();
    return texts;
}

class FillersTest : public test::ProgramFolderTest {
protected:
    QString log() const { return QString::fromUtf8(readFile(QStringLiteral("events.log"))); }
};

TEST_F(FillersTest, ComboShowsNamesInTheMetasetLanguageAndSelectsTheElement)
{
    // The case table holds references to these two lists, so they have to outlive it.
    const isoCodeList full = scopes();
    const isoCodeList empty;
    const CodeElementPtr missing = code(9, "altre", "otro", "other");
    // No values were given to this element; it counts as no choice, unlike the missing one, which
    // has a name and is warned about.
    const CodeElementPtr unset = std::make_shared<isoCodeListElement>();
    const struct {
        const char *name;
        const isoCodeList &list;
        CodeElementPtr selected;
        bool emptyRow;
        const char *language;
        QStringList rows;
        int current;
        bool result;
        bool warned;
    } kCases[] = {
        {"empty list with the empty row selects it", empty, nullptr, true, "ca", {QString()}, 0, true, false},
        {"empty list without it selects nothing", empty, nullptr, false, "ca", {}, -1, true, false},
        {"no element selects the first row", full, nullptr, false, "es",
            {QStringLiteral("conjunto de datos"), QStringLiteral("serie"), QStringLiteral("servicio")}, 0, true, false},
        {"Italian metasets show the Spanish names", full, full.Item(2), true, "it",
            {QString(), QStringLiteral("conjunto de datos"), QStringLiteral("serie"), QStringLiteral("servicio")}, 2,
            true, false},
        {"the first of two rows of the same name", full, full.Item(3), false, "en",
            {QStringLiteral("dataset"), QStringLiteral("series"), QStringLiteral("series")}, 1, true, false},
        {"an unset element is the empty row", full, unset, true, "ca",
            {QString(), QStringLiteral("conjunt de dades"), QStringLiteral("sèrie"), QStringLiteral("servei")}, 0, true,
            false},
        {"a missing element falls back on the empty row", full, missing, true, "ca",
            {QString(), QStringLiteral("conjunt de dades"), QStringLiteral("sèrie"), QStringLiteral("servei")}, 0,
            false, true},
        {"a missing element without the empty row selects nothing", full, missing, false, "ca",
            {QStringLiteral("conjunt de dades"), QStringLiteral("sèrie"), QStringLiteral("servei")}, -1, false, true},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        // Messages pile up in the scripted dialogs, so each case clears them to count only its
        // own.
        m_dialogs->clear();
        QComboBox combo;
        // The row left over must be gone after the call: a fill replaces what the combo held.
        combo.addItem(QStringLiteral("left over"));
        EXPECT_EQ(Inicialitzadors::InicialitzaCombo(combo, c.list, c.selected, c.emptyRow, languageElement(c.language)),
            c.result);
        EXPECT_EQ(rows(combo), c.rows);
        // An empty row moves the others down by one, so the second value sits at index 2. In
        // English the third value lands on index 1, because the selection goes by the name shown
        // and the second value has the same one.
        EXPECT_EQ(combo.currentIndex(), c.current);
        // Asserted, not just expected, because the first message is read next.
        ASSERT_EQ(m_dialogs->messages().size(), c.warned ? 1 : 0);
        if (c.warned) {
            EXPECT_EQ(m_dialogs->messages()[0].text, messageText("combo.codiNoHiEs").arg(QStringLiteral("altre")));
            EXPECT_EQ(m_dialogs->messages()[0].icon, platform::MessageIcon::Warning);
            EXPECT_EQ(m_dialogs->messages()[0].title, QStringLiteral("Kelmo"));
        }
    }
    EXPECT_TRUE(log().contains(QStringLiteral("InicialitzaCombo()->item: >altre< no apareix al combo")));
    // The rows carry the elements' ids, and reading the row back gives the element itself.
    QComboBox combo;
    Inicialitzadors::InicialitzaCombo(combo, full, full.Item(2), true, languageElement("en"));
    EXPECT_EQ(combo.currentData().toInt(), 2);
    EXPECT_EQ(Inicialitzadors::elementOfCombo(combo, full, languageElement("en")), full.Item(2));
    combo.setCurrentIndex(0);
    // The empty row reads back as an element with id -1, not as a null pointer.
    EXPECT_EQ(Inicialitzadors::elementOfCombo(combo, full, languageElement("en"))->id, -1);
}

TEST_F(FillersTest, CheckListShowsTheChosenValuesAndReadsThemBackInTheOrderHeld)
{
    const isoCodeList full = scopes();
    // Chosen in the reverse of the source's order, so the checks below can tell row order from the
    // order of choosing.
    isoCodeList chosen;
    chosen.Add(full.Item(3));
    chosen.Add(full.Item(1));
    CheckList list;
    int signals = 0;
    // Both signals feed one counter, which has to stay at 0: filling the list must not look like
    // the user ticking or highlighting a row.
    QObject::connect(&list, &CheckList::checkChanged, &list, [&] { ++signals; });
    QObject::connect(&list, &CheckList::rowHighlighted, &list, [&] { ++signals; });

    EXPECT_TRUE(Inicialitzadors::InicialitzaCheckedList(list, full, &chosen, false, languageElement("es")));
    EXPECT_EQ(rows(list),
        (QStringList {QStringLiteral("conjunto de datos"), QStringLiteral("serie"), QStringLiteral("servicio")}));
    // Rows count from 0 and items from 1, so items 3 and 1 are rows 2 and 0, reported in row
    // order.
    EXPECT_EQ(list.selectedRows(), (QList<int> {0, 2}));
    EXPECT_EQ(list.highlighted(), -1);
    EXPECT_EQ(signals, 0);

    // The target starts out null, and the call has to create the list.
    CodeListPtr target;
    Inicialitzadors::AssignaSeleccioDeCheckList(list, full, target);
    ASSERT_TRUE(target);
    ASSERT_EQ(target->Count(), 2);
    EXPECT_EQ(target->Item(1), full.Item(1)); // the elements themselves, in row order
    EXPECT_EQ(target->Item(2), full.Item(3));

    // A list held keeps its order; what is newly ticked follows it.
    target->RemoveAll();
    target->Add(full.Item(3));
    target->Add(full.Item(1));
    // The target holds 3 and 1; ticking row 1 adds item 2, which goes last although its row lies
    // between the others.
    list.setRowSelected(1, true);
    Inicialitzadors::AssignaSeleccioDeCheckList(list, full, target);
    ASSERT_EQ(target->Count(), 3);
    EXPECT_EQ(target->Item(1), full.Item(3));
    EXPECT_EQ(target->Item(2), full.Item(1));
    EXPECT_EQ(target->Item(3), full.Item(2));
    list.setRowSelected(1, false);

    // A second pointer to the same list shows that unticking everything empties it in place and
    // does not swap it for another or reset it to null.
    const CodeListPtr kept = target;
    list.setRowSelected(0, false);
    list.setRowSelected(2, false);
    Inicialitzadors::AssignaSeleccioDeCheckList(list, full, target);
    EXPECT_EQ(target, kept);
    EXPECT_EQ(target->Count(), 0);

    // Nothing to select, or an empty row: nothing checked (the empty row names no value).
    const isoCodeList none;
    for (const isoCodeList *selected : std::initializer_list<const isoCodeList *> {nullptr, &none, &chosen}) {
        // Only the last pass, the one with chosen values, asks for the empty row. It makes four
        // rows of three and moves items 1 and 3 to rows 1 and 3.
        const bool emptyRow = selected == &chosen;
        EXPECT_TRUE(Inicialitzadors::InicialitzaCheckedList(list, full, selected, emptyRow, languageElement("ca")));
        EXPECT_EQ(list.rowCount(), emptyRow ? 4 : 3);
        EXPECT_EQ(list.selectedRows(), emptyRow ? (QList<int> {1, 3}) : QList<int> {});
    }
}

TEST_F(FillersTest, ListShowsPlainTexts)
{
    isoStringCollection texts;
    QListWidget list;
    list.addItem(QStringLiteral("left over"));
    EXPECT_TRUE(Inicialitzadors::InicialitzaList(list, texts, false));
    EXPECT_EQ(list.count(), 0);
    // Added out of alphabetical order to show that the list keeps the order of the collection and
    // does not sort.
    for (const char *text : {"b", "a"}) {
        auto string = std::make_shared<isoString>();
        string->str = QString::fromLatin1(text);
        texts.Add(string);
    }
    EXPECT_TRUE(Inicialitzadors::InicialitzaList(list, texts, true));
    EXPECT_EQ(rows(list), (QStringList {QString(), QStringLiteral("b"), QStringLiteral("a")}));
}

TEST_F(FillersTest, ThesaurusComboShowsTitlesInTheMetasetLanguage)
{
    MD_Keyword_CitationC thesauri;
    // The ids differ from the positions, so the 7 read from the combo below can only be the id and
    // not a row number.
    for (int id : {4, 7}) {
        auto thesaurus = std::make_shared<MD_Keyword_Citation>();
        thesaurus->id = id;
        thesaurus->titleCAT = QStringLiteral("Tesaurus %1").arg(id);
        thesaurus->titleCAS = QStringLiteral("Tesauro %1").arg(id);
        thesaurus->titleANG = QStringLiteral("Thesaurus %1").arg(id);
        thesauri.Add(thesaurus);
    }
    QComboBox combo;
    EXPECT_TRUE(Inicialitzadors::InicialitzaComboKeywordCitations(
        combo, thesauri, thesauri.Item(2), false, languageElement("en")));
    EXPECT_EQ(rows(combo), (QStringList {QStringLiteral("Thesaurus 4"), QStringLiteral("Thesaurus 7")}));
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.currentData().toInt(), 7);

    // Thesauri have no Italian title: the Catalan one shows.
    auto other = std::make_shared<MD_Keyword_Citation>();
    other->titleCAT = QStringLiteral("Altres");
    // The thesaurus is not in the list, so the empty row is selected, the call answers false, and
    // the warning names it by its Catalan title.
    EXPECT_FALSE(
        Inicialitzadors::InicialitzaComboKeywordCitations(combo, thesauri, other, true, languageElement("it")));
    EXPECT_EQ(rows(combo), (QStringList {QString(), QStringLiteral("Tesaurus 4"), QStringLiteral("Tesaurus 7")}));
    EXPECT_EQ(combo.currentIndex(), 0);
    ASSERT_EQ(m_dialogs->messages().size(), 1);
    EXPECT_EQ(m_dialogs->messages()[0].text, messageText("combo.citacioNoHiEs").arg(QStringLiteral("Altres")));
    EXPECT_TRUE(
        log().contains(QStringLiteral("InicialitzaComboKeywordCitations()->item: >Altres< no apareix al combo")));
}

// Rows are their elements by id: a source rebuilt without a ticked row's element keeps the element
// the target held of it, and leaves out one it did not hold.
TEST_F(FillersTest, ASourceRebuiltWithoutATickedElementKeepsWhatTheTargetHeld)
{
    const isoCodeList full = scopes();
    CheckList list;
    Inicialitzadors::InicialitzaCheckedList(list, full, nullptr, false, languageElement("ca"));
    list.setRowSelected(0, true);
    list.setRowSelected(2, true);
    isoCodeList shorter;
    shorter.Add(full.Item(1));
    CodeListPtr target;
    // Rows 0 and 2 are ticked, ids 1 and 3, but the source now has only id 1. The target held
    // nothing to take id 3 from, so just one element comes back.
    Inicialitzadors::AssignaSeleccioDeCheckList(list, shorter, target);
    ASSERT_TRUE(target);
    ASSERT_EQ(target->Count(), 1);
    EXPECT_EQ(target->Item(1), full.Item(1));
    CodeListPtr held = std::make_shared<isoCodeList>();
    held->Add(full.Item(3));
    // This target already holds id 3, so it stays, in its old place at the front, and id 1 follows
    // as newly ticked.
    Inicialitzadors::AssignaSeleccioDeCheckList(list, shorter, held);
    ASSERT_EQ(held->Count(), 2);
    EXPECT_EQ(held->Item(1), full.Item(3));
    EXPECT_EQ(held->Item(2), full.Item(1));
}

} // namespace
