#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kelmo {

// The small box of four quotations that the About box opens on Shift+F12 while a mouse button is
// held on it.
class frm_Xtra : public QDialog {
    Q_OBJECT

public:
    explicit frm_Xtra(QWidget *owner = nullptr);

    void Command1_Click();

private:
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QPushButton *Command1;
};

} // namespace kelmo
