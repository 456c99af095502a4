#include "exchange/frm_XMLViewer.h"

#include "ExchangeFixture.h"
#include "LongestRun.h"
#include "core/MessageTexts.h"
#include "exchange/PreparedPage.h"
#include "page/LongRuns.h"
#include "page/XmlViewerPage.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/QtDialogs.h"
#include "support/EventLoopHold.h"
#include "support/InterfaceLanguage.h"
#include "support/ModalAnswer.h"
#include "support/PeakMemory.h"
#include "support/ProcessLocks.h"
#include "support/TestSupport.h"
#include "support/WindowBound.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace kelmo::test {
namespace {

using Kind = platform::ScriptedDialogs::Kind;

// Makes an HTML heading of the document's first character string.
const QByteArray kStylesheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:gco="http://www.isotc211.org/2005/gco">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/">
    <html><body><h1>Fitxa: <xsl:value-of select="(//gco:CharacterString)[1]"/></h1></body></html>
  </xsl:template>
</xsl:stylesheet>
)";

class XmlViewerTest : public ExchangeTest {
protected:
    // Exports a metaset, linked to the stylesheet when one is given, and answers its Catalan document.
    QString exportedDocument(const QString &stylesheet = {})
    {
        const qint64 fid = storeMetaset();
        QString xmlFolder = m_xmlFolder;
        QString zipFolder = m_zipFolder;
        EXPECT_TRUE(m_root.ExportarXML(fid, xmlFolder, stylesheet, zipFolder));
        return QDir(m_xmlFolder).filePath(documentName(fid, QString(), QStringLiteral("ca")));
    }

    QString write(const QString &name, const QByteArray &content)
    {
        writeFile(name, content);
        return path(name);
    }

    static QString pageText(const frm_XMLViewer &viewer)
    {
        return viewer.findChild<QTextBrowser *>(QStringLiteral("XMLViewer"))->toPlainText();
    }
    // Whether the view's page is laid out to its end: Qt lays a page out in the order of its text.
    static bool laidOutToItsEnd(const QTextBrowser &view)
    {
        const QTextLayout *last = view.document()->lastBlock().layout();
        return last && last->lineCount() > 0;
    }

    // Runs the window's events until the page chosen is prepared and shown.
    static void waitForPage(const frm_XMLViewer &viewer)
    {
        QDeadlineTimer deadline(60000);
        while (viewer.preparing() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(viewer.preparing());
    }
    static QString field(const frm_XMLViewer &viewer)
    {
        return viewer.findChild<QLineEdit *>(QStringLiteral("txtXMLFile"))->text();
    }
    // A document of so many elements, each with a line of text, without a stylesheet: indented,
    // some 40 characters of plain text each.
    QString elements(const QString &name, int count, const QByteArray &text = "element %1 de la fitxa")
    {
        QByteArray content = "<r>";
        for (int i = 0; i < count; ++i)
            content += "<a>" + QByteArray(text).replace("%1", QByteArray::number(i)) + "</a>";
        return write(name, content + "</r>");
    }
    // Chooses the document as the user does, and waits for its page.
    void choose(frm_XMLViewer &viewer, const QString &document)
    {
        m_dialogs->enqueue(std::optional<QString>(document));
        QTest::mouseClick(viewer.findChild<QToolButton *>(QStringLiteral("bFileChooser")), Qt::LeftButton);
        waitForPage(viewer);
    }
};

// Prints without the preview, to a PDF file, as the print dialog's "print to file" does; without a
// file, the preview is taken as shown and closed.
class PrintingToFile : public frm_XMLViewer {
public:
    explicit PrintingToFile(QString pdf)
        : m_pdf(std::move(pdf))
    {
    }
    void printTo(const QString &pdf)
    {
        m_pdf = pdf;
        m_preview = false;
    }
    // Opens the window's own preview, without a file.
    void preview()
    {
        m_pdf.clear();
        m_preview = true;
    }
    // The layout of the printer printed to last.
    QPageLayout pageLayout() const { return m_layout; }
    // The pages of the PDF printed.
    int pages() const
    {
        QFile file(m_pdf);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
        return int(QString::fromLatin1(file.readAll()).count(page));
    }

protected:
    bool obrirVistaPrevia(QPrinter &printer) override
    {
        if (m_preview)
            return frm_XMLViewer::obrirVistaPrevia(printer);
        if (m_pdf.isEmpty())
            return true;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdf);
        m_layout = printer.pageLayout();
        return false;
    }

private:
    QString m_pdf;
    bool m_preview = false;
    QPageLayout m_layout;
};

// The dark pixels of a picture of a whole sheet: inside the box of the text (the printable part of the
// paper within margins of 2 cm), and outside it, where only the sheet's number, at the foot of the
// box's right edge, has a place.
struct SheetInk {
    qint64 inside = 0;
    qint64 outside = 0;
};

// Sheets laid out for a printable part of another size (in millimetres) than the paper's are scaled
// to fit it, margins and all.
SheetInk inkOf(const QImage &sheet, const QPageLayout &layout, QSizeF laidOutFor = {})
{
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    const QRectF printable = layout.paintRect(QPageLayout::Millimeter);
    if (laidOutFor.isEmpty())
        laidOutFor = printable.size();
    const qreal scale = std::min(printable.width() / laidOutFor.width(), printable.height() / laidOutFor.height());
    const QRectF text(printable.topLeft() + QPointF(20, 20) * scale, (laidOutFor - QSizeF(40, 40)) * scale);
    // A glyph's edge, smoothed, may pass the box by a pixel.
    constexpr qreal tolerance = 1.5;
    const QRectF within = text.adjusted(-tolerance, -tolerance, tolerance, tolerance);
    const QRectF number(text.right() - 20 * scale, text.bottom(), 20 * scale + tolerance, 15 * scale);
    SheetInk ink;
    const QImage grey = sheet.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (line[x] >= 160)
                continue;
            const QPointF at((x + 0.5) * paper.width() / grey.width(), (y + 0.5) * paper.height() / grey.height());
            if (text.contains(at))
                ++ink.inside;
            else if (!within.contains(at) && !number.contains(at))
                ++ink.outside;
        }
    }
    return ink;
}

// A print as the user sees it: its sheets counted, and its first and last sheet pictured whole.
struct SeenPrint {
    int sheets = 0;
    QImage first;
    QImage last;
    QPageLayout layout;
    // The printable part the sheets were laid out for, in millimetres, when the print was set up
    // otherwise since.
    QSizeF laidOutFor;
};

