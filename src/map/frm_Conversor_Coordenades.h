#pragma once

#include "dialogs/DialogBase.h"

#include <QPointer>
#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelmo::map {

// The older converter: a box typed in UTM metres on the International 1909 (Hayford) ellipsoid
// becomes a box in degrees, which Save writes into the four boxes of the window that handed them
// in. It converts with the transverse Mercator series, not the projection library. Nothing in
// the program opens it any more; its own label says it is the old version.
class frm_Conversor_Coordenades : public dialogs::DialogBase {
    Q_OBJECT

public:
    explicit frm_Conversor_Coordenades(QWidget *owner = nullptr);
    ~frm_Conversor_Coordenades() override;

    // Keeps the caller's north, south, east and west boxes of a box in degrees and their numbers
    // (either decimal sign). A box that is empty or not wholly a number is a number not given; when
    // all four are given, the window shows them, in UTM too, when it opens.
    void Form_Inicialitza(QLineEdit *tn, QLineEdit *ts, QLineEdit *tE, QLineEdit *tW);

    void bConvert_Click();
    void bGravar_Click();
    void bQuit_Click();

protected:
    void activated() override;

private:
    void Form_Load();
    void showKeptBox();
    // The number in a box, or nothing for an empty box or one that is not wholly a number.
    static std::optional<double> boxNumber(const QLineEdit *box);

    QLabel *Label5, *Label6, *Label7, *Label8, *Label9;
    QComboBox *cmb_ellipsoide, *cmb_hemisferi, *cmb_m_fus;
    QLineEdit *txt_A, *txt_1f;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit *txt_n, *txt_s, *txt_e, *txt_o;
    QLabel *Label10, *Label11, *Label12, *Label13;
    QLineEdit *txt_N_Geo, *txt_S_Geo, *txt_E_Geo, *txt_O_Geo;
    QPushButton *bConvert, *bGravar, *bQuit;
    QLabel *Label14;
    QWidget *frame1, *frame2, *frame3;

    // North, south, east and west as the caller gave them.
    std::array<std::optional<double>, 4> m_kept;
    std::array<QPointer<QLineEdit>, 4> m_caller;
    bool m_opened = false;
};

} // namespace kelmo::map
