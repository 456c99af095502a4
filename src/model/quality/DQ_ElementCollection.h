#pragma once

#include "DQ_Element.h"

#include <QList>
#include <memory>

namespace kelmo {

// The report elements of one data-quality section, positions 1 to Count, linked to the section
// through DQ_DATAQUALITY_DQ_ELEMENT.
class DQ_ElementCollection {
public:
    GlobalsPtr globals;

    // Hands the list's globals object to the element (its content stays) and appends it.
    void Add(const ElementPtr &elem);
    // Throws RuntimeError 9 for a position outside the list.
    void Remove(int Index);
    int Count() const { return int(m_items.size()); }
    // Throws RuntimeError 9 for a position outside the list.
    ElementPtr Item(int Index) const;
    const QList<ElementPtr> &items() const { return m_items; }
    // The first element of that kind; null when there is none.
    ElementPtr getReportElement(const isoCodeListElement &subClasse) const;

    void Inicialitzar(const GlobalsPtr &var_globals) { globals = var_globals; }
    // Stores the elements in use and links each to the section ID_FK.
    void Gravar(qint64 ID_FK);
    void Load(qint64 ID_FK);
    void Borrar(qint64 ID_FK);
    // Every element reports its failures as entries of the validation tree under the reports field.
    bool Validar() const;
    // One tagName element per report element, also when the element writes nothing.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

private:
    QList<ElementPtr> m_items;
};

using ElementCollectionPtr = std::shared_ptr<DQ_ElementCollection>;

} // namespace kelmo