// The sheets of a PDF printed, each pictured as a viewer of PDF files shows it.
SeenPrint seenPdf(const QString &pdf, int sheets, const QPageLayout &layout)
{
    SeenPrint seen {sheets, {}, {}, layout, {}};
    const auto pictured = [&](int sheet) {
        const QString picture = pdf + QStringLiteral("-%1").arg(sheet);
        const int ended = QProcess::execute(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                QStringLiteral("-f"), QString::number(sheet), QStringLiteral("-l"), QString::number(sheet), pdf,
                picture});
        EXPECT_EQ(ended, 0) << "pdftoppm";
        return QImage(picture + QStringLiteral(".png"));
    };
    if (sheets > 0) {
        seen.first = pictured(1);
        seen.last = pictured(sheets);
    }
    return seen;
}

// The sheets of a print preview, its first and last pictured as the preview shows each: its page
// item, the paper without the shadow around it, at 72 dots an inch.
SeenPrint seenPreview(QPrintPreviewDialog &preview)
{
    QCoreApplication::processEvents();
    auto *sheets = preview.findChild<QPrintPreviewWidget *>();
    auto *view = sheets ? sheets->findChild<QGraphicsView *>() : nullptr;
    if (!view)
        return {};
    SeenPrint seen {sheets->pageCount(), {}, {}, preview.printer()->pageLayout(), {}};
    QList<QGraphicsItem *> pages = view->scene()->items();
    std::sort(pages.begin(), pages.end(), [](const QGraphicsItem *a, const QGraphicsItem *b) {
        return a->sceneBoundingRect().top() < b->sceneBoundingRect().top();
    });
    if (pages.size() != seen.sheets || pages.isEmpty())
        return seen;
    const QSizeF paper = seen.layout.fullRect(QPageLayout::Point).size();
    const auto pictured = [&](const QGraphicsItem *page) {
        // The item holds the paper within a shadow of a 25th of its longer side.
        const QRectF shadowed = page->sceneBoundingRect();
        const qreal border = std::max(shadowed.width(), shadowed.height()) / 27;
        QImage picture(paper.toSize(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        view->scene()->render(&painter, QRectF(picture.rect()), shadowed.adjusted(border, border, -border, -border));
        return picture;
    };
    seen.first = pictured(pages.constFirst());
    seen.last = pictured(pages.constLast());
    return seen;
}

// Whether the print's first and last sheet show the page's text within the margins and nothing past
// them.
void expectTextWithinMargins(const SeenPrint &print)
{
    ASSERT_GT(print.sheets, 0);
    for (const auto &[which, sheet] : {std::pair {"first", &print.first}, std::pair {"last", &print.last}}) {
        SCOPED_TRACE(which);
        ASSERT_FALSE(sheet->isNull());
        const SheetInk ink = inkOf(*sheet, print.layout, print.laidOutFor);
        EXPECT_GT(ink.inside, 20) << "no text within the margins";
        EXPECT_EQ(ink.outside, 0) << "ink past the margins";
    }
}

TEST_F(XmlViewerTest, ADocumentIsShownThroughItsLocalStylesheetOrElseIndented)
{
    const QString stylesheet = write(QStringLiteral("fitxa.xsl"), kStylesheet);
    const QString linked = exportedDocument(stylesheet);
    const XmlViewerPage page = XmlViewerPage::render(linked);
    EXPECT_TRUE(page.html);
    EXPECT_EQ(page.stylesheet, stylesheet);
    EXPECT_TRUE(page.text.contains(QLatin1String("<h1>Fitxa: "))) << page.text.toStdString();

    frm_XMLViewer viewer;
    viewer.mostrar(linked);
    waitForPage(viewer);
    EXPECT_TRUE(pageText(viewer).startsWith(QLatin1String("Fitxa: "))) << pageText(viewer).toStdString();
    // The file is named by its local path, as the user's other windows name files.
    EXPECT_EQ(field(viewer), QDir::toNativeSeparators(QFileInfo(linked).absoluteFilePath()));

    // A relative address is read from the document's folder, as a browser would.
    EXPECT_EQ(
        XmlViewerPage::stylesheetOf(QStringLiteral("type=\"text/xsl\" href=\"../fitxa.xsl\""), linked), stylesheet);

    const QString plain = exportedDocument();
    const XmlViewerPage indented = XmlViewerPage::render(plain);
    EXPECT_FALSE(indented.html);
    EXPECT_TRUE(indented.text.contains(QLatin1String("\n  <fileIdentifier>\n    <gco:CharacterString>")))
        << indented.text.toStdString();
    viewer.mostrar(plain);
    waitForPage(viewer);
    EXPECT_TRUE(pageText(viewer).contains(QLatin1String("<MD_Metadata")));

    // The document's own declaration is shown, whatever encoding it declares; its texts read as
    // they are.
    const struct {
        QByteArray bytes;
        const char *declaration;
    } kDeclarations[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>Cam\xed de ronda</a>",
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>Cam\xc3\xad de ronda</a>",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"},
        {"<a>Cam\xc3\xad de ronda</a>", "<?xml version=\"1.0\"?>"},
    };
    for (const auto &d : kDeclarations) {
        const QString shown = XmlViewerPage::render(write(QStringLiteral("declared.xml"), d.bytes)).text;
        EXPECT_TRUE(shown.startsWith(QLatin1String(d.declaration))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("<a>Cam\u00ed de ronda</a>"))) << shown.toStdString();
    }
}

TEST_F(XmlViewerTest, NothingInADocumentOrItsStylesheetWritesAFileOrReachesTheNetwork)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString remote = QStringLiteral("http://127.0.0.1:%1/x").arg(server.serverPort());
    const QString written = path(QStringLiteral("written.txt"));
    write(QStringLiteral("secret.txt"), "SECRET");
    const QByteArray transform = "<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">";
    const struct Case {
        const char *shows;
        QByteArray stylesheet; // empty: the document names the remote address as its stylesheet
        QByteArray document;
    } cases[] = {
        {"a stylesheet that writes a file",
            transform + "<xsl:template match=\"/\"><xsl:document href=\"" + written.toUtf8()
                + "\" method=\"text\">x</xsl:document><html/></xsl:template></xsl:stylesheet>",
            "<a>1</a>"},
        {"a stylesheet that reads from the network",
            transform + "<xsl:template match=\"/\"><p><xsl:value-of select=\"document('" + remote.toUtf8()
                + "')\"/></p></xsl:template></xsl:stylesheet>",
            "<a>1</a>"},
        {"a stylesheet that imports from the network",
            transform + "<xsl:import href=\"" + remote.toUtf8()
                + "\"/><xsl:template match=\"/\"><p/></xsl:template></xsl:stylesheet>",
            "<a>1</a>"},
        {"a document with an external entity from a file", {},
            "<!DOCTYPE a [<!ENTITY e SYSTEM \"secret.txt\">]><a>&e;</a>"},
        {"a document with an external entity from the network", {},
            "<!DOCTYPE a [<!ENTITY e SYSTEM \"" + remote.toUtf8() + "\">]><a>&e;</a>"},
        {"a document whose stylesheet is a network address", {},
            "<?xml-stylesheet type='text/xsl' href='" + remote.toUtf8() + "'?><a>1</a>"},
    };
    for (const Case &c : cases) {
        QByteArray document = c.document;
        if (!c.stylesheet.isEmpty()) {
            write(QStringLiteral("case.xsl"), c.stylesheet);
            document = "<?xml-stylesheet type='text/xsl' href='case.xsl'?>" + document;
        }
        const QString file = write(QStringLiteral("case.xml"), document);
        XmlViewerPage page;
        try {
            page = XmlViewerPage::render(file);
        } catch (const std::exception &) {
        }
        EXPECT_FALSE(QFile::exists(written)) << c.shows;
        EXPECT_FALSE(page.text.contains(QLatin1String("SECRET"))) << c.shows;
        EXPECT_FALSE(server.waitForNewConnection(50)) << c.shows;
    }
}

