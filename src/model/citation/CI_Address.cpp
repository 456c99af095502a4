/*
 * Holds an address in memory, stores its two lists in the database and writes the whole address as
 * XML. Inicialitzar has to come before Gravar, because it supplies the shared globals that both
 * the inserts and the lists work with. Gravar stores the lists under the identifier it is given
 * and leaves the four single texts alone. The setters change those texts, and inUse decides
 * whether fillXMLElement writes an element.
 */
#include "CI_Address.h"

#include "ModelSupport.h"
#include "core/TypedText.h"
#include "core/xml.h"

namespace kelmo {

namespace {

const QString kSource = QStringLiteral("Kelmo.CI_Address");

} // namespace

CI_Address::CI_Address()
    : deliveryPoint(std::make_shared<isoStringCollection>())
    , electronicMailAddress(std::make_shared<isoStringCollection>())
{
}

void CI_Address::Inicialitzar(GlobalsPtr var_globals)
{
    m_globals = std::move(var_globals);
    // From here on the member is used, since the move has left the parameter empty.
    deliveryPoint->Inicialitzar(m_globals);
    electronicMailAddress->Inicialitzar(m_globals);
}

void CI_Address::Gravar(qint64 ID_FK)
{
    model::insertPartyList(
        m_globals, *deliveryPoint, QStringLiteral("DELIVERYPOINT"), QStringLiteral("DELIVERYPOINT"), ID_FK, kSource);
    model::insertPartyList(m_globals, *electronicMailAddress, QStringLiteral("ELECTRONICMAILADDRESS"),
        QStringLiteral("ELECTRONICMAILADDRESS"), ID_FK, kSource);
}

void CI_Address::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    const xml::Element property = xml::newElement(pare, tagName);
    const xml::Element address = xml::newElement(property, QStringLiteral("CI_Address"));
    deliveryPoint->fillXMLElement(address, QStringLiteral("deliveryPoint"));
    xml::addCharacterString(address, QStringLiteral("city"), CITY);
    xml::addCharacterString(address, QStringLiteral("administrativeArea"), administrativeArea);
    xml::addCharacterString(address, QStringLiteral("postalCode"), postalCode);
    xml::addCharacterString(address, QStringLiteral("country"), COUNTRY);
    electronicMailAddress->fillXMLElement(address, QStringLiteral("electronicMailAddress"));
    // Each element joins its parent once its own content is complete, so the parent document is
    // touched last.
    xml::appendElement(property, address);
    xml::appendElement(pare, property);
}

bool CI_Address::inUse() const
{
    // One filled part is enough: an address with nothing but a country counts as in use.
    return deliveryPoint->Count() > 0 || !CITY.isEmpty() || !administrativeArea.isEmpty() || !postalCode.isEmpty()
        || !COUNTRY.isEmpty() || electronicMailAddress->Count() > 0;
}

bool CI_Address::setcity(const QString &str)
{
    // The test is for presence, not for content: a refused text returns false and leaves the old
    // city in place.
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    CITY = *text;
    return true;
}

bool CI_Address::setadministrativeArea(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    administrativeArea = *text;
    return true;
}

bool CI_Address::setpostalCode(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    postalCode = *text;
    return true;
}

bool CI_Address::setcountry(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    COUNTRY = *text;
    return true;
}

AddressPtr CI_Address::Clone() const
{
    // The copy constructor duplicates the pointers, so both lists must be cloned or edits to the
    // copy would reach the original.
    auto copy = std::make_shared<CI_Address>(*this);
    copy->deliveryPoint = deliveryPoint->Clone();
    copy->electronicMailAddress = electronicMailAddress->Clone();
    return copy;
}

} // namespace kelmo
