#pragma once

#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <QString>

namespace kelmo {

// What a spatial representation holder asks of the representation it holds, a grid or a vector
// representation, without knowing which.
class SpatialRepresentationKind {
public:
    virtual ~SpatialRepresentationKind() = default;

    // "GRID" or "VECTOR".
    virtual QString getType() const = 0;
    virtual void Inicialitzar(const GlobalsPtr &var_globals) = 0;
    virtual void Load(qint64 id) = 0;
    // Inserts the representation under new identifiers; answers its new identifier.
    virtual qint64 Gravar() = 0;
    virtual void Borrar() = 0;
    virtual bool Validar() = 0;
    virtual bool inUse() const = 0;
    virtual void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const = 0;
};

} // namespace kelmo
