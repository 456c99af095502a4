/*
 * Reads a thesaurus from the citation table as three titles, answers the title for a language and
 * writes the thesaurus to XML as a citation. Inicialitzar must run before Load and before
 * getDescription without an argument, since both use the globals object unchecked.
 */
#include "MD_Keyword_Citation.h"

#include "core/Readers.h"
#include "core/xml.h"
#include "platform/Database.h"

namespace kelmo {

void MD_Keyword_Citation::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    var_date->Inicialitzar(m_globals);
    citedResponsibleParty->Inicialitzar(m_globals);
    series->Inicialitzar(m_globals);
}

void MD_Keyword_Citation::Load(qint64 CITATION_ID)
{
    if (CITATION_ID == 0)
        return;
    platform::Cursor row = m_globals->conn->query(
        QStringLiteral("SELECT ID, TITLE, ISBN, ISSN FROM CI_CITATION WHERE ID = ?"), {CITATION_ID});
    if (!row.next())
        return;
    id = readers::storedId(row, QStringLiteral("ID"));
    titleCAT = row.value(QStringLiteral("TITLE")).toString();
    titleCAS = row.value(QStringLiteral("ISBN")).toString();
    titleANG = row.value(QStringLiteral("ISSN")).toString();
}

bool MD_Keyword_Citation::inUse() const
{
    // Of the three titles only the Catalan one counts, as it is the one written to XML: a
    // thesaurus with nothing but a Spanish title is not in use and exports nothing.
    return !titleCAT.isEmpty() || var_date->Count() > 0 || !edition.isEmpty() || !editionDate.isEmpty()
        || !identifier.isEmpty() || !otherCitationDetails.isEmpty() || citedResponsibleParty->Count() > 0
        || series->inUse();
}

void MD_Keyword_Citation::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    platform::XmlElement property = xml::newElement(pare, tagName);
    platform::XmlElement citation = xml::newElement(property, QStringLiteral("CI_Citation"));
    xml::addCharacterString(citation, QStringLiteral("title"), titleCAT);
    // A thesaurus has no dates of its own: the date collection writes the placeholder date.
    var_date->fillXMLElement(citation, QStringLiteral("date"));
    xml::appendElement(property, citation);
    xml::appendElement(pare, property);
}

QString MD_Keyword_Citation::getDescription() const
{
    // The language is looked up at each call, so a change of it in the globals object shows in the
    // next answer.
    return getDescription(*m_globals->idiomaDelMetaset);
}

QString MD_Keyword_Citation::getDescription(const isoCodeListElement &language) const
{
    // The comparison is exact and case-sensitive: "es" gives titleCAS, while "ES" or "fr" gives
    // titleCAT.
    const QString &code = language.definition;
    if (code == QLatin1String("es"))
        return titleCAS;
    if (code == QLatin1String("en"))
        return titleANG;
    return titleCAT;
}

} // namespace kelmo
