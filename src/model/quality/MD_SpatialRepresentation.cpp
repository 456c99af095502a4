/*
 * Stores and restores one spatial representation as two linked parts: a grid or vector object that
 * keeps its own rows, and a holder row that carries that object's id and the metaset's. Loading
 * reads the holder row first to learn which kind to create, while saving goes the other way,
 * because the holder row needs the id that the object receives. Inicialitzar must come first,
 * since the globals set there are handed on to the object.
 */
#include "MD_SpatialRepresentation.h"

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

namespace kelmo {

using platform::RuntimeError;

namespace {

constexpr long ObjectNotSet = 91;

const QString kMDSpatialRepresentationTable = QStringLiteral("MD_SPATIALREPRESENTATION");

} // namespace

void MD_SpatialRepresentation::setsubClasseAsGridSpatialRepresentation()
{
    // The new object replaces the one held before, and it needs the globals at once because Load
    // queries through them right after this call.
    auto grid = std::make_shared<MD_GridSpatialRepresentation>();
    grid->Inicialitzar(m_globals);
    subClasse = grid;
}

void MD_SpatialRepresentation::setsubClasseAsVectorSpatialRepresentation()
{
    auto vector = std::make_shared<MD_VectorSpatialRepresentation>();
    vector->Inicialitzar(m_globals);
    subClasse = vector;
}

void MD_SpatialRepresentation::Load(qint64 spatrep_id)
{
    platform::Cursor row
        = m_globals->conn->query(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(kMDSpatialRepresentationTable), {spatrep_id});
    // Without a row the holder stays as it was, with no kind chosen if it is new.
    if (!row.next())
        return;
    id = spatrep_id;
    const qint64 gridId = readers::storedId(row, QStringLiteral("GRIDSPATRE_ID"));
    const qint64 vectorId = readers::storedId(row, QStringLiteral("VECTSPATRE_ID"));
    // An id of 0 means that the column names nothing. With GRIDSPATRE_ID 0 and VECTSPATRE_ID 12,
    // the holder becomes a vector representation and loads row 12; if both were set, the grid
    // would win.
    if (gridId != 0) {
        setsubClasseAsGridSpatialRepresentation();
        subClasse->Load(gridId);
    } else if (vectorId != 0) {
        setsubClasseAsVectorSpatialRepresentation();
        subClasse->Load(vectorId);
    } else {
        throw RuntimeError(ErrorNoKind, kMDSpatialRepresentationTable, QStringLiteral("NO ES NI VECTOR NI GRID!!! "));
    }
}

void MD_SpatialRepresentation::Gravar(qint64 ID_FK)
{
    // A representation whose kind is not chosen yet holds nothing to store; validation asks for the
    // kind before a record is saved.
    if (!subClasse)
        return;
    // An object that is chosen but empty gets neither a row of its own nor a holder row, so it is
    // gone when the metaset is next loaded.
    SpatialRepresentationKind &held = kind();
    if (!held.inUse())
        return;
    id = m_globals->SelectMax(QStringLiteral("ID"), kMDSpatialRepresentationTable);
    // A representation made elsewhere writes through this holder's connection.
    held.Inicialitzar(m_globals);
    // Must precede the insert below, which stores the returned id.
    const qint64 heldId = held.Gravar();
    RvSqlBuilder builder;
    builder.SetTable(kMDSpatialRepresentationTable);
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("METADATA_FILEIDENTIFIER"), ID_FK);
    // Just one of the two link columns is written, and Load relies on that to tell the kinds
    // apart.
    if (held.getType() == QLatin1String("GRID"))
        builder.AddColumn(QStringLiteral("GRIDSPATRE_ID"), heldId);
    else
        builder.AddColumn(QStringLiteral("VECTSPATRE_ID"), heldId);
    builder.execute(*m_globals->conn);
}

void MD_SpatialRepresentation::Borrar()
{
    kind().Borrar();
}

bool MD_SpatialRepresentation::Validar()
{
    // A representation that is neither grid nor vector cannot be stored: the rule says so.
    if (!subClasse) {
        m_globals->Errors->generarErrorValidacio(
            QStringLiteral("SPATIALREPRESENTATION_6"), m_globals->CC->CT_SPATIAL_REPRESENTATION, false);
        return false;
    }
    // An empty representation counts as valid without being asked, in step with Gravar, which does
    // not store it.
    return subClasse->inUse() ? subClasse->Validar() : true;
}

void MD_SpatialRepresentation::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    const SpatialRepresentationKind &held = kind();
    // Leaving here keeps an empty property element out of the document.
    if (!held.inUse())
        return;
    platform::XmlElement property = xml::newElement(pare, tagName);
    held.fillXMLElement(property,
        held.getType() == QLatin1String("GRID") ? QStringLiteral("MD_GridSpatialRepresentation")
                                                : QStringLiteral("MD_VectorSpatialRepresentation"));
    xml::appendElement(pare, property);
}

// The one place that turns a missing kind into an error. Although const, it returns a reference
// that can be modified, because the constness of the holder does not reach through the shared
// pointer.
SpatialRepresentationKind &MD_SpatialRepresentation::kind() const
{
    if (!subClasse)
        throw RuntimeError(ObjectNotSet, kMDSpatialRepresentationTable, QStringLiteral("The spatial representation has no kind yet"));
    return *subClasse;
}

} // namespace kelmo
