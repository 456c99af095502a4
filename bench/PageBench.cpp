// What preparing a page apart costs an ordinary page. An exported metaset shown in the XML viewer
// through a style sheet of the usual kind (a heading, a table of every element's text, a CSS file and
// ten pictures), chosen as the user chooses it and waited for until it is shown, against the same
// page made and laid out in the window directly (the transformation, the pictures and the style
// sheet read and the page laid out in the program's own process, as before); and the upload
// window's catalogue page from a local server, against the same page fetched and shown directly.
// Each pair by turns; the clock ratio is the figure, since the preparation's work is done in
// another process, which the program's processor time does not count.
//
// Then what a page shown costs the window afterwards: a resize and a print (to a PDF file, as the
// print dialog's "print to file" does) of a large page that passed, a document of 50 000 elements
// without a stylesheet, and a print of the exported document, each against the same done as the
// window did before (the page laid out again at each width, and printed by the text view itself).
//
// Last, what the page's process measures each page to cost the window, before the window pays it,
// beside what the window's thread spends showing it: the catalogue page, the exported document, and
// an ordinary page at the size bound, 2 MB of HTML in headings and paragraphs.

#include "BenchSupport.h"
#include "ProgramFolder.h"
#include "exchange/FormPost.h"
#include "exchange/LocalHttpServer.h"
#include "exchange/PreparedPage.h"
#include "exchange/frm_Upload_Publicacio.h"
#include "exchange/frm_XMLViewer.h"
#include "model/record/FullRecordFixture.h"
#include "page/PageCost.h"
#include "page/PageResources.h"
#include "page/XmlViewerPage.h"
#include "platform/ScriptedDialogs.h"
#include "support/EventLoopHold.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

using namespace kelmo;
using namespace kelmo::bench;

namespace {

const int kPictures = 10;
const int kCatalogueRows = bench::sized(400, 20);

// A heading, the ten pictures, and a row for every element that holds text.
QByteArray stylesheet()
{
    QByteArray pictures;
    for (int i = 0; i < kPictures; ++i)
        pictures += "<img src=\"imatge" + QByteArray::number(i) + ".png\" width=\"64\" height=\"64\"/>";
    return R"x(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" encoding="UTF-8"/>
<xsl:template match="/"><html><head><link rel="stylesheet" type="text/css" href="fitxa.css"/></head><body>
<h1>Fitxa de metadades</h1><p>)x"
        + pictures + R"x(</p><table class="camps"><xsl:for-each select="//*[normalize-space(text())]">
<tr><td class="nom"><xsl:value-of select="local-name()"/></td><td><xsl:value-of select="."/></td></tr>
</xsl:for-each></table></body></html></xsl:template></xsl:stylesheet>
)x";
}

const QByteArray kCss = "body { font-family: sans-serif; } h1 { color: #204060; } td.nom { font-weight: bold; }\n"
                        "table.camps { border: 1px solid #808080; } img { margin: 2px; }\n";

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the page's files");
}

frm_Upload_Publicacio *upload = nullptr;
test::LocalHttpServer *server = nullptr;

// Runs the window's events until the condition holds, asked every millisecond, the thread asleep
// meanwhile as the program's own event loop is; throws past 30 s.
void waitFor(const std::function<bool()> &condition)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    poll.start();
    if (!condition())
        loop.exec();
    if (!condition()) {
        const auto *shown = upload ? upload->findChild<QTextBrowser *>(QStringLiteral("webB")) : nullptr;
        throw std::runtime_error(
            "the page was not shown" + (shown ? ": " + shown->toPlainText().left(200).toStdString() : std::string()));
    }
}

frm_XMLViewer *viewer = nullptr;
QString document;

Side showInTheViewer()
{
    return {[] {
                viewer->mostrar(document);
                waitFor([] { return viewer->hasDocument(); });
            },
        {}};
}

