#include "ExchangeFixture.h"
#include "LocalHttpServer.h"
#include "core/MessageTexts.h"
#include "exchange/frm_XMLViewer.h"
#include "support/PeakMemory.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <functional>
#include <sys/resource.h>

namespace kelmo::test {
namespace {

// The lines that say a page was stopped at its deadline or its memory, and shown in part.
QStringList stoppedLines()
{
    return {messageText("pagina.terminiPassat").arg(5), messageText("pagina.memoriaPassada").arg(1024)};
}

// The most any page's preparation took, resident, in MB.
qint64 childrenPeakMb()
{
    struct rusage usage = {};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss / 1024;
}

// Writes `size` bytes to the file: `head`, then `piece` over and over, then `tail`, without holding
// them in memory.
void writeRepeated(
    const QString &path, const QByteArray &head, const QByteArray &piece, qint64 size, const QByteArray &tail)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(head);
    QByteArray block;
    while (block.size() < (1 << 16))
        block += piece;
    qint64 written = head.size() + tail.size();
    for (; written + block.size() <= size; written += block.size())
        file.write(block);
    for (; written + piece.size() <= size; written += piece.size())
        file.write(piece);
    file.write(tail);
}

const QByteArray kTransform = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)";

// A count over the union of every node with every node's parent: minutes of XPath that allocates
// nothing.
const QByteArray kUnion = kTransform + R"x(<xsl:template match="/"><html><body><p>
<xsl:value-of select="count(//node() | //node()/..)"/></p></body></html></xsl:template></xsl:stylesheet>)x";

// Tables nested as deep as the document says, each with a cell beside the next: Qt lays a nested
// table out again for each table around it.
const QByteArray kNestedTables = kTransform + R"x(<xsl:template match="/"><html><body>
<xsl:call-template name="t"><xsl:with-param name="n" select="number(/r/@n)"/></xsl:call-template></body></html>
</xsl:template><xsl:template name="t"><xsl:param name="n"/><table border="1"><tr><td>x</td><td>
<xsl:if test="$n &gt; 1"><xsl:call-template name="t"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>
</xsl:if></td></tr></table></xsl:template></xsl:stylesheet>)x";

// The document's style rules in a style element, and a span for each of its elements.
const QByteArray kRulesOverSpans = kTransform + R"x(<xsl:template match="/"><html><head><style>
<xsl:value-of select="/r/css"/></style></head><body><p><xsl:for-each select="/r/s">
<span class="c{position() mod 10000}">w </span></xsl:for-each></p></body></html></xsl:template></xsl:stylesheet>)x";

class PagePreparationTest : public ExchangeTest {
public:
    QString write(const QString &name, const QByteArray &content)
    {
        writeFile(name, content);
        return path(name);
    }
    QString styled(const QString &stylesheet, const QByteArray &content)
    {
        write(stylesheet,
            stylesheet.endsWith(QLatin1String("taules.xsl"))     ? kNestedTables
                : stylesheet.endsWith(QLatin1String("unio.xsl")) ? kUnion
                                                                 : kRulesOverSpans);
        return write(QStringLiteral("pagina.xml"),
            "<?xml-stylesheet type=\"text/xsl\" href=\"" + stylesheet.toUtf8() + "\"?>" + content);
    }
};

