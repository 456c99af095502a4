#pragma once

#include "CI_DateCollection.h"
#include "CI_ResponsiblePartyCollection.h"
#include "CI_Series.h"
#include "platform/XmlDocument.h"

#include <QString>
#include <memory>

namespace kelmo {

// A thesaurus of the keyword catalogue, read from its CI_CITATION row: TITLE holds the Catalan
// title, ISBN the Spanish and ISSN the English one. Read only; the other fields keep the shape of
// a citation and stay empty.
class MD_Keyword_Citation {
public:
    qint64 id = 0;
    QString titleCAT;
    QString titleCAS;
    QString titleANG;
    DateCollectionPtr var_date = std::make_shared<CI_DateCollection>();
    QString edition;
    QString editionDate;
    QString identifier;
    ResponsiblePartyCollectionPtr citedResponsibleParty = std::make_shared<CI_ResponsiblePartyCollection>();
    SeriesPtr series = std::make_shared<CI_Series>();
    QString otherCitationDetails;
    QString ISBN;
    QString ISSN;
    CodeElementPtr rolecode = std::make_shared<isoCodeListElement>();

    void Inicialitzar(const GlobalsPtr &var_globals);
    const GlobalsPtr &globals() const { return m_globals; }
    // Reads the id and the three titles; nothing changes for 0 or a missing row.
    void Load(qint64 CITATION_ID);
    // tagName / CI_Citation with the Catalan title and the dates (the placeholder date when there
    // are none); nothing when not in use.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    bool inUse() const;
    // The title in the metaset language of the globals object: "es" Spanish, "en" English,
    // Catalan for any other code; no fallback to another language.
    QString getDescription() const;
    // The same in the given metaset language (the lists of thesauri are shared by every open
    // metaset, each with a language of its own).
    QString getDescription(const isoCodeListElement &language) const;
    QString getCitationTitle() const { return getDescription(); }

    // The Catalan title of the thesaurus that receives the keywords users add.
    static constexpr const char *UserThesaurusTitle = "Altres";

private:
    GlobalsPtr m_globals;
};

using KeywordCitationPtr = std::shared_ptr<MD_Keyword_Citation>;

} // namespace kelmo
