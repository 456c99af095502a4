#include "exchange/frm_Upload_Publicacio.h"

#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/RvLog.h"
#include "exchange/FormPost.h"
#include "exchange/Funcions_Upload.h"
#include "exchange/MultiPartFormPost.h"
#include "exchange/PageReply.h"
#include "exchange/PreparedPage.h"
#include "exchange/PublishKey.h"
#include "page/PageResources.h"
#include "platform/Database.h"
#include "platform/FoundFile.h"
#include "platform/RuntimeError.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPushButton>
#include <QStyle>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <unistd.h>
#include <utility>

namespace kelmo {

using platform::MessageIcon;

namespace {

QFont bold(QFont font)
{
    font.setBold(true);
    return font;
}

// The pop-up the window shows for a file it will not send: 2 seconds, icon 2, continue line.
constexpr double kPopupSeconds = 2;
constexpr int kPopupIcon = 2;

// Takes what arrived of a reply into bytes, no further than a page's bound; true when the reply
// passes it.
bool readToBound(QNetworkReply &reply, QByteArray &bytes)
{
    return exchange::readToBound(reply, bytes, kPageBounds.replyBytes);
}

} // namespace

// A server's page or answer as the window keeps it: what was read of it, to its bound or its end,
// and what the reply said of itself, taken before the reply is let go.
struct frm_Upload_Publicacio::ServerReply {
    QByteArray bytes;
    QString text;
    QString failure;
    int error = 0;
    QString detail;
    bool tooLarge = false;
    // A page that did not arrive whole, for a reason of its own (failure names it).
    bool cut = false;
};

// Lets a reply go once the window has read what it keeps of it: one that passed its bound is
// abandoned there, before anything of it is shown, so that nothing more of it is read meanwhile.
frm_Upload_Publicacio::ServerReply frm_Upload_Publicacio::letGo(QNetworkReply *reply, QByteArray bytes, bool tooLarge)
{
    ServerReply kept;
    const auto *page = qobject_cast<exchange::PageReply *>(reply);
    kept.cut = page && page->fault() != exchange::PageReply::Fault::None;
    kept.failure = kept.cut ? page->faultText() : exchange::replyFailure(*reply);
    kept.error = int(reply->error());
    kept.detail = exchange::replyDetail(*reply);
    kept.tooLarge = tooLarge;
    reply->disconnect(this);
    if (tooLarge)
        reply->abort();
    reply->deleteLater();
    kept.text = exchange::replyText(*reply, bytes);
    kept.bytes = std::move(bytes);
    return kept;
}

CataloguePage::CataloguePage(QWidget *parent)
    : PageView(parent)
{
    setDocument(new platform::AnsweringDocument(nullptr, this));
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant CataloguePage::loadResource(int type, const QUrl &)
{
    return platform::resourceAnswer(type, std::nullopt);
}

frm_Upload_Publicacio::frm_Upload_Publicacio(QWidget *owner, PublicationSettings settings)
    : DialogBase(owner, QStringLiteral("frm_Upload_Publicacio"), dialogs::WindowStyle::Fixed)
    , m_settings(std::move(settings))
    , m_preparer(new PagePreparer([this](PreparedPage page) { showPrepared(std::move(page)); }, this))
{
    buildControls();
    setDesignSize(10605, 6735);
    setDefaultButton(nullptr);
    trapErrors("frm_Upload_Publicacio.Form_Load()", [&] { Form_Load(); });
}

frm_Upload_Publicacio::~frm_Upload_Publicacio()
{
    for (QNetworkReply *reply : {m_page.data(), m_upload.data()}) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
        }
    }
}