// The open database is never read as a document, as its stylesheet or as a file its stylesheet
// reads: opening it beside SQLite would drop the program's locks, here a write transaction's.
TEST_F(XmlViewerTest, TheOpenDatabaseIsNeverReadAsADocumentNorByOne)
{
    const QString database = m_globals->conn->path();
    ASSERT_TRUE(QFile::link(database, path(QStringLiteral("database.xsl"))));
    const QString styled
        = write(QStringLiteral("styled.xml"), "<?xml-stylesheet type='text/xsl' href='database.xsl'?><a>1</a>");
    write(QStringLiteral("reads.xsl"),
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:template "
        "match=\"/\"><p><xsl:value-of select=\"document('database.xsl')\"/></p></xsl:template></xsl:stylesheet>");
    const QString reads
        = write(QStringLiteral("reads.xml"), "<?xml-stylesheet type='text/xsl' href='reads.xsl'?><a>1</a>");

    m_globals->conn->begin();
    try {
        XmlViewerPage::render(database);
        ADD_FAILURE() << "the database was shown";
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.description(), messageText("bdd.esLaBaseOberta").arg(database));
    }
    EXPECT_FALSE(XmlViewerPage::render(styled).html) << "shown indented, without its stylesheet";
    EXPECT_NO_THROW(XmlViewerPage::render(reads));
    EXPECT_EQ(test::whatAnotherProcessFinds(database), QStringLiteral("locked"));
    m_globals->conn->rollback();
}

TEST_F(XmlViewerTest, OpeningAsksForAFileAtOnceAndShowingAgainBlanksWithoutAsking)
{
    const QString document = exportedDocument();
    frm_XMLViewer viewer;
    viewer.Form_Inicialitza(QString());
    m_dialogs->enqueue(std::optional<QString>()); // cancelled
    viewer.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(shownOf(Kind::OpenFile), QStringList {platform::programFolder()});
    EXPECT_EQ(m_dialogs->shown().first().title, QStringLiteral("Escull l'arxiu XML a mostrar"));
    EXPECT_EQ(field(viewer), QStringLiteral("Cap fitxer a mostrar"));
    EXPECT_FALSE(viewer.hasDocument());

    m_dialogs->enqueue(std::optional<QString>(document));
    viewer.findChild<QToolButton *>(QStringLiteral("bFileChooser"))->click();
    waitForPage(viewer);
    EXPECT_TRUE(viewer.hasDocument());
    EXPECT_EQ(field(viewer), QDir::toNativeSeparators(QFileInfo(document).absoluteFilePath()));
    // The same folder each time; a choice does not move it.
    EXPECT_EQ(shownOf(Kind::OpenFile), (QStringList {platform::programFolder(), platform::programFolder()}));

    viewer.hide();
    viewer.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(viewer.hasDocument());
    EXPECT_EQ(field(viewer), QStringLiteral("Cap fitxer a mostrar"));
    EXPECT_EQ(shownOf(Kind::OpenFile).size(), 2);
}

// The chooser that opens with the viewer may be owned by the window a window manager still holds
// active; once it is left with Esc, the next Esc reaches the viewer and closes it.
TEST_F(XmlViewerTest, AfterEscOnTheFileChooserEscReachesTheViewer)
{
    platform::setDialogs(std::make_unique<platform::QtDialogs>());
    QWidget main;
    main.setObjectName(QStringLiteral("main"));
    main.show();
    frm_XMLViewer viewer(&main);
    viewer.Form_Inicialitza(QString());
    {
        ModalAnswer chooser([](QWidget *modal) {
            EXPECT_EQ(modal->objectName(), QStringLiteral("fileDialog"));
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(modal->focusWidget() ? modal->focusWidget() : modal, &escape);
        });
        viewer.show();
        // The window manager has not yet made the viewer active when the chooser opens.
        main.activateWindow();
        QCoreApplication::processEvents();
        for (int i = 0; i < 200 && !chooser.answered(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(chooser.answered());
    }
    QCoreApplication::processEvents();
    ASSERT_TRUE(viewer.isVisible());
    QWidget *active = QApplication::activeWindow();
    ASSERT_EQ(active, &viewer);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : active, &escape);
    EXPECT_FALSE(viewer.isVisible());
    m_dialogs = &platform::installScriptedDialogs();
}

TEST_F(XmlViewerTest, PrintOpensThePreviewOnTheShownDocumentOrSaysThereIsNone)
{
    frm_XMLViewer viewer;
    viewer.findChild<QPushButton *>(QStringLiteral("bPrint"))->click();
    EXPECT_EQ(shownOf(Kind::Popup), QStringList {QStringLiteral("Cap arxiu a imprimir")});

    viewer.mostrar(exportedDocument());
    waitForPage(viewer);
    int pages = 0;
    QString shownTitle;
    ModalAnswer answer([&](QWidget *modal) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(modal);
        ASSERT_NE(preview, nullptr);
        QCoreApplication::processEvents();
        pages = preview->findChild<QPrintPreviewWidget *>()->pageCount();
        preview->reject();
    });
    viewer.findChild<QPushButton *>(QStringLiteral("bPrint"))->click();
    EXPECT_TRUE(answer.answered());
    EXPECT_GE(pages, 1);
    // The page is still there after the preview closes.
    EXPECT_TRUE(viewer.hasDocument());
}

