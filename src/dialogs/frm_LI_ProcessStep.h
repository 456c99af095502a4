#pragma once

#include "DialogBase.h"
#include "core/EditorUse.h"
#include "model/quality/LI_ProcessStepCollection.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace kelmo {

namespace dialogs {
class DateField;
}

// One process step of a lineage: its description (with its language versions), its date, its
// processor from the contact directory and the processor's role. Opened to add a step to the
// collection or to change one of it; the choice is fixed by Form_Inicialitza. The dialog works on
// a copy of the step: OK checks it and, when it passes, appends the new step or gives the caller's
// step the copy's values. A refused OK and leaving (Sortir, Esc, the close box) change nothing,
// whatever processor was chosen or removed and whatever language versions were edited meanwhile.
//
//     frm_LI_ProcessStep dialog(owner);
//     dialog.Form_Inicialitza(lineage->processStep);          // adds
//     dialog.Form_Inicialitza(lineage->processStep, step);    // changes `step`
//     dialog.exec();  // an added step is the collection's last item
class frm_LI_ProcessStep : public dialogs::DialogBase {
    Q_OBJECT

public:
    explicit frm_LI_ProcessStep(QWidget *owner = nullptr);

    // psToShow null: OK adds a step to psCol; otherwise OK changes psToShow.
    void Form_Inicialitza(ProcessStepCollectionPtr psCol, ProcessStepPtr psToShow = nullptr);

    void bGravar_Click();
    void bSortir_Click();
    void bLang_Description_Click();
    void bProcessorDetail_Click();
    void cmdEliminarProcessador_Click();

private:
    void Form_Load();
    // The roles with their empty first row, selecting the role of that identifier (-1: the empty row).
    void fillRoles(int roleId);

    QLabel *Label1;
    QToolButton *bLang_Description;
    QPlainTextEdit *txt_Description;
    QLabel *Label3;
    QLineEdit *txtProcessor;
    QPushButton *bProcessorDetail;
    QLabel *Label4;
    QComboBox *cb_Role;
    QPushButton *cmdEliminarProcessador;
    QLabel *Label2;
    dialogs::DateField *dpick_Date;
    QPushButton *bGravar;
    QPushButton *bSortir;

    GlobalsPtr m_globals;
    ProcessStepCollectionPtr m_psCol;
    ProcessStepPtr m_step; // the working copy
    // The copy's processor is used by the open editor until the dialog closes.
    EditorUse::Shown m_shownProcessor;
    ProcessStepPtr m_original; // the caller's step when one is changed
    bool m_adding = true;
    // The role row offered to a step that has none; -1 when the combo shows the step's own role.
    int m_offeredRole = -1;
};

} // namespace kelmo
