#include "ExchangeFixture.h"
#include "LocalHttpServer.h"
#include "core/MessageTexts.h"
#include "exchange/frm_XMLViewer.h"
#include "support/PeakMemory.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelmo::test {
namespace {

// The lines that say a page was stopped at its deadline or its memory, and shown in part.
// The clock's backstop too: on two cores that other programs keep busy, a preparation given a part of
// their time met it before its processor deadline, stretched by the machine's slowdown.
QStringList stoppedLines()
{
    return {messageText("pagina.terminiPassat").arg(5), messageText("pagina.memoriaPassada").arg(1024),
        messageText("pagina.rellotgePassat").arg(30)};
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

// Rows of the busy page: 1.84 million characters of HTML.
constexpr int kBusyPageRows = 26'000;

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

// A stylesheet that makes a paragraph of every element's text, for a page of plain rows.
const QByteArray kRows = kTransform + R"x(<xsl:template match="/"><html><body>
<xsl:for-each select="/r/e"><p><b><xsl:value-of select="position()"/></b> <xsl:value-of select="."/></p>
</xsl:for-each><p>final de la pagina</p></body></html></xsl:template></xsl:stylesheet>)x";

// A stylesheet that shows a picture for each element, named by its position.
const QByteArray kPictures = kTransform + R"x(<xsl:template match="/"><html><body><p>
<xsl:for-each select="/r/i"><img src="imatge{position()}.png"/></xsl:for-each></p></body></html>
</xsl:template></xsl:stylesheet>)x";

// Runs the window's events until the condition holds, asked every few milliseconds, the thread asleep
// meanwhile as the program's own event loop is, so that a page is handed back at the pace the
// program reads it; false past the time given.
bool waitAsleep(const std::function<bool()> &condition, int milliseconds)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    poll.start();
    if (!condition())
        loop.exec();
    return condition();
}

// Two of the cores this process may use, for it and every process it starts (set on the thread that
// starts them); the cores it had are given back at the end.
class TwoCores {
public:
    TwoCores()
    {
        CPU_ZERO(&m_before);
        ::sched_getaffinity(0, sizeof m_before, &m_before);
        CPU_ZERO(&m_cores);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&m_cores) < 2; ++cpu) {
            if (CPU_ISSET(cpu, &m_before))
                CPU_SET(cpu, &m_cores);
        }
        m_pinned = CPU_COUNT(&m_cores) == 2 && ::sched_setaffinity(0, sizeof m_cores, &m_cores) == 0;
    }
    ~TwoCores() { ::sched_setaffinity(0, sizeof m_before, &m_before); }
    bool pinned() const { return m_pinned; }
    const cpu_set_t &cores() const { return m_cores; }

private:
    cpu_set_t m_before;
    cpu_set_t m_cores;
    bool m_pinned = false;
};

// Processes that keep each of the cores busy, so many on each, pinned to it; they end with this
// object, or with the test program.
class BusyCores {
public:
    BusyCores(const cpu_set_t &cores, int eachCore)
    {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &cores))
                continue;
            for (int i = 0; i < eachCore; ++i) {
                const pid_t pid = ::fork();
                if (pid == 0) {
                    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                    cpu_set_t one;
                    CPU_ZERO(&one);
                    CPU_SET(cpu, &one);
                    ::sched_setaffinity(0, sizeof one, &one);
                    volatile unsigned long turns = 0;
                    for (;;)
                        turns = turns + 1;
                }
                if (pid > 0)
                    m_busy.push_back(pid);
            }
        }
    }
    ~BusyCores()
    {
        for (const pid_t pid : m_busy) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    int count() const { return int(m_busy.size()); }

private:
    std::vector<pid_t> m_busy;
};

