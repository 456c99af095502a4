/*
 * Exercises the window that edits one text box's value in several languages, from opening it to
 * saving or leaving. The fixture keeps the box, the stored value and the dialog together; a test
 * opens the dialog on chosen languages, edits rows through widgets found by object name, then
 * presses a button or key. Results are read back from three places: the value, the box and the
 * scripted message dialogs. Answers to a question have to be queued before the action that raises
 * it. Row 0 belongs to the metaset's language and mirrors the box; later rows hold the other
 * languages.
 */
#include "dialogs/frm_MultiIdioma.h"

#include "MultiIdiomaFixture.h"
#include "core/LanguageTexts.h"
#include "platform/widgets/TypingLimit.h"
#include "support/TestSupport.h"
#include "texts/Inicialitzadors.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QToolTip>
#include <functional>

using namespace kelmo;
using platform::MessageAnswer;
using platform::ScriptedDialogs;

namespace {

// Differs from the "Títol desat" that open() stores for "ca", so a test can tell whether row 0 was
// filled from the box or from the value.
const QString kBoxText = QStringLiteral("Títol a la caixa");

class MultiIdiomaTest : public test::ProgramFolderTest {
protected:
    void SetUp() override
    {
        test::ProgramFolderTest::SetUp();
        Inicialitzadors::LoadLangCAT();
        // The limit is set before a dialog opens on the box, because the limit tests expect every
        // row to carry the box's own kLineFieldLimit.
        dialogs::limitLineField(m_box);
        m_box.setText(kBoxText);
    }

    // Opens the dialog on a value with texts in the given other languages ("es", ...), each text
    // being "Text <code>", and a stored metaset-language text unlike the box's.
    void open(const QStringList &others, bool editable = true)
    {
        // "ca" is present in every value made here, so open({}) still gives a value with one text,
        // the metaset language's.
        QMap<QString, QString> texts {{QStringLiteral("ca"), QStringLiteral("Títol desat")}};
        for (const QString &code : others)
            texts.insert(code, QStringLiteral("Text ") + code);
        m_vi = m_languages.value(texts);
        m_dialog = std::make_unique<frm_MultiIdioma>();
        m_dialog->Form_Inicialitza(&m_box, m_vi, editable);
        // The dialog has to be shown: isVisible() is false for a child of a hidden window, and the
        // tests use it to tell hidden buttons and closed dialogs.
        m_dialog->show();
    }

    // Builds the object name from group and row, so combo(3) finds "cb_Idioma_3". The check is an
    // EXPECT because gtest's ASSERT macros need a function returning void; a missing widget is
    // reported and null is returned, so callers pass rows below rowCount().
    template<class T> T *child(const char *group, int row) const
    {
        T *w = m_dialog->findChild<T *>(QStringLiteral("%1_%2").arg(QLatin1String(group)).arg(row));
        EXPECT_NE(w, nullptr) << group << row;
        return w;
    }
    QComboBox *combo(int row) const { return child<QComboBox>("cb_Idioma", row); }
    QPlainTextEdit *text(int row) const { return child<QPlainTextEdit>("txt_Idioma", row); }
    QPushButton *borrar(int row) const { return child<QPushButton>("cmd_Borrar", row); }
    QPushButton *button(const char *name) const
    {
        return m_dialog->findChild<QPushButton *>(QString::fromLatin1(name));
    }

    // The language codes a row offers after its empty entry.
    QStringList offered(int row) const
    {
        // Entry 0 is the empty choice, hence the start at 1. Codes are read from the item data,
        // which does not depend on the names displayed.
        QStringList codes;
        for (int i = 1; i < combo(row)->count(); ++i)
            codes << combo(row)->itemData(i).toString();
        return codes;
    }
    // The row must still offer the code: findData() gives -1 for an absent one, and setting index
    // -1 would clear the combo rather than choose a language.
    void choose(int row, const QString &code) { combo(row)->setCurrentIndex(combo(row)->findData(code)); }

    // Every text of the value by code, the empty ones left out.
    QMap<QString, QString> stored() const
    {
        QMap<QString, QString> texts;
        // The collection counts from 1. Skipping empty texts makes an emptied version and an
        // absent one compare equal, which the saving tests rely on when they clear a row.
        for (int i = 1; i <= m_vi->campIdiomatic.Count(); ++i) {
            if (!m_vi->campIdiomatic.Item(i)->str.isEmpty())
                texts.insert(m_vi->campIdiomatic.Key(i), m_vi->campIdiomatic.Item(i)->str);
        }
        return texts;
    }
    QStringList messagesShown() const
    {
        QStringList texts;
        // Keeps the order in which the messages appeared, so comparing with a one-element list
        // also proves that nothing else was shown.
        for (const ScriptedDialogs::Shown &s : m_dialogs->shown())
            texts << s.text;
        return texts;
    }
    static QString msg(const char *key) { return textosIdioma().Item(QString::fromLatin1(key)); }