// The page as the viewer made it in its own process before.
Side showDirectly(QTextBrowser &browser)
{
    return {[&browser] {
                const XmlViewerPage page = XmlViewerPage::render(document);
                auto *answering = static_cast<platform::AnsweringDocument *>(browser.document());
                browser.clear();
                answering->setBaseUrl(QUrl::fromLocalFile(document));
                browser.setHtml(page.text);
                browser.document()->size();
                QCoreApplication::processEvents();
            },
        {}};
}

// Prints to a PDF file without the preview, as the print dialog's "print to file" does.
class PrintingToFile : public frm_XMLViewer {
public:
    explicit PrintingToFile(QString pdf)
        : m_pdf(std::move(pdf))
    {
    }

protected:
    bool obrirVistaPrevia(QPrinter &printer) override
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdf);
        return false;
    }

private:
    QString m_pdf;
};

// The viewer's window resized to the other of two widths, and shown.
Side resizeTheViewer(frm_XMLViewer &shown)
{
    return {[&shown] {
                shown.resize(shown.width() == 900 ? 1100 : 900, shown.height());
                QCoreApplication::processEvents();
                shown.findChild<QTextBrowser *>(QStringLiteral("XMLViewer"))->document()->size();
            },
        {}};
}

// The page laid out again at the other width, as the window's view did at each resize before.
Side resizeDirectly(QTextBrowser &browser)
{
    return {[&browser] {
                browser.resize(browser.width() == 860 ? 1060 : 860, browser.height());
                QCoreApplication::processEvents();
                browser.document()->size();
            },
        {}};
}

Side printInTheViewer(PrintingToFile &shown)
{
    return {[&shown] {
                shown.findChild<QPushButton *>(QStringLiteral("bPrint"))->click();
                waitFor([&shown] { return !shown.printing(); });
            },
        {}};
}

Side printDirectly(QTextBrowser &browser, const QString &pdf)
{
    return {[&browser, pdf] {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                browser.print(&printer);
            },
        {}};
}

Side showTheCatalogue()
{
    return {[] {
                upload->findChild<QPushButton *>(QStringLiteral("cmd_Actualitzar"))->click();
                waitFor([] {
                    return !upload->preparingPage()
                        && upload->findChild<QTextBrowser *>(QStringLiteral("webB"))
                               ->toPlainText()
                               .contains(QStringLiteral("Catàleg"));
                });
            },
        {}};
}

Side fetchTheCatalogueDirectly(QNetworkAccessManager &network, QTextBrowser &browser)
{
    return {[&network, &browser] {
                QNetworkReply *reply = network.get(QNetworkRequest(server->url(QStringLiteral("/cataleg"))));
                QEventLoop loop;
                QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
                if (!reply->isFinished())
                    loop.exec();
                browser.clear();
                browser.setHtml(QString::fromUtf8(reply->readAll()));
                browser.document()->size();
                reply->deleteLater();
                QCoreApplication::processEvents();
            },
        {}};
}