void frm_Upload_Publicacio::buildControls()
{
    frame_Connexio = new QGroupBox(this);
    frame_Connexio->setObjectName(QStringLiteral("frame_Connexio"));
    frame_Connexio->setFont(bold(font()));
    lbl_direccio = new QLabel(frame_Connexio);
    lbl_direccio->setObjectName(QStringLiteral("lbl_direccio"));
    txt_URL = new QLineEdit(frame_Connexio);
    txt_URL->setObjectName(QStringLiteral("txt_URL"));
    cmd_Actualitzar = new QPushButton(frame_Connexio);
    cmd_Actualitzar->setObjectName(QStringLiteral("cmd_Actualitzar"));
    chk_DefaultURL = new QCheckBox(frame_Connexio);
    chk_DefaultURL->setObjectName(QStringLiteral("chk_DefaultURL"));
    webB = new CataloguePage(frame_Connexio);
    webB->setObjectName(QStringLiteral("webB"));
    lbl_Pagina = new QLabel(frame_Connexio);
    lbl_Pagina->setObjectName(QStringLiteral("lbl_Pagina"));
    lbl_Pagina->setTextFormat(Qt::PlainText);
    lbl_Pagina->setWordWrap(true);
    lbl_Pagina->hide();
    lbl_Estat = new QLabel(frame_Connexio);
    lbl_Estat->setObjectName(QStringLiteral("lbl_Estat"));
    lbl_Estat->setTextFormat(Qt::PlainText);
    lbl_Estat->setWordWrap(true);
    for (QWidget *child : {static_cast<QWidget *>(lbl_direccio), static_cast<QWidget *>(txt_URL),
             static_cast<QWidget *>(cmd_Actualitzar), static_cast<QWidget *>(chk_DefaultURL),
             static_cast<QWidget *>(webB), static_cast<QWidget *>(lbl_Pagina), static_cast<QWidget *>(lbl_Estat)})
        child->setFont(font());

    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(lbl_direccio);
    addressRow->addWidget(txt_URL, 1);
    addressRow->addWidget(cmd_Actualitzar);
    auto *connection = new QVBoxLayout(frame_Connexio);
    connection->addLayout(addressRow);
    connection->addWidget(chk_DefaultURL);
    connection->addWidget(webB, 1);
    connection->addWidget(lbl_Pagina);
    connection->addWidget(lbl_Estat);

    frame_Publicar = new QGroupBox(this);
    frame_Publicar->setObjectName(QStringLiteral("frame_Publicar"));
    frame_Publicar->setFont(bold(font()));
    txt_File = new QLineEdit(frame_Publicar);
    txt_File->setObjectName(QStringLiteral("txt_File"));
    txt_File->setFont(font());
    bFileChooser = new QToolButton(frame_Publicar);
    bFileChooser->setObjectName(QStringLiteral("bFileChooser"));
    bFileChooser->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    cmd_Publicar = new QPushButton(frame_Publicar);
    cmd_Publicar->setObjectName(QStringLiteral("cmd_Publicar"));
    cmd_Publicar->setFont(font());
    auto *fileRow = new QHBoxLayout(frame_Publicar);
    fileRow->addWidget(txt_File, 1);
    fileRow->addWidget(bFileChooser);
    fileRow->addWidget(cmd_Publicar);

    auto *window = new QVBoxLayout(this);
    window->addWidget(frame_Connexio, 1);
    window->addWidget(frame_Publicar);

    connect(chk_DefaultURL, &QCheckBox::clicked, this,
        trapped("frm_Upload_Publicacio.chk_DefaultURL_Click()", [this] { chk_DefaultURL_Click(); }));
    connect(cmd_Actualitzar, &QPushButton::clicked, this,
        trapped("frm_Upload_Publicacio.cmd_Actualitzar_Click()", [this] { cmd_Actualitzar_Click(); }));
    connect(bFileChooser, &QToolButton::clicked, this,
        trapped("frm_Upload_Publicacio.bFileChooser_Click()", [this] { bFileChooser_Click(); }));
    connect(cmd_Publicar, &QPushButton::clicked, this,
        trapped("frm_Upload_Publicacio.cmd_Publicar_Click()", [this] { cmd_Publicar_Click(); }));
}

void frm_Upload_Publicacio::Form_Load()
{
    applyCaptions({{this, QStringLiteral("frm_Publicacio.publicacioMetadades")},
        {lbl_direccio, QStringLiteral("frm_Publicacio.direccio")},
        {cmd_Actualitzar, QStringLiteral("frm_Publicacio.actualizar")},
        {chk_DefaultURL, QStringLiteral("frm_Publicacio.direccioDefault")},
        {cmd_Publicar, QStringLiteral("frm_Publicacio.iniciarPublicacio")}});
    frame_Connexio->setTitle(uiText("frm_Publicacio.connexioBDD"));
    frame_Publicar->setTitle(uiText("frm_Publicacio.escullArxiu") + QLatin1Char(':'));
    // Each opening starts from the default address; the intermediate pages the window once loaded
    // on its way there would only be replaced at once.
    chk_DefaultURL->setChecked(true);
    chk_DefaultURL_Click();
}

void frm_Upload_Publicacio::chk_DefaultURL_Click()
{
    const bool byDefault = chk_DefaultURL->isChecked();
    txt_URL->setText(byDefault ? m_settings.defaultAddress : m_settings.settingsAddress);
    txt_URL->setEnabled(!byDefault);
    navegar(txt_URL->text());
}

void frm_Upload_Publicacio::cmd_Actualitzar_Click()
{
    navegar(txt_URL->text());
}

void frm_Upload_Publicacio::bFileChooser_Click()
{
    const QString chosen = platform::dialogs().openFile(
        uiText("frm_Publicacio.escullArxiu"), m_settings.zipFolder, messageText("filtre.zip"));
    activated();
    if (!chosen.isEmpty())
        txt_File->setText(chosen);
}