// Pages whose cost is in their shape, chosen as the user chooses a file: the window answers while
// each is prepared, shows a wait pointer, and then shows the document's beginning with the line
// that names the bound it met, while neither the program nor the preparation passes its memory.
// Before, each kept the window from answering for minutes, or ended the program.
TEST_F(PagePreparationTest, APageThatPassesItsDeadlineOrMemoryIsShownInPartWithItsLine)
{
    const struct Page {
        const char *shows;
        std::function<QString(PagePreparationTest &)> make;
    } pages[] = {
        {"the union of every node, over 640 KB",
            [](PagePreparationTest &t) {
                const QString document = t.styled(QStringLiteral("unio.xsl"), {});
                writeRepeated(document, "<?xml-stylesheet type=\"text/xsl\" href=\"unio.xsl\"?><r>", "<a>x</a>",
                    640 << 10, "</r>");
                return document;
            }},
        {"the union of every node, over 4.8 MB",
            [](PagePreparationTest &t) {
                const QString document = t.styled(QStringLiteral("unio.xsl"), {});
                writeRepeated(document, "<?xml-stylesheet type=\"text/xsl\" href=\"unio.xsl\"?><r>", "<a>x</a>",
                    qint64(48) << 17, "</r>");
                return document;
            }},
        {"tables nested 20 deep",
            [](PagePreparationTest &t) { return t.styled(QStringLiteral("taules.xsl"), "<r n=\"20\"/>"); }},
        {"tables nested 200 deep",
            [](PagePreparationTest &t) { return t.styled(QStringLiteral("taules.xsl"), "<r n=\"200\"/>"); }},
        {"10 000 style rules over 40 000 spans",
            [](PagePreparationTest &t) {
                QByteArray rules;
                for (int i = 0; i < 10000; ++i)
                    rules += "p span.c" + QByteArray::number(i) + " { color: #" + QByteArray::number(0x100000 + i, 16)
                        + "; margin-left: 1px; }\n";
                QByteArray spans;
                for (int i = 0; i < 40000; ++i)
                    spans += "<s/>";
                return t.styled(QStringLiteral("regles.xsl"), "<r><css>" + rules + "</css>" + spans + "</r>");
            }},
        {"50 MB of empty elements, without a stylesheet",
            [](PagePreparationTest &t) {
                writeRepeated(t.path(QStringLiteral("pla.xml")), "<r>", "<a/>", qint64(50) << 20, "</r>");
                return t.path(QStringLiteral("pla.xml"));
            }},
        {"50 MB of empty elements 59 deep, without a stylesheet",
            [](PagePreparationTest &t) {
                writeRepeated(t.path(QStringLiteral("fons.xml")), "<r>",
                    QByteArray("<a>").repeated(59) + QByteArray("</a>").repeated(59), qint64(50) << 20, "</r>");
                return t.path(QStringLiteral("fons.xml"));
            }},
    };
    const qint64 programBoundMb = underAddressSanitizer() ? 600 : 200;
    const qint64 preparationBoundMb = underAddressSanitizer() ? 2048 + 256 : 1024;
    frm_XMLViewer viewer;
    viewer.resize(600, 400);
    m_dialogs->enqueue(std::optional<QString>()); // the file it asks for at once: cancelled
    viewer.show();
    QCoreApplication::processEvents();
    auto *line = viewer.findChild<QLabel *>(QStringLiteral("leftOutLine"));
    auto *page = viewer.findChild<QTextBrowser *>(QStringLiteral("XMLViewer"));
    for (const Page &each : pages) {
        SCOPED_TRACE(each.shows);
        const QString document = each.make(*this);
        const PeakMemory memory;
        ASSERT_TRUE(memory.reset());
        m_dialogs->enqueue(std::optional<QString>(document));
        QTest::mouseClick(viewer.findChild<QToolButton *>(QStringLiteral("bFileChooser")), Qt::LeftButton);
        // The window answers while the page is prepared: a key moves the focus.
        EXPECT_FALSE(viewer.hasDocument());
        EXPECT_EQ(viewer.cursor().shape(), Qt::WaitCursor);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), focused);

        ASSERT_TRUE(LocalHttpServer::waitFor([&] { return viewer.hasDocument(); }, 30000));
        page->grab();
        EXPECT_LT(memory.risenMb(), programBoundMb) << "MB more at the peak";
        EXPECT_LT(childrenPeakMb(), preparationBoundMb) << "MB at the preparation's peak";
        EXPECT_NE(viewer.cursor().shape(), Qt::WaitCursor);
        EXPECT_FALSE(line->isHidden());
        EXPECT_TRUE(stoppedLines().contains(line->text())) << line->text().toStdString();
        // The document's beginning, indented, and no more than the part's bound.
        const QString shown = page->toPlainText();
        EXPECT_TRUE(shown.startsWith(QLatin1String("<?xml-stylesheet")) || shown.startsWith(QLatin1String("<r>")))
            << shown.left(200).toStdString();
        EXPECT_TRUE(shown.contains(QLatin1String("<r"))) << shown.left(200).toStdString();
        EXPECT_LE(shown.size(), 64 * 1024 + 1);
    }
}

// Esc during a preparation closes the window at once and ends the preparing process; a new choice
// stops the one before, and its page is shown without waiting for that one's deadline.
TEST_F(PagePreparationTest, CloseOrANewChoiceStopsThePreparationAtOnce)
{
    const QString slow = styled(QStringLiteral("taules.xsl"), "<r n=\"200\"/>");
    frm_XMLViewer viewer;
    m_dialogs->enqueue(std::optional<QString>());
    viewer.show();
    QCoreApplication::processEvents();
    auto *chooser = viewer.findChild<QToolButton *>(QStringLiteral("bFileChooser"));
    m_dialogs->enqueue(std::optional<QString>(slow));
    QTest::mouseClick(chooser, Qt::LeftButton);
    QPointer<QProcess> preparing = viewer.findChild<QProcess *>();
    ASSERT_FALSE(preparing.isNull());
    const qint64 pid = preparing->processId();
    ASSERT_GT(pid, 0);
    const QString plain = write(QStringLiteral("senzill.xml"), "<a><b>Fitxa</b></a>");
    m_dialogs->enqueue(std::optional<QString>(plain));
    QTest::mouseClick(chooser, Qt::LeftButton);
    // The new choice's page comes long before the first one's deadline.
    ASSERT_TRUE(LocalHttpServer::waitFor([&] { return viewer.hasDocument(); }, 4000));
    EXPECT_TRUE(viewer.findChild<QTextBrowser *>(QStringLiteral("XMLViewer"))
                    ->toPlainText()
                    .contains(QLatin1String("<b>Fitxa</b>")));
    EXPECT_TRUE(LocalHttpServer::waitFor([&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); }, 2000))
        << "the first preparation still runs";

    m_dialogs->enqueue(std::optional<QString>(slow));
    QTest::mouseClick(chooser, Qt::LeftButton);
    preparing = viewer.findChild<QProcess *>();
    ASSERT_FALSE(preparing.isNull());
    const qint64 second = preparing->processId();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_TRUE(LocalHttpServer::waitFor([&] { return !QFile::exists(QStringLiteral("/proc/%1").arg(second)); }, 2000))
        << "the preparation ends with the window";
}

} // namespace
} // namespace kelmo::test
