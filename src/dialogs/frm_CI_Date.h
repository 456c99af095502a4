#pragma once

#include "DialogBase.h"
#include "core/UnknownDate.h"
#include "model/citation/CI_DateCollection.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace kelmo {

namespace dialogs {
class DateField;
}

// One date of a citation: a calendar date and its date type. Opened to add a date to the
// citation's dates or to change one of them; the choice is fixed by Form_Inicialitza. OK checks a
// working date first and writes into the caller's objects only when it passes: a new date is
// appended to the collection, a given date is changed in place. Leaving (Sortir, Esc, the close
// box) changes nothing. An unticked picker stands for an unknown date (1 January 1900).
//
//     frm_CI_Date dialog(owner);
//     dialog.Form_Inicialitza(citation->var_date);            // adds
//     dialog.Form_Inicialitza(citation->var_date, date);      // changes `date`
//     dialog.exec();  // an added date is the collection's last item
//
// The controls are refilled from the held date every time the dialog becomes active, also after
// a refused OK, so the user sees what is stored.
class frm_CI_Date : public dialogs::DialogBase {
    Q_OBJECT

public:
    explicit frm_CI_Date(QWidget *owner = nullptr);

    // dateSelected null: OK adds a date to dateCol; otherwise OK changes dateSelected.
    void Form_Inicialitza(DateCollectionPtr dateCol, DatePtr dateSelected = nullptr);

    void bOK_Click();
    void bCancel_Click();

    // The date that stands for an unknown date.
    static QDate unknownDate() { return kelmo::unknownDate(); }

protected:
    void activated() override;

private:
    void Form_Load();
    GlobalsPtr globals() const;

    QLabel *Label1;
    dialogs::DateField *datePicker;
    QLabel *Label2;
    QComboBox *cb_DateType;
    QPushButton *bOK;
    QPushButton *bCancel;

    DateCollectionPtr m_dateCol;
    DatePtr m_dateSelected;
};

} // namespace kelmo
