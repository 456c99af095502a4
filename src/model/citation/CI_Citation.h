#pragma once

#include "CI_DateCollection.h"
#include "CI_ResponsiblePartyCollection.h"
#include "CI_Series.h"
#include "core/isoCodeList.h"
#include "core/isoVersioIdiomatica.h"
#include "platform/XmlDocument.h"

#include <QDate>
#include <QString>
#include <memory>

namespace kelmo {

// The citation of a resource: its title, dates, edition, identifier, cited parties (references
// into the contact directory, all with the citation's one role), presentation forms and series.
// A citation without a title in the metaset language is not stored.
class CI_Citation {
public:
    GlobalsPtr globals;
    qint64 id = 0; // the CI_CITATION row; 0 until loaded or saved
    VersioIdiomaticaPtr title = std::make_shared<isoVersioIdiomatica>();
    // Only the metaset-language text of the alternate and collective titles is stored.
    VersioIdiomaticaPtr alternateTitle = std::make_shared<isoVersioIdiomatica>();
    DateCollectionPtr var_date = std::make_shared<CI_DateCollection>();
    QString edition;
    QDate editionDate; // invalid: no edition date
    QString identifier;
    ResponsiblePartyCollectionPtr citedResponsibleParty = std::make_shared<CI_ResponsiblePartyCollection>();
    CodeListPtr presentationForm = std::make_shared<isoCodeList>();
    SeriesPtr series = std::make_shared<CI_Series>();
    VersioIdiomaticaPtr otherCitationDetails = std::make_shared<isoVersioIdiomatica>();
    VersioIdiomaticaPtr collectiveTitle = std::make_shared<isoVersioIdiomatica>();
    QString ISBN;
    QString ISSN;
    CodeElementPtr rolecode = std::make_shared<isoCodeListElement>(); // id -1: not set

    // Hands the globals object to every child; the values held stay, so a filled citation may be
    // initialised again.
    void Inicialitzar(const GlobalsPtr &var_globals);
    // CITATION_1 (no title), CITATION_5 once per cited party while the role is unset, then the
    // rules of the dates; true when none fails.
    bool Validar(bool isMsgBox, const QString &const_del_camp = {}) const;
    // Inserts the citation with its series, language versions, dates, cited parties and
    // presentation forms under new identifiers; answers the new ID, or -1 (nothing written) for a
    // citation without a title in the metaset language.
    qint64 Gravar();
    // Deletes the stored citation and its children; the directory parties stay. Throws
    // RuntimeError 513 on failure.
    void Borrar();
    // Fills the citation from its row and children; nothing for 0. Meant for a fresh citation:
    // the lists are appended to.
    void Load(qint64 CITATION_ID);
    // tagName / CI_Citation, nothing when not in use; the third argument has no effect.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName,
        const QString &fileidentifierPerAlternateTitle = {}) const;
    // A title in the metaset language or a date counts, then the edition, edition date,
    // identifier, cited parties, series, other details, ISBN and ISSN; the alternate and
    // collective titles, the presentation forms and the role do not.
    bool inUse() const;
    // A blank followed by the title in the metaset language.
    QString getDescription() const;
    // A copy that shares nothing mutable with this citation, with the same globals object and no
    // id; the dialogs edit such a copy, so that Cancel leaves the citation as it was.
    std::shared_ptr<CI_Citation> Clone() const;

    // A multilingual text takes no whole-value assignment: these change nothing and answer false.
    bool settitle(const QString &str);
    bool setotherCitationDetails(const QString &str);
    bool setedition(const QString &str);
    // A typed date (readers::typedDate): the empty text clears the date; false, the date unchanged,
    // for a text that is not a date.
    bool seteditionDate(const QString &str);
    bool setISBN(const QString &str);
    bool setISSN(const QString &str);
    bool setidentifier(const QString &str);

    static constexpr long ErrorBorrar = 513;
    static constexpr const char *Table = "CI_CITATION";
    static constexpr const char *PresentationFormTable = "CI_CITATIONMD_PRESENTATIONFORMCODE";

private:
    void insertRow(qint64 seriesId) const;
    void readRow(const platform::Cursor &row);
    void loadRole(qint64 CITATION_ID);
};

using CitationPtr = std::shared_ptr<CI_Citation>;

} // namespace kelmo
