// The pages that show HTML from a file or a server (the XML viewer's page, its printing, and the
// publication window's page) answer every picture and style sheet they name themselves: Qt loads
// nothing by a name of its own, so that no name a page gives opens a file of the open database.

#include "page/PageResources.h"

#include "ExchangeFixture.h"
#include "LocalHttpServer.h"
#include "exchange/frm_Upload_Publicacio.h"
#include "exchange/frm_XMLViewer.h"
#include "page/Pictures.h"
#include "support/FileWatch.h"
#include "support/ProcessLocks.h"
#include "texts/Inicialitzadors.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextFragment>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kelmo::test {
namespace {

// The page every case shows, each picture or style sheet naming %1: after a paragraph, in a table
// cell, sized and unsized, as a CSS url() of a paragraph and of a cell, and as a linked style
// sheet; and a picture beside the document, which the viewer shows.
const QString kPage = QStringLiteral(
    "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"/></head><body>"
    "<p>abans</p><img src=\"%1\"/>"
    "<p>mida <img src=\"%1\" width=\"8\" height=\"8\"/></p>"
    "<table border=\"1\"><tr><td><img src=\"%1\"/></td><td><img src=\"%1\" width=\"8\" height=\"8\"/></td></tr>"
    "</table>"
    "<p style=\"background-image: url(%1)\">fons</p>"
    "<table><tr><td style=\"background-image: url('%1')\">cel</td></tr></table>"
    "<p><img src=\"beside.png\"/></p></body></html>");

// How many pictures a page lays out.
int picturesIn(const QTextDocument &document)
{
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            count += fragment.fragment().charFormat().isImageFormat() ? 1 : 0;
    }
    return count;
}

// The viewer, whose printing goes straight to a PDF file as the printer it was given.
class PrintingViewer : public frm_XMLViewer {
public:
    explicit PrintingViewer(QString pdf)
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

// Unblocks a page that waits on a pipe for good: after a few seconds, it closes the pipes' write
// ends and opens the FIFOs for writing, again and again until the page is made, and says that it
// had to.
class HangGuard {
public:
    HangGuard(QList<int> writeEnds, QStringList fifos)
        : m_thread([this, writeEnds, fifos] {
            for (int i = 0; i < 100 && !m_done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (m_done)
                return;
            m_hung = true;
            for (const int fd : writeEnds)
                ::close(fd);
            while (!m_done) {
                for (const QString &fifo : fifos) {
                    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0)
                        ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        })
    {
    }
    // True when the page hung.
    bool finish()
    {
        m_done = true;
        m_thread.join();
        return m_hung;
    }

private:
    std::atomic<bool> m_done = false;
    std::atomic<bool> m_hung = false;
    std::thread m_thread;
};

class PageResourcesTest : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        Inicialitzadors::LoadLangCAT();
        QDir().mkpath(path(QStringLiteral("pages")));
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(path(QStringLiteral("pages/beside.png"))));
    }

