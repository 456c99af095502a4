#pragma once

#include "DialogBase.h"
#include "core/TravellerObject.h"
#include "core/isoVersioIdiomatica.h"

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kelmo {

namespace dialogs {
class LanguageButton;
}

// Edits the texts of one thesaurus entry in every language, handed over as one multilingual text
// in a holder. Accepting sets the metaset-language text from the box and leaves the text in the
// holder; cancelling, the close box or a failed accept empty the holder. Read-only mode can only
// be cancelled. Esc does nothing.
class frm_Edicio_Keyword : public dialogs::DialogBase {
    Q_OBJECT

public:
    explicit frm_Edicio_Keyword(QWidget *owner = nullptr);

    // tob must outlive the dialog. modeEdicio false: read-only.
    void Form_Inicialitza(TravellerObject *tob, bool modeEdicio);

    void bGravar_Click();
    void bSortir_Click();
    void bLang_Keyword_Click();

protected:
    void closeBoxClicked() override;

private:
    void Form_Load();
    void emptyHolder();

    QGroupBox *frame_Nou_Keyword;
    dialogs::LanguageButton *bLang_Keyword;
    QLineEdit *txt_Keyword;
    QPushButton *bGravar;
    QPushButton *bSortir;

    TravellerObject *m_tob = nullptr;
    VersioIdiomaticaPtr keywordTXT;
};

} // namespace kelmo