// A resize lays an ordinary page out at the new width, as the window always did, and a page that
// took the window long to lay out (40 000 elements, 1.4 million characters: most of a second) not at all: it
// keeps the width it was laid out at and scrolls, and the window answers the next key at once.
// Before, each resize of such a page froze the window for as long as its first showing.
TEST_F(XmlViewerTest, AResizeLaysAnOrdinaryPageOutAtTheNewWidthAndALargeOneNotAgain)
{
    const struct {
        const char *shows;
        QString document;
        bool follows;
    } pages[] = {
        {"an exported metaset", exportedDocument(), true},
        {"a document of 40 000 elements", elements(QStringLiteral("gran.xml"), 40000), false},
    };
    frm_XMLViewer viewer;
    viewer.resize(600, 400);
    m_dialogs->enqueue(std::optional<QString>()); // the file it asks for at once: cancelled
    viewer.show();
    QCoreApplication::processEvents();
    auto *page = viewer.findChild<QTextBrowser *>(QStringLiteral("XMLViewer"));
    for (const auto &each : pages) {
        SCOPED_TRACE(each.shows);
        viewer.resize(600, 400);
        QCoreApplication::processEvents();
        // Shown at the width its preparation laid it out at, once: a scroll bar that came with the page
        // would have narrowed the view and laid it out again.
        const int prepared = page->viewport()->width();
        choose(viewer, each.document);
        ASSERT_TRUE(viewer.findChild<QLabel *>(QStringLiteral("leftOutLine"))->isHidden()) << "shown in part";
        const qreal laidOut = page->document()->textWidth();
        EXPECT_EQ(laidOut, prepared);
        EXPECT_EQ(laidOut, page->viewport()->width());
        for (const QSize size : {QSize(900, 500), QSize(700, 600)}) {
            viewer.resize(size);
            QCoreApplication::processEvents();
            QWidget *focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            QTest::keyClick(focused, Qt::Key_Tab);
            EXPECT_NE(QApplication::focusWidget(), focused);
            if (each.follows) {
                EXPECT_EQ(page->document()->textWidth(), page->viewport()->width());
            } else {
                EXPECT_EQ(page->document()->textWidth(), laidOut) << "laid out again";
            }
        }
        EXPECT_TRUE(pageText(viewer).contains(QLatin1String("<a>element 1 de la fitxa</a>")) || each.follows);
    }
}

// A large document is laid out in the view's steps, as its preparation measured it, and never whole
// at once: indented, 5 MB of plain text (a quarter of it under the address sanitizer) holds the window
// no longer at a time than a page may, and is laid out to its end in later turns. Before, the viewer
// laid it out whole as it showed it, which held the window 1.9-2.4 s on a quiet core (and 10 MB
// 3.6 s), past what its preparation had measured in steps.
TEST_F(XmlViewerTest, ALargeDocumentIsLaidOutInTheViewsStepsNotWholeAtOnce)
{
    const QString document = elements(QStringLiteral("gran.xml"), underAddressSanitizer() ? 40000 : 160000);
    frm_XMLViewer viewer;
    viewer.resize(600, 400);
    m_dialogs->enqueue(std::optional<QString>()); // the file it asks for at once: cancelled
    viewer.show();
    QCoreApplication::processEvents();
    auto *view = viewer.findChild<QTextBrowser *>(QStringLiteral("XMLViewer"));
    test::EventLoopHold hold;
    m_dialogs->enqueue(std::optional<QString>(document));
    QTest::mouseClick(viewer.findChild<QToolButton *>(QStringLiteral("bFileChooser")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.hasDocument(); }, 60000));
    ASSERT_TRUE(viewer.findChild<QLabel *>(QStringLiteral("leftOutLine"))->isHidden()) << "shown in part";
    EXPECT_FALSE(laidOutToItsEnd(*view)) << "laid out whole as it was shown";
    EXPECT_TRUE(QTest::qWaitFor([view] { return laidOutToItsEnd(*view); }, 60000));
    {
        const auto [held, bound] = test::heldAndBound(hold, kPageBounds.windowCost);
        EXPECT_LT(held, bound) << "ms of the window's processor time at a time";
    }
    EXPECT_TRUE(pageText(viewer).contains(QLatin1String("<a>element 1 de la fitxa</a>")));
}

// A document of one word of 256 KB, indented or through its stylesheet, is shown whole, and what
// reaches the window's page breaks its lines at least every few hundred characters, so that laying
// it out costs the window in proportion to its length. Before, the page of the indented document
// passed its preparation's deadline and showed its first 64 KB, one word that held the window for a
// second as it laid it out; the stylesheet's page held it as long.
TEST_F(XmlViewerTest, ADocumentOfOneLongWordIsShownBrokenWhereTheWindowLaysItOut)
{
    const QByteArray word(256 << 10, 'w');
    write(QStringLiteral("fitxa.xsl"), kStylesheet);
    const struct {
        const char *shows;
        QString document;
    } pages[] = {
        {"indented", write(QStringLiteral("paraula.xml"), "<r><p>" + word + "</p></r>")},
        {"through its stylesheet",
            write(QStringLiteral("fitxa.xml"),
                "<?xml-stylesheet type=\"text/xsl\" href=\"fitxa.xsl\"?><r "
                "xmlns:gco=\"http://www.isotc211.org/2005/gco\">"
                "<gco:CharacterString>"
                    + word + "</gco:CharacterString></r>")},
    };
    frm_XMLViewer viewer;
    viewer.resize(600, 400);
    m_dialogs->enqueue(std::optional<QString>()); // the file it asks for at once: cancelled
    viewer.show();
    QCoreApplication::processEvents();
    for (const auto &each : pages) {
        SCOPED_TRACE(each.shows);
        choose(viewer, each.document);
        EXPECT_TRUE(viewer.findChild<QLabel *>(QStringLiteral("leftOutLine"))->isHidden()) << "shown in part";
        const QString shown = pageText(viewer);
        EXPECT_LE(test::longestUnbrokenRun(shown), kLongestRun);
        EXPECT_EQ(withoutRunBreaks(shown).count(QLatin1Char('w')), word.size());
    }
}

