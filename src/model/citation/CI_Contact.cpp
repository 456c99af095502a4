/*
 * Bundles a party's telephone, address, online resource and two multilingual texts, and passes
 * each operation on to them. Inicialitzar has to run before Validar, which reaches the error
 * collector through the globals object as soon as the online resource is in use. Saving here
 * covers the telephone and the address; the online resource and both texts are left to the caller.
 * The XML output depends on inUse, so an empty contact leaves no element behind.
 */
#include "CI_Contact.h"

#include "core/MessageTexts.h"
#include "core/isoTractamentErrorsValidacio.h"
#include "core/isoVariablesGlobals.h"
#include "core/xml.h"

namespace kelmo {

CI_Contact::CI_Contact()
    : phone(std::make_shared<CI_Telephone>())
    , address(std::make_shared<CI_Address>())
    , onlineResource(std::make_shared<CI_OnlineResource>())
    , hoursOfService(std::make_shared<isoVersioIdiomatica>())
    , contactInstructions(std::make_shared<isoVersioIdiomatica>())
{
}

void CI_Contact::Inicialitzar(GlobalsPtr var_globals)
{
    m_globals = std::move(var_globals);
    phone->Inicialitzar(m_globals);
    address->Inicialitzar(m_globals);
    onlineResource->Inicialitzar(m_globals);
    hoursOfService->Inicialitzar(m_globals);
    contactInstructions->Inicialitzar(m_globals);
}

bool CI_Contact::Validar(bool isMsgBox, const QString &const_del_camp)
{
    // Each check runs in its own statement and the results are joined at the end. Chaining the
    // calls with && would skip the later checks, and their messages, after the first failure.
    const bool phoneValid = phone->Validar();
    const bool addressValid = address->Validar();
    bool resourceValid = true;
    if (onlineResource->inUse()) {
        // The place is a local of this block, so it lives just as long as the online resource's
        // own check.
        const ValidationPlace place(m_globals->Errors, messageText("val.recursEnLiniaContacte"));
        resourceValid = onlineResource->Validar(isMsgBox, const_del_camp);
    }
    return phoneValid && addressValid && resourceValid;
}

void CI_Contact::Gravar(qint64 resparty_id)
{
    phone->Gravar(resparty_id);
    address->Gravar(resparty_id);
}

bool CI_Contact::inUse() const
{
    // A directory party's texts are shared by every metaset: a text in any language is the
    // contact's, and each document writes it with the fallback of its language.
    return phone->inUse() || address->inUse() || onlineResource->inUse() || hoursOfService->anyText()
        || contactInstructions->anyText();
}

void CI_Contact::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    const xml::Element property = xml::newElement(pare, tagName);
    const xml::Element contact = xml::newElement(property, QStringLiteral("CI_Contact"));
    // The children follow the element sequence that the schema fixes for CI_Contact, so these
    // calls cannot be reordered freely.
    phone->fillXMLElement(contact, QStringLiteral("phone"));
    address->fillXMLElement(contact, QStringLiteral("address"));
    onlineResource->fillXMLElement(contact, QStringLiteral("onlineResource"));
    xml::addCharacterString(contact, QStringLiteral("hoursOfService"), hoursOfService->getTXTforXML());
    xml::addCharacterString(contact, QStringLiteral("contactInstructions"), contactInstructions->getTXTforXML());
    xml::appendElement(property, contact);
    xml::appendElement(pare, property);
}

bool CI_Contact::sethoursOfService(const QString &)
{
    return false;
}

bool CI_Contact::setcontactInstructions(const QString &)
{
    return false;
}

std::shared_ptr<CI_Contact> CI_Contact::Clone() const
{
    // The constructor's empty children are replaced by clones. Copying the pointers instead would
    // let an edit of the copy show in the original.
    auto copy = std::make_shared<CI_Contact>();
    copy->m_globals = m_globals;
    copy->phone = phone->Clone();
    copy->address = address->Clone();
    copy->onlineResource = onlineResource->Clone();
    copy->hoursOfService = hoursOfService->Clone();
    copy->contactInstructions = contactInstructions->Clone();
    return copy;
}

} // namespace kelmo
