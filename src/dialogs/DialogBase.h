#pragma once

#include "platform/Dialogs.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QLineEdit;
class QPushButton;

namespace kelmo {
class isoVersioIdiomatica;
}

namespace kelmo::dialogs {

enum class WindowStyle {
    // Fixed size, no minimise or maximise button, centred on its owner.
    Fixed,
    // Sizeable, with a maximise but no minimise button, centred on its owner.
    Sizeable,
};

// The base of every dialog of the metaset dialogs: window style, Esc as the dialog's leave button
// (its Cancel or Close) or as its close box where it has none, exactly one declared
// default button (or none), captions from the interface texts, and an activation hook that the
// base runs when the dialog is shown and again after every box or nested dialog opened over it
// through box(), popup() or nested() closes, so the dialog does not depend on the window manager
// telling it that it became active again. A dialog that opens or grows stays within its screen.
class DialogBase : public QDialog {
    Q_OBJECT

public:
    DialogBase(QWidget *owner, const QString &name, WindowStyle style);

    // The interface text of a key; throws RuntimeError 5 when the key is missing.
    static QString caption(const QString &key);

    // A box through the dialogs service, after which the activation hook runs.
    platform::MessageAnswer box(const QString &text, platform::MessageIcon icon,
        platform::MessageButtons buttons = platform::MessageButtons::Ok,
        platform::MessageAnswer defaultAnswer = platform::MessageAnswer::Ok,
        const QString &title = QStringLiteral("Kelmo"));
    // The self-closing message pop-up, after which the activation hook runs.
    void popup(const QString &text, double seconds, int icon, bool hideContinue = false);
    // Shows a dialog modally over this one; the activation hook runs when it closes.
    int nested(QDialog &dialog);

    // An edit under way that the dialog's own OK or Save stores, and that leaving or choosing
    // something else would drop.
    struct HeldEdit {
        // Whether something typed is not stored yet.
        std::function<bool()> changed;
        // Stores it as OK or Save does; whether the way the user asked for may go on.
        std::function<bool()> save;
        // Gives it up: the edit area shows what is stored again.
        std::function<void()> discard = {};
        // What the question names; the window's title without one.
        std::function<QString()> name = {};
    };
    // Whether an edit is under way: leaving by any way but OK, or what the dialog settles it
    // before, asks.
    bool editUnderWay() const { return m_held.changed && m_held.changed(); }
    // Whether the way the user asked for may go on: nothing is under way, or the user was asked
    // Save / Discard / Cancel and answered Save (and it was stored) or Discard. Cancel, or a save
    // refused, leaves everything as it was.
    bool editSettled();

    // Leaves as the user asked by any way but OK (the leave button, Esc, the close box): the held
    // edit is settled first, and Cancel stays.
    void leave();

protected:
    // Makes button the only default button; every other push button of the dialog stops being a
    // default candidate, so Enter presses exactly this one. Null: Enter presses no button.
    void setDefaultButton(QPushButton *button);
    // The button that Esc presses; without one, Esc closes the dialog as its close box does.
    void setLeaveButton(QPushButton *button) { m_leave = {button}; }
    // Several: Esc presses the first that can be pressed (shown and enabled), as a dialog that
    // swaps its Close for a Cancel while it works; none that can be, and Esc does nothing.
    void setLeaveButtons(const QList<QPushButton *> &buttons) { m_leave = buttons; }
    // Sets each widget's caption (window title for the dialog itself) from the texts.
    void applyCaptions(const QList<QPair<QWidget *, QString>> &captions);
    // Holds an edit: leave(), and whatever the dialog asks editSettled() before, asks while it is
    // under way.
    void holdEdit(HeldEdit edit) { m_held = std::move(edit); }
    // The edit of a dialog over one object: under way while its boxes, or what held tells of the
    // object beyond them (the language versions and the choices its sub-dialogs made), differ from
    // what they were when the dialog opened; stored by pressing ok, which closes the dialog when the
    // object passes.
    void holdFormEdit(QAbstractButton *ok, std::function<QStringList()> held = {});
    // Sets the design size in twips, grown where the layout needs more; a fixed dialog cannot be
    // resized. Call it once the layout is in place.
    void setDesignSize(int widthTwips, int heightTwips);

    // Run when the dialog is shown and after each box or nested dialog opened over it.
    virtual void activated() { }
    // The close box: by default the dialog leaves as rejected, asking only about an edit under way.
    virtual void closeBoxClicked() { leave(); }

    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void centreOnOwner();
    // Brings the window within its screen's available area: no larger than the area where its
    // controls allow, then moved back where it runs past an edge.
    void keepOnScreen();

    QList<QPushButton *> m_leave;
    bool m_centred = false;
    HeldEdit m_held;
    // What a dialog over one object holds: its boxes, then what m_heldBeyond tells.
    QStringList heldForm() const;

    // What the boxes of a dialog over one object showed, and it held, when it opened.
    QStringList m_openedForm;
    std::function<QStringList()> m_heldBeyond;
    bool m_formHeld = false;
    bool m_settling = false;
};

// What a form's boxes show, in the order of its widgets: every line and text box's text, every
// combo's choice, every tick and option, every date and number, and every list's rows with their
// ticks. Equal forms show the same; a box taken out of use (disabled) counts as it shows.
QStringList formShown(const QWidget &form);

// Every language version of a multilingual text, by language code, the empty ones left out: equal
// for texts whose versions are the same, whatever the order they were added in.
QStringList versionsHeld(const isoVersioIdiomatica &text);

// A dialog's control with its name, by which the tests, the captions and the field help find it.
template<class W> W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}
template<class W> W *named(W *widget, const char *name)
{
    return named(widget, QString::fromLatin1(name));
}

// The most characters a user makes of a one-line box's text. It bounds the user's edits only: a box
// given a longer value (the record's columns hold any length, and imports store longer ones) shows
// it and gives it back whole, and takes edits up to its length (platform::limitTyping).
constexpr int kLineFieldLimit = 240;

// Limits a one-line box to kLineFieldLimit as every one-line field of the program is limited; an
// edit refused says so in a tip at the box, in the interface language.
void limitLineField(QLineEdit &box);
// The text of that tip, naming the most characters the box takes.
QString limitTip(int most);

// A one-line text box limited by limitLineField, with the field help of helpKey when one is given.
QLineEdit *lineField(QWidget *parent, const char *name, const char *helpKey = nullptr);

} // namespace kelmo::dialogs
