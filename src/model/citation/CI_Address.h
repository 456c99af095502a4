#pragma once

#include "core/isoString.h"
#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <QString>
#include <memory>

namespace kelmo {

// The postal and e-mail address of a party's contact. The four single texts are columns of the
// party's row (written by the party); the delivery points and e-mail addresses are rows of
// DELIVERYPOINT and ELECTRONICMAILADDRESS keyed by the party's identifier.
class CI_Address {
public:
    CI_Address();

    StringCollectionPtr deliveryPoint;
    QString CITY;
    QString administrativeArea;
    QString postalCode;
    QString COUNTRY;
    StringCollectionPtr electronicMailAddress;

    void Inicialitzar(GlobalsPtr var_globals);
    bool Validar() const { return true; }
    // Inserts one row per delivery point, then one per e-mail address, in list order.
    void Gravar(qint64 ID_FK);
    // tagName / CI_Address with what is given; nothing when the address is not in use.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    bool inUse() const;

    bool setcity(const QString &str);
    bool setadministrativeArea(const QString &str);
    bool setpostalCode(const QString &str);
    bool setcountry(const QString &str);

    std::shared_ptr<CI_Address> Clone() const;

private:
    GlobalsPtr m_globals;
};

using AddressPtr = std::shared_ptr<CI_Address>;

} // namespace kelmo
