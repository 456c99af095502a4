#pragma once

#include "DialogBase.h"
#include "core/EditorUse.h"
#include "model/citation/CI_Citation.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace kelmo {

namespace dialogs {
class DateField;
}

// Edits a copy of one citation of the record being edited: title, alternate and collective
// titles, dates, edition and edition date, identifier and series, the cited party with its role,
// presentation forms, ISBN, ISSN and other details. OK, on a copy that passes its rules, gives the
// caller's citation the copy's values; leaving (Sortir, Esc, the close box) leaves it as it was,
// whatever ">>", "+", Validate or the date and party commands did meanwhile.
//
//     frm_CI_Citation dialog(owner);
//     dialog.Form_Inicialitza(citation, true, [&] { return hierarchyCombo->currentText(); });
//     dialog.exec();
//     box->setText(citation->getDescription());
//
// The dialog works through the citation's own globals object (the editor's edit context), or the
// program's when the citation has none.
class frm_CI_Citation : public dialogs::DialogBase {
    Q_OBJECT

public:
    // The text of the hierarchy level chosen for the record (the editor's combo_HierarchyLevel),
    // named in the metaset language. When it names the series level, the identifier and series
    // fields are disabled and their stored values are kept.
    using HierarchyLevel = std::function<QString()>;

    explicit frm_CI_Citation(QWidget *owner = nullptr);
    ~frm_CI_Citation() override;

    // cit is the caller's citation, changed by OK alone. allowEditing false disables the commands
    // that change the copy (Validate, OK, ">>", "+", "--"). Without hierarchyLevel the record is
    // taken for no series.
    void Form_Inicialitza(CitationPtr cit, bool allowEditing = false, HierarchyLevel hierarchyLevel = {});

    // The copy being edited; null once OK has handed it back.
    CitationPtr activeCitation;

    void b_RespPartyDetail_Click();
    void bAddDate_Click();
    void bDropDate_Click();
    void lst_CI_Dates_DblClick();
    void bLang_Title_Click();
    void bLang_CitationDetails_Click();
    void bValidar_Click();
    void bGravar_Click();
    void bSortir_Click();

protected:
    void activated() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    // What the copy holds beyond the boxes: every language version of its texts, its cited parties
    // by key and its dates.
    QStringList heldBeyondBoxes() const;
    void Form_Load();
    void desactivaPerSerie(bool serie);
    void updateCitation();
    // The row of a date: "date type" (or the unknown-date text alone) as first listed, or
    // "date<tab>[type]" as listed again after a date was edited.
    QString dateRow(const CI_Date &date, bool afterEdit) const;
    const isoCodeListElement &language() const;
    // Turns "--" on exactly while the copy may be changed and a date is chosen.
    void enableDropDate();

    GlobalsPtr m_globals;
    CitationPtr m_original;
    // The cited parties of the copy are used by the open editor until the dialog closes.
    EditorUse::Shown m_shownParties;
    bool primeraActivacio = true;

    QLabel *Label2;
    QToolButton *bLang_title;
    QLineEdit *txtTitle;
    QLabel *Label12;
    QLineEdit *txt_AlternateTitle;
    QLabel *Label13;
    QLineEdit *txt_CollectiveTitle;
    QGroupBox *Frame1;
    QLabel *Label10;
    QLineEdit *txt_Series_Name;
    QLabel *Label11;
    QLineEdit *txt_Series_issueIdentification;
    QLabel *Label4;
    QLineEdit *txtEdition;
    QLabel *Label5;
    dialogs::DateField *datePickerEditionDate;
    QLabel *Label6;
    QLineEdit *txt_Identifier;
    QLabel *Label7;
    QLineEdit *txtISBN;
    QLabel *Label3;
    QPushButton *bAddDate;
    QPushButton *bDropDate;
    QListWidget *lst_CI_Dates;
    QLabel *lbl_presentationForm;
    QListWidget *lst_presentationForm;
    QLabel *Label8;
    QLineEdit *txtISSN;
    QLabel *Label9;
    QToolButton *bLang_CitationDetails;
    QPlainTextEdit *txtCitationDetails;
    QGroupBox *frmContact;
    QLineEdit *txt_ResponsibleParty;
    QPushButton *b_RespPartyDetail;
    QLabel *Label1_4;
    QComboBox *cb_Role;
    QPushButton *bValidar;
    QPushButton *bGravar;
    QPushButton *bSortir;
};

} // namespace kelmo
