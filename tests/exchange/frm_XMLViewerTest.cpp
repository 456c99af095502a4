#include "exchange/frm_XMLViewer.h"

#include "ExchangeFixture.h"
#include "core/MessageTexts.h"
#include "exchange/XmlViewerPage.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/QtDialogs.h"
#include "support/InterfaceLanguage.h"
#include "support/ModalAnswer.h"
#include "support/PeakMemory.h"
#include "support/ProcessLocks.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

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
    // Runs the window's events until the page chosen is prepared and shown.
    static void waitForPage(const frm_XMLViewer &viewer)
    {
        QDeadlineTimer deadline(30000);
        while (viewer.preparing() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(viewer.preparing());
    }
    static QString field(const frm_XMLViewer &viewer)
    {
        return viewer.findChild<QLineEdit *>(QStringLiteral("txtXMLFile"))->text();
    }
};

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
            const QString stopped = messageText("visor.transformacioAturada")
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
