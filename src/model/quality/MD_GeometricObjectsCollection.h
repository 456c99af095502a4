#pragma once

#include "MD_GeometricObjects.h"
#include "core/OwnedList.h"

#include <QList>
#include <memory>

namespace kelmo {

// The geometric-object entries of one vector representation, 1-based.
class MD_GeometricObjectsCollection : public OwnedList<MD_GeometricObjects> {
public:
    void Gravar(qint64 vectspatre_id);
    // Appends the entries of the vector representation to those held.
    void Load(qint64 vectspatre_id);
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
};

} // namespace kelmo