// A document of letters under many marks, indented or through its stylesheet, costs the window no
// more than a page: its page is shown whole only when its preparation measured it within what the
// window may pay, else its part, measured in turn, with the line that says why; and every paint of it,
// as the user pages down, stays within that too. Before, such a document held the window 5.0-6.7 s
// as it was shown, and each later paint of its plain view 3.2 s.
TEST_F(XmlViewerTest, ADocumentOfMarksCostsTheWindowNoMoreThanAPageAtEachPaint)
{
    const QByteArray marks = (QLatin1Char('a') + QString(QChar(0x0301)).repeated(63)).repeated(12'000).toUtf8();
    write(QStringLiteral("fitxa.xsl"), kStylesheet);
    const struct {
        const char *shows;
        QString document;
        QString page; // what the page shows first, whole
        QString part; // and in part
    } pages[] = {
        {"indented", write(QStringLiteral("marques.xml"), "<r><p>" + marks + "</p></r>"), QStringLiteral("<?xml"),
            QStringLiteral("<r>")},
        {"letters joined by U+200D, indented",
            write(QStringLiteral("unides.xml"),
                "<r><p>" + QStringLiteral("a\u200D").repeated(200'000).toUtf8() + "</p></r>"),
            QStringLiteral("<?xml"), QStringLiteral("<r>")},
        {"through its stylesheet",
            write(QStringLiteral("fitxa.xml"),
                "<?xml-stylesheet type=\"text/xsl\" href=\"fitxa.xsl\"?><r "
                "xmlns:gco=\"http://www.isotc211.org/2005/gco\"><gco:CharacterString>"
                    + marks + "</gco:CharacterString></r>"),
            QStringLiteral("Fitxa: a"), QStringLiteral("<?xml-stylesheet")},
    };
    const QStringList lines = {QString(), boundLine(PreparedPage::Bound::Cost, kPageBounds.handedBackBytes),
        boundLine(PreparedPage::Bound::Deadline, kPageBounds.handedBackBytes)};
    frm_XMLViewer viewer;
    viewer.resize(600, 400);
    m_dialogs->enqueue(std::optional<QString>()); // the file it asks for at once: cancelled
    viewer.show();
    QCoreApplication::processEvents();
    auto *view = viewer.findChild<QTextBrowser *>(QStringLiteral("XMLViewer"));
    auto *line = viewer.findChild<QLabel *>(QStringLiteral("leftOutLine"));
    for (const auto &each : pages) {
        SCOPED_TRACE(each.shows);
        test::EventLoopHold hold;
        choose(viewer, each.document);
        const QString told = line->isVisible() ? line->text() : QString();
        EXPECT_TRUE(lines.contains(told)) << told.toStdString();
        EXPECT_TRUE(pageText(viewer).startsWith(told.isEmpty() ? each.page : each.part))
            << pageText(viewer).left(100).toStdString();
        QTest::qWait(100);
        {
            const auto [held, bound] = test::heldAndBound(hold, kPageBounds.windowCost);
            EXPECT_LT(held, bound) << "ms of the window's processor time as it was shown";
        }
        for (int paint = 0; paint < 3; ++paint) {
            test::EventLoopHold painted;
            QTest::keyClick(view, paint % 2 == 0 ? Qt::Key_PageDown : Qt::Key_PageUp);
            QTest::qWait(100);
            {
                const auto [held, bound] = test::heldAndBound(painted, kPageBounds.windowCost);
                EXPECT_LT(held, bound) << "ms of the window's processor time at paint " << paint;
            }
        }
    }
}

// A print of a page that took long to lay out is laid out apart, as its page was, while the window
// answers; every sheet is printed, and the window's memory grows by less than the page's sheets
// need twice. Before, the window froze for seconds, and the PDF of a larger page was one empty page.
TEST_F(XmlViewerTest, APrintOfALargePageIsLaidOutApartAndPrintsEverySheet)
{
    const QString document = elements(QStringLiteral("gran.xml"), 40000);
    PrintingToFile viewer(path(QStringLiteral("gran.pdf")));
    viewer.resize(600, 400);
    m_dialogs->enqueue(std::optional<QString>());
    viewer.show();
    QCoreApplication::processEvents();
    choose(viewer, document);
    ASSERT_TRUE(viewer.findChild<QLabel *>(QStringLiteral("leftOutLine"))->isHidden()) << "shown in part";
    // Laid out to its end in the view's own steps before the print's memory is measured.
    auto *view = viewer.findChild<QTextBrowser *>(QStringLiteral("XMLViewer"));
    ASSERT_TRUE(QTest::qWaitFor([view] { return laidOutToItsEnd(*view); }, 60000));
    const PeakMemory memory;
    ASSERT_TRUE(memory.reset());
    QTest::mouseClick(viewer.findChild<QPushButton *>(QStringLiteral("bPrint")), Qt::LeftButton);
    EXPECT_TRUE(viewer.printing());
    EXPECT_EQ(viewer.cursor().shape(), Qt::WaitCursor);
    EXPECT_NE(viewer.findChild<QProcess *>(), nullptr) << "laid out apart";
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), focused);
    QDeadlineTimer deadline(30000);
    while (viewer.printing() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(viewer.printing());
    EXPECT_NE(viewer.cursor().shape(), Qt::WaitCursor);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
    // Some 67 lines a sheet.
    EXPECT_GT(viewer.pages(), 40000 / 80);
    EXPECT_LT(viewer.pages(), 40000 / 50);
    EXPECT_LT(memory.risenMb(), 200) << "MB more at the peak";
    EXPECT_TRUE(viewer.hasDocument());
}

// A print shows the page as its window shows it, on as many sheets as Qt's own print of the same
// document (within one): its first and last sheet, in the preview and in the PDF printed, hold the
// page's text within the margins and nothing past them, as Qt's own print does; for an ordinary page
// laid out in the window and a large one laid out apart. Before, every sheet was white: the text of
// the sheets replayed on the printer was scaled to its resolution twice, past the sheet's edge.
TEST_F(XmlViewerTest, APrintShowsTheTextOnItsSheetsWithinTheMarginsAsQtsOwnPrintDoes)
{
    const struct {
        const char *shows;
        QString document;
    } pages[] = {
        {"an exported metaset", exportedDocument()},
        {"a document of 430 elements", elements(QStringLiteral("petit.xml"), 430)},
        // The address sanitizer's build takes some three times the processor time: half the page, laid
        // out apart all the same, within the print's deadline.
        {"a large document", elements(QStringLiteral("gran.xml"), underAddressSanitizer() ? 20000 : 40000)},
    };
    PrintingToFile viewer({});
    viewer.resize(600, 400);
    m_dialogs->enqueue(std::optional<QString>());
    viewer.show();
    QCoreApplication::processEvents();
    const auto printed = [&] {
        QTest::mouseClick(viewer.findChild<QPushButton *>(QStringLiteral("bPrint")), Qt::LeftButton);
        QDeadlineTimer deadline(60000);
        while (viewer.printing() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(viewer.printing());
        EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
    };
    // The preview's sheets, as the user sees them before closing it.
    const auto previewed = [&](const std::function<void()> &open) {
        SeenPrint seen;
        ModalAnswer answer(
            [&](QWidget *modal) {
                auto *preview = qobject_cast<QPrintPreviewDialog *>(modal);
                ASSERT_NE(preview, nullptr);
                preview->resize(800, 1000);
                seen = seenPreview(*preview);
                preview->reject();
            },
            std::chrono::seconds(180));
        open();
        EXPECT_TRUE(answer.answered());
        return seen;
    };
    for (const auto &each : pages) {
        SCOPED_TRACE(each.shows);
        choose(viewer, each.document);
        ASSERT_TRUE(viewer.findChild<QLabel *>(QStringLiteral("leftOutLine"))->isHidden()) << "shown in part";
        const QString pdf = path(QStringLiteral("imprimit.pdf"));
        viewer.printTo(pdf);
        printed();
        const SeenPrint onPaper = seenPdf(pdf, viewer.pages(), viewer.pageLayout());
        viewer.preview();
        const SeenPrint onScreen = previewed(printed);

        // Qt's own print of the document shown.
        const std::unique_ptr<QTextDocument> shown(
            viewer.findChild<QTextBrowser *>(QStringLiteral("XMLViewer"))->document()->clone());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString own = path(QStringLiteral("qt.pdf"));
        printer.setOutputFileName(own);
        shown->print(&printer);
        PrintingToFile counted(own);
        const SeenPrint qtOnPaper = seenPdf(own, counted.pages(), printer.pageLayout());
        QPrinter previewPrinter(QPrinter::HighResolution);
        const SeenPrint qtOnScreen = previewed([&] {
            QPrintPreviewDialog preview(&previewPrinter);
            QObject::connect(
                &preview, &QPrintPreviewDialog::paintRequested, [&](QPrinter *target) { shown->print(target); });
            preview.exec();
        });

        for (const auto &[how, print] : {std::pair {"printed", &onPaper}, std::pair {"previewed", &onScreen},
                 std::pair {"printed by Qt", &qtOnPaper}, std::pair {"previewed by Qt", &qtOnScreen}}) {
            SCOPED_TRACE(how);
            expectTextWithinMargins(*print);
            EXPECT_LE(std::abs(print->sheets - qtOnPaper.sheets), 1)
                << print->sheets << " sheets, Qt's own print " << qtOnPaper.sheets;
        }
        viewer.printTo({});
    }

    // The preview set up in landscape, by its own button: the sheets laid out upright are scaled to
    // the printable part of the paper turned, their margins with them, and the text stays within them.
    viewer.preview();
    SeenPrint turned;
    ModalAnswer answer(
        [&](QWidget *modal) {
            auto *preview = qobject_cast<QPrintPreviewDialog *>(modal);
            ASSERT_NE(preview, nullptr);
            const QSizeF upright = preview->printer()->pageLayout().paintRect(QPageLayout::Millimeter).size();
            const QString landscape = QCoreApplication::translate("QPrintPreviewDialog", "Landscape");
            QToolButton *button = nullptr;
            for (QToolButton *each : preview->findChildren<QToolButton *>()) {
                if (each->defaultAction() && each->defaultAction()->text() == landscape)
                    button = each;
            }
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
            turned = seenPreview(*preview);
            turned.laidOutFor = upright;
            preview->reject();
            ASSERT_NE(button, nullptr) << "no button " << landscape.toStdString();
        },
        std::chrono::seconds(180));
    choose(viewer, pages[1].document);
    printed();
    EXPECT_TRUE(answer.answered());
    ASSERT_EQ(turned.layout.orientation(), QPageLayout::Landscape);
    expectTextWithinMargins(turned);
}

// A print that makes no sheet says so and prints nothing; one that makes more sheets than a print
// holds prints the first and says so; in each interface language. Before, an empty PDF was made and
// nothing said.
TEST_F(XmlViewerTest, APrintThatMakesNoSheetOrIsCutShortSaysSo)
{
    const auto restore = qScopeGuard([] { useInterfaceLanguage(QStringLiteral("CA")); });
    write(QStringLiteral("buida.xsl"),
        R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:template match="/"><html><body></body></html></xsl:template></xsl:stylesheet>)");
    const QString empty
        = write(QStringLiteral("buida.xml"), "<?xml-stylesheet type=\"text/xsl\" href=\"buida.xsl\"?><a>Fitxa</a>");
    // A sheet for each element.
    write(QStringLiteral("fulls.xsl"),
        R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><xsl:template match="/">
<html><body><xsl:for-each select="/r/a"><p style="page-break-before: always"><xsl:value-of select="."/></p>
</xsl:for-each></body></html></xsl:template></xsl:stylesheet>)");
    QByteArray sheets = "<?xml-stylesheet type=\"text/xsl\" href=\"fulls.xsl\"?><r>";
    for (int i = 0; i < 1200; ++i)
        sheets += "<a>full " + QByteArray::number(i) + "</a>";
    const QString many = write(QStringLiteral("fulls.xml"), sheets + "</r>");
    const struct {
        const char *language;
        QString none, cut;
    } kLines[] = {
        {"CA", QStringLiteral("La pàgina no fa cap full per imprimir: no s'ha imprès res."),
            QStringLiteral("La pàgina fa més de 1000 fulls o de 64 MB per imprimir: només se n'imprimeixen els 1000 "
                           "primers fulls.")},
        {"ES", QStringLiteral("La página no da ninguna hoja que imprimir: no se ha impreso nada."),
            QStringLiteral("La página da más de 1000 hojas o de 64 MB que imprimir: solo se imprimen sus 1000 "
                           "primeras hojas.")},
        {"EN", QStringLiteral("The page makes no sheet to print: nothing was printed."),
            QStringLiteral("The page makes more than 1000 sheets or 64 MB to print: only its first 1000 sheets are "
                           "printed.")},
    };
    const QString pdf = path(QStringLiteral("full.pdf"));
    PrintingToFile viewer(pdf);
    viewer.resize(600, 400);
    const auto printed = [&] {
        m_dialogs->clear();
        QFile::remove(pdf);
        viewer.findChild<QPushButton *>(QStringLiteral("bPrint"))->click();
        QDeadlineTimer deadline(30000);
        while (viewer.printing() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(viewer.printing());
    };
    choose(viewer, empty);
    for (const auto &expected : kLines) {
        SCOPED_TRACE(expected.language);
        useInterfaceLanguage(QString::fromLatin1(expected.language));
        printed();
        EXPECT_EQ(messages(), QStringList {expected.none});
        EXPECT_FALSE(QFile::exists(pdf)) << "printed";
    }
    // The first sheets of the page cut short are printed once; the line is told in each language.
    choose(viewer, many);
    for (const auto &expected : kLines) {
        SCOPED_TRACE(expected.language);
        useInterfaceLanguage(QString::fromLatin1(expected.language));
        printed();
        EXPECT_EQ(messages(), QStringList {expected.cut});
        if (QLatin1String(expected.language) == QLatin1String("CA")) {
            EXPECT_EQ(viewer.pages(), 1000);
            viewer.printTo({});
        }
    }
    // A page of twelve sheets, each with a picture of 6.7 MB, passes the bytes a print holds first.
    useInterfaceLanguage(QStringLiteral("CA"));
    {
        QImage noise(1500, 1500, QImage::Format_RGB32);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(noise.bits()), noise.sizeInBytes() / 4);
        ASSERT_TRUE(noise.save(path(QStringLiteral("soroll.png"))));
    }
    write(QStringLiteral("imatges.xsl"),
        R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"><xsl:template match="/">
<html><body>)"
            + QByteArray(R"(<p><img src="soroll.png" width="600" height="900"/></p>)").repeated(12)
            + "</body></html></xsl:template></xsl:stylesheet>");
    choose(viewer,
        write(QStringLiteral("imatges.xml"), "<?xml-stylesheet type=\"text/xsl\" href=\"imatges.xsl\"?><a>Fitxa</a>"));
    printed();
    ASSERT_EQ(messages().size(), 1);
    const QString cut = messages().constFirst();
    const int printedSheets = QRegularExpression(QStringLiteral("(\\d+)\\D*$")).match(cut).captured(1).toInt();
    EXPECT_EQ(cut, messageText("impressio.retallada").arg(1000).arg(64).arg(printedSheets));
    EXPECT_GE(printedSheets, 64 / 7 - 1);
    EXPECT_LT(printedSheets, 12);
}

// Writes a file of `size` bytes in pieces of one CSS rule, without holding it in memory.
void writeStyleSheet(const QString &path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray rule = "p.fitxa span.camp > b { color: #123456; margin: 1px 2px 3px 4px; }\n";
    QByteArray piece;
    while (piece.size() < (1 << 16))
        piece += rule;
    for (qint64 written = 0; written < size; written += piece.size())
        file.write(piece.left(qsizetype(std::min<qint64>(piece.size(), size - written))));
}

// Pages over what the viewer reads or makes for one page, chosen as the user chooses a file: thirty
// style sheets of 8 MB and a picture too many for the page's pixels, a stylesheet of six lines whose
// output doubles at each of thirty levels, and one that doubles what it copies. Each is shown with
// what fits, and one line under it says what was left out and why, while the memory at its peak
// grows by less than 200 MB. Before, thirty such style sheets ended the program under 8 GB, and
// the doubling stylesheets showed nothing for minutes.
TEST_F(XmlViewerTest, APageOverItsBudgetShowsWhatFitsAndSaysWhatItLeftOut)
{
    QDir().mkpath(path(QStringLiteral("pagina")));
    QByteArray links;
    for (int i = 0; i < 30; ++i) {
        const QString name = QStringLiteral("estil%1.css").arg(i);
        writeStyleSheet(path(QStringLiteral("pagina/") + name), qint64(8) << 20);
        links += "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + name.toUtf8() + "\"/>";
    }
    writeFile(QStringLiteral("pagina/petit.css"), "p.fitxa { color: #0000ff; }");
    links += "<link rel=\"stylesheet\" type=\"text/css\" href=\"petit.css\"/>";
    // Five pictures of 16 million pixels: four fill the page's 64 million, the fifth is left out.
    QByteArray pictures;
    {
        QImage picture(4000, 4000, QImage::Format_Mono);
        picture.fill(0);
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("mapa%1.png").arg(i);
            ASSERT_TRUE(picture.save(path(QStringLiteral("pagina/") + name)));
            pictures += "<img src=\"" + name.toUtf8() + "\" width=\"40\" height=\"40\"/>";
        }
    }
    const QByteArray named = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html"/><xsl:template match="/"><html><head>)"
        + links + R"(</head><body><p class="fitxa">Fitxa del mapa</p>)" + pictures + R"(</body></html></xsl:template>
</xsl:stylesheet>)";
    const QByteArray doubling = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:template match="/"><html><body><xsl:call-template name="d"><xsl:with-param name="n" select="30"/></xsl:call-template></body></html></xsl:template>
<xsl:template name="d"><xsl:param name="n"/><xsl:if test="$n &gt; 0"><p>fulla <xsl:call-template name="d"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template>
<xsl:call-template name="d"><xsl:with-param name="n" select="$n - 1"/></xsl:call-template></p></xsl:if></xsl:template>
</xsl:stylesheet>)";
    const QByteArray copying = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:template match="/"><html><body><xsl:call-template name="d"><xsl:with-param name="n" select="30"/></xsl:call-template></body></html></xsl:template>
