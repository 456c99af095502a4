#pragma once

#include "DialogBase.h"
#include "core/isoCodeListElement.h"
#include "core/isoVersioIdiomatica.h"
#include "model/citation/MD_Keyword_CitationC.h"
#include "model/citation/isoKeywordCollection.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kelmo {

namespace dialogs {
class LanguageButton;
}

// Chooses the descriptive keywords of one keyword type for the record being edited
// (objecteArrel().dataset, its first identification): on the left the entries of one thesaurus
// for the type, on the right the record's keywords of the type. Adding and removing change the
// record's keyword list in place; nothing is written to the database, except by the thesaurus
// maintenance and by the commands of the user thesaurus that no control shows. Esc does nothing
// and Enter presses no button.
class frm_MD_Keywords : public dialogs::DialogBase {
    Q_OBJECT

public:
    explicit frm_MD_Keywords(QWidget *owner = nullptr);

    // Opens the thesaurus maintenance window modally over the owner. The program sets it; until
    // then the maintenance button is disabled.
    static void setThesaurusMaintenance(std::function<void(QWidget *owner)> open);

    // 0 discipline, 1 place, 2 stratum, 3 temporal, 4 theme.
    void Form_Inicialitza(int typeIndex);

    void cb_Thesaurus_Click();
    void bAddKeyword_Click();
    void bRemoveKeyword_Click();
    void bMantenimentThesaurus_Click();
    void bFinalitzar_Click();
    // Brings the record's keywords of the type into line with the thesauri as they are stored now:
    // keywords whose thesaurus or entry is gone are removed, the others take the stored texts;
    // their order stays.
    void ResincronitzaKeywordsMetaset();
    // Opens the thesaurus keyword dialog on the current entry of the thesaurus list and stores
    // the texts accepted; no control runs it.
    void EditarKeyword();
    // The commands of the user thesaurus, whose controls are never shown.
    void b_NouKeyword_Click();
    void bLang_NouKeyword_Click();
    void bBaixaKeyword_Click();

protected:
    void activated() override;

private:
    void Form_Load();
    void CarregaLlistesKeywords();
    void RefrescaLlistaKeywords(const MD_Keyword_Citation &citation, const isoCodeListElement &type);
    KeywordPtr getKeyword(const MD_Keyword_Citation &citation, const isoCodeListElement &type, int position);
    static void CopiaKeyword(isoKeyword &desti, const isoKeyword &origen);

    isoKeywordCollection &metasetKeywords() const;
    const isoCodeListElement &metasetLanguage() const;
    void fillMetasetList();
    void setMetasetCount(const char *key);
    // The count of the thesaurus's keywords with its words, singular for one.
    static QString thesaurusCount(qsizetype count);
    void emptyThesaurus();
    KeywordCitationPtr chosenThesaurus() const;

    QLabel *Label3;
    QComboBox *cb_Thesaurus;
    QLabel *lblCaptionListKeywordsThesaurus;
    QListWidget *lst_KeywordsGlobal;
    QPushButton *bAddKeyword;
    QPushButton *bRemoveKeyword;
    QLabel *Label1;
    QListWidget *lst_KeywordsMetaset;
    QLabel *lblNumKeywords;
    QLabel *lblNumKeywordsMetaset;
    QPushButton *bMantenimentThesaurus;
    QPushButton *bFinalitzar;
    QPushButton *bBaixaKeyword;
    QGroupBox *frame_Nou_Keyword;
    dialogs::LanguageButton *bLang_NouKeyword;
    QLineEdit *txt_NouKeyword;
    QPushButton *b_NouKeyword;

    CodeElementPtr tipusKeyword;
    KeywordCitationListPtr llistaThesaurus;
    KeywordCitationPtr thesaurusActual;
    VersioIdiomaticaPtr nouKeywordTXT;
    bool primeraActivacio = true;
};

} // namespace kelmo
