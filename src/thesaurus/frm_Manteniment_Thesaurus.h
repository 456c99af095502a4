#pragma once

#include "dialogs/DialogBase.h"

#include <QList>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedLayout;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelmo {

// The upkeep of the keyword thesauri, in two tabs: the import tab copies a keyword table of another
// database into an existing or a new thesaurus; the keyword tab lists, adds, edits and deletes the
// keywords of a thesaurus and type, and deletes whole thesauri. All database work goes through the
// thesaurus store; the window owns the transactions of an import and of the deletions. It works on
// a secondary connection too.
class frm_Manteniment_Thesaurus : public dialogs::DialogBase {
    Q_OBJECT

public:
    // What the program tells the window: whether Catalan is offered as interface language, and how
    // a help page (a path under the help folder of the interface language) is shown.
    struct Environment {
        bool catalanOffered = true;
        std::function<void(const QString &topic)> showHelp;
    };
    static void setEnvironment(Environment environment);

    // Reads the thesauri and keywords it lists; a read refused because another program or computer
    // holds the database throws (isDatabaseRefusal), so that the window never opens on empty lists.
    explicit frm_Manteniment_Thesaurus(QWidget *owner = nullptr);
    // The copy of the database chosen to import from goes with the window.
    ~frm_Manteniment_Thesaurus() override;

    // The keyword tab: what its three states enable.
    enum class KeywordState { Idle, Browsing, Editing };
    void setKeywordState(KeywordState state);
    // New, Edit and Delete of a keyword: on while keywords are listed, Edit and Delete only with a
    // keyword chosen.
    void enableKeywordCommands();

    void cmd_Escollir_BDD_Click();
    void op1_Incloure_Existent_Click();
    void op2_Crear_Nou_Click();
    void cmb_Thesaurus_Click();
    void cmd_Importar_Click();
    void cmd_Ajuda_Click();
    void cmd_Sortir_Click();
    void sortByColumn(QTreeWidget &list, int column);

    void cmb_Manteniment_KW_Click();
    void cmd_Actualitzar_Llistat_KW_Click();
    void listView_Keywords_Click();
    void cmd_Alta_Click();
    void cmd_Editar_Click();
    void cmd_Guardar_Keyword_Click();
    void cmd_Cancel_Keyword_Click();
    void cmd_Borrar_Click();
    void cmd_BorrarTesurus_Click();

protected:
    void activated() override;
    // Esc ends a keyword being added or edited, as its Cancel does, before it leaves the window.
    void keyPressEvent(QKeyEvent *event) override;
    // A list's columns share its width anew once the list has it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildImportTab();
    void sizeColumns();
    QWidget *buildKeywordTab();
    void Form_Load();
    void assignaIdioma(const QString &langid);
    void reloadThesaurusCombos();
    void importInto(qint64 thesaurus);
    bool refresh();
    QTreeWidgetItem *selectedKeyword() const;
    void showRowTexts();
    // Highlights the row alone and shows it in the boxes.
    void highlightKeyword(QTreeWidgetItem *row);
    void emptyKeywordBoxes();

    QTabWidget *tabThesaurus;
    QPlainTextEdit *txt_Debug;
    QPushButton *cmd_Sortir;

    QPushButton *cmd_Escollir_BDD;
    QLabel *lbl_taules_a_bdd;
    QTreeWidget *listView_Taules;
    QGroupBox *frame_Import_Desti;
    QRadioButton *op1_Incloure_Existent;
    QRadioButton *op2_Crear_Nou;
    QGroupBox *frm_Escull_Thesaurus;
    QLabel *lbl_escull_thesaurus;
    QComboBox *cmb_Thesaurus;
    QList<QLabel *> lbl_keywords_Count;
    QList<QLineEdit *> txt_Keywords_Count;
    QGroupBox *frm_Nou_Thesaurus;
    // Holds the destination's two groups, an existing thesaurus's and a new one's names.
    QStackedLayout *m_destinations = nullptr;
    QList<QLabel *> lbl_Nom_Thesaurus;
    QList<QLineEdit *> txt_Nom_Thesaurus;
    QPushButton *cmd_Ajuda;
    QPushButton *cmd_Importar;

    QLabel *lbl_Manteniment_KW_Thesaurus;
    QComboBox *cmb_Manteniment_KW_Thesaurus;
    QLabel *lbl_Manteniment_KW_Tipus;
    QComboBox *cmb_Manteniment_KW_Tipus;
    QPushButton *cmd_Actualitzar_Llistat_KW;
    QPushButton *cmd_BorrarTesurus;
    QTreeWidget *listView_Keywords;
    QPushButton *cmd_Alta;
    QPushButton *cmd_Borrar;
    QPushButton *cmd_Editar;
    QGroupBox *frm_Alta;
    QList<QLabel *> lbl_Nom_Keyword;
    QList<QLineEdit *> txt_Nom_Keyword;
    QPushButton *cmd_Guardar_Keyword;
    QPushButton *cmd_Cancel_Keyword;

    qint16 modeEdicioKW = 0; // 1 a new keyword, 2 the selected one
    qint16 tipusActual = 0;
    KeywordState m_keywordState = KeywordState::Idle;
    // What the keyword's boxes showed when its edit began.
    QStringList m_keywordAtEdit;
    qint64 thesaurusActual = 0;
};

} // namespace kelmo
