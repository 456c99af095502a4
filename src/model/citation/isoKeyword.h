#pragma once

#include "core/isoVariablesGlobals.h"

#include <QString>
#include <memory>

namespace kelmo {

// One entry of a keyword thesaurus (a KEYWORDLIST row): a keyword in Catalan, Spanish and English
// of one thesaurus and one keyword type.
class isoKeyword {
public:
    qint64 id = 0; // the KEYWORDLIST row
    QString keyword; // Catalan
    QString keyword_sp;
    QString keyword_en;
    qint64 CITATION_ID = 0; // the thesaurus: a CI_CITATION row
    qint16 type_id = 0; // the keyword type: an identifier of `keywordTypeCode`

    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    const GlobalsPtr &globals() const { return m_globals; }
    // Fills the entry from its row; nothing changes when there is none.
    void Load(qint64 keyword_id);
    // Inserts the KEYWORDS row that ties this entry to the data identification.
    void Gravar(qint64 dataIdent_id);
    // The keyword in the language whose code is idioma.definition: "es" Spanish, "en" English,
    // Catalan for any other code; no fallback to another language.
    QString getKeyword(const isoCodeListElement &idioma) const;

    // Thesaurus upkeep, each in a transaction of its own on the globals object's connection. A
    // busy or read-only database throws its own RuntimeError, after the rollback.
    // Adds the entry to the user thesaurus with the type tipus and takes the new row's ID; false
    // after a rollback, the error logged.
    bool Alta(const isoCodeListElement &tipus);
    // Writes the three texts to the entry's row; false after a rollback (the error logged) or
    // when there is no row.
    bool Modificar();
    // Removes the entry's row, unless a data identification uses it (false). Throws RuntimeError
    // 513 after a rollback.
    bool Baixa();

    // The thesaurus that receives the keywords users add, titled "Altres".
    static constexpr qint64 UserThesaurus = 3;
    static constexpr const char *Table = "KEYWORDLIST";
    static constexpr const char *LinkTable = "KEYWORDS";

    // How many data identifications use the entry.
    qint64 usos() const;

private:
    GlobalsPtr m_globals;
};

using KeywordPtr = std::shared_ptr<isoKeyword>;

// The text of a keyword written for the export language: that language's text, else the Catalan,
// Spanish and English texts in this order ("es": Spanish, Catalan, English; "en": English,
// Catalan, Spanish); the empty text when all three are empty.
QString keywordForExport(const QString &exportLanguage, const QString &ca, const QString &sp, const QString &en);

} // namespace kelmo
