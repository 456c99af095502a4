#pragma once

#include "dialogs/DialogBase.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelmo {

// Lists, adds, edits and deletes the data languages; the metadata languages are never shown or
// changed. However it closes, the shared language lists are read again, so that the editor offers
// the languages as stored.
class frm_Manteniment_Languages : public dialogs::DialogBase {
    Q_OBJECT

public:
    // Reads the data languages it lists; a read refused because another program or computer holds
    // the database throws (isDatabaseRefusal), so that the window never opens on an empty list.
    explicit frm_Manteniment_Languages(QWidget *owner = nullptr);

    // Chooses the row the list highlights, whether clicked or reached by the keyboard: the edit
    // area and Delete act on it.
    void listView_languages_Click();
    void cmd_afegir_Click();
    void cmd_ok_Click();
    void cmd_eliminar_Click();
    void cmd_Sortir_Click();

    // The ID of the language being edited; empty while a new one is entered.
    const QString &idIdioma() const { return m_idIdioma; }

    void done(int result) override;

protected:
    void activated() override;

private:
    void Form_Load();
    void sizeColumns();
    // A cell too narrow for its text shows its start, with the whole text as its tip.
    void tipCutCells();
    // The widest the list may be for the window to stay within the screen's available area.
    int widestList(int names);
    // The language's row of the list, or null.
    QTreeWidgetItem *rowOf(const QString &id) const;
    // Stores what the boxes show, as OK does; whether it was stored.
    bool store();
    // Chooses the language (none: empty) as the user's choice does: the list highlights its row and
    // the boxes show it as stored.
    void chooseLanguage(const QString &id);
    // The language of the row the list highlights; empty for none.
    QString highlightedId() const;
    // Highlights the row of the language being edited again, or none, without choosing anything.
    void highlightEdited();
    void showStored(const QTreeWidgetItem *row);
    // The name of the language being edited for a question: as stored, or as typed for a new one.
    QString editedName() const;
    // Why the language cannot be changed or deleted, naming it: the text of byEditor when the open
    // editor's record uses it, of byRecords when stored records do; empty when nothing uses it.
    QString inUseRefusal(qint64 id, const char *byEditor, const char *byRecords) const;
    // The width a column needs for its header and its longest name.
    int columnNeeds(int column) const;
    void CarregarLlistaIdiomes();
    void edicioDadesActiu(bool habilitat);

    QLabel *lbl_idiomes_disponibles;
    QTreeWidget *listView_languages;
    QPushButton *cmd_afegir;
    QPushButton *cmd_eliminar;
    QGroupBox *frm_edicio;
    QLabel *lbl_codi, *lbl_ca, *lbl_es, *lbl_en;
    QLineEdit *txt_codi, *txt_ca, *txt_es, *txt_en;
    QPushButton *cmd_ok;
    QPushButton *cmd_Sortir;

    QString m_idIdioma;
    // What the edit area showed when its language was chosen, stored or made new by Add.
    QStringList m_shownAtChoice;
    // Set while the list is filled: the rows it passes through are not chosen.
    bool m_filling = false;
};

} // namespace kelmo