    // Members are destroyed in reverse order, so the dialog goes before the box whose address it
    // was given. Keep m_dialog declared last.
    test::LanguagesFixture m_languages;
    QLineEdit m_box;
    VersioIdiomaticaPtr m_vi;
    std::unique_ptr<frm_MultiIdioma> m_dialog;
};

// One opening of the dialog and the rows it should produce. The row count includes row 0: two
// stored languages give rows 1 and 2, and a count of 5 leaves rows 3 and 4 free.
struct RowsCase {
    const char *name;
    QStringList others; // languages with a text, as given (not in list order)
    QStringList rows; // expected languages of rows 1..n, in list order
    int rowCount;
    QStringList freeOffers; // what every free row offers
};

class MultiIdiomaRowsTest : public MultiIdiomaTest, public ::testing::WithParamInterface<RowsCase> { };

TEST_P(MultiIdiomaRowsTest, RowsShowEveryVersionInListOrderLockedAndFreeRowsOfferTheRest)
{
    const RowsCase &c = GetParam();
    open(c.others);
    // Fatal on a mismatch, since the loop below looks up widgets for every row up to the expected
    // count.
    ASSERT_EQ(m_dialog->rowCount(), c.rowCount);

    EXPECT_EQ(combo(0)->currentData().toString(), QStringLiteral("ca"));
    EXPECT_FALSE(combo(0)->isEnabled());
    EXPECT_FALSE(borrar(0)->isVisible());
    EXPECT_EQ(text(0)->toPlainText(), kBoxText);
    for (int r = 1; r < c.rowCount; ++r) {
        SCOPED_TRACE(r);
        // Disabled on stored versions as well as on free rows; the button becomes usable once a
        // language is chosen in an open dialog, as the next test shows.
        EXPECT_FALSE(borrar(r)->isEnabled());
        // Row r matches c.rows[r - 1] because row 0 is not listed. In the case "Two", row 1 is
        // "es", row 2 is "de", and rows 3 and 4 take the free branch.
        if (r <= c.rows.size()) {
            EXPECT_EQ(combo(r)->currentData().toString(), c.rows[r - 1]);
            EXPECT_FALSE(combo(r)->isEnabled());
            EXPECT_EQ(text(r)->toPlainText(), QStringLiteral("Text ") + c.rows[r - 1]);
        } else {
            EXPECT_EQ(combo(r)->currentIndex(), 0);
            EXPECT_TRUE(combo(r)->isEnabled());
            EXPECT_EQ(offered(r), c.freeOffers);
            EXPECT_TRUE(text(r)->toPlainText().isEmpty());
        }
    }
    EXPECT_TRUE(button("bGravar")->isEnabled());
}

// The stored languages are given out of order on purpose: "de", "es" must come back as "es", "de".
// In "Five", row 0, five versions and one free row make 7. The name of each case becomes part of
// the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Versions, MultiIdiomaRowsTest,
    ::testing::Values(RowsCase {"None", {}, {}, 5,
                          {QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("de"),
                              QStringLiteral("it"), QStringLiteral("pt")}},
        RowsCase {"Two", {QStringLiteral("de"), QStringLiteral("es")}, {QStringLiteral("es"), QStringLiteral("de")}, 5,
            {QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("pt")}},
        // More versions than the five rows hold: one row each, and a free row for the last language.
        RowsCase {"Five",
            {QStringLiteral("it"), QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("fr"),
                QStringLiteral("pt")},
            {QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("it"),
                QStringLiteral("pt")},
            7, {QStringLiteral("de")}}),
    [](const ::testing::TestParamInfo<RowsCase> &info) { return std::string(info.param.name); });

