#pragma once

#include "dialogs/DialogBase.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kelmo {

// Lists, adds, edits and deletes the data languages; the metadata languages are never shown or
// changed. However it closes, the shared language lists are read again, so that the editor offers
// the languages as stored.
class frm_Manteniment_Languages : public dialogs::DialogBase {
    Q_OBJECT

public:
    explicit frm_Manteniment_Languages(QWidget *owner = nullptr);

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
};

} // namespace kelmo
