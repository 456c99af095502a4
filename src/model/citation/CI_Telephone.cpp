/*
 * Holds a party's voice and facsimile numbers in two string lists and passes both on to the
 * database and to XML. Inicialitzar must run before Gravar, since insertPartyList throws when
 * there is no connection. Gravar only inserts, so rows stored earlier for the party have to be
 * deleted by the caller.
 */
#include "CI_Telephone.h"

#include "ModelSupport.h"
#include "core/xml.h"

namespace kelmo {

namespace {

const QString kCITelephoneSource = QStringLiteral("Kelmo.CI_Telephone");

} // namespace

CI_Telephone::CI_Telephone()
    : VOICE(std::make_shared<isoStringCollection>())
    , FACSIMILE(std::make_shared<isoStringCollection>())
{
}

void CI_Telephone::Inicialitzar(GlobalsPtr var_globals)
{
    m_globals = std::move(var_globals);
    VOICE->Inicialitzar(m_globals);
    FACSIMILE->Inicialitzar(m_globals);
}

void CI_Telephone::Gravar(qint64 ID_FK)
{
    model::insertPartyList(m_globals, *VOICE, QStringLiteral("CI_TEL_VOICE"), QStringLiteral("VOICE"), ID_FK, kCITelephoneSource);
    model::insertPartyList(
        m_globals, *FACSIMILE, QStringLiteral("CI_TEL_FACSIMILE"), QStringLiteral("FACSIMILE"), ID_FK, kCITelephoneSource);
}

platform::XmlElement CI_Telephone::getXMLElement(const platform::XmlElement &pare) const
{
    VOICE->fillXMLElement(pare, QStringLiteral("voice"));
    FACSIMILE->fillXMLElement(pare, QStringLiteral("facsimile"));
    return pare;
}

platform::XmlElement CI_Telephone::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return {};
    const xml::Element property = xml::newElement(pare, tagName);
    const xml::Element telephone = xml::newElement(property, QStringLiteral("CI_Telephone"));
    // The answer is ignored because it is the telephone element itself, now filled.
    getXMLElement(telephone);
    xml::appendElement(property, telephone);
    xml::appendElement(pare, property);
    return {};
}

bool CI_Telephone::inUse() const
{
    return VOICE->Count() > 0 || FACSIMILE->Count() > 0;
}

TelephonePtr CI_Telephone::Clone() const
{
    auto copy = std::make_shared<CI_Telephone>();
    copy->m_globals = m_globals;
    // The lists are held by shared pointers: copying the pointers alone would leave both
    // telephones editing the same numbers. The lists made by the constructor are replaced here.
    copy->VOICE = VOICE->Clone();
    copy->FACSIMILE = FACSIMILE->Clone();
    return copy;
}

} // namespace kelmo
