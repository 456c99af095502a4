#pragma once

#include "MD_GeometricObjectsCollection.h"
#include "SpatialRepresentationKind.h"

#include <memory>

namespace kelmo {

// Vector data: its topology level and, per kind of geometric object present, how many there are.
class MD_VectorSpatialRepresentation : public SpatialRepresentationKind {
public:
    MD_VectorSpatialRepresentation();

    qint64 id = 0;
    CodeElementPtr topologyLevel; // of topologyLevelCode; id -1 until chosen
    std::shared_ptr<MD_GeometricObjectsCollection> geometricObjects;

    QString getType() const override { return QStringLiteral("VECTOR"); }
    void Inicialitzar(const GlobalsPtr &var_globals) override;
    void Load(qint64 vector_id) override;
    qint64 Gravar() override;
    void Borrar() override;
    // A vector representation has no rules.
    bool Validar() override { return true; }
    // True when the topology level is chosen or an entry is held.
    bool inUse() const override;
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const override;

private:
    GlobalsPtr m_globals;
};

} // namespace kelmo
