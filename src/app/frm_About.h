#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kelmo {

// The About box: the banner, the program title, the version of the build, the installation number
// and the rights text. Its button and Esc close it; Shift+F12 while a mouse button is held on the
// box's own surface opens the quotations box.
class frm_About : public QDialog {
    Q_OBJECT

public:
    explicit frm_About(QWidget *owner = nullptr);

    void cmdOK_Click();
    bool mouseHeld() const { return m_mouseHeld; }

Q_SIGNALS:
    // Sent just before the quotations box is shown.
    void quotationsOpening();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Form_Load();
    void Form_KeyDown(int key, Qt::KeyboardModifiers modifiers);

    QLabel *imageLogo;
    QLabel *lblTitle;
    QLabel *lblVersion;
    QLabel *lblUserID;
    QLabel *lblDisclaimer;
    QPushButton *cmdOK;
    bool m_mouseHeld = false;
};

} // namespace kelmo