<xsl:template name="d"><xsl:param name="n"/><xsl:param name="t"><p>fulla</p></xsl:param><xsl:choose><xsl:when test="$n = 0"><xsl:copy-of select="$t"/></xsl:when>
<xsl:otherwise><xsl:call-template name="d"><xsl:with-param name="n" select="$n - 1"/><xsl:with-param name="t"><xsl:copy-of select="$t"/><xsl:copy-of select="$t"/></xsl:with-param></xsl:call-template></xsl:otherwise></xsl:choose></xsl:template>
</xsl:stylesheet>)";
    const struct {
        const char *shows;
        const char *stylesheet;
        QByteArray content;
        bool html;
        QString bound;
    } pages[] = {
        {"thirty style sheets of 8 MB and five large pictures", "nomena.xsl", named, true,
            messageText("visor.limitFulls").arg(1) + messageText("visor.o") + messageText("visor.limitPixels").arg(64)},
        {"a stylesheet whose output doubles at each level", "dobla.xsl", doubling, false,
            messageText("visor.limitMemoria").arg(64)},
        {"a stylesheet that doubles what it copies", "copia.xsl", copying, false,
            messageText("visor.limitMemoria").arg(64)},
    };
    // The address sanitizer's runtime keeps up to 256 MB of freed memory in quarantine and pads every
    // block, so that its bound is higher; either is a small part of what such pages took unbounded.
    const qint64 boundMb = test::underAddressSanitizer() ? 600 : 200;
    frm_XMLViewer viewer;
    viewer.resize(600, 400);
    auto *line = viewer.findChild<QLabel *>(QStringLiteral("leftOutLine"));
    ASSERT_NE(line, nullptr);
    for (const auto &page : pages) {
        SCOPED_TRACE(page.shows);
        writeFile(QStringLiteral("pagina/") + QLatin1String(page.stylesheet), page.content);
        const QString document = write(QStringLiteral("pagina/fitxa.xml"),
            "<?xml-stylesheet type=\"text/xsl\" href=\"" + QByteArray(page.stylesheet) + "\"?><a>Fitxa</a>");
        const PeakMemory memory;
        ASSERT_TRUE(memory.reset());
        m_dialogs->enqueue(std::optional<QString>(document));
        QTest::mouseClick(viewer.findChild<QToolButton *>(QStringLiteral("bFileChooser")), Qt::LeftButton);
        waitForPage(viewer);
        viewer.findChild<QTextBrowser *>(QStringLiteral("XMLViewer"))->grab();
        EXPECT_LT(memory.risenMb(), boundMb) << "MB more at the peak";
        EXPECT_TRUE(viewer.hasDocument());
        EXPECT_FALSE(line->isHidden());
        if (page.html) {
            EXPECT_EQ(pageText(viewer).trimmed(),
                QStringLiteral("Fitxa del mapa") + QString(5, QChar::ObjectReplacementCharacter));
            EXPECT_EQ(line->text(),
                messageText("visor.recursosDeixats")
                    .arg(messageText("visor.unaImatge") + messageText("visor.i") + messageText("visor.fulls").arg(30),
                        page.bound));
        } else {
            EXPECT_TRUE(pageText(viewer).contains(QLatin1String("<a>Fitxa</a>"))) << pageText(viewer).toStdString();
            const QString stopped
                = messageText("visor.transformacioAturada")
                      .arg(path(QStringLiteral("pagina/") + QLatin1String(page.stylesheet)), page.bound);
            // Instrumented, the preparing program may reach its own deadline before the transformation
            // reaches its memory bound: the page is stopped all the same, and the line names the deadline.
            if (test::underAddressSanitizer() && line->text() == messageText("pagina.terminiPassat").arg(5))
                continue;
            EXPECT_EQ(line->text(), stopped);
        }
    }
    // A page within its budget says nothing.
    writeFile(QStringLiteral("pagina/nomena.xsl"), kStylesheet);
    viewer.mostrar(write(QStringLiteral("pagina/fitxa.xml"),
        "<?xml-stylesheet type=\"text/xsl\" href=\"nomena.xsl\"?><a xmlns:gco=\"http://www.isotc211.org/2005/gco\">"
        "<gco:CharacterString>Fitxa</gco:CharacterString></a>"));
    waitForPage(viewer);
    EXPECT_EQ(pageText(viewer).trimmed(), QStringLiteral("Fitxa: Fitxa"));
    EXPECT_TRUE(line->isHidden());
}

