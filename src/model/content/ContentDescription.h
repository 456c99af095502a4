#pragma once

#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <QString>

namespace kelmo {

// What a content information item holds: a coverage description ("COVE") or a feature catalogue
// description ("FEA"). The item stores, validates and writes whichever it holds through this.
class ContentDescription {
public:
    virtual ~ContentDescription() = default;

    virtual QString getType() const = 0;
    virtual void Inicialitzar(const GlobalsPtr &var_globals) = 0;
    virtual void Load(qint64 id) = 0;
    // Inserts the description under a new identifier and answers it.
    virtual qint64 Gravar() = 0;
    virtual void Borrar() = 0;
    virtual bool Validar() = 0;
    virtual bool inUse() const = 0;
    virtual void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) = 0;
};

using ContentDescriptionPtr = std::shared_ptr<ContentDescription>;

} // namespace kelmo