TEST_F(MultiIdiomaTest, ChoosingLocksALanguageAwayFromTheOtherRowsAndReleasingGivesItBack)
{
    open({QStringLiteral("es")});
    // Typed before the language is chosen, so that the later check shows that releasing the
    // language leaves the text in place.
    text(3)->setPlainText(QStringLiteral("Texte"));
    choose(3, QStringLiteral("fr"));
    EXPECT_FALSE(combo(3)->isEnabled());
    EXPECT_TRUE(borrar(3)->isEnabled());
    // Covers locked rows 0 and 1 as well as free rows 2 and 4: a chosen language leaves every
    // other list, while row 1 keeps its own selection.
    for (int r : {0, 1, 2, 4})
        EXPECT_EQ(combo(r)->findData(QStringLiteral("fr")), -1) << r;
    EXPECT_EQ(combo(1)->currentData().toString(), QStringLiteral("es"));

    borrar(3)->click();
    EXPECT_TRUE(combo(3)->isEnabled());
    EXPECT_EQ(combo(3)->currentIndex(), 0);
    EXPECT_FALSE(borrar(3)->isEnabled());
    EXPECT_EQ(text(3)->toPlainText(), QStringLiteral("Texte"));
    // The released language returns as the last entry of each list, not at its former place
    // between "en" and "de".
    for (int r : {0, 1, 2, 4})
        EXPECT_EQ(combo(r)->itemData(combo(r)->count() - 1).toString(), QStringLiteral("fr")) << r;
    EXPECT_EQ(combo(1)->currentData().toString(), QStringLiteral("es"));
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
}

TEST_F(MultiIdiomaTest, SavingWithoutChangesChangesNothing)
{
    open({QStringLiteral("es"), QStringLiteral("en")});
    // The value holds "Títol desat" for "ca" while row 0 shows the box's text. Saving untouched
    // rows must leave even that difference alone; once some row is edited, as in the tests below,
    // the text of row 0 is written too.
    const QMap<QString, QString> before = stored();
    button("bGravar")->click();
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(m_box.text(), kBoxText);
}

TEST_F(MultiIdiomaTest, SavingWritesExactlyTheRowsIntoTheValueAndRowZeroIntoTheBox)
{
    // Rows 1 and 2 hold "es" and "en", and row 3 is free. The edits cover each outcome: texts
    // replaced in rows 0 and 1, a version added in row 3, and one removed by emptying row 2.
    open({QStringLiteral("es"), QStringLiteral("en")});
    text(0)->setPlainText(QStringLiteral("Títol nou"));
    text(1)->setPlainText(QStringLiteral("Título nuevo"));
    choose(3, QStringLiteral("fr"));
    text(3)->setPlainText(QStringLiteral("Titre"));
    text(2)->setPlainText(QString());
    button("bGravar")->click();

    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_EQ(m_box.text(), QStringLiteral("Títol nou"));
    const QMap<QString, QString> expected {{QStringLiteral("ca"), QStringLiteral("Títol nou")},
        {QStringLiteral("es"), QStringLiteral("Título nuevo")}, {QStringLiteral("fr"), QStringLiteral("Titre")}};
    EXPECT_EQ(stored(), expected);
}

TEST_F(MultiIdiomaTest, SavingKeepsEveryVersionOfAValueWithMoreThanTheFiveRows)
{
    const QStringList five {
        QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("it")};
    open(five);
    // Row 5 is the sixth row, past the usual five. In list order the stored languages fill rows 1
    // to 5, so it holds "it".
    text(5)->setPlainText(QStringLiteral("Testo"));
    button("bGravar")->click();
    QMap<QString, QString> expected {{QStringLiteral("ca"), kBoxText}};
    for (const QString &code : five)
        expected.insert(code, QStringLiteral("Text ") + code);
    expected[QStringLiteral("it")] = QStringLiteral("Testo");
    EXPECT_EQ(stored(), expected);
}

TEST_F(MultiIdiomaTest, EmptyMetasetRowWithAnotherLanguageShowsMB201AndStaysOpen)
{
    open({QStringLiteral("es")});
    const QMap<QString, QString> before = stored();
    text(0)->setPlainText(QString());
    button("bGravar")->click();
    EXPECT_EQ(messagesShown(), QStringList {msg("MB201")});
    // Guards the indexing on the next line. The message is a popup with nothing to answer, so no
    // reply is queued in this test.
    ASSERT_EQ(m_dialogs->shown().size(), 1);
    EXPECT_EQ(m_dialogs->shown()[0].kind, ScriptedDialogs::Kind::Popup);
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(m_box.text(), kBoxText);
}

TEST_F(MultiIdiomaTest, EmptyMetasetRowAloneSaves)
{
    // With no other language there is no version left without its metaset text, so clearing row 0
    // is accepted and empties both the value and the box.
    open({});
    text(0)->setPlainText(QString());
    button("bGravar")->click();
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(m_box.text().isEmpty());
}