    // A document beside the picture whose stylesheet makes the page naming `name`.
    QString viewed(const QString &name)
    {
        writeFile(QStringLiteral("pages/page.xsl"),
            QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                           "<xsl:output method=\"html\"/><xsl:template match=\"/\">%1</xsl:template>"
                           "</xsl:stylesheet>")
                .arg(kPage.arg(name.toHtmlEscaped()))
                .toUtf8());
        writeFile(QStringLiteral("pages/page.xml"), "<?xml-stylesheet type=\"text/xsl\" href=\"page.xsl\"?><a/>");
        return path(QStringLiteral("pages/page.xml"));
    }

    struct Shown {
        int pictures = 0;
        QVariant beside;
        QVariant named; // the picture the page names
        QVariant style; // the style sheet it links
    };

    // Shows the page naming `name` in the viewer, lays it out and paints it, and prints it.
    Shown showAndPrint(const QString &name)
    {
        PrintingViewer viewer(path(QStringLiteral("pages/printed.pdf")));
        viewer.resize(500, 400);
        viewer.mostrar(viewed(name));
        EXPECT_TRUE(LocalHttpServer::waitFor([&] { return !viewer.preparing(); }, 30000));
        auto *page = viewer.findChild<QTextBrowser *>(QStringLiteral("XMLViewer"));
        page->document()->size();
        page->grab();
        viewer.bPrint_Click();
        EXPECT_TRUE(QFileInfo(path(QStringLiteral("pages/printed.pdf"))).size() > 0) << "printed";
        QFile::remove(path(QStringLiteral("pages/printed.pdf")));
        return {picturesIn(*page->document()),
            page->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("beside.png"))),
            page->document()->resource(QTextDocument::ImageResource, QUrl(name)),
            page->document()->resource(QTextDocument::StyleSheetResource, QUrl(name))};
    }

    // Shows the page naming `name` as the publication window's page of a server's answer.
    Shown showPublished(const QString &name)
    {
        m_server.answer(200, kPage.arg(name.toHtmlEscaped()).toUtf8());
        frm_Upload_Publicacio window(
            nullptr, PublicationSettings {m_server.url(QStringLiteral("/cataleg")).toString(), {}, {}, {}});
        window.show();
        auto *page = window.findChild<QTextBrowser *>(QStringLiteral("webB"));
        EXPECT_TRUE(LocalHttpServer::waitFor([&] { return page->toPlainText().contains(QLatin1String("abans")); }));
        page->document()->size();
        page->grab();
        return {picturesIn(*page->document()),
            page->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("beside.png"))),
            page->document()->resource(QTextDocument::ImageResource, QUrl(name)),
            page->document()->resource(QTextDocument::StyleSheetResource, QUrl(name))};
    }

    LocalHttpServer m_server;
};

// The picture a document holds for a resource, whatever form it was given in.
QImage pictureOf(const QVariant &answer)
{
    return answer.userType() == QMetaType::QByteArray ? QImage::fromData(answer.toByteArray())
                                                      : qvariant_cast<QImage>(answer);
}

struct Way {
    const char *how;
    // The name a page gives for the file; empty when this way cannot name it.
    std::function<QString(const QString &file)> name;
};

