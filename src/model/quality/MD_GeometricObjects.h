#pragma once

#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <optional>

namespace kelmo {

// One kind of geometric object present in vector data, with how many there are.
class MD_GeometricObjects {
public:
    MD_GeometricObjects();

    qint64 id = 0;
    std::optional<qint64> geometricObjectCount;
    CodeElementPtr geometricObjectType; // of geometricObjectTypeCode; id -1 until chosen

    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    void Load(qint64 geomobj_id);
    // Inserts the entry under a new identifier for the vector representation.
    void Gravar(qint64 vectspatre_id);
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

private:
    GlobalsPtr m_globals;
};

} // namespace kelmo
