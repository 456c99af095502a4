#pragma once

#include "DialogBase.h"
#include "model/citation/CI_OnlineResourceCollection.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelmo {

// One online resource of a transfer option: linkage, protocol, name, description and function.
// Opened to add a resource to the collection or to change one of it; the choice is fixed by
// Form_Inicialitza. OK checks the typed values on a working copy and writes them into the
// caller's objects only when the check passes: a new resource is appended, a given one changed in
// place. A refused OK and leaving (Sortir, Esc, the close box) change nothing. The application
// profile is neither shown nor changed.
//
//     frm_CI_OnlineResource dialog(owner);
//     dialog.Form_Inicialitza(option->onLine);              // adds
//     dialog.Form_Inicialitza(option->onLine, resource);    // changes `resource`
//     dialog.exec();  // an added resource is the collection's last item
class frm_CI_OnlineResource : public dialogs::DialogBase {
    Q_OBJECT

public:
    explicit frm_CI_OnlineResource(QWidget *owner = nullptr);

    // orToShow null: OK adds a resource to orCol; otherwise OK changes orToShow.
    void Form_Inicialitza(OnlineResourceCollectionPtr orCol, OnlineResourcePtr orToShow = nullptr);

    void bGravar_Click();
    void bSortir_Click();

private:
    void Form_Load();

    QLabel *Label16;
    QLineEdit *txt_linkage;
    QLabel *lbl_protocol;
    QLineEdit *txt_Protocol;
    QLabel *lbl_Name;
    QLineEdit *txt_Name;
    QLabel *lbl_Descripcio;
    QLineEdit *txt_Description;
    QLabel *Label17;
    QComboBox *cb_function;
    QPushButton *bGravar;
    QPushButton *bSortir;

    GlobalsPtr m_globals;
    OnlineResourceCollectionPtr m_orCol;
    OnlineResourcePtr m_resource;
    bool m_adding = true;
};

} // namespace kelmo
