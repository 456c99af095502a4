#include "page/LongRuns.h"

#include "LongestRun.h"
#include "page/PreparedPageFormat.h"

#include <QTextDocument>
#include <gtest/gtest.h>

namespace kelmo {
namespace {

using test::longestUnbrokenRun;

// The text Qt shows of a page.
QString shownText(const QString &text, PageText kind)
{
    QTextDocument document;
    if (kind == PageText::Html)
        document.setHtml(text);
    else
        document.setPlainText(text);
    return document.toPlainText();
}

// Whether a break stands where it would part a character from what belongs to it: the halves of a
// surrogate pair, a mark or a joiner from the character before.
bool breaksACharacter(const QString &text)
{
    for (qsizetype at = text.indexOf(kRunBreak); at >= 0; at = text.indexOf(kRunBreak, at + 1)) {
        const QChar before = at > 0 ? text[at - 1] : QChar();
        const QChar after = at + 1 < text.size() ? text[at + 1] : QChar();
        if (before.isHighSurrogate() || after.isLowSurrogate() || after.isMark() || before.unicode() == 0x200D
            || after.unicode() == 0x200D)
            return true;
    }
    return false;
}

// Runs of every kind, in plain text and in HTML: a run longer than the bound is broken where Qt
// lays it out, the text shown is the page's own once the breaks are left out, and what is no text
// of the page (a tag, a quoted value, an entity, a comment, style rules) is left whole, as is a
// character with its marks or a surrogate pair. A run within the bound is left as it came.
TEST(LongRunsTest, ARunPastTheBoundIsBrokenWhereItIsShownAndNowhereElse)
{
    const QString word(100'000, QLatin1Char('x'));
    const QString value = QStringLiteral("title=\"a>") + word.left(2000) + QStringLiteral("\"");
    const QString rule = QStringLiteral("p{font-family:") + QString(1000, QLatin1Char('f')) + QStringLiteral("}");
    const QString comment = QStringLiteral("<!-- a>") + word.left(3000) + QStringLiteral("-->");
    const struct Case {
        const char *shows;
        PageText kind;
        QString text;
        bool changed;
        // What is no text of the page, left whole.
        QString kept;
    } cases[] = {
        {"a word of 100 000 characters", PageText::Plain, word, true, {}},
        {"ordinary words", PageText::Plain, QStringLiteral("una pagina de paraules\n").repeated(2000), false, {}},
        {"a run just within the bound", PageText::Plain, QString(kLongestRun, QLatin1Char('y')) + QStringLiteral(" z"),
            false, {}},
        {"a run just past the bound", PageText::Plain,
            QString(kLongestRun + 1, QLatin1Char('y')) + QStringLiteral(" z"), true, {}},
        {"no-break spaces, which break nothing", PageText::Plain, QString(1000, QChar(0x00A0)), true, {}},
        {"letters and their marks", PageText::Plain, QStringLiteral(u"e\u0301\u0327").repeated(400), true, {}},
        {"surrogate pairs and joiners", PageText::Plain, QStringLiteral(u"\U0001F469\u200D\U0001F4BB").repeated(300),
            true, {}},
        {"a word across inline markup", PageText::Html,
            QStringLiteral("<p>") + QStringLiteral("abc<b>def</b>").repeated(200) + QStringLiteral("</p>"), true, {}},
        {"a long quoted value holding a '>', then a word", PageText::Html,
            QStringLiteral("<p ") + value + QStringLiteral(">") + word + QStringLiteral("</p>"), true, value},
        {"entities, each one character", PageText::Html,
            QStringLiteral("<p>") + QStringLiteral("&amp;&#233;&eacute;").repeated(300) + QStringLiteral("</p>"), true,
            {}},
        {"style rules, then a word", PageText::Html,
            QStringLiteral("<html><head><style>") + rule + QStringLiteral("</style></head><body><p>") + word
                + QStringLiteral("</p></body></html>"),
            true, rule},
        {"a comment, then a word", PageText::Html, comment + QStringLiteral("<p>") + word + QStringLiteral("</p>"),
            true, comment},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        const QString broken = breakLongRuns(c.text, c.kind);
        const QString shown = shownText(broken, c.kind);
        // Plain text is laid out as it is (its no-break spaces among it), HTML as Qt reads it.
        EXPECT_LE(longestUnbrokenRun(c.kind == PageText::Plain ? broken : shown), kLongestRun);
        EXPECT_EQ(withoutRunBreaks(shown), shownText(c.text, c.kind));
        EXPECT_EQ(broken != c.text, c.changed);
        EXPECT_FALSE(breaksACharacter(broken));
        // Nothing but the breaks added: every tag, value and entity as it came.
        EXPECT_EQ(withoutRunBreaks(broken), c.text);
        EXPECT_TRUE(broken.contains(c.kept));
    }
}

// The beginning of a page past its bound, or of a page that did not pass, is shown as it came where
// its first part cuts a text or a tag: a page whose first paragraph is one word of 65 KB shows the
// word to the part's bound, broken as every page is. Before, the cut text was left out, and such a
// page showed 22 characters.
TEST(LongRunsTest, ThePartOfAPageKeepsWhatItsBoundCuts)
{
    const QByteArray word(65 << 10, 'x');
    const struct Case {
        const char *shows;
        QByteArray page;
        QString beginning;
        QString end;
    } cases[] = {
        {"a first paragraph of one word of 65 KB", "<html><body><p>" + word + "</p></body></html>",
            QStringLiteral("<html>\n  <body>\n    <p>xxxxxxxx"), QStringLiteral("xxxxxxxx")},
        {"a text cut in a declared encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><p>h\xe9llo w",
            QStringLiteral("<?xml version=\"1.0\"?>\n<r>\n  <p>"), QStringLiteral(u"<p>h\u00e9llo w")},
        {"a tag cut", "<r><p>abc</p><q at", QStringLiteral("<r>\n  <p>abc</p>"), QStringLiteral("<q at")},
        {"a page cut at its first tag", "<r", QStringLiteral("<r"), QStringLiteral("<r")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        const QString part = partOfPage(c.page);
        const QString given = withoutRunBreaks(part);
        EXPECT_TRUE(given.startsWith(c.beginning)) << given.left(100).toStdString();
        EXPECT_TRUE(given.endsWith(c.end)) << given.right(100).toStdString();
        EXPECT_LE(part.size(), kPageBounds.partCharacters);
        EXPECT_LE(longestUnbrokenRun(part), kLongestRun);
    }
    EXPECT_GT(withoutRunBreaks(partOfPage(cases[0].page)).count(QLatin1Char('x')), 60'000);
}

} // namespace
} // namespace kelmo
