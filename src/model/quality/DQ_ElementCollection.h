#pragma once

#include "DQ_Element.h"
#include "core/OwnedList.h"

#include <QList>
#include <memory>

namespace kelmo {

// The report elements of one data-quality section, positions 1 to Count, linked to the section
// through DQ_DATAQUALITY_DQ_ELEMENT.
class DQ_ElementCollection : public OwnedList<DQ_Element> {
public:
    // The first element of that kind; null when there is none.
    ElementPtr getReportElement(const isoCodeListElement &subClasse) const;

    // Stores the elements in use and links each to the section ID_FK.
    void Gravar(qint64 ID_FK);
    void Load(qint64 ID_FK);
    void Borrar(qint64 ID_FK);
    // Every element reports its failures as entries of the validation tree under the reports field.
    bool Validar() const;
    // One tagName element per report element, also when the element writes nothing.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
};

using ElementCollectionPtr = std::shared_ptr<DQ_ElementCollection>;

} // namespace kelmo
