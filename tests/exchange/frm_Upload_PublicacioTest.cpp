#include "exchange/frm_Upload_Publicacio.h"

#include "FastHttpServer.h"
#include "LocalHttpServer.h"
#include "LongestRun.h"
#include "ScriptedHttpServer.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "exchange/FormPost.h"
#include "exchange/MultiPartFormPost.h"
#include "exchange/PageReply.h"
#include "exchange/PreparedPage.h"
#include "exchange/PublishKey.h"
#include "page/LongRuns.h"
#include "platform/RuntimeError.h"
#include "support/EventLoopHold.h"
#include "support/InterfaceLanguage.h"
#include "support/PeakMemory.h"
#include "support/TestSupport.h"
#include "support/WindowBound.h"
#include "texts/Inicialitzadors.h"

#include <QCheckBox>
#include <QChildEvent>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QNetworkReply>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <chrono>
#include <functional>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <thread>

namespace kelmo {
namespace {

using platform::ScriptedDialogs;
using test::LocalHttpServer;

const QString kFrmUploadPublicacioTestKey = QStringLiteral("clau-de-prova-8d1f");

QString msg(const char *key)
{
    return textosIdioma().Item(QString::fromLatin1(key));
}

class UploadWindowTest : public test::ProgramFolderTest {
protected:
    void SetUp() override
    {
        test::ProgramFolderTest::SetUp();
        Inicialitzadors::LoadLangCAT();
        exchange::forgetPublishKey();
        m_secrets->write(exchange::kPublishKeyName, kFrmUploadPublicacioTestKey);
        m_server.answer(200, "<html><body><h1>Catàleg</h1></body></html>");
        // The warning before plain http has its own test.
        exchange::acceptPlainHttp(m_server.url());
        writeFile(QStringLiteral("Zip/42.zip"), "PK zip bytes");
    }
    void TearDown() override
    {
        exchange::setTransferTimeout(exchange::kDefaultTransferTimeout);
        exchange::setPageTimes(exchange::kPageTimes);
        m_window.reset();
        exchange::forgetPublishKey();
        test::ProgramFolderTest::TearDown();
    }

    frm_Upload_Publicacio &open(const QString &settingsAddress = QString())
    {
        m_window = std::make_unique<frm_Upload_Publicacio>(nullptr,
            PublicationSettings {m_server.url(QStringLiteral("/cataleg")).toString(), settingsAddress,
                path(QStringLiteral("Zip")), QStringLiteral("17")});
        m_window->show();
        return *m_window;
    }

    template<class T> T *child(const char *name) const { return m_window->findChild<T *>(QLatin1String(name)); }
    QString page() const { return child<QTextBrowser>("webB")->toPlainText(); }
    QString status() const { return child<QLabel>("lbl_Estat")->text(); }

    // Picks the file, starts the publication and waits for its end.
    void publish(const QString &file)
    {
        child<QLineEdit>("txt_File")->setText(file);
        child<QPushButton>("cmd_Publicar")->click();
        EXPECT_TRUE(LocalHttpServer::waitFor([this] { return !m_window->uploading(); }));
        // The server's answer is shown once it is prepared.
        EXPECT_TRUE(LocalHttpServer::waitFor([this] { return !m_window->preparingPage(); }, 10000));
    }

    QList<ScriptedDialogs::Shown> shown(ScriptedDialogs::Kind kind) const
    {
        QList<ScriptedDialogs::Shown> result;
        for (const auto &s : m_dialogs->shown())
            if (s.kind == kind)
                result.append(s);
        return result;
    }

