#pragma once

#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <QString>
#include <memory>

namespace kelmo {

// The kind of a constraint, legal or security, which MD_Constraints stores, loads, deletes,
// validates and writes as one unit with itself. Each kind keeps its own table.
class ConstraintSubClass {
public:
    virtual ~ConstraintSubClass() = default;

    qint64 id = 0;
    GlobalsPtr globals;

    virtual void Inicialitzar(const GlobalsPtr &var_globals) = 0;
    // "LEGAL" or "SECURITY".
    virtual QString getType() const = 0;
    virtual void Load(qint64 subClassId) = 0;
    // The new row identifier, or -1 when nothing was written.
    virtual qint64 Gravar() = 0;
    virtual void Borrar() = 0;
    // True reports on the metadata tab's fields, false on the identification tab's.
    virtual bool Validar(bool isMetadataConstraints) const = 0;
    virtual bool inUse() const = 0;
    // Fills the MD_LegalConstraints or MD_SecurityConstraints element made by the constraint.
    virtual void fillXMLElement(platform::XmlElement elem) const = 0;

    static constexpr const char *Legal = "LEGAL";
    static constexpr const char *Security = "SECURITY";
};

using ConstraintSubClassPtr = std::shared_ptr<ConstraintSubClass>;

} // namespace kelmo
