#pragma once

#include "LI_ProcessStepCollection.h"
#include "LI_Source.h"
#include "core/isoVariablesGlobals.h"
#include "core/isoVersioIdiomatica.h"
#include "platform/XmlDocument.h"

#include <memory>

namespace kelmo {

// The lineage of a data-quality section: a statement about the history of the data, its one
// source and its process steps.
class LI_Lineage {
public:
    GlobalsPtr globals;
    qint64 id = 0;
    // Other-language texts are kept under the column name "STATEMENT".
    VersioIdiomaticaPtr statement = std::make_shared<isoVersioIdiomatica>();
    SourcePtr source = std::make_shared<LI_Source>();
    ProcessStepCollectionPtr processStep = std::make_shared<LI_ProcessStepCollection>();

    void Inicialitzar(const GlobalsPtr &var_globals);
    // -1, and nothing stored, when the lineage is not in use; else stores its source, itself and
    // its steps and answers its new identifier.
    qint64 Gravar();
    void Load(qint64 lineage_id);
    bool inUse() const;
    // hierarchyLevel, the metaset's hierarchy level, decides no rule of the lineage.
    bool Validar(const CodeElementPtr &hierarchyLevel) const;
    void Borrar();
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    bool setstatement(const QString &text);
};

using LineagePtr = std::shared_ptr<LI_Lineage>;

} // namespace kelmo
