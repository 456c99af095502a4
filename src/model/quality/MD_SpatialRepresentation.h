#pragma once

#include "MD_GridSpatialRepresentation.h"
#include "MD_VectorSpatialRepresentation.h"
#include "SpatialRepresentationKind.h"

#include <memory>

namespace kelmo {

// One spatial representation of a metaset: it holds a grid or a vector representation and ties
// its rows to the metaset through its own row in MD_SPATIALREPRESENTATION.
class MD_SpatialRepresentation {
public:
    qint64 id = 0;
    std::shared_ptr<SpatialRepresentationKind> subClasse; // none until the kind is chosen
    // Working objects of the editor, which keeps both kinds while the user switches between them;
    // the holder's own operations never use them.
    std::shared_ptr<MD_GridSpatialRepresentation> gridSpatialRep_temp;
    std::shared_ptr<MD_VectorSpatialRepresentation> vectorSpatialRep_temp;

    void setsubClasseAsGridSpatialRepresentation();
    void setsubClasseAsVectorSpatialRepresentation();
    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    // Reads the holder's row and the representation it names. Throws RuntimeError 513 (source
    // "MD_SPATIALREPRESENTATION") when the row names neither a grid nor a vector representation.
    void Load(qint64 spatrep_id);
    // Inserts the representation and the holder's row for the metaset, when the representation is
    // in use. The operations below throw RuntimeError 91 while no kind is chosen.
    void Gravar(qint64 ID_FK);
    // Deletes the representation's rows; the collection deletes the holder's.
    void Borrar();
    bool Validar();
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

    static constexpr long ErrorNoKind = 513;

private:
    SpatialRepresentationKind &kind() const;

    GlobalsPtr m_globals;
};

} // namespace kelmo
