#include "page/LongRuns.h"

#include "LongestRun.h"
#include "page/PreparedPageFormat.h"

#include <QTextBoundaryFinder>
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

// Whether every break stands between two grapheme clusters of the text it was broken from, as Qt's
// boundary finder finds them; for a cluster that goes on without end, at least between two of its
// code points.
bool breaksBetweenClusters(const QString &broken, const QString &text, bool endless)
{
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype at = 0;
    for (qsizetype i = 0; i < broken.size(); ++i) {
        if (broken[i] != kRunBreak) {
            ++at;
            continue;
        }
        clusters.setPosition(at);
        const bool betweenCodePoints = at == 0 || at == text.size() || !text[at].isLowSurrogate();
        if (!betweenCodePoints || (!endless && !clusters.isAtBoundary()))
            return false;
    }
    return true;
}

// Runs of every kind, in plain text and in HTML: a run longer than the bound is broken where Qt
// lays it out, the text shown is the page's own once the breaks are left out, and what is no text
// of the page (a tag, a quoted value, an entity, a comment, style rules) is left whole, as is a
// grapheme cluster (a character with its marks, astral ones too, a syllable of jamo, pictographs
// joined) unless it goes on without end, and a surrogate pair always. A run within the bound is left
// as it came; the marks past the bound in a row are dropped, whether the text gives them as
// characters or as entities.
TEST(LongRunsTest, ARunPastTheBoundIsBrokenWhereItIsShownAndNowhereElse)
{
    const QString word(100'000, QLatin1Char('x'));
    const QString value = QStringLiteral("title=\"a>") + word.left(2000) + QStringLiteral("\"");
    const QString rule = QStringLiteral("p{font-family:") + QString(1000, QLatin1Char('f')) + QStringLiteral("}");
    const QString comment = QStringLiteral("<!-- a>") + word.left(3000) + QStringLiteral("-->");
    const QString accent(kMostMarks, QChar(0x0301));
    const QString astralMarks = QStringLiteral(u"\U0001D165").repeated(kMostMarks);
    const struct Case {
        const char *shows;
        PageText kind;
        QString text;
        bool changed;
        // What is no text of the page, left whole.
        QString kept;
        // The text without its breaks when marks were dropped.
        QString left = {};
        // One cluster without end, which is broken between its code points.
        bool endless = false;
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
        {"letters joined by joiners", PageText::Plain, QStringLiteral(u"a\u200D").repeated(200'000), true, {}},
        {"pictographs joined by joiners without end", PageText::Plain,
            QStringLiteral(u"\U0001F469\u200D").repeated(10'000), true, {}, {}, true},
        {"marks outside the basic plane and variation selectors", PageText::Plain,
            QStringLiteral(u"a\U0001D165\U000E0100").repeated(300), true, {}},
        {"syllables of conjoining jamo", PageText::Plain, QStringLiteral(u"\u1100\u1161\u11A8").repeated(300), true,
            {}},
        {"conjoining jamo of one kind without end", PageText::Plain, QString(2000, QChar(0x1100)), true, {}, {}, true},
        {"one letter with 100 000 marks", PageText::Plain, QStringLiteral("e") + QString(100'000, QChar(0x0301)), true,
            {}, QStringLiteral("e") + accent},
        {"letters with more marks than any script stacks, some outside the basic plane", PageText::Plain,
            (QStringLiteral("e") + accent + QStringLiteral(u"\u0301\U0001D165 ")).repeated(2)
                + QStringLiteral(u"a\U0001D165") + astralMarks,
            true, {},
            (QStringLiteral("e") + accent + QStringLiteral(" ")).repeated(2) + QStringLiteral("a") + astralMarks},
        {"a word across inline markup", PageText::Html,
            QStringLiteral("<p>") + QStringLiteral("abc<b>def</b>").repeated(200) + QStringLiteral("</p>"), true, {}},
        {"a long quoted value holding a '>', then a word", PageText::Html,
            QStringLiteral("<p ") + value + QStringLiteral(">") + word + QStringLiteral("</p>"), true, value},
        {"entities, each one character", PageText::Html,
            QStringLiteral("<p>") + QStringLiteral("&amp;&#233;&eacute;").repeated(300) + QStringLiteral("</p>"), true,
            {}},
        {"letters and their marks as entities across markup", PageText::Html,
            QStringLiteral("<p>") + QStringLiteral("e<b>&#x301;</b>&#769;").repeated(300) + QStringLiteral("</p>"),
            true, {}},
        {"marks as entities past the bound", PageText::Html,
            QStringLiteral("<p>e") + QStringLiteral("&#x301;").repeated(1000) + QStringLiteral("</p>"), true, {},
            QStringLiteral("<p>e") + QStringLiteral("&#x301;").repeated(kMostMarks) + QStringLiteral("</p>")},
        {"style rules, then a word", PageText::Html,
            QStringLiteral("<html><head><style>") + rule + QStringLiteral("</style></head><body><p>") + word
                + QStringLiteral("</p></body></html>"),
            true, rule},
        {"a comment, then a word", PageText::Html, comment + QStringLiteral("<p>") + word + QStringLiteral("</p>"),
            true, comment},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        const QString left = c.left.isNull() ? c.text : c.left;
        const QString broken = breakLongRuns(c.text, c.kind);
        const QString shown = shownText(broken, c.kind);
        // Plain text is laid out as it is (its no-break spaces among it), HTML as Qt reads it.
        EXPECT_LE(longestUnbrokenRun(c.kind == PageText::Plain ? broken : shown), kLongestRun);
        EXPECT_EQ(withoutRunBreaks(shown), shownText(left, c.kind));
        EXPECT_EQ(broken != c.text, c.changed);
        EXPECT_TRUE(c.kind == PageText::Plain ? breaksBetweenClusters(broken, left, c.endless)
                                              : breaksBetweenClusters(shown, shownText(left, c.kind), c.endless));
        // Nothing but the breaks added: every tag, value and entity as it came.
        EXPECT_EQ(withoutRunBreaks(broken), left);
        EXPECT_TRUE(broken.contains(c.kept));
    }
}

// What is searched for its end is searched once: style elements left open by the thousand cost what
// one does, measured by the characters the breaking reads (before, each searched the rest of the
// page again, and 40 000 of them held the page's preparation for nine seconds).
TEST(LongRunsTest, ThePageIsReadInProportionToItsLength)
{
    const struct Case {
        const char *shows;
        QString text;
    } cases[] = {
        {"style elements left open", QStringLiteral("<style>").repeated(40'000)},
        {"style elements closed", QStringLiteral("<style>p{}</style>").repeated(20'000)},
        {"style elements left open among words", QStringLiteral("<style>un dos ").repeated(20'000)},
        {"a comment left open after tags", QStringLiteral("<p>a</p>").repeated(20'000) + QStringLiteral("<!-- a")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        qsizetype read = 0;
        breakLongRuns(c.text, PageText::Html, &read);
        EXPECT_GE(read, c.text.size());
        EXPECT_LE(read, 2 * c.text.size());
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
