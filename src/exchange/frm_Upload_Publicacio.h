#pragma once

#include "dialogs/DialogBase.h"
#include "exchange/PreparedPage.h"

#include <QNetworkAccessManager>
#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QNetworkReply;
class QPushButton;
class QToolButton;

namespace kelmo {

// What the publication window is handed when it opens.
struct PublicationSettings {
    QString defaultAddress; // the default catalogue address (per-user value URLPublicacio)
    QString settingsAddress; // DEVOVEZOD/URLPUBLICACIO of Kelmo.ini
    QString zipFolder; // XML/ZIPPATH of Kelmo.ini, where the file chooser opens
    QString identifier; // the installation number
};

// Shows a catalogue page or a server's answer and nothing more: no scripts, no image or style
// sheet loaded from anywhere (a page could otherwise read local files into the view: Qt loads a
// file itself by the name the page gives when its document answers nothing), every picture shown
// empty, and links are not followed.
class CataloguePage : public PageView {
    Q_OBJECT

public:
    explicit CataloguePage(QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;
};

// Publishes one exported ZIP package to the catalogue server: the catalogue page is shown, the
// user picks the file and starts the upload, and the server's answer replaces the page, with a line
// that says whether the server accepted the file. Publish is disabled while an upload runs.
class frm_Upload_Publicacio : public dialogs::DialogBase {
    Q_OBJECT

public:
    frm_Upload_Publicacio(QWidget *owner, PublicationSettings settings);
    // Closing the window abandons a page or an upload still running.
    ~frm_Upload_Publicacio() override;

    bool uploading() const { return !m_upload.isNull(); }
    // True while a page or an answer that arrived is being prepared to be shown.
    bool preparingPage() const;

private:
    struct ServerReply;

    void buildControls();
    void Form_Load();
    void chk_DefaultURL_Click();
    void cmd_Actualitzar_Click();
    void bFileChooser_Click();
    void cmd_Publicar_Click();

    void navegar(const QString &address);
    void pageArrived();
    void pageFinished();
    void uploadArrived();
    void uploadFinished();
    ServerReply letGo(QNetworkReply *reply, QByteArray bytes, bool tooLarge);
    void answered(const ServerReply &answer);
    // Shows a page or answer of the server as it came, read no further than its bound, once it is
    // prepared; one past the bound is shown in part at once.
    void showPage(const QString &text, const QByteArray &bytes, bool tooLarge);
    void showPrepared(PreparedPage page);
    // The beginning of a page as text, with the line under it that says why only that is shown.
    void showPart(const QByteArray &bytes, const QString &line);
    void showStatus(const QString &text);
    void updateBusy();

    PublicationSettings m_settings;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_page;
    QPointer<QNetworkReply> m_upload;
    // What arrived of the page and of the upload's answer, no further than the bound.
    QByteArray m_pageBytes;
    QByteArray m_answerBytes;
    // The page shown or being prepared, as it came.
    QByteArray m_shownBytes;
    PagePreparer *m_preparer;

    QGroupBox *frame_Connexio;
    QLabel *lbl_direccio;
    QLineEdit *txt_URL;
    QPushButton *cmd_Actualitzar;
    QCheckBox *chk_DefaultURL;
    CataloguePage *webB;
    // One line under the page, shown when the page is shown only in part, saying why.
    QLabel *lbl_Pagina;
    QLabel *lbl_Estat;
    QGroupBox *frame_Publicar;
    QLineEdit *txt_File;
    QToolButton *bFileChooser;
    QPushButton *cmd_Publicar;
};

} // namespace kelmo
