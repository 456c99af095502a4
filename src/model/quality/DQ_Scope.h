#pragma once

#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <memory>

namespace kelmo {

// The level that the statements of a data-quality section apply to: values of the scope code
// list, normally one, none when no scope is set. It is stored in the section's own row.
class DQ_Scope {
public:
    GlobalsPtr globals;
    CodeListPtr level = std::make_shared<isoCodeList>();

    void Inicialitzar(const GlobalsPtr &var_globals);
    // <tagName><DQ_Scope><level>...</level></DQ_Scope></tagName>; nothing when no level is set.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
};

} // namespace kelmo
