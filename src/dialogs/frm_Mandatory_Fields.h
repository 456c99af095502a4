#pragma once

#include "DialogBase.h"
#include "core/EditorUse.h"
#include "model/citation/CI_ResponsiblePartyCollection.h"
#include "model/record/md_metadata.h"

#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kelmo {

namespace dialogs {
class DateField;
}

// The first window of a new metaset: title, abstract, metadata contact, metadata and data
// languages, date stamp, topic categories and bounding box of the record handed in. It has no
// cancel: OK and the close box alike write the fields into the record (nothing goes to the
// database; the editor saves the record later). Esc does nothing and Enter presses no button.
//
//     frm_Mandatory_Fields dialog(owner);
//     dialog.CarregarValors(context->dataset);   // throws when the record cannot be shown
//     dialog.exec();                             // the record now holds the fields
//
// The dialog reads the directory and names code-list values through the record's globals object
// (its edit context), or the program's when the record has none.
class frm_Mandatory_Fields : public dialogs::DialogBase {
    Q_OBJECT

public:
    explicit frm_Mandatory_Fields(QWidget *owner = nullptr);
    ~frm_Mandatory_Fields() override;

    // Opens the map window modally over owner on the four box fields (north, south, east, west),
    // which it fills when the user confirms a box. The program sets it; until then the map button
    // is disabled.
    using MapWindow
        = std::function<void(QWidget *owner, QLineEdit *north, QLineEdit *south, QLineEdit *east, QLineEdit *west)>;
    static void setMapWindow(MapWindow open);

    // Empties the fields, keeps the record and shows its values. Errors reach the caller, a read of
    // the directory refused because another program or computer holds the database among them: the
    // window is then not to be shown, on an empty list of creators.
    void CarregarValors(MetadataPtr md);
    // Writes the fields into the kept record; run by OK and by the close box.
    void GuardarValors();

    void bOK_Click();
    void cmd_ContactEdit_Click();
    void cmd_ConversorCoordenades_Click();

protected:
    void closeBoxClicked() override;

private:
    void buildWindow();
    void Form_Load();
    void NetejaCamps();
    void RefreshContacts(const ResponsiblePartyPtr &party);
    // The contact the combo shows chosen; the record's own while the combo shows none.
    ResponsiblePartyPtr shownContact() const;
    // Grows the window for what its boxes and lists now hold.
    void fitContents();
    const isoCodeListElement &language() const;

    std::array<QLabel *, 7> lbl_Mandatory_Fields;
    QLineEdit *txtTitle;
    QPlainTextEdit *txt_Abstract;
    QComboBox *cb_Contact;
    QPushButton *cmd_ContactEdit;
    QListWidget *lst_Language;
    QComboBox *cb_Language;
    dialogs::DateField *dpick_DateStamp;
    QListWidget *checkedlist_TopicCategoryCode;
    QGroupBox *frame_Coordenades;
    QLabel *lbl_N;
    QLabel *lbl_O;
    QLabel *lbl_E;
    QLabel *lbl_S;
    QLineEdit *txt_Id_N;
    QLineEdit *txt_Id_W;
    QLineEdit *txt_Id_E;
    QLineEdit *txt_Id_S;
    QPushButton *cmd_ConversorCoordenades;
    QPushButton *bOK;

    MetadataPtr m_md;
    GlobalsPtr m_globals;
    ResponsiblePartyCollectionPtr m_contactes;
    // The contact the combo shows is used by the open editor until the window closes.
    EditorUse::Shown m_shownContact;
};

} // namespace kelmo
