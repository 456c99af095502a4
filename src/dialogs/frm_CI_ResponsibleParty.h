#pragma once

#include "DialogBase.h"
#include "core/isoVariablesGlobals.h"
#include "model/citation/CI_ResponsiblePartyCollection.h"

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QToolButton;

namespace kelmo {

class TravellerObject;

// The shared contact directory: the user chooses a party for the caller, and may add, edit,
// check, save and delete parties. It works on its own fully loaded list of the directory; the
// party shown is always the list's item, so what Validar and Gravar take over from the fields is
// written into it. A choice writes that very item into the caller's holder and accepts the
// dialog; every other close rejects it and leaves the holder as given.
class frm_CI_ResponsibleParty : public dialogs::DialogBase {
    Q_OBJECT

public:
    // The directory is read and new parties are made through globals (the caller's edit context),
    // else through the program's globals object.
    explicit frm_CI_ResponsibleParty(QWidget *owner = nullptr, GlobalsPtr globals = nullptr);
    ~frm_CI_ResponsibleParty() override;

    // tObj holds the party to show first, or nothing; the dialog keeps it to write the choice
    // into. A party the caller's record brings (not in the directory yet) is listed after the
    // stored ones and shown; choosing it hands back a copy that still stands for what the record
    // brings. False when the directory could not be set up (logged): the caller then does not show
    // the dialog.
    bool Form_Inicialitza(TravellerObject &tObj, bool allowSelection = false, bool allowEditing = false);

    // The item lists, in the order of their controls.
    enum ItemList { Voice = 0, Facsimile = 1, DeliveryPoint = 2, Email = 3 };

    void bNouContacte_Click();
    void bEliminarContacte_Click();
    void bStartEditing_Click();
    void bValidar_Click();
    void bGravar_Click();
    void bSeleccionar_Click();
    void bSortir_Click();
    void bAddItem_Click(int index);
    void bDropItem_Click(int index);
    void lst_detall_DblClick(int index);
    void lst_NomContactes_DblClick();
    void bLang_HoursOfService_Click();
    void bLang_ContactInstructions_Click();

    bool enEdicio() const { return m_enEdicio; }
    bool contacteNouPendent() const { return m_contacteNouPendent; }
    const CI_ResponsiblePartyCollection *contactes() const { return m_contactes.get(); }

protected:
    void activated() override;
    void closeBoxClicked() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void Form_Load();
    void LoadContacts();
    void RefreshContacts(const ResponsiblePartyPtr &party);
    void ClearDetail();
    void setEditing(bool enabled);
    // Edit and Delete act on the chosen party: in the view look they are off while none is chosen;
    // in the edit look Delete is off and Edit, become Cancel, on.
    void enableRowCommands();
    void lst_NomContactes_Click();
    bool Actualitza(const ResponsiblePartyPtr &party);
    bool Valida(const ResponsiblePartyPtr &party);
    void BaixaContacte(const ResponsiblePartyPtr &party);
    // Tells why the party cannot be deleted when the open editor uses it; true then.
    bool refusedByEditor(const ResponsiblePartyPtr &party);
    // The same, and also when stored records use it: checked before the deletion question.
    bool refusedBeforeAsking(const ResponsiblePartyPtr &party);
    void lst_NomContactes_KeyDown(Qt::KeyboardModifiers shift);
    // The party of the selected row, or null.
    ResponsiblePartyPtr shownParty() const;
    // What the edit shows of the party: its boxes, rows and function, and its texts of every
    // language (the language-versions dialog edits those in place).
    QStringList editedForm() const;
    // Asks MB001 while a new party is pending or an edit holds what was typed and not saved; true
    // when the dialog may close.
    bool mayClose();
    // The deletion question of key, naming the party.
    static QString deletionQuestion(const char *key, const CI_ResponsibleParty &party);
    void choose();
    void tell(const char *key, int icon);

    GlobalsPtr m_globals;
    ResponsiblePartyCollectionPtr m_contactes;
    // A copy of the caller's party when the record brings it (an imported record not saved yet,
    // its id provisional, below 0): listed with the stored parties, so that it can be shown and
    // chosen again, until it is saved into the directory.
    ResponsiblePartyPtr m_brought;
    // The brought party as it was when its edit began.
    ResponsiblePartyPtr m_broughtAtEdit;
    TravellerObject *m_tObj = nullptr;
    bool m_enEdicio = false;
    bool m_allowEditing = false;
    bool m_contacteNouPendent = false;
    bool m_primeraActivacio = true;
    // The edited form of the party when its edit began.
    QStringList m_formAtEdit;

    QGroupBox *Frame4;
    QGroupBox *Frame2;
    QGroupBox *Frame3;
    QListWidget *lst_NomContactes;
    std::array<QLabel *, 2> lblID;
    std::array<QLineEdit *, 8> txt_detall;
    QPlainTextEdit *txt_detall_HoursOfService;
    QPlainTextEdit *txt_detall_ContactInstructions;
    QToolButton *bLang_HoursOfService;
    QToolButton *bLang_ContactInstructions;
    std::array<QListWidget *, 4> lst_detall;
    std::array<QToolButton *, 4> bAddItem;
    std::array<QToolButton *, 4> bDropItem;
    QComboBox *cb_function;
    QPushButton *bNouContacte;
    QPushButton *bEliminarContacte;
    QPushButton *bStartEditing;
    QPushButton *bValidar;
    QPushButton *bGravar;
    QPushButton *bSeleccionar;
    QPushButton *bSortir;
    QList<QPair<QWidget *, QString>> m_captions;
};

} // namespace kelmo
