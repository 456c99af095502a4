#pragma once

#include "MD_DimensionCollection.h"
#include "SpatialRepresentationKind.h"

#include <memory>

namespace kelmo {

// Raster data: the number of dimensions, one entry per axis, the geometry of a cell and whether
// transformation parameters are available.
class MD_GridSpatialRepresentation : public SpatialRepresentationKind {
public:
    MD_GridSpatialRepresentation();

    qint64 id = 0;
    qint16 numberOfDimensions = 0; // 0: not given
    std::shared_ptr<MD_DimensionCollection> axisDimensionProperties;
    CodeElementPtr cellGeometry; // of cellGeometryCode; id -1 until chosen
    qint16 transformationParameterAvailability = 0; // 1 available, 0 not

    QString getType() const override { return QStringLiteral("GRID"); }
    void Inicialitzar(const GlobalsPtr &var_globals) override;
    void Load(qint64 grid_id) override;
    qint64 Gravar() override;
    void Borrar() override;
    bool Validar() override;
    // True when the cell geometry, the number of dimensions or a dimension is given; the
    // availability alone does not count.
    bool inUse() const override;
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const override;

    // A whole number from -32768 to 32767 (a fraction is rounded); an empty text gives 0.
    bool setnumberOfDimensions(const QString &str);
    // The number 0 or 1, with either decimal sign; anything else is refused.
    bool settransformationParameterAvailability(const QString &str);

private:
    GlobalsPtr m_globals;
};

} // namespace kelmo