// The medians of five: what the page's process measured a page to hold the window at a time (the
// costliest turn of its view's event loop in the window's form, with its first screen painted),
// beside the longest the window's own thread then worked at a time, and all it spent from the choice
// to the page shown.
void printWindowsShare(test::LocalHttpServer &localServer, const QByteArray &catalogue)
{
    auto *catalogueView = upload->findChild<QTextBrowser *>(QStringLiteral("webB"));
    auto *viewerView = viewer->findChild<QTextBrowser *>(QStringLiteral("XMLViewer"));
    QByteArray ordinary = "<html><body><h1>Catàleg</h1>";
    for (int i = 0; ordinary.size() < kPageBounds.replyBytes - 4096; ++i)
        ordinary += "<h3>Metadada " + QByteArray::number(i) + "</h3><p>Mapa topogràfic 1:5 000, full "
            + QByteArray::number(i)
            + ". <b>Escala</b> 1:5 000, <i>sistema de referència</i> ETRS89 UTM 31N; "
              "<a href=\"fitxa.html\">fitxa completa</a> i data de revisió del full.</p>";
    ordinary += "</body></html>";
    QByteArray rows = "<html><body><h1>Catàleg</h1><table>";
    for (int i = 0; i < 26000; ++i)
        rows += "<tr><td>Metadada " + QByteArray::number(i) + "</td><td>Mapa topogràfic 1:5 000</td></tr>";
    rows += "</table></body></html>";
    const auto nested = [](int depth) {
        return "<html><body><h1>Catàleg</h1>" + QByteArray("<table><tr><td>").repeated(depth) + "x"
            + QByteArray("</td></tr></table>").repeated(depth) + "</body></html>";
    };
    // Large documents without a stylesheet, indented as plain text in the viewer (small in a smoke run,
    // which does not show them).
    const auto flat = [](const QString &name, qint64 bytes) {
        const QString path = QFileInfo(document).dir().filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write a large document");
        file.write("<r>");
        for (int i = 0; file.size() < bytes; ++i)
            file.write("<a>element " + QByteArray::number(i) + " de la fitxa</a>");
        file.write("</r>");
        return path;
    };
    const struct Page {
        const char *what;
        QByteArray html; // empty for a document in the viewer
        QString viewed = document;
    } pages[] = {
        {"the catalogue page of a local server", catalogue},
        {"an exported document through its style sheet", {}},
        {"a document of 5 MB without a stylesheet in the viewer", {},
            flat(QStringLiteral("pla5.xml"), bench::sized(5 << 20, 1 << 10))},
        {"a document of 10 MB without a stylesheet in the viewer", {},
            flat(QStringLiteral("pla10.xml"), bench::sized(10 << 20, 1 << 10))},
        {"2 MB of ordinary HTML in the catalogue window", ordinary},
        {"a table of 26 000 rows (1.6 MB) in the catalogue window", rows},
        {"tables nested 15 deep in the catalogue window", nested(15)},
        {"tables nested 16 deep in the catalogue window", nested(16)},
        {"tables nested 17 deep in the catalogue window", nested(17)},
        {"one word of 1.5 MB in the catalogue window",
            "<html><body><h1>Catàleg</h1><p>" + QByteArray(3 << 19, 'w') + "</p></body></html>"},
    };
    std::printf("The reference page's layout, the median of three: %.1f ms (its quiet figure here: the machine slowed "
                "down %.2f times)\n",
        std::chrono::duration<double, std::milli>(referenceLayoutTime()).count(), slowdownNow());
    std::printf("The window's share, measured by the page's process / the window's processor time at a time / all of "
                "it to show the page (medians of five, ms; a negative measure is the bound the page met):\n");
    // A smoke run shows the two small pages once.
    const int runs = bench::smokeRun() ? 1 : 5;
    const auto shown = bench::smokeRun() ? 2 : std::size(pages);
    for (const Page &page : std::span(pages, shown)) {
        std::vector<double> measured;
        std::vector<double> spent;
        std::vector<double> atATime;
        for (int run = 0; run < runs; ++run) {
            std::optional<PreparedPage> prepared;
            PagePreparer preparer([&](PreparedPage done) { prepared = std::move(done); });
            if (page.html.isEmpty())
                preparer.prepareDocument(page.viewed, pageFormOf(*viewerView));
            else
                preparer.prepareHtml(QString::fromUtf8(page.html), pageFormOf(*catalogueView));
            waitFor([&] { return prepared.has_value(); });
            measured.push_back(prepared->passed() ? prepared->windowCost.count() / 1000.0 : -double(prepared->bound));
            const auto start = threadProcessorTime();
            test::EventLoopHold hold;
            if (page.html.isEmpty()) {
                viewer->mostrar(page.viewed);
                waitFor([] { return viewer->hasDocument(); });
                // Laid out to its end, in the view's own steps.
                waitFor([viewerView] {
                    const QTextLayout *last = viewerView->document()->lastBlock().layout();
                    return last && last->lineCount() > 0;
                });
            } else {
                localServer.answer(200, page.html);
                upload->findChild<QPushButton *>(QStringLiteral("cmd_Actualitzar"))->click();
                waitFor([&] {
                    return !upload->preparingPage() && catalogueView->toPlainText().contains(QStringLiteral("Catàleg"));
                });
                catalogueView->repaint();
            }
            {
                // Painted, in the turns the hold counts.
                QEventLoop painted;
                QTimer::singleShot(100, &painted, &QEventLoop::quit);
                painted.exec();
            }
            spent.push_back(std::chrono::duration<double, std::milli>(threadProcessorTime() - start).count());
            atATime.push_back(double(hold.longest().count()));
        }
        std::sort(measured.begin(), measured.end());
        std::sort(spent.begin(), spent.end());
        std::sort(atATime.begin(), atATime.end());
        const std::size_t middle = measured.size() / 2;
        std::printf("  %s: %.1f / %.1f / %.1f\n", page.what, measured[middle], atATime[middle], spent[middle]);
    }
    localServer.answer(200, catalogue);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir folder;
    platform::ScriptedDialogs *scripted = nullptr;
    const QString file = bench::prepareProgramFolder(folder, scripted);
    iso19115 &root = bench::startTheProgram(file);
    root.globals->idiomaDelMetaset = root.globals->languageCode->getbyId(1);
    root.dataset = test::FullRecordBuilder(root.globals).build();
    root.GravarMetaset(0);
    const qint64 fid = root.dataset->fileIdentifier;
    root.dataset.reset();

    const QString pageFolder = folder.filePath(QStringLiteral("pagina"));
    QDir().mkpath(pageFolder);
    writeFile(pageFolder + QStringLiteral("/fitxa.xsl"), stylesheet());
    writeFile(pageFolder + QStringLiteral("/fitxa.css"), kCss);
    for (int i = 0; i < kPictures; ++i) {
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 30, 160, 220));
        QPainter(&picture).drawEllipse(20 + i * 10, 20, 200, 160);
        if (!picture.save(pageFolder + QStringLiteral("/imatge%1.png").arg(i)))
            throw std::runtime_error("cannot write a picture");
    }
    QString xmlFolder = pageFolder;
    QString zipFolder = folder.filePath(QStringLiteral("zip"));
    QDir().mkpath(zipFolder);
    if (!root.ExportarXML(fid, xmlFolder, pageFolder + QStringLiteral("/fitxa.xsl"), zipFolder)) {
        std::fprintf(stderr, "the metaset was not exported\n");
        return 1;
    }
    const QStringList exported = QDir(pageFolder).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    if (exported.isEmpty()) {
        std::fprintf(stderr, "no exported document\n");
        return 1;
    }
    document = pageFolder + QLatin1Char('/') + exported.first();

    frm_XMLViewer shownViewer;
    viewer = &shownViewer;
    viewer->resize(900, 700);
    QTextBrowser direct;
    direct.resize(viewer->findChild<QTextBrowser *>(QStringLiteral("XMLViewer"))->size());
    direct.setDocument(new platform::AnsweringDocument(pageFileOf, &direct));

    test::LocalHttpServer localServer;
    server = &localServer;
    QByteArray catalogue = "<html><body><h1>Catàleg</h1><table>";
    for (int i = 0; i < kCatalogueRows; ++i)
        catalogue += "<tr><td>Metadada " + QByteArray::number(i) + "</td><td>Mapa topogràfic 1:5 000, full "
            + QByteArray::number(i) + "</td></tr>";
    catalogue += "</table></body></html>";
    localServer.answer(200, catalogue);
    exchange::acceptPlainHttp(localServer.url());
    frm_Upload_Publicacio shownUpload(nullptr,
        PublicationSettings {localServer.url(QStringLiteral("/cataleg")).toString(), QString(),
            folder.filePath(QStringLiteral("zip")), QStringLiteral("17")});
    upload = &shownUpload;
    upload->show();
    waitFor([] {
        return !upload->preparingPage()
            && upload->findChild<QTextBrowser *>(QStringLiteral("webB"))
                   ->toPlainText()
                   .contains(QStringLiteral("Catàleg"));
    });
    QNetworkAccessManager network;
    QTextBrowser directCatalogue;
    directCatalogue.resize(upload->findChild<QTextBrowser *>(QStringLiteral("webB"))->size());

    // A large page that passed, shown in a viewer of its own and in a text view as the window showed it.
    const QString large = pageFolder + QStringLiteral("/gran.xml");
    {
        QFile file(large);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the large page");
        file.write("<r>");
        for (int i = 0; i < bench::sized(50000, 20000); ++i)
            file.write("<a>element " + QByteArray::number(i) + " de la fitxa</a>");
        file.write("</r>");
    }
    PrintingToFile largeViewer(folder.filePath(QStringLiteral("gran.pdf")));
    largeViewer.resize(900, 700);
    largeViewer.show();
    largeViewer.mostrar(large);
    waitFor([&largeViewer] { return largeViewer.hasDocument(); });
    if (!largeViewer.findChild<QLabel *>(QStringLiteral("leftOutLine"))->isHidden())
        throw std::runtime_error("the large page was shown in part");
    QTextBrowser largeDirect;
    largeDirect.resize(860, 600);
    largeDirect.show();
    largeDirect.setPlainText(XmlViewerPage::render(large).text);
    largeDirect.document()->size();
    PrintingToFile ordinaryViewer(folder.filePath(QStringLiteral("fitxa.pdf")));
    ordinaryViewer.resize(900, 700);
    ordinaryViewer.show();
    ordinaryViewer.mostrar(document);
    waitFor([&ordinaryViewer] { return ordinaryViewer.hasDocument(); });

    {
        Comparison largeResize(resizeTheViewer(largeViewer), resizeDirectly(largeDirect));
        Comparison largePrint(
            printInTheViewer(largeViewer), printDirectly(largeDirect, folder.filePath(QStringLiteral("directe.pdf"))));
        Comparison ordinaryPrint(printInTheViewer(ordinaryViewer),
            printDirectly(*ordinaryViewer.findChild<QTextBrowser *>(QStringLiteral("XMLViewer")),
                folder.filePath(QStringLiteral("fitxa-directe.pdf"))));
        registerComparison("page/a resize of a large page in the viewer and laid out again by turns", largeResize)
            ->Iterations(1);
        registerComparison("page/a print of a large page in the viewer and by its view by turns", largePrint)
            ->Iterations(1);
        registerComparison(
            "page/a print of an exported document in the viewer and by its view by turns", ordinaryPrint);
        Comparison page(showInTheViewer(), showDirectly(direct));
        Comparison cataloguePage(showTheCatalogue(), fetchTheCatalogueDirectly(network, directCatalogue));
        registerComparison("page/an exported document prepared apart and shown directly by turns", page);
        registerComparison("page/the catalogue's page prepared apart and shown directly by turns", cataloguePage);

        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        RatioReporter::printTurnsHeading(
            "Ratios by turns, each side in its own steady state (medians of five; the clock is the figure):");
        reporter.printTurns("exported document through its style sheet: prepared apart / directly",
            "page/an exported document prepared apart and shown directly by turns");
        reporter.printTurns("catalogue page of a local server: prepared apart / directly",
            "page/the catalogue's page prepared apart and shown directly by turns");
        reporter.printTurns("a resize of a large page: the viewer / laid out again as before",
            "page/a resize of a large page in the viewer and laid out again by turns");
        reporter.printTurns("a print of a large page to PDF: the viewer / by its view as before",
            "page/a print of a large page in the viewer and by its view by turns");
        reporter.printTurns("a print of the exported document to PDF: the viewer / by its view as before",
            "page/a print of an exported document in the viewer and by its view by turns");
    }
    printWindowsShare(localServer, catalogue);
    benchmark::Shutdown();
    return 0;
}
