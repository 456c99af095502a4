#pragma once

#include "core/isoCodeListElement.h"
#include "core/isoVariablesGlobals.h"
#include "model/citation/CI_DateCollection.h"
#include "model/citation/CI_ResponsiblePartyCollection.h"
#include "model/citation/CI_Series.h"

namespace kelmo {

// The citation that names a feature list: a CI_CITATION row whose TITLE, ISBN and ISSN hold the
// list's Catalan, Spanish and English titles. Written as a plain citation element.
class MD_Feature_Citation {
public:
    MD_Feature_Citation();

    qint64 id = 0;
    QString titleCAT;
    QString titleCAS;
    QString titleANG;
    DateCollectionPtr var_date;
    QString edition;
    QString editionDate;
    QString identifier;
    ResponsiblePartyCollectionPtr citedResponsibleParty;
    SeriesPtr series;
    QString otherCitationDetails;
    QString ISBN;
    QString ISSN;
    CodeElementPtr rolecode; // the cited parties' role; id -1: not set

    // Keeps the globals object and hands it to the dates, parties and series.
    void Inicialitzar(const GlobalsPtr &var_globals);
    // Reports each failed rule in the message pop-up.
    bool Validar();
    // Reads the id and the three titles; nothing for 0 or for an identifier without a row.
    void Load(qint64 CITATION_ID);
    // Nothing when the citation is not in use; otherwise tagName holding a CI_Citation.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    // The list's title in the export language, else the Catalan one.
    QString exportTitle() const;
    bool inUse() const;
    // The title in the metaset language ("ca", "es", "en"; Catalan for any other code).
    QString getDescription() const;

    bool settitle(const QString &str);
    bool setedition(const QString &str);
    bool seteditionDate(const QString &str);
    bool setotherCitationDetails(const QString &str);
    bool setISBN(const QString &str);
    bool setISSN(const QString &str);
    bool setidentifier(const QString &str);

private:
    GlobalsPtr m_globals;
};

using FeatureCitationPtr = std::shared_ptr<MD_Feature_Citation>;

} // namespace kelmo
