/*
 * Holds the citation that names a feature list, read from a CI_CITATION row and written as a
 * CI_Citation element. Load fills the identifier and the three titles; the other fields come from
 * the setters or straight from callers. inUse decides whether fillXMLElement writes at all, while
 * exportTitle and getDescription pick a title by language. Inicialitzar has to run before Load and
 * Validar, which reach the database and the message pop-up through the globals object.
 */
#include "MD_Feature_Citation.h"

#include "ContentSupport.h"
#include "core/Readers.h"
#include "core/TypedText.h"
#include "core/xml.h"
#include "model/citation/CI_Date.h"

namespace kelmo {

using platform::XmlElement;

// The dates, parties, series and role exist from construction on, so Inicialitzar, inUse and
// fillXMLElement use the first three without a null check.
MD_Feature_Citation::MD_Feature_Citation()
    : var_date(std::make_shared<CI_DateCollection>())
    , citedResponsibleParty(std::make_shared<CI_ResponsiblePartyCollection>())
    , series(std::make_shared<CI_Series>())
    , rolecode(std::make_shared<isoCodeListElement>())
{
}

void MD_Feature_Citation::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    var_date->Inicialitzar(var_globals);
    citedResponsibleParty->Inicialitzar(var_globals);
    series->Inicialitzar(var_globals);
}

// The checks run to the end instead of stopping at the first failure, so one call reports the
// title, the roles and the dates together.
bool MD_Feature_Citation::Validar()
{
    bool valid = true;
    if (titleCAT.isEmpty()) {
        m_globals->Errors->generarErrorValidacio(QStringLiteral("CITATION_1"), QString(), true);
        valid = false;
    }
    for (const ResponsiblePartyPtr &party : citedResponsibleParty->items()) {
        // One role serves the whole citation, so it is tested again for each party: two parties
        // with a non-zero id and a role id of -1 raise CITATION_5 twice. A null role counts as not
        // set.
        if (party->id != 0 && (!rolecode || rolecode->id == -1)) {
            m_globals->Errors->generarErrorValidacio(QStringLiteral("CITATION_5"), QString(), true);
            valid = false;
        }
    }
    if (!var_date->Validar(true, QString()))
        valid = false;
    return valid;
}

void MD_Feature_Citation::Load(qint64 CITATION_ID)
{
    if (CITATION_ID == 0)
        return;
    platform::Cursor row
        = content::connectionOf(m_globals, "Kelmo.MD_Feature_Citation")
              .query(QStringLiteral("SELECT ID, TITLE, ISBN, ISSN FROM CI_CITATION WHERE ID = ?"), {CITATION_ID});
    if (!row.next())
        return;
    id = readers::storedId(row, QStringLiteral("ID"));
    titleCAT = row.value(QStringLiteral("TITLE")).toString();
    // These two columns carry titles here, so the members ISBN and ISSN keep what they held before
    // the load.
    titleCAS = row.value(QStringLiteral("ISBN")).toString();
    titleANG = row.value(QStringLiteral("ISSN")).toString();
}

bool MD_Feature_Citation::inUse() const
{
    // Of the three titles the Catalan one alone counts: a citation with just a Spanish or English
    // title is not in use and fillXMLElement writes nothing for it.
    return !titleCAT.isEmpty() || var_date->Count() > 0 || !edition.isEmpty() || !editionDate.isEmpty()
        || !identifier.isEmpty() || citedResponsibleParty->Count() > 0 || series->inUse()
        || !otherCitationDetails.isEmpty() || !ISBN.isEmpty() || !ISSN.isEmpty();
}

// The children follow the element sequence of the CI_Citation schema, so a new one has to be
// inserted at its place in that sequence and not at the end.
void MD_Feature_Citation::fillXMLElement(const XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    XmlElement property = xml::newElement(pare, tagName);
    XmlElement element = xml::newElement(property, QStringLiteral("CI_Citation"));
    // The title is mandatory: a citation without one (held for its other fields) is named by them.
    QString title = exportTitle();
    if (title.isEmpty())
        title = identifier;
    xml::addCharacterString(element, QStringLiteral("title"), title);
    var_date->fillXMLElement(element, QStringLiteral("date"));
    xml::addCharacterString(element, QStringLiteral("edition"), edition);
    // The edition date is kept as typed text and read as a date only here; text that gives no
    // valid date leaves the element out.
    if (QDate date; readers::typedDate(editionDate, date) && date.isValid())
        xml::addDate(element, QStringLiteral("editionDate"), date);
    if (!identifier.isEmpty()) {
        XmlElement identifierProperty = xml::newElement(element, QStringLiteral("identifier"));
        XmlElement mdIdentifier = xml::newElement(identifierProperty, QStringLiteral("MD_Identifier"));
        xml::addCharacterString(mdIdentifier, QStringLiteral("code"), identifier);
        xml::appendElement(identifierProperty, mdIdentifier);
        xml::appendElement(element, identifierProperty);
    }
    citedResponsibleParty->fillXMLElement(element, QStringLiteral("citedResponsibleParty"));
    series->fillXMLElement(element, QStringLiteral("series"));
    xml::addCharacterString(element, QStringLiteral("otherCitationDetails"), otherCitationDetails);
    xml::addCharacterString(element, QStringLiteral("ISBN"), ISBN);
    xml::addCharacterString(element, QStringLiteral("ISSN"), ISSN);
    // The finished element is attached to its property and the property to the parent last, once
    // the content is complete.
    xml::appendElement(property, element);
    xml::appendElement(pare, property);
}

// With export language "es" and an empty titleCAS the result is titleCAT. It is still empty when
// the Catalan title is missing too, which is why fillXMLElement falls back on the identifier.
QString MD_Feature_Citation::exportTitle() const
{
    const QString language
        = m_globals && m_globals->idiomaExportacio ? m_globals->idiomaExportacio->definition : QString();
    const QString &own = language == QLatin1String("es") ? titleCAS
        : language == QLatin1String("en")                ? titleANG
                                                         : titleCAT;
    return own.isEmpty() ? titleCAT : own;
}

// Unlike exportTitle, this follows the metaset language and does not fall back: an empty Spanish
// title is answered as empty. Without globals or a language the Catalan title is used.
QString MD_Feature_Citation::getDescription() const
{
    const QString language
        = m_globals && m_globals->idiomaDelMetaset ? m_globals->idiomaDelMetaset->definition : QString();
    if (language == QLatin1String("es"))
        return titleCAS;
    if (language == QLatin1String("en"))
        return titleANG;
    return titleCAT;
}

// Like the setters below, this answers false and keeps the old value when typedText gives no text.
// It changes the Catalan title only.
bool MD_Feature_Citation::settitle(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    titleCAT = *text;
    return true;
}

bool MD_Feature_Citation::setedition(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    edition = *text;
    return true;
}

bool MD_Feature_Citation::seteditionDate(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    editionDate = *text;
    return true;
}

bool MD_Feature_Citation::setotherCitationDetails(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    otherCitationDetails = *text;
    return true;
}

bool MD_Feature_Citation::setISBN(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    ISBN = *text;
    return true;
}

bool MD_Feature_Citation::setISSN(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    ISSN = *text;
    return true;
}

bool MD_Feature_Citation::setidentifier(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    identifier = *text;
    return true;
}

} // namespace kelmo
