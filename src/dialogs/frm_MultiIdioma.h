#pragma once

#include "DialogBase.h"
#include "core/isoVersioIdiomatica.h"

#include <QList>
#include <QPair>
#include <QString>
#include <memory>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace kelmo::platform {
class ProportionalLayout;
}

namespace kelmo {

// Edits the language versions of one multilingual text: row 0 is the metaset language with the
// caller's box's text, the next rows the other metadata languages, in list order, for which the
// value holds a text, then free rows in which a language can be chosen. A value with more versions
// than the five usual rows gets as many rows as it needs, so saving never drops one. Saving writes
// exactly the rows into the value and row 0 into the caller's box; nothing changes unless the
// user changed something.
class frm_MultiIdioma : public dialogs::DialogBase {
    Q_OBJECT

public:
    explicit frm_MultiIdioma(QWidget *owner = nullptr);
    ~frm_MultiIdioma() override;

    // txtbox is the caller's box with the metaset-language text (a line or plain-text edit).
    void Form_Inicialitza(QWidget *txtbox, VersioIdiomaticaPtr vi, bool editable = true);

    int rowCount() const { return int(m_rows.size()); }

    void cb_Idioma_Click(int row);
    void cmd_Borrar_Click(int row);
    void txt_Idioma_Change(int row);
    void bGravar_Click();
    void bSortir_Click();

protected:
    void activated() override;
    // The close box leaves as Sortir does, asking first when something changed.
    void closeBoxClicked() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Row {
        QComboBox *cb_Idioma;
        QPlainTextEdit *txt_Idioma;
        QPushButton *cmd_Borrar;
    };

    void Form_Load();
    void makeRows(int count);
    void ConfiguraLayout();
    void InicialitzaTextBoxes();
    void fillRows(bool editable);
    void fillCombo(int row, const QString &selectedCode);
    bool ValidaVersionsIdiomatiques();
    void writeBack();
    QString rowCode(int row) const;
    // The rows that hold a text (and the first row), as pairs of language code and text in a fixed
    // order: what the dialog shows, to compare with what it was given.
    QList<QPair<QString, QString>> shownVersions() const;
    // True when what the rows show differs from what was given: an edit undone is no change.
    bool changed() const;
    template<class Handler> void trap(const char *literal, Handler run);

    QList<Row> m_rows;
    QPushButton *bGravar;
    QPushButton *bSortir;
    std::unique_ptr<platform::ProportionalLayout> m_layout;

    QWidget *m_txtbox = nullptr;
    VersioIdiomaticaPtr m_vi;
    QList<QPair<QString, QString>> m_given;
    bool m_ready = false;
    bool m_editable = true;
};

namespace Inicialitzadors {

// Opens the language-versions editor modally on a field's box and multilingual value. While the
// metaset has no language it only says so in a warning box.
void obrirMultiIdioma(QWidget *txtbox, VersioIdiomaticaPtr vi, bool editable);

// The opener's warning that the metaset has no metadata language yet, for a caller that learns it
// from the record rather than from the value's globals object.
void avisaSenseIdiomaDeMetadada();

} // namespace Inicialitzadors

} // namespace kelmo