TEST_F(MultiIdiomaTest, TextWithoutLanguageAsksMB202AndYesDropsIt)
{
    // No comes first and leaves its dialog open; the next pass replaces it through open(). The box
    // still holds kBoxText then, because the refused save wrote nothing.
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        SCOPED_TRACE(answer == MessageAnswer::Yes ? "Yes" : "No");
        m_dialogs->clear();
        open({QStringLiteral("es")});
        text(2)->setPlainText(QStringLiteral("Sense idioma"));
        // A valid edit beside the text without language. After No, "es" must still read "Text es",
        // which shows that the question comes before anything is written; after Yes this edit is
        // stored and the text of row 2 is dropped.
        text(1)->setPlainText(QStringLiteral("Título"));
        m_dialogs->enqueue(answer);
        button("bGravar")->click();
        EXPECT_EQ(messagesShown(), QStringList {msg("MB202")});
        if (answer == MessageAnswer::No) {
            EXPECT_TRUE(m_dialog->isVisible());
            EXPECT_EQ(m_vi->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("Text es"));
        } else {
            EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
            const QMap<QString, QString> expected {
                {QStringLiteral("ca"), kBoxText}, {QStringLiteral("es"), QStringLiteral("Título")}};
            EXPECT_EQ(stored(), expected);
        }
    }
}