// The line under a page counts each kind it left out in the singular or the plural, names no kind of
// which nothing was left out, and names only the bound that was met, in each interface language.
TEST_F(XmlViewerTest, TheLeftOutLineCountsRightAndNamesOnlyTheBoundMet)
{
    const auto restore = qScopeGuard([] { useInterfaceLanguage(QStringLiteral("CA")); });
    QDir().mkpath(path(QStringLiteral("pagina")));
    for (const char *name : {"gran1.css", "gran2.css"})
        writeStyleSheet(path(QStringLiteral("pagina/") + QLatin1String(name)), qint64(2) << 20);
    const auto linking = [](const QByteArray &links) {
        return R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html"/><xsl:template match="/"><html><head>)"
            + links + R"(</head><body><p>Fitxa</p></body></html></xsl:template></xsl:stylesheet>)";
    };
    const QByteArray one = linking(R"(<link rel="stylesheet" type="text/css" href="gran1.css"/>)");
    const QByteArray two = linking(R"(<link rel="stylesheet" type="text/css" href="gran1.css"/>)"
                                   R"(<link rel="stylesheet" type="text/css" href="gran2.css"/>)");
    const QByteArray endless = R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:template match="/"><xsl:call-template name="r"/></xsl:template>
<xsl:template name="r"><xsl:call-template name="r"/></xsl:template></xsl:stylesheet>)";
    const QString endlessSheet = path(QStringLiteral("pagina/sense-fi.xsl"));
    const struct {
        const char *language;
        QString one, two, endless;
    } kLines[] = {
        {"CA",
            QStringLiteral("No es mostra 1 full d'estil que la pàgina anomena: el visor llegeix com a màxim 1 MB de "
                           "fulls d'estil per pàgina."),
            QStringLiteral("No es mostren 2 fulls d'estil que la pàgina anomena: el visor llegeix com a màxim 1 MB "
                           "de fulls d'estil per pàgina."),
            QStringLiteral("El full d'estil %1 s'ha aturat abans d'acabar la pàgina: el visor no li deixa passar de "
                           "1000 nivells de plantilles. Es mostra el document tal com és.")},
        {"ES",
            QStringLiteral("No se muestra 1 hoja de estilo que la página nombra: el visor lee como máximo 1 MB de "
                           "hojas de estilo por página."),
            QStringLiteral("No se muestran 2 hojas de estilo que la página nombra: el visor lee como máximo 1 MB de "
                           "hojas de estilo por página."),
            QStringLiteral("La hoja de estilo %1 se ha detenido antes de acabar la página: el visor no le deja pasar "
                           "de 1000 niveles de plantillas. Se muestra el documento tal como es.")},
        {"EN",
            QStringLiteral("1 style sheet the page names is not shown: the viewer reads at most 1 MB of style sheets "
                           "for one page."),
            QStringLiteral("2 style sheets the page names are not shown: the viewer reads at most 1 MB of style "
                           "sheets for one page."),
            QStringLiteral("The style sheet %1 was stopped before it finished the page: the viewer lets it use no "
                           "more than 1000 levels of templates. The document is shown as it is.")},
    };
    for (const auto &expected : kLines) {
        SCOPED_TRACE(expected.language);
        useInterfaceLanguage(QString::fromLatin1(expected.language));
        frm_XMLViewer viewer;
        viewer.resize(600, 400);
        auto *line = viewer.findChild<QLabel *>(QStringLiteral("leftOutLine"));
        ASSERT_NE(line, nullptr);
        const struct {
            const char *stylesheet;
            QByteArray content;
            QString says;
        } pages[] = {
            {"una.xsl", one, expected.one},
            {"dues.xsl", two, expected.two},
            {"sense-fi.xsl", endless, expected.endless.arg(endlessSheet)},
        };
        for (const auto &page : pages) {
            SCOPED_TRACE(page.stylesheet);
            writeFile(QStringLiteral("pagina/") + QLatin1String(page.stylesheet), page.content);
            const QString document = write(QStringLiteral("pagina/fitxa.xml"),
                "<?xml-stylesheet type=\"text/xsl\" href=\"" + QByteArray(page.stylesheet) + "\"?><a>Fitxa</a>");
            m_dialogs->enqueue(std::optional<QString>(document));
            QTest::mouseClick(viewer.findChild<QToolButton *>(QStringLiteral("bFileChooser")), Qt::LeftButton);
            waitForPage(viewer);
            viewer.findChild<QTextBrowser *>(QStringLiteral("XMLViewer"))->grab();
            EXPECT_FALSE(line->isHidden());
            EXPECT_EQ(line->text(), page.says);
        }
    }
}