    LocalHttpServer m_server;
    std::unique_ptr<frm_Upload_Publicacio> m_window;
    QUrl m_image;
};

TEST_F(UploadWindowTest, OpensOnTheDefaultAddressAndTheCheckBoxSwitchesAddresses)
{
    open(m_server.url(QStringLiteral("/settings")).toString());
    auto *address = child<QLineEdit>("txt_URL");
    auto *byDefault = child<QCheckBox>("chk_DefaultURL");
    EXPECT_EQ(m_window->windowTitle(), msg("frm_Publicacio.publicacioMetadades"));
    EXPECT_TRUE(byDefault->isChecked());
    EXPECT_EQ(address->text(), m_server.url(QStringLiteral("/cataleg")).toString());
    EXPECT_FALSE(address->isEnabled());
    EXPECT_TRUE(child<QLineEdit>("txt_File")->text().isEmpty());
    ASSERT_TRUE(LocalHttpServer::waitFor([this] { return page().contains(QStringLiteral("Catàleg")); }));
    EXPECT_EQ(m_server.requests().value(0).target, "/cataleg");

    byDefault->click();
    EXPECT_EQ(address->text(), m_server.url(QStringLiteral("/settings")).toString());
    EXPECT_TRUE(address->isEnabled());
    // A new address abandons a page still loading; this one is let through first.
    ASSERT_TRUE(LocalHttpServer::waitFor([this] { return m_server.requests().size() == 2; }));
    address->setText(m_server.url(QStringLiteral("/typed")).toString());
    child<QPushButton>("cmd_Actualitzar")->click();
    ASSERT_TRUE(LocalHttpServer::waitFor([this] { return m_server.requests().size() == 3; }));
    EXPECT_EQ(m_server.requests()[1].target, "/settings");
    EXPECT_EQ(m_server.requests()[2].target, "/typed");

    byDefault->click();
    byDefault->click();
    EXPECT_EQ(address->text(), m_server.url(QStringLiteral("/settings")).toString()) << "the typed address is not kept";
}

TEST_F(UploadWindowTest, AnEmptySettingsAddressGivesAnEmptyEditableBox)
{
    open();
    child<QCheckBox>("chk_DefaultURL")->click();
    EXPECT_EQ(child<QLineEdit>("txt_URL")->text(), QString());
    EXPECT_TRUE(child<QLineEdit>("txt_URL")->isEnabled());
}

TEST_F(UploadWindowTest, TheFileChooserFillsTheBoxAndCancellingLeavesIt)
{
    open();
    m_dialogs->enqueue(std::optional<QString>(path(QStringLiteral("Zip/42.zip"))));
    child<QWidget>("bFileChooser")->setFocus();
    QMetaObject::invokeMethod(child<QObject>("bFileChooser"), "click");
    EXPECT_EQ(child<QLineEdit>("txt_File")->text(), path(QStringLiteral("Zip/42.zip")));
    QMetaObject::invokeMethod(child<QObject>("bFileChooser"), "click");
    EXPECT_EQ(child<QLineEdit>("txt_File")->text(), path(QStringLiteral("Zip/42.zip")));
    EXPECT_EQ(shown(ScriptedDialogs::Kind::OpenFile).size(), 2);
}

TEST_F(UploadWindowTest, AMissingUnreadableOrEmptyFileShowsThePopupAndSendsNothing)
{
    writeFile(QStringLiteral("Zip/empty.zip"), "");
    struct Case {
        const char *what;
        QString file;
        const char *popup;
    };
    const Case cases[] = {
        {"no file", QString(), "frm_Publicacio.fileNotFound"},
        {"a missing file", path(QStringLiteral("Zip/none.zip")), "frm_Publicacio.fileNotFound"},
        {"a folder", path(QStringLiteral("Zip")), "frm_Publicacio.fileNotFound"},
        {"an empty file", path(QStringLiteral("Zip/empty.zip")), "frm_Publicacio.fitxerBuit"},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_dialogs->clear();
        publish(c.file);
        const auto popups = shown(ScriptedDialogs::Kind::Popup);
        ASSERT_EQ(popups.size(), 1);
        EXPECT_EQ(popups[0].text, msg(c.popup));
        EXPECT_EQ(popups[0].seconds, 2);
        EXPECT_EQ(popups[0].popupIcon, 2);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_server.posts().isEmpty());
}

// A package that gives no size and reads without end (a file of /proc), or one of 8 GB, is refused
// for its size before anything is read or sent, in each interface language; read whole, the first
// hung the window. The refusal stays until it is closed, and one too large names the bound.
TEST_F(UploadWindowTest, AFileWithoutEndOrTooLargeIsRefusedForItsSize)
{
    {
        QFile sparse(path(QStringLiteral("Zip/paquet enorme.zip")));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(qint64(8) << 30));
    }
    const struct {
        QString file;
        const char *reason;
    } cases[] = {
        {QStringLiteral("/proc/self/pagemap"), "fitxer.senseMida"},
        {path(QStringLiteral("Zip/paquet enorme.zip")), "pub.massaGran"},
    };
    open();
    QSet<QString> said;
    for (const char *language : {"CA", "ES", "EN"}) {
        test::useInterfaceLanguage(QString::fromLatin1(language));
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.file.toStdString());
            m_dialogs->clear();
            child<QLineEdit>("txt_File")->setText(c.file);
            auto *publishButton = child<QPushButton>("cmd_Publicar");
            QTest::mouseClick(publishButton, Qt::LeftButton, {}, publishButton->rect().center());
            EXPECT_TRUE(shown(ScriptedDialogs::Kind::Popup).isEmpty());
            const auto boxes = shown(ScriptedDialogs::Kind::Message);
            ASSERT_EQ(boxes.size(), 1);
            const QString reason = messageText(c.reason).arg(c.file);
            EXPECT_EQ(boxes[0].text, c.file == cases[1].file ? reason.arg(256) : reason);
            EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Warning);
            said.insert(boxes[0].text);
            EXPECT_THROW(MultiPartFormPost::GetFile(c.file), platform::RuntimeError);
        }
    }
    EXPECT_EQ(said.size(), 6) << "each reason in each language";
    EXPECT_TRUE(said.contains(QStringLiteral("%1 is too large to send: the catalogue is sent packages of at most "
                                             "256 MB. Choose another one.")
                                  .arg(cases[1].file)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_server.posts().isEmpty());
}

TEST_F(UploadWindowTest, TheServersAnswerReplacesThePageAndTheWindowSaysItWasAccepted)
{
    open();
    m_image = QUrl::fromLocalFile(path(QStringLiteral("Zip/seen.png")));
    QImage(4, 4, QImage::Format_RGB32).save(m_image.toLocalFile());
    m_server.answer(
        200, "<html><body><p>Fitxer 42.zip rebut</p><img src=\"" + m_image.toEncoded() + "\"></body></html>");
    publish(path(QStringLiteral("Zip/42.zip")));
    ASSERT_EQ(m_server.posts().size(), 1);
    EXPECT_TRUE(m_server.posts()[0].body.contains("PK zip bytes"));
    EXPECT_TRUE(page().contains(QStringLiteral("Fitxer 42.zip rebut")));
    const QVariant shown = child<QTextBrowser>("webB")->document()->resource(QTextDocument::ImageResource, m_image);
    EXPECT_EQ(qvariant_cast<QImage>(shown).size(), QSize(1, 1))
        << "an answer cannot read a local file into the view: its picture is an empty one";
    EXPECT_EQ(status(), msg("frm_Publicacio.enviat"));
    EXPECT_TRUE(m_dialogs->messages().isEmpty());
    EXPECT_TRUE(child<QPushButton>("cmd_Publicar")->isEnabled());
}

TEST_F(UploadWindowTest, ARefusedOrBrokenUploadSaysItFailedAndWhy)
{
    struct Case {
        const char *what;
        std::function<void(LocalHttpServer &)> server;
        const char *reason;
    };
    const Case cases[] = {
        {"a 500 answer", [](LocalHttpServer &s) { s.answer(500, "<p>Error intern del servidor</p>"); }, "HTTP 500"},
        {"a dropped connection", [](LocalHttpServer &s) { s.drop(); }, ""},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_dialogs->clear();
        c.server(m_server);
        publish(path(QStringLiteral("Zip/42.zip")));
        EXPECT_TRUE(status().startsWith(msg("frm_Publicacio.errorEnviament"))) << status().toStdString();
        EXPECT_TRUE(status().contains(QLatin1String(c.reason))) << status().toStdString();
        ASSERT_EQ(m_dialogs->messages().size(), 1);
        EXPECT_EQ(m_dialogs->messages()[0].text, status());
        EXPECT_NE(status(), msg("frm_Publicacio.enviat"));
        EXPECT_TRUE(child<QPushButton>("cmd_Publicar")->isEnabled());
    }
    EXPECT_TRUE(page().contains(QStringLiteral("Error intern del servidor"))) << "the server's own answer is shown";
}