TEST_F(MultiIdiomaTest, LeavingAfterChangesAsksMB115AndOnlyYesCloses)
{
    // The lambdas find their widgets when they run, not when the table is built, so each acts on
    // the dialog opened in the current pass.
    const struct {
        const char *name;
        std::function<void(frm_MultiIdioma &)> leave;
    } ways[] = {
        {"Sortir", [this](frm_MultiIdioma &) { QTest::mouseClick(button("bSortir"), Qt::LeftButton); }},
        {"Esc", [this](frm_MultiIdioma &) { QTest::keyClick(text(1), Qt::Key_Escape); }},
        {"the close box", [](frm_MultiIdioma &dialog) { dialog.close(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        open({QStringLiteral("es")});
        m_dialogs->clear();
        const QMap<QString, QString> before = stored();
        text(1)->setPlainText(QStringLiteral("Canviat"));
        // Each way out is tried twice on the same dialog: No must keep the window and the typed
        // text, and Yes must then close it as Rejected with the value and the box untouched.
        m_dialogs->enqueue(MessageAnswer::No);
        way.leave(*m_dialog);
        ASSERT_EQ(messagesShown(), QStringList {msg("MB115")});
        EXPECT_EQ(m_dialogs->shown()[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_EQ(text(1)->toPlainText(), QStringLiteral("Canviat"));

        m_dialogs->enqueue(MessageAnswer::Yes);
        way.leave(*m_dialog);
        EXPECT_FALSE(m_dialog->isVisible());
        EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(m_box.text(), kBoxText);
    }
}

TEST_F(MultiIdiomaTest, LeavingWithoutChangesClosesAtOnce)
{
    open({QStringLiteral("es")});
    choose(2, QStringLiteral("en")); // choosing a language is no change
    button("bSortir")->click();
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
    EXPECT_FALSE(m_dialog->isVisible());
}

// An edit undone is no change: a paste taken back with Ctrl+Z leaves nothing to discard, while a
// paste kept still asks before it is thrown away.
TEST_F(MultiIdiomaTest, AnEditUndoneIsNoChangeAndExitAsksOnlyForOneKept)
{
    // With only "es" stored, row 0 is the metaset language, row 1 is "es" and row 2 is the first
    // free row.
    const struct {
        const char *shows;
        int row;
        bool undone;
        bool asks;
    } cases[] = {
        {"a paste undone in the metaset language's row", 0, true, false},
        {"a paste undone in another language's row", 1, true, false},
        {"a paste undone in a free row", 2, true, false},
        {"a paste kept", 1, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shows);
        m_dialogs->clear();
        open({QStringLiteral("es")});
        QPlainTextEdit *box = text(c.row);
        box->setFocus();
        box->moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(QStringLiteral(" Lakeland County, Minnesota"));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        // Makes sure the paste arrived; otherwise the undone cases would pass without any edit
        // having been made.
        ASSERT_TRUE(box->toPlainText().endsWith(QStringLiteral("Minnesota")));
        if (c.undone)
            QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        // An answer is queued only where a question is expected, and the message check below fails
        // if one appears in the other cases.
        if (c.asks)
            m_dialogs->enqueue(MessageAnswer::Yes);
        QTest::mouseClick(button("bSortir"), Qt::LeftButton);
        EXPECT_EQ(messagesShown(), c.asks ? QStringList {msg("MB115")} : QStringList());
        EXPECT_FALSE(m_dialog->isVisible());
        EXPECT_EQ(m_box.text(), kBoxText);
    }
}

TEST_F(MultiIdiomaTest, ReadOnlyUseTakesNothingAndNeverAsks)
{
    open({QStringLiteral("es")}, false);
    // Free rows are included: their language lists, enabled in an editable dialog, must be
    // disabled here too.
    for (int r = 0; r < m_dialog->rowCount(); ++r) {
        EXPECT_TRUE(text(r)->isReadOnly()) << r;
        EXPECT_FALSE(combo(r)->isEnabled()) << r;
    }
    EXPECT_FALSE(button("bGravar")->isEnabled());
    button("bSortir")->click();
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
    EXPECT_FALSE(m_dialog->isVisible());
}

// The versions of a one-line box's text are limited as the box is: typing past the limit is refused
// with a tip, and a longer version given is edited up to its length and kept whole on OK.
TEST_F(MultiIdiomaTest, VersionsAreLimitedAsTheBoxIs)
{
    // Built by hand instead of through open(), whose short "Text <code>" versions could not start
    // out longer than the limit.
    const QString longer = QString(300, u'v');
    QMap<QString, QString> texts {{QStringLiteral("ca"), QStringLiteral("Títol desat")}, {QStringLiteral("es"), longer}};
    m_vi = m_languages.value(texts);
    m_dialog = std::make_unique<frm_MultiIdioma>();
    m_dialog->Form_Inicialitza(&m_box, m_vi, true);
    m_dialog->show();
    ASSERT_EQ(platform::typingLimit(*text(2)), dialogs::kLineFieldLimit);

    choose(2, QStringLiteral("fr"));
    text(2)->setFocus();
    // More keys than kLineFieldLimit, so the last ones are refused and the row stops exactly at
    // the limit.
    QTest::keyClicks(text(2), QString(250, u'f'));
    EXPECT_EQ(text(2)->toPlainText(), QString(dialogs::kLineFieldLimit, u'f'));
    EXPECT_EQ(QToolTip::text(), dialogs::limitTip(dialogs::kLineFieldLimit));

    text(1)->setFocus();
    text(1)->moveCursor(QTextCursor::End);
    // From 300 characters, Backspace leaves 299, "w" brings the text back to 300 and "x" is
    // refused. Taking "w" away and typing "v" restores the given text, so the save must store all
    // 300 characters.
    QTest::keyClick(text(1), Qt::Key_Backspace);
    QTest::keyClicks(text(1), QStringLiteral("wx"));
    EXPECT_EQ(text(1)->toPlainText(), QString(299, u'v') + QStringLiteral("w"));
    QTest::keyClick(text(1), Qt::Key_Backspace);
    QTest::keyClicks(text(1), QStringLiteral("v"));
    button("bGravar")->click();
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_EQ(m_vi->campIdiomatic.Item(QStringLiteral("es"))->str, longer);
    EXPECT_EQ(m_vi->campIdiomatic.Item(QStringLiteral("fr"))->str, QString(dialogs::kLineFieldLimit, u'f'));
}

// A version given at its box's limit or past it takes no key nor paste past that length: what OK
// hands back, to the value and to the box, is what each row shows, keys refused in the middle and at
// the end and a paste refused whole included.
TEST_F(MultiIdiomaTest, OkHandsBackWhatEachRowShowsAfterRefusedEdits)
{
    // Numbered pieces instead of one repeated letter, so that a character lost or put in the wrong
    // place changes the comparison.
    QString longer;
    for (int n = 0; longer.size() < 300; ++n)
        longer += QStringLiteral("versió %1, ").arg(n);
    longer.truncate(300);
    const QString atTheLimit = longer.left(dialogs::kLineFieldLimit);
    m_box.setText(atTheLimit);
    QMap<QString, QString> texts {{QStringLiteral("ca"), atTheLimit}, {QStringLiteral("es"), longer}};
    m_vi = m_languages.value(texts);
    m_dialog = std::make_unique<frm_MultiIdioma>();
    m_dialog->Form_Inicialitza(&m_box, m_vi, true);
    m_dialog->show();
    // Each row: its last character taken away, a key in the middle taken, then a key at the end and a
    // paste refused.
    for (const int row : {0, 1}) {
        QPlainTextEdit *box = text(row);
        box->setFocus();
        box->moveCursor(QTextCursor::End);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTextCursor middle = box->textCursor();
        middle.setPosition(120);
        box->setTextCursor(middle);
        QTest::keyClick(box, Qt::Key_Q);
        box->moveCursor(QTextCursor::End);
        QTest::keyClick(box, Qt::Key_A);
        QApplication::clipboard()->setText(QString(100, u'p'));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
    // Computes the expected text independently of the dialog: 300 characters lose the last one,
    // gain "q" at 120 and are 300 again. The limit must exceed 120 for row 0 to follow the same
    // steps.
    const auto edited = [](const QString &given) { return given.left(given.size() - 1).insert(120, u'q'); };
    EXPECT_EQ(text(0)->toPlainText(), edited(atTheLimit));
    EXPECT_EQ(text(1)->toPlainText(), edited(longer));
    button("bGravar")->click();
    ASSERT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_EQ(m_vi->campIdiomatic.Item(QStringLiteral("es"))->str, text(1)->toPlainText());
    EXPECT_EQ(m_box.text(), text(0)->toPlainText());
    // Takes down the tip raised by the refused edits, so that it does not linger into a test that
    // reads QToolTip::text().
    QToolTip::hideText();
}

// Every row has its box's limit, those the window adds past its five usual rows included.
TEST_F(MultiIdiomaTest, EveryRowHasTheLimitOfTheBoxRowsPastTheFifthIncluded)
{
    open({QStringLiteral("es"), QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("it"), QStringLiteral("pt")});
    ASSERT_EQ(m_dialog->rowCount(), 7);
    for (int row = 0; row < m_dialog->rowCount(); ++row)
        EXPECT_EQ(platform::typingLimit(*text(row)), dialogs::kLineFieldLimit) << row;
    // Row 6 is the one free row, and "de" is the only language not yet stored.
    choose(6, QStringLiteral("de"));
    text(6)->setFocus();
    // Paste and keys use the same letter, so the check below settles the final length and not
    // which of the two supplied the text.
    QApplication::clipboard()->setText(QString(302, u'd'));
    QTest::keyClick(text(6), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClicks(text(6), QString(250, u'd'));
    EXPECT_EQ(text(6)->toPlainText(), QString(dialogs::kLineFieldLimit, u'd'));
    QToolTip::hideText();
}

TEST_F(MultiIdiomaTest, GrowthGoesToTheTextsByFifthsAndShrinkingStopsAtTheSmallestSize)
{
    open({});
    // Asks for less than the dialog allows, so the size read next is its minimum: 8760 / 15 by
    // 6585 / 15, that is 584 by 439.
    m_dialog->resize(10, 10);
    const QSize smallest = m_dialog->size();
    EXPECT_EQ(smallest, QSize(8760 / 15, 6585 / 15));
    const QRect text0 = text(0)->geometry();
    const QRect text4 = text(4)->geometry();
    const QRect ok = button("bGravar")->geometry();

    // The 200 extra pixels of height are shared by five rows, 40 each. Row 0 grows by 40 in place;
    // row 4 moves down by 4 × 40 = 160 and its bottom edge by 200. The extra width of 100 goes to
    // every text checked, and the save button moves by the whole growth.
    m_dialog->resize(smallest + QSize(100, 200));
    EXPECT_EQ(text(0)->geometry(), text0.adjusted(0, 0, 100, 40));
    EXPECT_EQ(text(4)->geometry(), text4.adjusted(0, 160, 100, 200));
    EXPECT_EQ(combo(4)->geometry().top(), text4.top() + 160);
    EXPECT_EQ(button("bGravar")->geometry(), ok.translated(100, 200));
}

TEST_F(MultiIdiomaTest, OpenerRefusesWhileTheMetasetHasNoLanguage)
{
    // Replaces the fixture's metaset language with a newly made element before calling the opener.
    // The opener is called directly, without open(), because the refusal is its own check.
    m_languages.globals->idiomaDelMetaset = std::make_shared<isoCodeListElement>();
    Inicialitzadors::obrirMultiIdioma(&m_box, m_languages.value({}), true);
    ASSERT_EQ(messagesShown(), QStringList {QStringLiteral("Cal especificar l'idioma de la metadada")});
    EXPECT_EQ(m_dialogs->shown()[0].icon, platform::MessageIcon::Warning);
}

} // namespace
