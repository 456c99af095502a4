#pragma once

#include "MD_Dimension.h"
#include "core/OwnedList.h"

#include <QList>
#include <memory>

namespace kelmo {

// The axes of one grid, 1-based, linked to it through MDMD_GRIDSPATIALREPRESENTATION.
class MD_DimensionCollection : public OwnedList<MD_Dimension> {
public:
    // Appends the dimensions of the grid to those held.
    void Load(qint64 gridspatre_id);
    // Inserts every dimension in use with its link to the grid.
    void Gravar(qint64 ID_FK);
    // Deletes the grid's links and the rows of the dimensions held.
    void Borrar(qint64 ID_FK);
    // Validates every dimension, reporting into the validation list; true when all are valid.
    bool Validar();
    // One tagName element per dimension.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
};

} // namespace kelmo
