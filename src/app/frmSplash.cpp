#include "frmSplash.h"

#include "InstanceLock.h"
#include "MDI_Main.h"
#include "Settings.h"
#include "Twips.h"
#include "Variables.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/RvLog.h"
#include "frmWait.h"
#include "model/record/iso19115.h"
#include "platform/DatabaseFile.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

namespace kelmo {

using app::px;
using platform::MessageIcon;

namespace {

QLabel *makeLabel(QWidget *parent, const char *name, QRect twips, qreal pointSize, const QColor &colour)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setBold(true);
    label->setFont(font);
    // At least a line of its font high, about the design's middle: a font's line may be higher
    // than the design allowed for.
    const QRect designed(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height()));
    const int extra = std::max(0, label->fontMetrics().height() - designed.height());
    label->setGeometry(designed.adjusted(0, -extra / 2, 0, extra - extra / 2));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// What the start-up found before the interface texts were loaded, told now in their language.
void tellStartupNotices()
{
    for (const StartupNotice &notice : std::exchange(startupNotices(), {})) {
        QString message = messageText(notice.key);
        for (const QString &argument : notice.arguments)
            message = message.arg(argument);
        platform::dialogs().message(message, MessageIcon::Warning);
    }
}

} // namespace

frmSplash::frmSplash(QWidget *parent)
    : QFrame(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , img_banner(new QLabel(this))
    , timerStart(new QTimer(this))
{
    setObjectName(QStringLiteral("frmSplash"));
    // A splash window does not count as an open window by default: the program would end as soon
    // as a box shown over it closed.
    setAttribute(Qt::WA_QuitOnClose, true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setFixedSize(px(6555), px(4830));
    setCursor(Qt::WaitCursor);

    img_banner->setObjectName(QStringLiteral("img_banner"));
    img_banner->setGeometry(px(287), px(250), px(6013), px(3015));
    img_banner->setScaledContents(true);

    const QColor grey(0x80, 0x80, 0x80);
    Label1 = makeLabel(this, "Label1", {120, 360, 6375, 615}, 27.75, grey);
    Label1->setText(QStringLiteral(">>> Kelmo <<<"));
    lblSplash = makeLabel(this, "lblSplash", {120, 3360, 6375, 495}, 21.75, grey);
    lblSplash->setText(QStringLiteral("Kelmo"));
    lblSplashVersion = makeLabel(this, "lblSplashVersion", {120, 3960, 6315, 255}, 9.75, Qt::black);
    lblInfo = makeLabel(this, "lblInfo", {720, 4320, 4935, 375}, 9.75, QColor(0x00, 0x00, 0xC0));

    timerStart->setObjectName(QStringLiteral("timerStart"));
    timerStart->setSingleShot(true);
    connect(timerStart, &QTimer::timeout, this, &frmSplash::timerStart_Timer);
}

bool frmSplash::Form_Load()
{
    // A picture or a per-user value that cannot be read changes nothing else.
    img_banner->setPixmap(QPixmap(platform::programPath(QStringLiteral("resource/banner.gif"))));
    app::carregarConfiguracioUsuari();

    bool started = false;
    const bool finished = trapErrors("frmSplash.Form_Load()", [&] {
        if (app::anotherInstanceRunning()) {
            timerStart->stop();
            // Told before the user's language is known.
            platform::dialogs().popup(messageTextInEveryLanguage("inici.jaEnMarxa"), 3, 1, true);
            close();
            return;
        }
        timerStart->start(1500);
        lblSplashVersion->setText(versionText(KELMO_VERSION_MAJOR, KELMO_VERSION_MINOR, KELMO_VERSION_PATCH));
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        show();
        QCoreApplication::processEvents();
        started = true;
    });
    if (!finished) {
        timerStart->stop();
        close();
    }
    return started;
}

void frmSplash::timerStart_Timer()
{
    timerStart->stop();
    // A failed start-up is told in the splash's own box, not the log's.
    QString failure;
    if (!trapErrors(
            "frmSplash.timerStart_Timer()", [&] { runStartup(); }, false, &failure)) {
        trapErrors("frmSplash.timerStart_Timer()", [&] { failStartup(failure); });
        close();
    }
}

void frmSplash::runStartup()
{
    app::completeSettingsFile();
    app::loadInterfaceTexts(app::chooseInterfaceLanguage());
    showProgress(uiText("frmSplash.inic"));
    tellStartupNotices();

    iso19115 &root = objecteArrel();
    if (!app::readInstallationIdentity(root)) {
        failStartup(QStringLiteral("No installation identity could be made."));
        close();
        return;
    }

    showProgress(uiText("frmSplash.construintArbre"));
    const QString langid = uiText("LANGID");
    loadNavigationTree(langid);

    showProgress(uiText("frmSplash.conectantBDD"));
    {
        // Another program that upgrades the database, or keeps it locked, makes this one wait: the
        // wait window says so for as long as it lasts.
        std::unique_ptr<frmWait> wait;
        platform::setBusyWaitObserver([this, &wait] {
            if (wait || QThread::currentThread() != thread())
                return;
            wait = std::make_unique<frmWait>(this, messageText("bdd.esperantUnAltrePrograma"));
            wait->show();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        const struct Restore {
            ~Restore() { platform::setBusyWaitObserver({}); }
        } restore;
        root.Inicialitzar();
    }
    // What the opening of the database found to tell (an upgrade it could not make).
    tellStartupNotices();
    showProgress(QStringLiteral(">> OK <<"));

    variables().helpFile = helpFileFor(langid);
    variables().dataBuida = emptyDateText();
    openMainWindow();
}

void frmSplash::showProgress(const QString &text)
{
    lblInfo->setText(text);
    QCoreApplication::processEvents();
}

void frmSplash::failStartup(const QString &description)
{
    startupFailed() = true;
    // Before the interface texts exist the failure is told from the program's own texts.
    const QString intro = textosIdioma().contains(QStringLiteral("frmSplash.problemesInic"))
        ? uiText("frmSplash.problemesInic")
        : messageText("inici.errorInicial");
    platform::dialogs().message(intro + QLatin1Char('\n') + description);
}

void frmSplash::openMainWindow()
{
    // The main window is shown before the splash closes: with no window open the program would end.
    auto *main = new MDI_Main();
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    hide();
    close();
}

QString frmSplash::versionText(int major, int minor, int revision)
{
    return QStringLiteral("Ver.") + (major == 0 ? QStringLiteral(" Beta ") : QStringLiteral(" "))
        + QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

std::optional<TreeLanguage> frmSplash::treeLanguageFor(const QString &langid)
{
    if (langid == QLatin1String("CA"))
        return TreeLanguage::Catalan;
    if (langid == QLatin1String("ES"))
        return TreeLanguage::Spanish;
    if (langid == QLatin1String("IT"))
        return TreeLanguage::Italian;
    if (langid == QLatin1String("EN"))
        return TreeLanguage::English;
    return std::nullopt;
}

QString frmSplash::helpFileFor(const QString &langid)
{
    QString folder = QStringLiteral("cat");
    if (langid == QLatin1String("ES") || langid == QLatin1String("IT"))
        folder = QStringLiteral("esp");
    else if (langid == QLatin1String("EN"))
        folder = QStringLiteral("eng");
    return platform::programPath(QStringLiteral("resource/help/") + folder);
}

QString frmSplash::emptyDateText()
{
    // The separator is the first character of the short date format that is not a letter.
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    QChar separator = QLatin1Char('/');
    for (const QChar c : format) {
        if (!c.isLetter()) {
            separator = c;
            break;
        }
    }
    return QDate(1900, 1, 1).toString(QStringLiteral("dd%1MM%1yyyy").arg(separator));
}

void frmSplash::loadNavigationTree(const QString &langid)
{
    std::optional<TreeLanguage> language = treeLanguageFor(langid);
    if (!language) {
        platform::dialogs().message(messageText("inici.idiomaNoAdmes").arg(langid));
        language = TreeLanguage::Catalan;
    }
    parseNavigationTreeText(navigationTreeText(*language));
}

void frmSplash::parseNavigationTreeText(const QString &treeText)
{
    const std::optional<TreeParseError> failure = parseNavigationTree(treeText, arbreXML());
    if (!failure)
        return;
    platform::dialogs().message(uiText("frmSplash.problemesParsejantArbre") + QLatin1Char('\n') + failure->reason
            + QLatin1Char('\n') + QString::number(failure->line) + QLatin1Char('\n') + failure->sourceText,
        MessageIcon::Warning);
}

} // namespace kelmo