void frm_Upload_Publicacio::cmd_Publicar_Click()
{
    if (uploading())
        return;
    const QString address = txt_URL->text();
    const QString path = txt_File->text();
    // The open database is no package: it is neither opened beside SQLite nor sent anywhere. What
    // stands at the name is asked without opening it, and every refusal is told in the interface
    // language: the file is read once, as it is sent.
    const platform::FoundFile found(path);
    if (path.isEmpty() || found.refusal() == platform::FileRefusal::Missing
        || found.refusal() == platform::FileRefusal::Folder
        || (found.allowed() && ::access(found.systemName().constData(), R_OK) != 0)) {
        popup(uiText("frm_Publicacio.fileNotFound"), kPopupSeconds, kPopupIcon);
        return;
    }
    if (const QString refusal = foundFileRefusal(found, path); !refusal.isEmpty()) {
        popup(refusal, kPopupSeconds, kPopupIcon);
        return;
    }
    // The package is held whole to be sent: one past the upload's bound, or one that gives no size
    // (it may never end), is refused for that.
    platform::FileRefusal sized = found.status().st_size > MultiPartFormPost::kLargestFile
        ? platform::FileRefusal::TooLarge
        : platform::FileRefusal::None;
    if (found.status().st_size == 0)
        found.openToSize(0, &sized);
    // Refused for its size, the package cannot be sent at all: the box stays until it is read, and
    // names the bound a package must keep to.
    if (sized != platform::FileRefusal::None) {
        box(sized == platform::FileRefusal::TooLarge
                ? messageText("pub.massaGran").arg(path).arg(MultiPartFormPost::kLargestFile >> 20)
                : fileRefusalText(sized, path),
            MessageIcon::Warning);
        return;
    }
    if (found.status().st_size == 0) {
        popup(uiText("frm_Publicacio.fitxerBuit"), kPopupSeconds, kPopupIcon);
        return;
    }
    QUrl url;
    try {
        url = exchange::webAddress(address);
    } catch (const platform::RuntimeError &) {
        box(uiText("frm_Publicacio.adrecaIncorrecta") + QLatin1Char('\n') + address, MessageIcon::Warning);
        return;
    }
    // Before the first upload to a site over plain http the user learns that the package and its
    // password field travel unencrypted; a yes is remembered for that site.
    if (!exchange::plainHttpAccepted(url)) {
        const bool goOn = platform::dialogs().message(messageText("pub.avisHttp").arg(exchange::siteOf(url)),
                              MessageIcon::Warning, platform::MessageButtons::YesNo, platform::MessageAnswer::No)
            == platform::MessageAnswer::Yes;
        activated();
        if (!goOn)
            return;
        exchange::acceptPlainHttp(url);
    }
    cmd_Publicar->setEnabled(false);
    const std::optional<QString> key = exchange::publishKey();
    activated();
    if (!key) {
        cmd_Publicar->setEnabled(true);
        return;
    }
    const QString timeStamp = Funcions_Upload::marcaHoraria(QTime::currentTime());
    try {
        m_upload = Funcions_Upload::PublicarFitxer(m_network, address, path, m_settings.identifier, timeStamp, *key);
    } catch (const platform::RuntimeError &e) {
        cmd_Publicar->setEnabled(true);
        showStatus(uiText("frm_Publicacio.errorEnviament") + QLatin1Char(' ') + e.description());
        box(lbl_Estat->text(), MessageIcon::Warning);
        return;
    }
    m_answerBytes.clear();
    exchange::readAheadNoFurtherThan(m_upload, kPageBounds.replyBytes);
    connect(m_upload, &QNetworkReply::readyRead, this,
        trapped("frm_Upload_Publicacio.cmd_Publicar_Click()", [this] { uploadArrived(); }));
    connect(m_upload, &QNetworkReply::finished, this,
        trapped("frm_Upload_Publicacio.cmd_Publicar_Click()", [this] { uploadFinished(); }));
    showStatus(uiText("frm_Publicacio.enviant"));
    updateBusy();
}

void frm_Upload_Publicacio::uploadArrived()
{
    if (!m_upload || !readToBound(*m_upload, m_answerBytes))
        return;
    // The answer passes what the window reads: the server's verdict is what it said before.
    QNetworkReply *reply = m_upload;
    m_upload.clear();
    answered(letGo(reply, std::exchange(m_answerBytes, QByteArray()), true));
}

void frm_Upload_Publicacio::uploadFinished()
{
    QNetworkReply *reply = m_upload;
    m_upload.clear();
    if (!reply)
        return;
    const bool tooLarge = readToBound(*reply, m_answerBytes);
    answered(letGo(reply, std::exchange(m_answerBytes, QByteArray()), tooLarge));
}

