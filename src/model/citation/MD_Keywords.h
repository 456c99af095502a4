#pragma once

#include "isoKeywordCollection.h"
#include "platform/XmlDocument.h"

#include <QString>
#include <memory>

namespace kelmo {

// The thesaurus entries chosen for one data identification, split by keyword type. Each is
// stored as a KEYWORDS row that points to its entry; the XML is written from the lists held, so
// that a record not saved yet exports what it holds.
class MD_Keywords {
public:
    qint64 id = 0; // the last KEYWORDS row read by Load
    KeywordCollectionPtr keyword_discipline = std::make_shared<isoKeywordCollection>(); // type 1
    KeywordCollectionPtr keyword_place = std::make_shared<isoKeywordCollection>(); // type 2
    KeywordCollectionPtr keyword_stratum = std::make_shared<isoKeywordCollection>(); // type 3
    KeywordCollectionPtr keyword_temporal = std::make_shared<isoKeywordCollection>(); // type 4
    KeywordCollectionPtr keyword_theme = std::make_shared<isoKeywordCollection>(); // type 5

    void Inicialitzar(const GlobalsPtr &var_globals);
    // Keyword sets have no rules.
    bool Validar() const { return false; }
    void Gravar(qint64 dataIdent_id);
    // Adds the stored entries of the data identification to the list of their type; an entry
    // that is missing or of no known type is dropped.
    void Load(qint64 dataIdent_id);
    void Borrar(qint64 dataIdent_id);
    // One tagName/MD_Keywords block per keyword type and thesaurus of the entries held, by type and
    // then thesaurus, in the export language; nothing when no keyword is held.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

    // The list of a keyword type (1 to 5); null for any other type.
    KeywordCollectionPtr llistaDelTipus(qint64 type_id) const;

private:
    GlobalsPtr m_globals;
};

using KeywordsPtr = std::shared_ptr<MD_Keywords>;

} // namespace kelmo
