#pragma once

#include "CI_Address.h"
#include "CI_OnlineResource.h"
#include "CI_Telephone.h"
#include "core/isoVersioIdiomatica.h"

#include <memory>

namespace kelmo {

// The contact information of a responsible party. It has no table of its own: its texts are
// columns of the party's row, its lists rows keyed by the party (the party reads and deletes
// them), its online resource a CI_ONLINERESOURCE row that the party names.
class CI_Contact {
public:
    CI_Contact();

    TelephonePtr phone;
    AddressPtr address;
    OnlineResourcePtr onlineResource;
    VersioIdiomaticaPtr hoursOfService;
    VersioIdiomaticaPtr contactInstructions;

    // Keeps the globals object and initialises phone, address, online resource and both texts.
    void Inicialitzar(GlobalsPtr var_globals);
    // The telephone, the address and the online resource, all of them; True when all pass. A rule
    // the online resource fails is shown at once (isMsgBox) or told against the record's field
    // const_del_camp that names the party.
    bool Validar(bool isMsgBox = false, const QString &const_del_camp = {});
    // The four lists of the party resparty_id: voice, facsimile, delivery points, e-mail addresses.
    void Gravar(qint64 resparty_id);
    bool inUse() const;
    // tagName / CI_Contact with what is given; nothing when the contact is not in use.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    // A multilingual text takes no whole-value assignment: both change nothing and answer False.
    bool sethoursOfService(const QString &str);
    bool setcontactInstructions(const QString &str);

    std::shared_ptr<CI_Contact> Clone() const;

private:
    GlobalsPtr m_globals;
};

using ContactPtr = std::shared_ptr<CI_Contact>;

} // namespace kelmo
