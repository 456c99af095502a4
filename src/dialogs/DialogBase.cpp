#include "DialogBase.h"

#include "FieldHelp.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/isoVersioIdiomatica.h"
#include "platform/widgets/PlainTextKept.h"
#include "platform/widgets/TabOrder.h"
#include "platform/widgets/TypingLimit.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTextEdit>
#include <algorithm>

namespace kelmo::dialogs {

namespace {

constexpr int kTwipsPerPixel = 15;

Qt::WindowFlags flagsFor(WindowStyle style)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if (style == WindowStyle::Fixed)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    else
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

} // namespace

DialogBase::DialogBase(QWidget *owner, const QString &name, WindowStyle style)
    : QDialog(owner, flagsFor(style))
{
    setObjectName(name);
    setSizeGripEnabled(style == WindowStyle::Sizeable);
}

QString DialogBase::caption(const QString &key)
{
    return textosIdioma().Item(key);
}

platform::MessageAnswer DialogBase::box(const QString &text, platform::MessageIcon icon,
    platform::MessageButtons buttons, platform::MessageAnswer defaultAnswer, const QString &title)
{
    const platform::MessageAnswer answer = platform::dialogs().message(text, icon, buttons, defaultAnswer, title);
    activated();
    return answer;
}

void DialogBase::popup(const QString &text, double seconds, int icon, bool hideContinue)
{
    platform::dialogs().popup(text, seconds, icon, hideContinue);
    activated();
}

int DialogBase::nested(QDialog &dialog)
{
    const int result = dialog.exec();
    activated();
    return result;
}

bool DialogBase::editSettled()
{
    if (m_settling || !editUnderWay())
        return true;
    // A save or a discard that leaves by itself comes back here: it is not asked again.
    const QScopedValueRollback<bool> settling(m_settling, true);
    const QString name = m_held.name ? m_held.name() : windowTitle();
    // No activation hook after this box: a dialog that shows its stored values again when it is
    // activated would drop what the user chose to keep by Cancel.
    switch (platform::dialogs().message(messageText("edicio.desarCanvis").arg(name), platform::MessageIcon::Question,
        platform::MessageButtons::YesNoCancel, platform::MessageAnswer::Cancel)) {
    case platform::MessageAnswer::Yes:
        return m_held.save();
    case platform::MessageAnswer::No:
        if (m_held.discard)
            m_held.discard();
        return true;
    default:
        return false;
    }
}

void DialogBase::leave()
{
    if (editSettled())
        done(QDialog::Rejected);
}

QStringList DialogBase::heldForm() const
{
    QStringList held = formShown(*this);
    if (m_heldBeyond)
        held << m_heldBeyond();
    return held;
}

void DialogBase::holdFormEdit(QAbstractButton *ok, std::function<QStringList()> held)
{
    m_formHeld = true;
    m_heldBeyond = std::move(held);
    holdEdit({.changed = [this, ok] { return ok->isEnabled() && heldForm() != m_openedForm; },
        // OK closes the dialog itself when the object passes; refused, the dialog stays open.
        .save =
            [ok] {
                ok->click();
                return false;
            },
        // What the dialog leaves behind is not stored: giving the edit up is leaving.
        .discard = [this] { m_openedForm = heldForm(); }});
}

void DialogBase::setDefaultButton(QPushButton *button)
{
    for (QPushButton *each : findChildren<QPushButton *>()) {
        each->setAutoDefault(false);
        each->setDefault(false);
    }
    if (button)
        button->setDefault(true);
}

void DialogBase::applyCaptions(const QList<QPair<QWidget *, QString>> &captions)
{
    for (const auto &[widget, key] : captions) {
        const QString text = caption(key);
        if (widget == this)
            setWindowTitle(text);
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setText(text);
        else if (auto *label = qobject_cast<QLabel *>(widget))
            label->setText(text);
        else if (auto *frame = qobject_cast<QGroupBox *>(widget))
            frame->setTitle(text);
        else
            widget->setWindowTitle(text);
    }
}

void DialogBase::setDesignSize(int widthTwips, int heightTwips)
{
    // A design measured with another font must not cut the controls off: the layout's minimum wins,
    // worked out again now, since a control's minimum may have just grown within a nested layout.
    if (QLayout *controls = layout()) {
        controls->invalidate();
        controls->activate();
    }
    const QSize size = QSize(widthTwips / kTwipsPerPixel, heightTwips / kTwipsPerPixel).expandedTo(minimumSizeHint());
    if (windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint))
        setFixedSize(size);
    else
        resize(size);
}

void DialogBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (m_leave.isEmpty()) {
            closeBoxClicked();
            return;
        }
        for (QPushButton *leave : std::as_const(m_leave)) {
            if (leave && leave->isEnabled() && leave->isVisibleTo(this)) {
                leave->click();
                return;
            }
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogBase::closeEvent(QCloseEvent *event)
{
    // Only a spontaneous close is the close box; done() hides without coming here. A dialog the
    // close box left is closed, not only hidden, so that one that ends with its close does.
    closeBoxClicked();
    event->setAccepted(isHidden());
}

void DialogBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        centreOnOwner();
        // Once every control is made and placed: Tab follows the layout, the buttons last.
        platform::orderTabsByLayout(this);
    }
    keepOnScreen();
    activated();
    if (m_formHeld && m_openedForm.isEmpty())
        m_openedForm = heldForm();
}

void DialogBase::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A window grows from its left and top edges: a longer value saved or a caption in another
    // language can push its right part off the screen. A size the window system gives (the user
    // dragging an edge) is left to it.
    const QSize before = event->oldSize();
    if (!event->spontaneous() && before.isValid()
        && (event->size().width() > before.width() || event->size().height() > before.height()))
        keepOnScreen();
}

void DialogBase::centreOnOwner()
{
    QRect area;
    if (QWidget *owner = parentWidget())
        area = owner->window()->frameGeometry();
    else if (QScreen *s = screen())
        area = s->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}

void DialogBase::keepOnScreen()
{
    QScreen *on = screen();
    if (!on || !isVisible() || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QRect area = on->availableGeometry();
    const QRect frame = frameGeometry();
    const QMargins border(geometry().left() - frame.left(), geometry().top() - frame.top(),
        frame.right() - geometry().right(), frame.bottom() - geometry().bottom());
    const QSize room = area.size().shrunkBy(border);
    if (width() > room.width() || height() > room.height()) {
        // No smaller than the controls need: a window larger than the screen keeps its start in view.
        const bool fixed = windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
        const QSize least = fixed ? minimumSizeHint() : minimumSize().expandedTo(minimumSizeHint());
        if (least.isValid()) {
            const QSize bounded = size().boundedTo(room).expandedTo(least);
            if (fixed)
                setFixedSize(bounded);
            else
                resize(bounded);
        }
    }
    const QRect now = frameGeometry();
    const QPoint within(std::max(area.left(), std::min(now.left(), area.right() + 1 - now.width())),
        std::max(area.top(), std::min(now.top(), area.bottom() + 1 - now.height())));
    if (within != now.topLeft())
        move(within);
}

QStringList formShown(const QWidget &form)
{
    QStringList shown;
    for (const QWidget *w : form.findChildren<const QWidget *>()) {
        if (const auto *line = qobject_cast<const QLineEdit *>(w)) {
            // A spin box's or a combo's own line is told by its owner.
            if (!qobject_cast<const QAbstractSpinBox *>(w->parentWidget())
                && !qobject_cast<const QComboBox *>(w->parentWidget()))
                shown << line->text();
        } else if (const auto *text = qobject_cast<const QPlainTextEdit *>(w)) {
            shown << platform::textOf(*text);
        } else if (const auto *rich = qobject_cast<const QTextEdit *>(w)) {
            shown << rich->toPlainText();
        } else if (const auto *combo = qobject_cast<const QComboBox *>(w)) {
            shown << QString::number(combo->currentIndex()) + QLatin1Char(':') + combo->currentText();
        } else if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w)) {
            shown << spin->text();
        } else if (const auto *list = qobject_cast<const QListWidget *>(w)) {
            shown << QString::number(list->count());
            for (int row = 0; row < list->count(); ++row) {
                const QListWidgetItem *item = list->item(row);
                shown << item->text();
                if (item->flags().testFlag(Qt::ItemIsUserCheckable))
                    shown << QString::number(int(item->checkState()));
            }
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(w); button && button->isCheckable()) {
            shown << QString::number(int(button->isChecked()));
        }
    }
    return shown;
}

QStringList versionsHeld(const isoVersioIdiomatica &text)
{
    QStringList held;
    for (int i = 1; i <= text.campIdiomatic.Count(); ++i) {
        if (const QString &version = text.campIdiomatic.Item(i)->str; !version.isEmpty())
            held << text.campIdiomatic.Key(i).toLower() + QLatin1Char('=') + version;
    }
    held.sort();
    return held;
}

QString limitTip(int most)
{
    return messageText("quadre.limit").arg(most);
}

void limitLineField(QLineEdit &box)
{
    platform::limitTyping(box, kLineFieldLimit, &limitTip);
}

QLineEdit *lineField(QWidget *parent, const char *name, const char *helpKey)
{
    auto *field = named(new QLineEdit(parent), name);
    limitLineField(*field);
    if (helpKey)
        declareFieldHelp(field, QString::fromLatin1(helpKey));
    return field;
}

} // namespace kelmo::dialogs
