#pragma once

#include "DQ_ElementCollection.h"
#include "DQ_Scope.h"
#include "LI_Lineage.h"
#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <memory>

namespace kelmo {

// A data-quality section of a metaset: the scope its statements apply to, its report elements
// and its lineage. Sections are only ever inserted: a save deletes the stored ones and inserts
// them again under new identifiers.
class dq_dataquality {
public:
    GlobalsPtr globals;
    qint64 id = 0;
    std::shared_ptr<DQ_Scope> scope = std::make_shared<DQ_Scope>();
    LineagePtr lineage = std::make_shared<LI_Lineage>();
    ElementCollectionPtr Report = std::make_shared<DQ_ElementCollection>();

    void Inicialitzar(const GlobalsPtr &var_globals);
    // -1, and nothing stored, when the section is not in use; else stores the lineage, the section
    // and its report elements and answers the section's new identifier.
    qint64 Gravar();
    void Load(qint64 dataQual_id);
    // A section in use without a scope receives the dataset scope first.
    bool Validar(const CodeElementPtr &hierarchyLevel);
    void Borrar();
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

    // The lineage is in use, or a report element holds anything at all: a text, a conformance
    // result with an explanation or a specification, or a quantitative value. Whatever a report
    // holds thus keeps its section, so a save never drops it.
    bool inUse() const;

    static constexpr qint16 DatasetScope = 5;
};

using DataQualityPtr = std::shared_ptr<dq_dataquality>;

} // namespace kelmo
