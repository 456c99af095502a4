#pragma once

#include "core/isoString.h"
#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <memory>

namespace kelmo {

// The voice and facsimile numbers of a party's contact, stored as rows of CI_TEL_VOICE and
// CI_TEL_FACSIMILE keyed by the party's identifier.
class CI_Telephone {
public:
    CI_Telephone();

    StringCollectionPtr VOICE;
    StringCollectionPtr FACSIMILE;

    void Inicialitzar(GlobalsPtr var_globals);
    bool Validar() const { return true; }
    // Inserts one row per number, in list order; an empty number as a NULL value.
    void Gravar(qint64 ID_FK);
    // The "voice" and "facsimile" elements directly under pare; answers pare.
    platform::XmlElement getXMLElement(const platform::XmlElement &pare) const;
    // tagName / CI_Telephone with one element per number that is not empty; nothing when not in
    // use. Answers no element.
    platform::XmlElement fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    // True when either list holds an entry, empty or not.
    bool inUse() const;

    std::shared_ptr<CI_Telephone> Clone() const;

private:
    GlobalsPtr m_globals;
};

using TelephonePtr = std::shared_ptr<CI_Telephone>;

} // namespace kelmo
