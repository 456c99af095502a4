/*
 * Builds the About dialog from hand-placed widgets and lets the user open the quotations box from
 * it. The constructor creates the widgets first and then calls Form_Load, which replaces their
 * initial texts and loads the banner inside trapErrors. The mouse handlers keep m_mouseHeld up to
 * date, and keyPressEvent passes each key to Form_KeyDown, which reads that flag. The separating
 * rule is not a widget: paintEvent draws it on the dialog's own surface.
 */
#include "frm_About.h"

#include "Settings.h"
#include "Twips.h"
#include "Variables.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/RvLog.h"
#include "frm_Xtra.h"
#include "model/record/iso19115.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"

#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace kelmo {

using app::px;
using platform::RuntimeError;

namespace {

// Position and size come in twips and go through px one by one. The plain text format shows markup
// characters in a text as they are written.
QLabel *makeLabel(QWidget *parent, const char *name, QRect twips, qreal pointSize, const QString &initial)
{
    auto *label = new QLabel(initial, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height()));
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setBold(true);
    label->setFont(font);
    return label;
}

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

// CustomizeWindowHint switches off the default title bar hints, so the title and the close button
// are asked for by name. The widget pointers have no initial value in the class, so each must be
// created before Form_Load uses it.
frm_About::frm_About(QWidget *owner)
    : QDialog(owner,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frm_About"));
    setWindowTitle(QStringLiteral("Kelmo"));
    setFixedSize(px(5220), px(4260));

    imageLogo = new QLabel(this);
    imageLogo->setObjectName(QStringLiteral("imageLogo"));
    imageLogo->setGeometry(px(870), px(120), px(3585), px(1995));
    // Stretches the picture to the label's size, whatever its own proportions.
    imageLogo->setScaledContents(true);

    // The names passed as texts are placeholders until Form_Load overwrites them.
    lblTitle = makeLabel(this, "lblTitle", {765, 2160, 3735, 480}, 18, QStringLiteral("lblTitle"));
    setTextColour(lblTitle, Qt::black);
    lblVersion = makeLabel(this, "lblVersion", {840, 2640, 3600, 225}, 8.25, QStringLiteral("lblVersion"));
    lblUserID = makeLabel(this, "lblUserID", {855, 2880, 3600, 225}, 8.25, QStringLiteral("lblUserID"));
    setTextColour(lblUserID, QColor(0xFF, 0x00, 0x00));
    // The rights text stands between the rule and the button.
    lblDisclaimer = makeLabel(this, "lblDisclaimer", {300, 3270, 4575, 465}, 7.5, QString());
    lblDisclaimer->setWordWrap(true);
    // makeLabel sets bold type, which is undone here for the longer rights text.
    QFont disclaimerFont = lblDisclaimer->font();
    disclaimerFont.setBold(false);
    lblDisclaimer->setFont(disclaimerFont);

    cmdOK = new QPushButton(this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(px(1970), px(3780), px(1500), px(345));
    // Enter presses this button, because keyPressEvent leaves that key to QDialog.
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frm_About::cmdOK_Click);

    Form_Load();
}

void frm_About::Form_Load()
{
    trapErrors("frm_About.Form_Load()", [&] {
        setWindowTitle(uiText("frm_About.Caption") + QStringLiteral("Kelmo"));
        // The caption text and one blank, both as they are: a caption that ends in a blank shows two.
        lblVersion->setText(uiText("frm_About.lblVersion") + QLatin1Char(' ')
            + QStringLiteral("%1.%2.%3").arg(KELMO_VERSION_MAJOR).arg(KELMO_VERSION_MINOR).arg(KELMO_VERSION_PATCH));
        lblTitle->setText(QStringLiteral("Kelmo"));
        // Nothing is put between the caption and the number, so a separating blank has to come
        // from the caption text.
        lblUserID->setText(uiText("frm_About.lblUserID") + objecteArrel().identificadorRegistre);
        cmdOK->setText(uiText("frm_About.cmdOK"));
        // The installation's own notice, or the program's in the interface language while the notice
        // is the one the program wrote.
        lblDisclaimer->setText(variables().dretsAutor == app::kDefaultDretsAutor ? uiText("frm_About.lblDisclaimer")
                                                                                 : variables().dretsAutor);
        // Last, so that a missing picture leaves no text unset.
        const QString banner = platform::programPath(QStringLiteral("resource/banner.gif"));
        // The reader is kept as an object because its errorString() gives the reason for the
        // message below.
        QImageReader reader(banner);
        const QImage picture = reader.read();
        if (picture.isNull())
            throw RuntimeError(53, QStringLiteral("Kelmo"),
                QStringLiteral("The picture '%1' cannot be read: %2").arg(banner, reader.errorString()));
        imageLogo->setPixmap(QPixmap::fromImage(picture));
    });
}

void frm_About::cmdOK_Click()
{
    accept();
}

void frm_About::Form_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Escape)
        reject();
    // Other modifier bits, such as the keypad one, are masked out before the comparison. Shift
    // with the keypad bit therefore still counts as Shift alone, while Ctrl+Shift does not match.
    const Qt::KeyboardModifiers held
        = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (m_mouseHeld && key == Qt::Key_F12 && held == Qt::ShiftModifier) {
        Q_EMIT quotationsOpening();
        frm_Xtra quotations(this);
        quotations.exec();
    }
}

void frm_About::keyPressEvent(QKeyEvent *event)
{
    trapErrors("frm_About.Form_Keydown()", [&] { Form_KeyDown(event->key(), event->modifiers()); });
    // Both keys stop here, even when F12 opened nothing. Passing Esc on would make QDialog reject
    // the box a second time.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F12)
        event->accept();
    else
        QDialog::keyPressEvent(event);
}

void frm_About::mousePressEvent(QMouseEvent *event)
{
    // Only the box's own surface counts, not its pictures, labels or button.
    if (!childAt(event->position().toPoint()))
        m_mouseHeld = true;
    QDialog::mousePressEvent(event);
}

void frm_About::mouseReleaseEvent(QMouseEvent *event)
{
    // One flag serves all mouse buttons, so releasing any of them clears it.
    m_mouseHeld = false;
    QDialog::mouseReleaseEvent(event);
}

void frm_About::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    // An engraved rule: a white line of width 2 under a grey one.
    painter.setPen(QPen(Qt::white, 2));
    // The white line covers the rows px(3210) and px(3210) + 1. The grey one is drawn afterwards
    // over the upper row, so white remains below it and at the left end, between 300 and 360
    // twips.
    painter.drawLine(px(300), px(3210) + 1, px(4875), px(3210) + 1);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    painter.drawLine(px(360), px(3210), px(4875), px(3210));
}

} // namespace kelmo