// With a write transaction open, in a rollback journal and in WAL mode, the database and each of
// its working files, named by every spelling that reaches them, are opened by no page: each picture
// is an empty one, the picture beside the document is shown, and the transaction's locks hold.
TEST_F(PageResourcesTest, NoPageOpensTheDatabasesFilesByAnyNameItGives)
{
    platform::Database &db = *m_globals->conn;
    const QString database = QFileInfo(db.path()).absoluteFilePath();
    const QString folder = QFileInfo(database).absolutePath();
    const QStringList suffixes = {
        QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral(".ldb")};
    QStringList named;
    for (const QString &suffix : suffixes)
        named << database + suffix;
    QList<int> held;
    const auto byDescriptor = [&](const char *prefix) {
        return [&held, prefix](const QString &file) {
            const int fd = ::open(QFile::encodeName(file).constData(), O_PATH | O_CLOEXEC);
            if (fd < 0)
                return QString();
            held << fd;
            return QLatin1String(prefix) + QString::number(fd);
        };
    };
    const QString pages = path(QStringLiteral("pages"));
    const Way ways[] = {
        {"an absolute path", [](const QString &file) { return file; }},
        {"a file: address", [](const QString &file) { return QUrl::fromLocalFile(file).toString(); }},
        {"relative to the document", [&](const QString &file) { return QDir(pages).relativeFilePath(file); }},
        {"a bare name, the working folder at the database's",
            [](const QString &file) { return QFileInfo(file).fileName(); }},
        {"/proc/self/fd/N", byDescriptor("/proc/self/fd/")},
        {"/dev/fd/N", byDescriptor("/dev/fd/")},
    };
    const QString workingFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    for (const char *mode : {"DELETE", "WAL"}) {
        db.scalar(QStringLiteral("PRAGMA journal_mode = %1").arg(QLatin1String(mode)));
        db.begin();
        db.execute(QStringLiteral("CREATE TABLE page_test(x)"));
        for (const QString &suffix : suffixes) {
            for (const Way &way : ways) {
                const QString name = way.name(database + suffix);
                if (name.isEmpty())
                    continue;
                SCOPED_TRACE(
                    QStringLiteral("%1 mode, %2 by %3: %4")
                        .arg(QLatin1String(mode), QFileInfo(database + suffix).fileName(), QLatin1String(way.how), name)
                        .toStdString());
                FileWatch watch(folder, named);
                HangGuard guard({}, {});
                const Shown viewer = showAndPrint(name);
                const Shown published = showPublished(name);
                EXPECT_FALSE(guard.finish());
                EXPECT_EQ(watch.events(), QStringList());
                EXPECT_EQ(whatAnotherProcessFinds(database), QStringLiteral("locked"));
                EXPECT_GE(viewer.pictures, 5) << "the page lays out its pictures";
                EXPECT_GE(published.pictures, 5);
                EXPECT_EQ(pictureOf(viewer.beside).size(), QSize(4, 3)) << "a picture beside is shown";
                EXPECT_EQ(pictureOf(published.beside).size(), QSize(1, 1)) << "an answer reads no file";
            }
        }
        db.rollback();
    }
    QDir::setCurrent(workingFolder);
    for (const int fd : std::as_const(held))
        ::close(fd);
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// A FIFO, and standard input while it is a pipe nobody writes to, are refused unopened: the page is
// made at once, where opening or reading them would wait for good. A file beside the document whose
// bytes are no picture is read once as a picture and once as a style sheet, each read for what it
// holds, however often the page is laid out, painted and printed.
TEST_F(PageResourcesTest, APipeIsRefusedUnopenedAndAFileThatIsNoPictureIsReadOnce)
{
    const QString fifo = path(QStringLiteral("pages/fifo.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int savedInput = ::dup(0);
    for (const QString &name : {fifo, QStringLiteral("fifo.png"), QStringLiteral("/proc/self/fd/0"),
             QStringLiteral("/dev/fd/0"), QStringLiteral("/dev/stdin")}) {
        SCOPED_TRACE(name.toStdString());
        int pipeEnds[2];
        ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
        ASSERT_GE(::dup2(pipeEnds[0], 0), 0);
        ::close(pipeEnds[0]);
        HangGuard guard({pipeEnds[1]}, {fifo});
        showAndPrint(name);
        showPublished(name);
        if (!guard.finish())
            ::close(pipeEnds[1]);
        else
            ADD_FAILURE() << "the page waited on the pipe";
    }
    ::dup2(savedInput, 0);
    ::close(savedInput);

    writeFile(QStringLiteral("pages/text.png"), "no picture at all");
    FileWatch watch({path(QStringLiteral("pages/text.png"))});
    const Shown shown = showAndPrint(QStringLiteral("text.png"));
    EXPECT_GE(shown.pictures, 5);
    EXPECT_EQ(watch.events(),
        (QStringList {QStringLiteral("opened text.png"), QStringLiteral("closed text.png"),
            QStringLiteral("opened text.png"), QStringLiteral("closed text.png")}));
    showPublished(QStringLiteral("text.png"));
    EXPECT_EQ(watch.events(), QStringList());
}

// The process's largest resident memory in kB since the last reset.
long peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    while (!status.atEnd()) {
        const QByteArray line = status.readLine();
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

void resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A file of /proc that gives its size as 0 and reads without end, and a sparse file of 8 GB, named
// by a page as pictures, as backgrounds and as its style sheet: the page is shown at once, its
// pictures empty and its style sheet none, and the program's memory does not grow with what the
// files hold. Read whole, the first froze the program while its memory grew until it failed, and the
// second failed within seconds.
TEST_F(PageResourcesTest, AFileWithoutEndOrOfGigabytesIsShownAsAnEmptyPicture)
{
    const QString sparse = path(QStringLiteral("pages/mapa enorme.png"));
    {
        QFile file(sparse);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(8) << 30));
    }
    for (const QString &name : {QStringLiteral("/proc/self/pagemap"), sparse}) {
        SCOPED_TRACE(name.toStdString());
        resetPeakResident();
        const long before = peakResidentKb();
        const Shown shown = showAndPrint(name);
        EXPECT_LT(peakResidentKb() - before, 200 * 1024) << "kB more at the peak";
        EXPECT_GE(shown.pictures, 5);
        EXPECT_EQ(pictureOf(shown.named).size(), QSize(1, 1));
        EXPECT_EQ(shown.style, QVariant(QString(QLatin1String(""))));
        EXPECT_EQ(pictureOf(shown.beside).size(), QSize(4, 3));
    }
}

// The pictures decoded for the whole run are kept within their bound, whatever the pages shown: a
// page of twelve pictures of 4 MB each decoded leaves no more than that bound kept, and the last
// ones kept.
TEST_F(PageResourcesTest, ThePicturesKeptForTheRunStayWithinTheirBound)
{
    QString images;
    for (int i = 0; i < 12; ++i) {
        QImage picture(1000, 1000, QImage::Format_RGB32);
        picture.fill(QColor(i * 20, 0, 0));
        const QString name = QStringLiteral("kept%1.png").arg(i);
        ASSERT_TRUE(picture.save(path(QStringLiteral("pages/") + name)));
        images += QStringLiteral("<img src=\"%1\"/>").arg(name);
    }
    writeFile(QStringLiteral("pages/many.xsl"),
        QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                       "<xsl:output method=\"html\"/><xsl:template match=\"/\"><html><body>%1</body></html>"
                       "</xsl:template></xsl:stylesheet>")
            .arg(images)
            .toUtf8());
    writeFile(QStringLiteral("pages/many.xml"), "<?xml-stylesheet type=\"text/xsl\" href=\"many.xsl\"?><a/>");
    frm_XMLViewer viewer;
    viewer.mostrar(path(QStringLiteral("pages/many.xml")));
    ASSERT_TRUE(LocalHttpServer::waitFor([&] { return !viewer.preparing(); }, 30000));
    EXPECT_EQ(picturesIn(*viewer.findChild<QTextBrowser *>(QStringLiteral("XMLViewer"))->document()), 12);
    // The viewer's pictures are decoded where its page is prepared, in a process of its own for each
    // page; the pictures the program decodes itself (a graphic overview's) are kept so.
    for (int i = 0; i < 12; ++i)
        EXPECT_FALSE(
            platform::readPicture(platform::FoundFile(path(QStringLiteral("pages/kept%1.png").arg(i)))).isNull());
    EXPECT_LE(platform::picturesKeptBytes(), platform::kPicturesKeptBytes);
    EXPECT_GE(platform::picturesKeptBytes(), qint64(4) << 20);
}

// Whatever the program read, or did not, a page is given something for each kind of resource: a
// picture for a picture, never nothing.
TEST(ResourceAnswer, IsNeverNothingAndAPictureOnlyAPicture)
{
    QByteArray png;
    {
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    const std::optional<QByteArray> reads[] = {std::nullopt, QByteArray(), QByteArray("p { color: red }"), png};
    for (const int type :
        {int(QTextDocument::ImageResource), int(QTextDocument::StyleSheetResource), int(QTextDocument::HtmlResource),
            int(QTextDocument::MarkdownResource), int(QTextDocument::UserResource)}) {
        for (const std::optional<QByteArray> &read : reads) {
            const QVariant answer = platform::resourceAnswer(type, read);
            SCOPED_TRACE(type);
            EXPECT_TRUE(answer.isValid());
            if (type == QTextDocument::ImageResource) {
                ASSERT_EQ(answer.userType(), QMetaType::QImage);
                EXPECT_EQ(qvariant_cast<QImage>(answer).size(), read == png ? QSize(4, 3) : QSize(1, 1));
            }
        }
    }
    EXPECT_EQ(platform::resourceAnswer(QTextDocument::StyleSheetResource, QByteArray("p { color: red }")),
        QVariant(QStringLiteral("p { color: red }")));
}

} // namespace
} // namespace kelmo::test