TEST_F(UploadWindowTest, PublishDuringASendSendsNothingMore)
{
    open();
    m_server.hold();
    child<QLineEdit>("txt_File")->setText(path(QStringLiteral("Zip/42.zip")));
    auto *publishButton = child<QPushButton>("cmd_Publicar");
    publishButton->click();
    ASSERT_TRUE(LocalHttpServer::waitFor([this] { return m_server.posts().size() == 1; }));
    EXPECT_TRUE(m_window->uploading());
    EXPECT_FALSE(publishButton->isEnabled());
    EXPECT_EQ(status(), msg("frm_Publicacio.enviant"));
    publishButton->click();
    LocalHttpServer::waitFor([] { return false; }, 50);
    m_server.release();
    ASSERT_TRUE(LocalHttpServer::waitFor([this] { return !m_window->uploading(); }));
    EXPECT_EQ(m_server.posts().size(), 1);
    EXPECT_TRUE(publishButton->isEnabled());
}

TEST_F(UploadWindowTest, WithoutAStoreTheKeyIsAskedForAndNeverWrittenOrSent)
{
    m_secrets->setAvailable(false);
    open();
    m_dialogs->enqueue(std::optional<QString>());
    publish(path(QStringLiteral("Zip/42.zip")));
    EXPECT_TRUE(m_server.posts().isEmpty()) << "cancelling the key sends nothing";

    m_dialogs->enqueue(std::optional<QString>(kFrmUploadPublicacioTestKey));
    publish(path(QStringLiteral("Zip/42.zip")));
    publish(path(QStringLiteral("Zip/42.zip")));
    EXPECT_EQ(shown(ScriptedDialogs::Kind::SecretInput).size(), 2) << "asked once more, then kept for the run";
    ASSERT_EQ(m_server.posts().size(), 2);
    for (const auto &request : m_server.requests())
        EXPECT_FALSE(request.body.contains(kFrmUploadPublicacioTestKey.toUtf8())
            || request.target.contains(kFrmUploadPublicacioTestKey.toUtf8()));
    for (const auto &s : m_dialogs->shown())
        EXPECT_FALSE(s.text.contains(kFrmUploadPublicacioTestKey));
    QDirIterator files(m_folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(kFrmUploadPublicacioTestKey.toUtf8())) << file.fileName().toStdString();
    }
}

// Each way an upload can go wrong says so in its own words, and the package goes once to the address
// given: never again by the network layer, never to where a redirect points.
TEST_F(UploadWindowTest, EachFailedUploadSaysItsOwnReasonAndThePostGoesOnceToTheAddressGiven)
{
    LocalHttpServer elsewhere;
    const QUrl target = elsewhere.url(QStringLiteral("/rebut"));
    struct Case {
        const char *what;
        std::function<void(LocalHttpServer &)> server;
        QString address; // empty: the catalogue address
        QString reason;
        int posts; // what the catalogue server receives
    };
    // Long enough for the post to reach the server on cores busy with other work before the answer
    // that never comes is judged.
    exchange::setTransferTimeout(2000);
    const QString tlsAddress = QStringLiteral("https://127.0.0.1:%1/cataleg").arg(m_server.url().port());
    const Case cases[] = {
        {"a 307 to another port", [&](LocalHttpServer &s) { s.redirect(307, target); }, {},
            messageText("pub.redireccio").arg(target.toDisplayString()), 1},
        {"a 302", [&](LocalHttpServer &s) { s.redirect(302, target); }, {},
            messageText("pub.redireccio").arg(target.toDisplayString()), 1},
        {"a dropped connection", [](LocalHttpServer &s) { s.drop(); }, {}, messageText("pub.connexioTallada"), 1},
        {"a server that speaks no TLS", [](LocalHttpServer &s) { s.garbage(); }, tlsAddress,
            messageText("pub.errorTLS"), 0},
        {"an answer that never comes", [](LocalHttpServer &s) { s.hold(); }, {},
            messageText("pub.tempsEsgotat").arg(QLocale().toString(2)), 1},
    };
    open(tlsAddress);
    ASSERT_TRUE(LocalHttpServer::waitFor([this] { return page().contains(QStringLiteral("Catàleg")); }));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.address.isEmpty())
            child<QCheckBox>("chk_DefaultURL")->click();
        const qsizetype before = m_server.posts().size();
        m_dialogs->clear();
        c.server(m_server);
        publish(path(QStringLiteral("Zip/42.zip")));
        // The post the server should have is waited for, and whatever the network layer might still
        // send arrives meanwhile.
        LocalHttpServer::waitFor([&] { return m_server.posts().size() - before >= c.posts; });
        LocalHttpServer::waitFor([] { return false; }, 300);
        EXPECT_EQ(status(), msg("frm_Publicacio.errorEnviament") + QLatin1Char(' ') + c.reason);
        ASSERT_EQ(m_dialogs->messages().size(), 1);
        EXPECT_EQ(m_dialogs->messages()[0].text, status());
        EXPECT_EQ(m_server.posts().size() - before, c.posts);
        EXPECT_TRUE(elsewhere.requests().isEmpty()) << "nothing goes where a redirect points";
        EXPECT_TRUE(child<QPushButton>("cmd_Publicar")->isEnabled());
        if (!c.address.isEmpty())
            child<QCheckBox>("chk_DefaultURL")->click();
    }
    EXPECT_TRUE(readFile(QStringLiteral("events.log")).contains("network error"))
        << "the log keeps the network layer's words";
}

