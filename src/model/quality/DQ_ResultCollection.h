#pragma once

#include "DQ_Result.h"
#include "core/OwnedList.h"

#include <QList>
#include <memory>

namespace kelmo {

// The conformance results of one report element, positions 1 to Count, linked to the element
// through DQ_CONFORMANCERESULTDQ_ELEMENT.
class DQ_ResultCollection : public OwnedList<DQ_Result> {
public:
    // Stores and links every result, also an empty one.
    void Gravar(qint64 ID_FK);
    // Appends the results linked to the report element.
    void Load(qint64 ID_FK);
    void Borrar(qint64 ID_FK);
    // Every result reports its failures; true when all are valid.
    bool Validar(bool isMsgBox, const QString &const_del_camp) const;
    bool inUse() const;
    // Every result writes itself under pare.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    std::shared_ptr<DQ_ResultCollection> Clone() const;
};

using ResultCollectionPtr = std::shared_ptr<DQ_ResultCollection>;

} // namespace kelmo
