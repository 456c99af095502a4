#include "frmWait.h"

#include "Funcions_Fitxers.h"
#include "Pictures.h"
#include "Twips.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/RvLog.h"
#include "platform/DatabaseFile.h"
#include "platform/ProgramFolder.h"
#include "platform/SourceReader.h"
#include "platform/widgets/QtDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPushButton>
#include <QWindow>
#include <qdrawutil.h>

namespace kelmo {

using app::px;

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);

} // namespace

frmWait::frmWait(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
    , picBola(new QLabel(this))
    , Animation1(new QLabel(this))
    , lblWaitMsg(new QLabel(this))
{
    setObjectName(QStringLiteral("frmWait"));
    // A box asked while it shows belongs to the window it waits over: the wait goes once it is over.
    setProperty(platform::kOwnsNoBox, true);
    setFixedSize(px(4965), px(1470));
    QPalette silver = palette();
    silver.setColor(QPalette::Window, kSilver);
    setPalette(silver);
    setAutoFillBackground(true);

    picBola->setObjectName(QStringLiteral("picBola"));
    picBola->setGeometry(px(75), px(90), px(1200), px(1290));
    picBola->setAlignment(Qt::AlignCenter);
    picBola->setPixmap(app::globePicture(80, kSilver));
    picBola->hide();

    Animation1->setObjectName(QStringLiteral("Animation1"));
    Animation1->setGeometry(px(75), px(90), px(1200), px(1290));
    Animation1->setAlignment(Qt::AlignCenter);

    lblWaitMsg->setObjectName(QStringLiteral("lblWaitMsg"));
    lblWaitMsg->setGeometry(px(1410), px(420), px(3480), px(615));
    lblWaitMsg->setTextFormat(Qt::PlainText);
    lblWaitMsg->setWordWrap(true);
    QFont font = lblWaitMsg->font();
    font.setPointSizeF(21.75);
    font.setBold(true);
    lblWaitMsg->setFont(font);
    QPalette white = lblWaitMsg->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    lblWaitMsg->setPalette(white);
    lblWaitMsg->setText(messageText("espera.espereu"));

    Form_Load();
}

frmWait::frmWait(QWidget *owner, const QString &message)
    : frmWait(owner)
{
    // A sentence in place of a word: the whole height beside the globe, in a smaller type.
    lblWaitMsg->setGeometry(px(1410), px(90), px(3480), px(1290));
    lblWaitMsg->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = lblWaitMsg->font();
    font.setPointSizeF(11.25);
    lblWaitMsg->setFont(font);
    lblWaitMsg->setText(message);
}

void frmWait::showForSourceReadings(bool shown)
{
    if (!shown) {
        platform::setSourceWaitMaker(nullptr);
        return;
    }
    platform::setSourceWaitMaker([](QObject *asker) -> QObject * {
        frmWait *window = cancellable(asker, messageText("espera.llegintBDD"), [] { platform::cancelSourceReading(); });
        window->show();
        window->raise();
        window->activateWindow();
        return window;
    });
}

std::unique_ptr<frmWait> frmWait::forLockWait(QWidget *owner)
{
    return std::unique_ptr<frmWait>(
        cancellable(owner, messageText("espera.bddOcupada"), [] { platform::cancelBusyWait(); }));
}

frmWait *frmWait::cancellable(QObject *asker, const QString &message, std::function<void()> cancel)
{
    // The asking window's own, whichever window is active: a window of a modal window is not kept
    // from the user by it. It goes with that window, or when the wait ends.
    auto *owner = qobject_cast<QWidget *>(asker);
    auto *window = new frmWait(owner ? owner->window() : nullptr, message);
    window->lblWaitMsg->setGeometry(px(1410), px(90), px(3480), px(900));
    window->m_cancel = std::move(cancel);
    window->cmdCancel = new QPushButton(messageText("boto.cancella"), window);
    window->cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    window->cmdCancel->setGeometry(px(3645), px(1035), px(1200), px(360));
    window->cmdCancel->setCursor(Qt::ArrowCursor);
    QObject::connect(window->cmdCancel, &QPushButton::clicked, window, [window] { window->m_cancel(); });
    if (QWidget *belongs = window->parentWidget()) {
        // A dialog of that window for the window system, which keeps it above that window, and
        // brought back over it by the program whatever the user clicks or switches to.
        window->winId();
        if (window->windowHandle() && belongs->windowHandle())
            window->windowHandle()->setTransientParent(belongs->windowHandle());
        qApp->installEventFilter(window);
    }
    return window;
}

bool frmWait::eventFilter(QObject *watched, QEvent *event)
{
    const auto *widget = qobject_cast<const QWidget *>(watched);
    const bool turned = event->type() == QEvent::MouseButtonPress
        || (event->type() == QEvent::WindowActivate && widget && widget->isWindow());
    if (turned && !m_keepingInSight && isVisible() && widget && widget->window() != this
        && standsAbove(widget->window())) {
        // Once the activation or the click is over, so that the window system's own raising of the
        // window clicked comes first.
        m_keepingInSight = true;
        QMetaObject::invokeMethod(this, &frmWait::keepInSight, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

bool frmWait::standsAbove(const QWidget *window) const
{
    for (const QWidget *below = parentWidget(); below; below = below->parentWidget()) {
        if (below->window() == window)
            return true;
        below = below->window();
    }
    return false;
}

void frmWait::keepInSight()
{
    m_keepingInSight = false;
    // A menu the click opened, or a box asked over those windows meanwhile, keeps its place.
    const QWidget *modal = QApplication::activeModalWidget();
    if (!isVisible() || QApplication::activePopupWidget() || (modal && modal != this && !standsAbove(modal)))
        return;
    raise();
    activateWindow();
}

void frmWait::reject()
{
    // Esc stops what the window waits for, which removes the window when it ends.
    if (m_cancel)
        m_cancel();
    else
        QDialog::reject();
}

void frmWait::Form_Load()
{
    const bool finished = trapErrors("frmWait.Form_Load()", [&] {
        const QString clip = platform::programPath(QStringLiteral("resource/wait.mvf"));
        if (Funcions_Fitxers::okFileAndSize(clip, kAnimationSize)) {
            picBola->hide();
            Animation1->show();
            m_movie = new QMovie(clip, QByteArray(), this);
            Animation1->setMovie(m_movie);
            m_movie->start();
        } else {
            Animation1->hide();
            picBola->show();
        }
        lblWaitMsg->setText(textosIdioma().Item(QStringLiteral("frmWait.lblWaitMsg")));
    });
    if (!finished)
        unsetCursor();
}

void frmWait::Form_Activate()
{
    setCursor(Qt::WaitCursor);
}

void frmWait::Form_Unload()
{
    unsetCursor();
}

void frmWait::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void frmWait::closeEvent(QCloseEvent *event)
{
    // Its close box is its Cancel: what it waits for removes the window when it ends.
    if (m_cancel) {
        m_cancel();
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

void frmWait::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette(), false);
}

} // namespace kelmo