TEST_F(UploadWindowTest, TheFirstUploadOverPlainHttpWarnsAndAYesIsRememberedForTheSite)
{
    LocalHttpServer plain;
    m_window = std::make_unique<frm_Upload_Publicacio>(nullptr,
        PublicationSettings {plain.url(QStringLiteral("/cataleg")).toString(), QString(), path(QStringLiteral("Zip")),
            QStringLiteral("17")});
    m_window->show();
    const QString warning = messageText("pub.avisHttp").arg(exchange::siteOf(plain.url()));

    m_dialogs->enqueue(platform::MessageAnswer::No);
    publish(path(QStringLiteral("Zip/42.zip")));
    EXPECT_EQ(m_dialogs->messages().value(0).text, warning);
    EXPECT_TRUE(plain.posts().isEmpty()) << "stopping sends nothing";

    m_dialogs->clear();
    m_dialogs->enqueue(platform::MessageAnswer::Yes);
    publish(path(QStringLiteral("Zip/42.zip")));
    publish(path(QStringLiteral("Zip/42.zip")));
    EXPECT_EQ(m_dialogs->messages().size(), 1) << "asked once for the site";
    EXPECT_EQ(plain.posts().size(), 2);
    EXPECT_TRUE(exchange::plainHttpAccepted(plain.url(QStringLiteral("/other/path"))));
    EXPECT_TRUE(exchange::plainHttpAccepted(QUrl(QStringLiteral("https://elsewhere.example/"))));
}

// Tables nested `depth` deep, each with a cell beside the next.
QByteArray nestedTables(int depth)
{
    return "<html><body>" + QByteArray("<table border=\"1\"><tr><td>x</td><td>").repeated(depth)
        + QByteArray("</td></tr></table>").repeated(depth) + "</body></html>";
}

// A catalogue's page or a publication's answer the window cannot show whole: read no further than
// its bound, or prepared apart and stopped at its deadline or memory, while the window answers. The
// beginning is shown as text with the line that names the bound met, and the upload still works.
// Before, a page without end ended the program, one of 64 MB showed nothing for minutes, and the
// nested tables held the window for over a minute.
TEST_F(UploadWindowTest, AServersPageIsReadToItsBoundOrStoppedAndShownInPartWithItsLine)
{
    const QByteArray piece = "<p>" + QByteArray(1000, 'x') + "</p>\n";
    const QString tooLarge = messageText("pagina.massaGran").arg(2);
    const QStringList stopped {
        messageText("pagina.terminiPassat").arg(5), messageText("pagina.memoriaPassada").arg(1024)};
    const struct Case {
        const char *shows;
        std::function<void(LocalHttpServer &)> server;
        QStringList lines;
        const char *beginning;
    } cases[] = {
        {"a page that never ends", [&](LocalHttpServer &s) { s.stream(-1, piece); }, {tooLarge}, "<p>xxxxxxxx"},
        {"a page of 64 MB", [&](LocalHttpServer &s) { s.stream(qint64(64) << 20, piece); }, {tooLarge}, "<p>xxxxxxxx"},
        {"tables nested 20 deep", [](LocalHttpServer &s) { s.answer(200, nestedTables(20)); }, stopped, "<html>"},
    };
    const qint64 programBoundMb = test::underAddressSanitizer() ? 600 : 200;
    const qint64 preparationBoundMb = test::underAddressSanitizer() ? 2048 + 256 : 1024;
    open();
    ASSERT_TRUE(LocalHttpServer::waitFor([this] { return page().contains(QStringLiteral("Catàleg")); }));
    auto *line = child<QLabel>("lbl_Pagina");
    ASSERT_NE(line, nullptr);
    auto *file = child<QLineEdit>("txt_File");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        c.server(m_server);
        const qint64 streamedBefore = m_server.streamed();
        const test::PeakMemory memory;
        ASSERT_TRUE(memory.reset());
        QTest::mouseClick(child<QPushButton>("cmd_Actualitzar"), Qt::LeftButton);
        EXPECT_EQ(m_window->cursor().shape(), Qt::BusyCursor);
        // The window answers meanwhile: a key types into the file's box.
        file->clear();
        QTest::keyClicks(file, "z");
        EXPECT_EQ(file->text(), QStringLiteral("z"));
        ASSERT_TRUE(LocalHttpServer::waitFor([&] { return line->isVisible(); }, 60000));
        EXPECT_TRUE(c.lines.contains(line->text())) << line->text().toStdString();
        EXPECT_TRUE(page().startsWith(QLatin1String(c.beginning))) << page().left(100).toStdString();
        EXPECT_LE(page().size(), 64 * 1024);
        EXPECT_LT(memory.risenMb(), programBoundMb) << "MB more at the peak";
        struct rusage children = {};
        ::getrusage(RUSAGE_CHILDREN, &children);
        EXPECT_LT(children.ru_maxrss / 1024, preparationBoundMb) << "MB at the preparation's peak";
        // What the server wrote is what the window read and a little more in transit, not the page.
        EXPECT_LT(m_server.streamed() - streamedBefore, qint64(16) << 20);
    }

    // The upload still works, and its answer is read to the same bound.
    m_server.stream(qint64(64) << 20, piece);
    publish(path(QStringLiteral("Zip/42.zip")));
    ASSERT_EQ(m_server.posts().size(), 1);
    EXPECT_EQ(status(), msg("frm_Publicacio.enviat"));
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), tooLarge);
    EXPECT_TRUE(page().startsWith(QLatin1String("<p>xxxxxxxx")));

    // An ordinary page says nothing under it.
    m_server.answer(200, "<html><body><h1>Catàleg</h1></body></html>");
    QTest::mouseClick(child<QPushButton>("cmd_Actualitzar"), Qt::LeftButton);
    ASSERT_TRUE(LocalHttpServer::waitFor([this] { return page().contains(QStringLiteral("Catàleg")); }, 10000));
    EXPECT_TRUE(line->isHidden());
}

