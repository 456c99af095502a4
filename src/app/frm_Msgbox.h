#pragma once

#include <QDialog>

class QLabel;
class QTimer;

namespace kelmo {

// The program's self-closing message pop-up: an icon and a text, modal, without a title bar. It
// closes after its seconds, or earlier on a click anywhere on it or when it loses the focus. Each
// call takes a new window, so every display starts from the designed layout.
class frm_Msgbox : public QDialog {
    Q_OBJECT

public:
    explicit frm_Msgbox(QWidget *owner = nullptr);

    // Shows text with icon numIcona (1 to 6) and returns when the pop-up has closed; segons 0 leaves
    // it open until it is clicked or loses the focus. ocultarClickContinua hides the line that
    // invites a click. An icon number outside 1 to 6 throws RuntimeError and shows nothing.
    void Missatge(const QString &text, double segons, int numIcona, bool ocultarClickContinua);

    // Everything Missatge does before showing the window: the texts, the icon, the layout for the
    // text's height and the closing timer.
    void prepare(const QString &text, double segons, int numIcona, bool ocultarClickContinua);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void centreOnOwner();

    QLabel *icona;
    QLabel *lbl_text;
    QLabel *lbl_seguir;
    QTimer *Timer1;
    bool m_wasActive = false;
};

} // namespace kelmo
