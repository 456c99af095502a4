#pragma once

#include <QDialog>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kelmo {

class CI_ResponsibleParty;
class TravellerObject;
class isoDatasetSummaryCollection;
class isoVariablesGlobals;

// Narrows the metaset list by one criterion at a time: the metadata contact, a keyword text, or a
// text in the title of a series sheet. The first criterion that finds metasets hands its summary
// list back through the holder and closes the dialog; one that finds none says so and the dialog
// stays open. Cancel hands nothing back.
class frm_Metaset_Filter : public QDialog {
    Q_OBJECT

public:
    // Searches through the globals object given, else the program's.
    explicit frm_Metaset_Filter(QWidget *owner = nullptr, std::shared_ptr<isoVariablesGlobals> globals = nullptr);

    // Keeps the holder that receives the result; an empty pointer gets a new holder.
    void Form_Inicialitza(std::shared_ptr<TravellerObject> &traveller);

    // Opens the contact directory to choose the contact, without editing it.
    void bContactDetail_Click();
    void bFilterContact_Click();
    void bFilterKeyword_Click();
    void bFilterTitolFull_Click();
    void bSortir_Click();

private:
    void Form_Load();
    // Hands the own list over and closes when it holds a summary; else shows the message.
    void handOverOrTell(const char *noneFoundKey);
    // Runs a search, logging a failure under the literal; the dialog stays open.
    template<class Search> void search(const char *literal, Search run);
    static void tell(const char *key);

    QGroupBox *Frame1;
    QGroupBox *Frame2;
    QGroupBox *Frame3;
    QLineEdit *txtContact;
    QPushButton *bContactDetail;
    QPushButton *bFilterContact;
    QLineEdit *txtKeyword;
    QPushButton *bFilterKeyword;
    QLineEdit *txtTitolFull;
    QPushButton *bFilterTitolFull;
    QPushButton *bSortir;

    std::shared_ptr<isoVariablesGlobals> m_globals;
    std::shared_ptr<TravellerObject> m_traveller;
    std::shared_ptr<isoDatasetSummaryCollection> m_summaries;
    std::shared_ptr<CI_ResponsibleParty> m_contact;
};

} // namespace kelmo