class PagePreparationTest : public ExchangeTest {
public:
    QString write(const QString &name, const QByteArray &content)
    {
        writeFile(name, content);
        return path(name);
    }
    QString styled(
        const QString &stylesheet, const QByteArray &content, const QString &name = QStringLiteral("pagina.xml"))
    {
        write(stylesheet,
            stylesheet.endsWith(QLatin1String("taules.xsl"))        ? kNestedTables
                : stylesheet.endsWith(QLatin1String("unio.xsl"))    ? kUnion
                : stylesheet.endsWith(QLatin1String("files.xsl"))   ? kRows
                : stylesheet.endsWith(QLatin1String("imatges.xsl")) ? kPictures
                                                                    : kRulesOverSpans);
        return write(name, "<?xml-stylesheet type=\"text/xsl\" href=\"" + stylesheet.toUtf8() + "\"?>" + content);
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

        ASSERT_TRUE(LocalHttpServer::waitFor([&] { return viewer.hasDocument(); }, 60000));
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

// A page within every bound, whose preparation takes some two seconds of processor time, is shown
// whole while two busy processes share each of the two cores it runs on, after the wait pointer
// (its rows are paragraphs: as a table of 26 000 rows, whose every paint costs the window a
// second, it would pass what a page may cost the window on such cores); a
// page that spins is still stopped. Before, the deadline counted the clock, and the busy cores took
// the first page past it.
TEST_F(PagePreparationTest, APageWithinItsBoundsIsShownWholeWhileOtherWorkSharesItsCores)
{
    // 1.84 million characters of HTML, under the transformation's 2 MB.
    // The address sanitizer's build takes some four times the processor time (the page's code in a
    // library of its own under it): a quarter of the page.
    const int rowCount = underAddressSanitizer() ? kBusyPageRows / 4 : kBusyPageRows;
    QByteArray rows = "<r>";
    for (int i = 0; i < rowCount; ++i)
        rows += "<e>Mapa topografic 1:5 000, full " + QByteArray::number(i) + "</e>";
    const QString whole = styled(QStringLiteral("files.xsl"), rows + "</r>", QStringLiteral("files.xml"));
    const QString spinning = styled(QStringLiteral("unio.xsl"), {});
    writeRepeated(spinning, "<?xml-stylesheet type=\"text/xsl\" href=\"unio.xsl\"?><r>", "<a>x</a>", 640 << 10, "</r>");

    frm_XMLViewer viewer;
    viewer.resize(600, 400);
    m_dialogs->enqueue(std::optional<QString>());
    viewer.show();
    QCoreApplication::processEvents();
    auto *line = viewer.findChild<QLabel *>(QStringLiteral("leftOutLine"));
    auto *page = viewer.findChild<QTextBrowser *>(QStringLiteral("XMLViewer"));
    const TwoCores cores;
    ASSERT_TRUE(cores.pinned()) << "this test needs two cores";
    const BusyCores busy(cores.cores(), 2);
    ASSERT_EQ(busy.count(), 4);

    m_dialogs->enqueue(std::optional<QString>(whole));
    QTest::mouseClick(viewer.findChild<QToolButton *>(QStringLiteral("bFileChooser")), Qt::LeftButton);
    EXPECT_EQ(viewer.cursor().shape(), Qt::WaitCursor);
    ASSERT_TRUE(waitAsleep([&] { return viewer.hasDocument(); }, 120000));
    EXPECT_TRUE(line->isHidden()) << line->text().toStdString();
    EXPECT_TRUE(page->toPlainText().contains(QLatin1String("final de la pagina")));
    EXPECT_GT(page->document()->characterCount(), qint64(800'000) * rowCount / kBusyPageRows);

    m_dialogs->enqueue(std::optional<QString>(spinning));
    QTest::mouseClick(viewer.findChild<QToolButton *>(QStringLiteral("bFileChooser")), Qt::LeftButton);
    ASSERT_TRUE(waitAsleep([&] { return viewer.hasDocument(); }, 120000));
    EXPECT_FALSE(line->isHidden());
    const QStringList stopped {
        messageText("pagina.terminiPassat").arg(5), messageText("pagina.rellotgePassat").arg(30)};
    EXPECT_TRUE(stopped.contains(line->text())) << line->text().toStdString();
}

// A page of 500 pictures, within what a page may hand back, is held once in the window: its pixels
// where they were handed back, the window's memory rising by little more than that. Before, each
// picture was copied out of what was handed back, and the window held the pictures twice.
TEST_F(PagePreparationTest, APageOfPicturesIsHeldOnceInTheWindow)
{
    QImage picture(350, 350, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&png, "PNG"));
    // Setting the page asks for every picture's size: under the address sanitizer, some four times
    // the processor time, which on cores busy with other sanitized programs ran past the
    // preparation's deadline; a quarter of the pictures there, still over what is copied out.
    const int count = underAddressSanitizer() ? 125 : 500;
    QByteArray elements = "<r>";
    for (int i = 1; i <= count; ++i) {
        writeFile(QStringLiteral("imatge%1.png").arg(i), png.data());
        elements += "<i/>";
    }
    const QString document = styled(QStringLiteral("imatges.xsl"), elements + "</r>");
    const qint64 picturesMb = qint64(count) * picture.sizeInBytes() >> 20;

    frm_XMLViewer viewer;
    viewer.resize(600, 400);
    m_dialogs->enqueue(std::optional<QString>());
    viewer.show();
    QCoreApplication::processEvents();
    auto *page = viewer.findChild<QTextBrowser *>(QStringLiteral("XMLViewer"));
    const PeakMemory memory;
    ASSERT_TRUE(memory.reset());
    m_dialogs->enqueue(std::optional<QString>(document));
    QTest::mouseClick(viewer.findChild<QToolButton *>(QStringLiteral("bFileChooser")), Qt::LeftButton);
    ASSERT_TRUE(waitAsleep([&] { return viewer.hasDocument(); }, 60000));
    page->grab();
    const auto *line = viewer.findChild<QLabel *>(QStringLiteral("leftOutLine"));
    EXPECT_TRUE(line->isHidden()) << line->text().toStdString();
    EXPECT_EQ(page->document()
                  ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("imatge%1.png").arg(count)))
                  .value<QImage>()
                  .size(),
        picture.size());
    // The address sanitizer keeps up to 256 MB of freed memory in quarantine, and its allocator holds
    // the chunks the handed-back bytes grew through apart from what the program frees: under it the
    // plain build's bound is not measurable, only a rise far short of holding every picture three
    // times.
    // On a machine that other programs keep short of memory, the handed-back bytes arrive in larger
    // pieces and the window's memory rose by up to 83 MB more than the pictures.
    const qint64 roomMb = underAddressSanitizer() ? 48 + 256 + 192 : 96;
    EXPECT_LT(memory.risenMb(), picturesMb + roomMb) << "MB more at the peak, for " << picturesMb << " MB of pictures";
}

} // namespace
} // namespace kelmo::test
