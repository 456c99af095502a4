#pragma once

#include "DialogBase.h"
#include "model/identification/MD_Medium.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kelmo {

class TravellerObject;

// The offline medium of a transfer option, edited as a copy: the caller's medium is never
// changed. OK puts the edited copy into the holder; leaving (Sortir, Esc, the close box) asks first
// when a box, the name or a format tick was changed, and leaves the holder empty, so the caller
// keeps its medium.
//
//     TravellerObject holder;
//     holder.setObject(option->offLine);       // or nothing, for a new medium
//     frm_MD_Medium dialog(owner, globals);
//     if (dialog.Form_Inicialitza(holder))
//         dialog.exec();
//     if (MediumPtr edited = holder.getObject<MD_Medium>())
//         option->offLine = edited;
class frm_MD_Medium : public dialogs::DialogBase {
    Q_OBJECT

public:
    // Code lists and the working medium through globals (the caller's edit context), else the
    // program's globals object.
    explicit frm_MD_Medium(QWidget *owner = nullptr, GlobalsPtr globals = nullptr);
    ~frm_MD_Medium() override;

    // Takes a copy of the held medium (an empty medium when the holder is empty) and empties the
    // holder. False when the dialog could not be set up (logged): the caller then does not show it.
    bool Form_Inicialitza(TravellerObject &tObj);

    void bGravar_Click();
    void bSortir_Click();

private:
    void Form_Load();

    QLabel *Label1;
    QComboBox *cb_Name;
    QLabel *Label6;
    QListWidget *checkedList_MediumFormat;
    QLabel *lbl_density;
    QLineEdit *txt_Density;
    QLabel *lbl_densityUnits;
    QLineEdit *txt_Density_Units;
    QLabel *lbl_mediumName;
    QLineEdit *txt_Medium_Name;
    QPushButton *bGravar;
    QPushButton *bSortir;

    GlobalsPtr m_globals;
    TravellerObject *m_tObj = nullptr;
    MediumPtr m_medium;
};

} // namespace kelmo