// Pages of one long word from a server, each shown as the user refreshes the page: what reaches the
// window's page breaks its lines at least every few hundred characters, so that laying it out costs
// the window in proportion to its length, and the word is shown, and copied, whole. A page past its
// bound whose first 64 KB are one word shows that word to the part's bound. Before, the window laid
// each word out whole again (0.3 s for 32 KB, ten seconds for 256 KB), and the page past its bound
// showed 22 characters.
TEST_F(UploadWindowTest, APageOfOneLongWordIsShownBrokenWhereTheWindowLaysItOut)
{
    const struct Case {
        const char *shows;
        qsizetype word;
        qsizetype page;
    } cases[] = {
        {"one word of 32 KB", 32 << 10, 0},
        {"one word of 64 KB", 64 << 10, 0},
        {"one word of 128 KB", 128 << 10, 0},
        {"one word of 256 KB", 256 << 10, 0},
        {"a page over 2 MB whose first 64 KB are one word", 64 << 10, (2 << 20) + (64 << 10)},
    };
    open();
    ASSERT_TRUE(LocalHttpServer::waitFor([this] { return page().contains(QStringLiteral("Catàleg")); }));
    auto *view = child<QTextBrowser>("webB");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        QByteArray body = "<html><body><p>" + QByteArray(c.word, 'w') + "</p>";
        while (body.size() < c.page)
            body += "<p>una altra paraula</p>\n";
        m_server.answer(200, body + "</body></html>");
        QTest::mouseClick(child<QPushButton>("cmd_Actualitzar"), Qt::LeftButton);
        ASSERT_TRUE(LocalHttpServer::waitFor(
            [&] { return !m_window->preparingPage() && page().contains(QStringLiteral("wwwwwwww")); }, 60000));
        const QString shown = page();
        EXPECT_LE(test::longestUnbrokenRun(shown), kLongestRun);
        EXPECT_GE(withoutRunBreaks(shown).count(QLatin1Char('w')), std::min<qsizetype>(c.word, 60'000));
        EXPECT_EQ(child<QLabel>("lbl_Pagina")->isVisible(), c.page > 0);

        // Copied as the page gave it.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->text(), withoutRunBreaks(shown));
        EXPECT_TRUE(copied->html().contains(QString(std::min<qsizetype>(c.word, 60'000), QLatin1Char('w'))));
    }
}

// Pages of runs that held no place to break for the old breaking: letters joined by
// joiners, one letter with 200 000 accents. Each is shown, its runs broken, without holding the
// window, and copied as it is shown: the accents past the most one character may carry are neither
// shown nor copied. Before, the window laid each run out whole, and froze for seconds.
TEST_F(UploadWindowTest, APageOfJoinedLettersOrStackedMarksIsShownWithoutHoldingTheWindow)
{
    const struct Case {
        const char *shows;
        QString text;
        QString copied;
    } cases[] = {
        {"32 000 letters joined by joiners", QStringLiteral(u"a\u200D").repeated(32'000),
            QStringLiteral(u"a\u200D").repeated(32'000)},
        {"one letter with 200 000 accents", QStringLiteral("e") + QString(200'000, QChar(0x0301)),
            QStringLiteral("e") + QString(kMostMarks, QChar(0x0301))},
    };
    open();
    ASSERT_TRUE(LocalHttpServer::waitFor([this] { return page().contains(QStringLiteral("Catàleg")); }));
    auto *view = child<QTextBrowser>("webB");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        m_server.answer(200, "<html><body><p>" + c.text.toUtf8() + "</p></body></html>");
        test::EventLoopHold hold;
        QTest::mouseClick(child<QPushButton>("cmd_Actualitzar"), Qt::LeftButton);
        ASSERT_TRUE(LocalHttpServer::waitFor(
            [&] { return !m_window->preparingPage() && page().startsWith(c.text.left(8)); }, 60000));
        {
            const auto [held, bound] = test::heldAndBound(hold, std::chrono::milliseconds(200));
            EXPECT_LT(held, bound) << "ms of the window's processor time at a time";
        }
        EXPECT_FALSE(child<QLabel>("lbl_Pagina")->isVisible());
        const QString shown = page();
        EXPECT_LE(test::longestUnbrokenRun(shown), kLongestRun);

        view->setFocus();
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->text(), c.copied);
    }
}

// A page from a server that stretches the head of its answer, its time or its end costs the window
// no more than a page: the head is read within one bound over the whole exchange (interim answers
// and redirects counted, not restarted) and a cap on its fields, a page past its times or cut short
// is let go with its cause, what arrived of it shown in part with that line, and a lawful page of
// many small chunks is read whole. Meanwhile the window's event loop is never held long, and the
// server writes no more than the bound and what the connection holds. Before, interim answers
// without end held the window 13-23 s at a time with memory rising, a redirect to itself with many
// headers held it for minutes, a silent server kept the page blank without end, a page cut short
// was shown as whole, and the lawful page was refused as a head too long. A page whose shape costs
// the window more than its size (letters joined by U+200D, a letter under 100 000 marks, tables
// nested 17 and 18 deep in 600 bytes, one word of 1.5 MB) is shown whole only when its preparation
// measured it within what a page may cost, else in part with the line of its cost, and the part of a
// page of marks past its bound leaves out a letter whose marks would cost more than a part may.
// Before, those held the window 1.3-7.7 s at a time, and the part of the page of marks was the letter
// under 64 K of its marks.
TEST_F(UploadWindowTest, AHostileServersPageCostsTheWindowNoMoreThanAPage)
{
    using test::ScriptedHttpServer;
    using namespace std::chrono_literals;
    using End = ScriptedHttpServer::End;
    // Short enough for the test, long enough for a sanitized build to read the lawful page.
    const exchange::PageTimes times {1500ms, 30s};
    const auto repeated = [](const QByteArray &piece) { return [piece](qint64) { return piece; }; };
    const auto once
        = [](const QByteArray &whole) { return [whole](qint64 at) { return at == 0 ? whole : QByteArray(); }; };
    const auto fields = [](int count, const QByteArray &prefix, const QByteArray &value) {
        QByteArray lines;
        for (int i = 0; i < count; ++i)
            lines += prefix + QByteArray::number(i) + ": " + value + "\r\n";
        return lines;
    };
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nTransfer-Encoding: chunked\r\n\r\n";
    QByteArray oneByteChunks = chunked;
    {
        const QByteArray end = "--><p>whole</p></body></html>";
        const QByteArray body = "<html><body><!--" + QByteArray(300000 - 16 - end.size(), '-') + end;
        oneByteChunks.reserve(6 * body.size() + 5);
        for (const char c : body)
            oneByteChunks += QByteArray("1\r\n") + c + "\r\n";
        oneByteChunks += "0\r\n\r\n";
    }
    const QByteArray word = "<html><body><p>" + QByteArray(64 << 10, 'w') + "</p></body></html>";
    const QByteArray oneWord = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: "
        + QByteArray::number(word.size()) + "\r\n\r\n" + word;
    const auto html = [](const QByteArray &body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    };
    const auto repeatedText = [](const QString &piece, qsizetype times) { return piece.repeated(times).toUtf8(); };
    const auto nestedTables = [](int depth) {
        return "<p>tables</p>" + QByteArray("<table><tr><td>").repeated(depth) + "x"
            + QByteArray("</td></tr></table>").repeated(depth);
    };
    const QString joiner(QChar(0x200D));
    const QString mark(QChar(0x0301));
    const QByteArray marks = "<html><body><p>a" + repeatedText(mark, 1'100'000);
    const QString notLoaded = msg("frm_Publicacio.paginaNoCarregada") + QLatin1Char('\n');
    const QString shownPart = QLatin1Char(' ') + messageText("pagina.comencamentMostrat");
    // What the window may pay for a page, measured before it pays it.
    const qint64 costMs = kPageBounds.windowCost.count();
    const QString headTooLong = messageText("pagina.capMassaLlarg").arg(256);
    const QString tooManyFields = messageText("pagina.massaCamps").arg(100);
    const struct Case {
        const char *shows;
        ScriptedHttpServer::Script script;
        QString page; // what the page shows first
        QString line; // the line under it; empty for none
        exchange::PageTimes times;
        // The longest the window's thread may work at a time, on a quiet core of the plain build
        // (windowBoundMs). Laying out a page of 64 K characters costs some 40 ms on a quiet core
        // whatever its words, and more than twice that on a loaded one (170-256 ms on two cores
        // whose machine others kept short of memory, where the reference layout took 1.4-1.9 times
        // as long); one word of 64 K characters laid out whole costs 350 ms on a quiet core.
        qint64 heldMs = 250;
        // For a page shown whole or in part by what it was measured to cost the window: the beginning
        // of its part, with the line of its cost or of its preparation's deadline.
        QString part = {};
        // What the window's memory may rise by, on the plain build: a page of 2 MB laid out takes some
        // 80 MB.
        qint64 risenMb = 64;
        // What the part shown leaves out: measured to cost the window more than a part may, or marks past
        // the most a character carries.
        QString leftOut = {};
    } cases[] = {
        {"interim answers without end, new names each", {[&](qint64 at) {
             return "HTTP/1.1 102 Processing\r\n" + fields(2000, "X-" + QByteArray::number(at) + "-", "v") + "\r\n";
         }},
            notLoaded + tooManyFields, {}, times},
        {"interim answers without end, one name of 60 KB each",
            {repeated("HTTP/1.1 103 Early Hints\r\nLink: " + QByteArray(60000, 'a') + "\r\n\r\n")},
            notLoaded + headTooLong, {}, times},
        {"100 Continue without end", {repeated("HTTP/1.1 100 Continue\r\n\r\n")}, notLoaded + headTooLong, {}, times},
        {"36 000 short distinct headers",
            {once("HTTP/1.1 200 OK\r\n" + fields(36000, "H", "v") + "Content-Length: 2\r\n\r\nok")},
            notLoaded + tooManyFields, {}, times},
        {"a redirect to itself with many headers",
            {once("HTTP/1.1 302 Found\r\nLocation: /again\r\n" + fields(90, "X", QByteArray(1000, 'a'))
                + "Content-Length: 0\r\n\r\n")},
            notLoaded + headTooLong, {}, times},
        {"a redirect to itself without end",
            {once("HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n")},
            notLoaded + messageText("pagina.massaRedireccions").arg(50), {}, times},
        {"a silent server", {once({}), 0ms, End::Silence},
            notLoaded + messageText("pagina.senseResposta").arg(QLocale().toString(1.5)), {}, times},
        {"a byte at a time",
            {[](qint64 at) { return at == 0 ? "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n<p>" : "x"; }, 250ms},
            QStringLiteral("<p"), messageText("pagina.massaLenta").arg(4) + shownPart, {1500ms, 4000ms}},
        {"a reset in the middle of a chunk",
            {once(chunked + "10\r\n<p>beginning</p>\r\n100\r\n<p>cut"), 300ms, End::Reset},
            QStringLiteral("<p>beginning</p><p>cut"), messageText("pagina.tallada") + shownPart, times},
        {"300 000 chunks of one byte", {once(oneByteChunks)}, QStringLiteral("whole"), {}, times},
        {"a page of one word of 64 KB", {once(oneWord)}, QString(16, QLatin1Char('w')), {}, times, 200},
        {"letters joined by U+200D, 600 K characters",
            {once(html("<html><body><p>" + repeatedText(QLatin1Char('a') + joiner, 300'000) + "</p></body></html>"))},
            QStringLiteral("a"), {}, times, costMs, QStringLiteral("<html>")},
        {"one letter under 100 000 combining marks",
            {once(html("<html><body><p>a" + repeatedText(mark, 100'000) + "</p></body></html>"))}, QStringLiteral("a"),
            {}, times, costMs, QStringLiteral("<html>")},
        {"17 nested tables", {once(html(nestedTables(17)))}, QStringLiteral("tables"), {}, times, costMs,
            QStringLiteral("<p>tables")},
        {"18 nested tables", {once(html(nestedTables(18)))}, QStringLiteral("tables"), {}, times, costMs,
            QStringLiteral("<p>tables")},
        {"a page of one word of 1.5 MB",
            {once(html("<html><body><p>" + QByteArray(3 << 19, 'w') + "</p></body></html>"))},
            QString(16, QLatin1Char('w')), {}, times, costMs, QStringLiteral("<html>"), 128},
        {"the part of a page of marks past its bound", {once(html(marks))}, QStringLiteral("<html>"),
            boundLine(PreparedPage::Bound::Size), times, costMs, {}, 64, mark.repeated(kMostMarks + 1)},
    };
    const qint64 sanitized = test::underAddressSanitizer() ? 4 : 1;
    const QStringList measuredLines
        = {QString(), boundLine(PreparedPage::Bound::Cost), boundLine(PreparedPage::Bound::Deadline)};
    open();
    ASSERT_TRUE(LocalHttpServer::waitFor([this] { return page().contains(QStringLiteral("Catàleg")); }));
    auto *address = child<QLineEdit>("txt_URL");
    auto *line = child<QLabel>("lbl_Pagina");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        ScriptedHttpServer server(c.script);
        exchange::setPageTimes(c.times);
        address->setText(server.url(QStringLiteral("/cataleg")).toString());
        const test::PeakMemory memory;
        ASSERT_TRUE(memory.reset());
        test::EventLoopHold hold;
        QTest::mouseClick(child<QPushButton>("cmd_Actualitzar"), Qt::LeftButton);
        ASSERT_TRUE(LocalHttpServer::waitFor(
            [this] { return m_window->cursor().shape() != Qt::BusyCursor && !page().isEmpty(); }, 60000));
        // Painted once, in the turns the hold counts.
        QTest::qWait(100);
        {
            const auto [held, bound] = test::heldAndBound(hold, std::chrono::milliseconds(c.heldMs));
            EXPECT_LT(held, bound) << "ms of the window's processor time at a time";
        }
        EXPECT_LT(memory.risenMb(), c.risenMb * sanitized) << "MB more at the peak";
        EXPECT_LT(server.written(), qint64(16) << 20);
        const QString told = line->isVisible() ? line->text() : QString();
        if (!c.leftOut.isEmpty()) {
            EXPECT_FALSE(page().contains(c.leftOut));
        }
        if (c.part.isNull()) {
            EXPECT_TRUE(page().startsWith(c.page)) << page().left(200).toStdString();
            EXPECT_EQ(told, c.line);
        } else {
            EXPECT_TRUE(measuredLines.contains(told)) << told.toStdString();
            EXPECT_TRUE(page().startsWith(told.isEmpty() ? c.page : c.part)) << page().left(200).toStdString();
        }
    }
}

// A box that, while it is shown, runs what the test says (the window's events, as a modal box runs
// them), then answers as the scripted service does.
class BoxThatWaits : public ScriptedDialogs {
public:
    std::function<void()> whileShown;

    platform::MessageAnswer message(const QString &text, platform::MessageIcon icon, platform::MessageButtons buttons,
        platform::MessageAnswer defaultAnswer, const QString &title) override
    {
        if (whileShown)
            whileShown();
        return ScriptedDialogs::message(text, icon, buttons, defaultAnswer, title);
    }
};

// Keeps this thread busy, as a long layout keeps the window's, until the server has written `most`
// bytes or could write nothing more for a while (the client reads no further ahead).
void keepBusyWhileTheServerWrites(const test::FastHttpServer &server, qint64 most)
{
    qint64 seen = -1;
    for (int still = 0; still < 30 && server.written() < most;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const qint64 now = server.written();
        still = now == seen ? still + 1 : 0;
        seen = now;
    }
}

// A publication's answer from a server that writes it as fast as the connection takes, without end
// or of 1 GB, while the window's thread is kept busy: read to its bound and abandoned there, before
// anything of it is shown or a box says why the upload failed. The window's peak stays near the
// bound, the line says the answer was too large, whether the server took the package is still told,
// and a key typed meanwhile reaches its box. Before, the network layer took in all that the server
// sent while the window was busy (the limit on what it reads ahead never reached it for a post), so
// that the window reached 0.43-1.1 GB, and the answer was abandoned only once its part was shown
// and the box closed.
TEST_F(UploadWindowTest, AFastServersAnswerIsDroppedAtItsBoundBeforeAnythingIsShown)
{
    auto waiting = std::make_unique<BoxThatWaits>();
    BoxThatWaits &boxes = *waiting;
    platform::setDialogs(std::move(waiting));
    m_dialogs = &boxes;
    const QByteArray piece = "<p>" + QByteArray(1000, 'x') + "</p>\n";
    const qint64 peakBoundMb = test::underAddressSanitizer() ? 256 : 64;
    const qint64 manyBounds = 128 * kPageBounds.replyBytes;
    const struct Case {
        const char *what;
        qint64 size;
        int status;
        QString said;
    } cases[] = {
        {"an answer without end", -1, 200, msg("frm_Publicacio.enviat")},
        {"an answer of 1 GB", qint64(1) << 30, 200, msg("frm_Publicacio.enviat")},
        {"a refusal without end", -1, 500, msg("frm_Publicacio.errorEnviament") + QStringLiteral(" HTTP 500")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::FastHttpServer fast(c.size, piece, c.status);
        exchange::acceptPlainHttp(fast.url());
        m_dialogs->clear();
        open(fast.url(QStringLiteral("/publica")).toString());
        // Off the default address, to the one of the settings.
        auto *byDefault = child<QCheckBox>("chk_DefaultURL");
        byDefault->setFocus();
        QTest::keyClick(byDefault, Qt::Key_Space);
        ASSERT_TRUE(LocalHttpServer::waitFor([this] { return page().contains(QStringLiteral("Cataleg")); }));
        child<QLineEdit>("txt_File")->setText(path(QStringLiteral("Zip/42.zip")));
        bool boxShown = false;
        bool abandonedBeforeTheBox = false;
        boxes.whileShown = [&] {
            boxShown = true;
            abandonedBeforeTheBox = LocalHttpServer::waitFor([&] { return fast.ended() == 1; });
        };
        const test::PeakMemory memory;
        ASSERT_TRUE(memory.reset());
        QTest::mouseClick(child<QPushButton>("cmd_Publicar"), Qt::LeftButton);
        ASSERT_TRUE(LocalHttpServer::waitFor([&] { return fast.written() > 0; }));
        keepBusyWhileTheServerWrites(fast, manyBounds);
        // The window answers meanwhile: a key types into the address box.
        auto *address = child<QLineEdit>("txt_URL");
        QTest::keyClick(address, Qt::Key_End);
        QTest::keyClicks(address, "z");
        EXPECT_TRUE(address->text().endsWith(QLatin1Char('z')));
        ASSERT_TRUE(
            LocalHttpServer::waitFor([this] { return !m_window->uploading() && !m_window->preparingPage(); }, 60000));
        EXPECT_TRUE(LocalHttpServer::waitFor([&] { return fast.ended() == 1; })) << "the answer is abandoned";
        EXPECT_EQ(fast.posts(), 1);
        EXPECT_TRUE(status().startsWith(c.said)) << status().toStdString();
        auto *line = child<QLabel>("lbl_Pagina");
        EXPECT_TRUE(line->isVisible());
        EXPECT_EQ(line->text(), messageText("pagina.massaGran").arg(kPageBounds.replyBytes >> 20));
        EXPECT_TRUE(page().startsWith(QLatin1String("<p>xxxxxxxx"))) << page().left(100).toStdString();
        EXPECT_LE(page().size(), 64 * 1024);
        EXPECT_LT(memory.risenMb(), peakBoundMb) << "MB more at the peak";
        // What the server wrote is what the window read and what the connection holds, not the answer.
        EXPECT_LT(fast.written(), manyBounds / 2);
        EXPECT_EQ(boxShown, c.status >= 300);
        EXPECT_EQ(abandonedBeforeTheBox, boxShown) << "abandoned before the box says why";
        boxes.whileShown = {};
        m_window.reset();
    }
}

// Spinning threads that keep busy, while they live, the processor this thread runs on, with this
// thread held to it: the window's thread then gets a share of its processor, and is set aside for a
// while at any moment, as on a machine busy with other work.
class BusyCore {
public:
    explicit BusyCore(int spinners)
    {
        pthread_getaffinity_np(pthread_self(), sizeof m_allowed, &m_allowed);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        for (int i = 0; i < spinners; ++i)
            m_spinners.emplace_back([this, one] {
                pthread_setaffinity_np(pthread_self(), sizeof one, &one);
                while (!m_stop.load(std::memory_order_relaxed)) { }
            });
    }
    ~BusyCore()
    {
        m_stop = true;
        for (std::thread &spinner : m_spinners)
            spinner.join();
        pthread_setaffinity_np(pthread_self(), sizeof m_allowed, &m_allowed);
    }

private:
    cpu_set_t m_allowed;
    std::atomic<bool> m_stop {false};
    std::vector<std::thread> m_spinners;
};

// Holds the window's thread for a while each time a reply of the network layer takes a child, once a
// reply: Qt's reply makes its transfer's timer right after it handed its request to Qt's network
// thread, and a busy machine may set the window's thread aside there as anywhere; what the network
// layer reads meanwhile is then seen on every run, not once in some tens.
class HeldAsTheRequestGoes : public QObject {
public:
    explicit HeldAsTheRequestGoes(std::chrono::milliseconds held)
        : m_held(held)
    {
        qApp->installEventFilter(this);
    }
    ~HeldAsTheRequestGoes() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded && qobject_cast<QNetworkReply *>(watched)
            && !watched->property("kelmoHeld").toBool()) {
            watched->setProperty("kelmoHeld", true);
            std::this_thread::sleep_for(m_held);
        }
        return false;
    }

private:
    std::chrono::milliseconds m_held;
};

// A catalogue's page and a publication's answer from a server that writes them without end as fast as
// the connection takes, while the window's processor is kept busy and the window held as its request
// goes out, page after page: each is read to its bound and let go there, the window's memory rising by
// no more than the bound and what it makes of the part it shows, the connection closed at once, and
// the next page asked for at once. Before, a page was read by Qt's network thread, which took the limit
// on what it reads ahead only once the request had started there, and read on while the window was
// held: every page of the run rose the window by 27-201 MB (the answers to posts held).
TEST_F(UploadWindowTest, AnEndlessFastPageOrAnswerIsReadToItsBoundOnABusyProcessor)
{
    const QByteArray piece = "<p>" + QByteArray(1000, 'x') + "</p>\n";
    test::FastHttpServer fast(-1, piece, 200, test::FastHttpServer::Gets::Streamed);
    exchange::acceptPlainHttp(fast.url());
    open(fast.url(QStringLiteral("/cataleg")).toString());
    auto *line = child<QLabel>("lbl_Pagina");
    auto *address = child<QLineEdit>("txt_URL");
    const QString tooLarge = messageText("pagina.massaGran").arg(kPageBounds.replyBytes >> 20);
    ASSERT_TRUE(LocalHttpServer::waitFor([this] { return page().contains(QStringLiteral("Catàleg")); }));
    // Off the default address, to the server's.
    child<QCheckBox>("chk_DefaultURL")->click();
    ASSERT_TRUE(LocalHttpServer::waitFor([&] { return line->isVisible(); }, 60000));
    const qint64 boundMb = (kPageBounds.replyBytes >> 20) + (test::underAddressSanitizer() ? 64 : 16);
    const int runs = test::underAddressSanitizer() ? 4 : 12;
    const BusyCore busy(2);
    const HeldAsTheRequestGoes held(std::chrono::milliseconds(300));
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        const bool answer = run % 3 == 2;
        const test::PeakMemory memory;
        ASSERT_TRUE(memory.reset());
        const int endedBefore = fast.ended();
        if (answer) {
            address->setText(fast.url(QStringLiteral("/publica")).toString());
            child<QLineEdit>("txt_File")->setText(path(QStringLiteral("Zip/42.zip")));
            QTest::mouseClick(child<QPushButton>("cmd_Publicar"), Qt::LeftButton);
        } else {
            address->setText(fast.url(QStringLiteral("/cataleg")).toString());
            QTest::mouseClick(child<QPushButton>("cmd_Actualitzar"), Qt::LeftButton);
        }
        ASSERT_TRUE(LocalHttpServer::waitFor(
            [&] { return !m_window->uploading() && !m_window->preparingPage() && line->isVisible(); }, 60000));
        EXPECT_EQ(line->text(), tooLarge);
        EXPECT_LT(memory.risenMb(), boundMb) << "MB more at the peak";
        EXPECT_TRUE(LocalHttpServer::waitFor([&] { return fast.ended() == endedBefore + 1; }, 2000))
            << "the connection is closed once the page is let go";

        // The next page goes out at once, and is shown.
        const qsizetype asked = m_server.requests().size();
        address->setText(m_server.url(QStringLiteral("/seguent")).toString());
        QTest::mouseClick(child<QPushButton>("cmd_Actualitzar"), Qt::LeftButton);
        EXPECT_TRUE(LocalHttpServer::waitFor([&] { return m_server.requests().size() > asked; }, 2000))
            << "the next page is asked for at once";
        EXPECT_TRUE(LocalHttpServer::waitFor([&] { return page().contains(QStringLiteral("Catàleg")); }, 20000));
    }
    EXPECT_EQ(fast.posts(), runs / 3);
}

} // namespace
} // namespace kelmo