TEST_F(XmlViewerTest, CanBeResizedAndMaximisedAndOpensAgainAsItWasLeft)
{
    const auto shown = [this](frm_XMLViewer &viewer) {
        m_dialogs->enqueue(std::optional<QString>()); // the file it asks for at once: cancelled
        viewer.show();
        QCoreApplication::processEvents();
    };
    {
        frm_XMLViewer viewer;
        EXPECT_TRUE(viewer.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        EXPECT_LT(viewer.minimumWidth(), viewer.maximumWidth());
        EXPECT_LT(viewer.minimumHeight(), viewer.maximumHeight());
        shown(viewer);
        viewer.resize(700, 520);
        QCoreApplication::processEvents();
    }
    {
        frm_XMLViewer viewer;
        EXPECT_EQ(viewer.size(), QSize(700, 520));
        EXPECT_FALSE(viewer.windowState().testFlag(Qt::WindowMaximized));
        shown(viewer);
        viewer.showMaximized();
        QCoreApplication::processEvents();
    }
    // Maximised again, and back to the size it had before when the user restores it.
    frm_XMLViewer viewer;
    EXPECT_TRUE(viewer.windowState().testFlag(Qt::WindowMaximized));
    shown(viewer);
    viewer.showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer.size(), QSize(700, 520));
}

} // namespace
} // namespace kelmo::test