void frm_Upload_Publicacio::answered(const ServerReply &answer)
{
    cmd_Publicar->setEnabled(true);
    if (!answer.bytes.isEmpty())
        showPage(answer.text, answer.bytes, answer.tooLarge);
    updateBusy();
    if (answer.failure.isEmpty()) {
        showStatus(uiText("frm_Publicacio.enviat"));
        return;
    }
    logErrors().append(QStringLiteral("frm_Upload_Publicacio.cmd_Publicar_Click()"), QStringLiteral("Kelmo"),
        QString::number(answer.error), answer.detail, false);
    showStatus(uiText("frm_Publicacio.errorEnviament") + QLatin1Char(' ') + answer.failure);
    box(lbl_Estat->text(), MessageIcon::Warning);
}

void frm_Upload_Publicacio::navegar(const QString &address)
{
    if (m_page) {
        m_page->disconnect(this);
        m_page->abort();
        m_page->deleteLater();
        m_page.clear();
    }
    m_preparer->stop();
    m_pageBytes.clear();
    webB->clear();
    lbl_Pagina->hide();
    if (address.trimmed().isEmpty()) {
        updateBusy();
        return;
    }
    QUrl url;
    try {
        url = exchange::webAddress(address);
    } catch (const platform::RuntimeError &) {
        webB->setPlainText(uiText("frm_Publicacio.adrecaIncorrecta") + QLatin1Char('\n') + address);
        updateBusy();
        return;
    }
    // Read in the window's thread, from the first byte no further ahead of the window than its bound.
    m_page = new exchange::PageReply(url, kPageBounds.replyBytes, this);
    connect(m_page, &QNetworkReply::readyRead, this,
        trapped("frm_Upload_Publicacio.EsperarNavegador()", [this] { pageArrived(); }));
    connect(m_page, &QNetworkReply::finished, this,
        trapped("frm_Upload_Publicacio.EsperarNavegador()", [this] { pageFinished(); }));
    updateBusy();
}

void frm_Upload_Publicacio::pageArrived()
{
    if (!m_page || !readToBound(*m_page, m_pageBytes))
        return;
    QNetworkReply *reply = m_page;
    m_page.clear();
    const ServerReply page = letGo(reply, std::exchange(m_pageBytes, QByteArray()), true);
    showPage(page.text, page.bytes, true);
    updateBusy();
}

void frm_Upload_Publicacio::pageFinished()
{
    QNetworkReply *reply = m_page;
    m_page.clear();
    if (!reply)
        return;
    const bool tooLarge = readToBound(*reply, m_pageBytes);
    const ServerReply page = letGo(reply, std::exchange(m_pageBytes, QByteArray()), tooLarge);
    // What arrived of a page cut short is shown as a page past its bound is, with the cause.
    if (page.cut && !page.bytes.isEmpty()) {
        m_preparer->stop();
        m_shownBytes.clear();
        showPart(page.bytes, page.failure + QLatin1Char(' ') + messageText("pagina.comencamentMostrat"));
    } else if (page.failure.isEmpty() || !page.bytes.isEmpty()) {
        showPage(page.text, page.bytes, page.tooLarge);
    } else {
        webB->setPlainText(uiText("frm_Publicacio.paginaNoCarregada") + QLatin1Char('\n') + page.failure);
    }
    updateBusy();
}

void frm_Upload_Publicacio::showPage(const QString &text, const QByteArray &bytes, bool tooLarge)
{
    m_preparer->stop();
    m_shownBytes = bytes;
    webB->clear();
    lbl_Pagina->hide();
    if (tooLarge) {
        PreparedPage part;
        part.bound = PreparedPage::Bound::Size;
        showPrepared(std::move(part));
        return;
    }
    m_preparer->prepareHtml(text, pageFormOf(*webB));
}

void frm_Upload_Publicacio::showPrepared(PreparedPage page)
{
    const QByteArray bytes = std::exchange(m_shownBytes, QByteArray());
    webB->clear();
    if (page.passed()) {
        webB->setHtml(page.text);
        lbl_Pagina->hide();
    } else {
        showPart(bytes, boundLine(page.bound));
    }
    updateBusy();
}

void frm_Upload_Publicacio::showPart(const QByteArray &bytes, const QString &line)
{
    webB->setPlainText(measuredPart(partOfPage(bytes), *webB));
    lbl_Pagina->setText(line);
    lbl_Pagina->show();
}

bool frm_Upload_Publicacio::preparingPage() const
{
    return m_preparer->preparing();
}

void frm_Upload_Publicacio::showStatus(const QString &status)
{
    lbl_Estat->setText(status);
}

void frm_Upload_Publicacio::updateBusy()
{
    if (m_page || m_upload || m_preparer->preparing())
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

} // namespace kelmo
