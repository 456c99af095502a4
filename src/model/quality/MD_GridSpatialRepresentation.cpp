/*
 * Stores, checks and exports the raster description of a data set: one grid row plus the axes held
 * in an MD_DimensionCollection. The grid's identifier ties the two together, so it is settled
 * before the axes are loaded, saved or deleted. Inicialitzar has to run first, since it hands the
 * globals to the axes as well. The two text setters convert what a user types and leave the field
 * alone when they refuse it.
 */
#include "MD_GridSpatialRepresentation.h"

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "platform/Database.h"

#include <limits>

namespace kelmo {

namespace {

const QString kMDGridSpatialRepresentationTable = QStringLiteral("MD_GRIDSPATIALREPRESENTATION");

} // namespace

MD_GridSpatialRepresentation::MD_GridSpatialRepresentation()
    : axisDimensionProperties(std::make_shared<MD_DimensionCollection>())
    , cellGeometry(std::make_shared<isoCodeListElement>())
{
}

void MD_GridSpatialRepresentation::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    // The collection passes these globals on to each dimension it loads, so it needs them before
    // Load.
    axisDimensionProperties->Inicialitzar(var_globals);
}

void MD_GridSpatialRepresentation::Load(qint64 grid_id)
{
    platform::Cursor row
        = m_globals->conn->query(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(kMDGridSpatialRepresentationTable), {grid_id});
    // An unknown identifier leaves the object as it was, its axes included.
    if (!row.next())
        return;
    id = grid_id;
    // A null column reads as 0, the value that stands for a number not given.
    numberOfDimensions = qint16(readers::storedInteger(row, QStringLiteral("NUMBEROFDIMENSIONS")).value_or(0));
    transformationParameterAvailability
        = qint16(readers::storedInteger(row, QStringLiteral("TRANSFORMATIONPARAMETERAVAILAB")).value_or(0));
    const CodeElementPtr code
        = m_globals->cellGeometryCode->getbyId(readers::storedId(row, QStringLiteral("CELLGEOCD_ID")));
    // Validar, inUse and Gravar read the id of this pointer directly, so it must not become null.
    cellGeometry = code ? code : std::make_shared<isoCodeListElement>();
    axisDimensionProperties->Load(grid_id);
}

qint64 MD_GridSpatialRepresentation::Gravar()
{
    id = m_globals->SelectMax(QStringLiteral("ID"), kMDGridSpatialRepresentationTable);
    RvSqlBuilder builder;
    builder.SetTable(kMDGridSpatialRepresentationTable);
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("CELLGEOCD_ID"), cellGeometry->id);
    // Zero goes back as null, mirroring Load, so 0 never reaches the table as a real number of
    // dimensions.
    builder.AddColumn(
        QStringLiteral("NUMBEROFDIMENSIONS"), numberOfDimensions == 0 ? QVariant() : QVariant(numberOfDimensions));
    builder.AddColumn(QStringLiteral("TRANSFORMATIONPARAMETERAVAILAB"), transformationParameterAvailability);
    builder.execute(*m_globals->conn);
    // The links written here carry the grid's identifier, so this follows the choice of the new id
    // and the insert of the grid row.
    axisDimensionProperties->Gravar(id);
    return id;
}

void MD_GridSpatialRepresentation::Borrar()
{
    // The axes and their links go first, while the grid row they belong to still exists.
    axisDimensionProperties->Borrar(id);
    m_globals->conn->execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(kMDGridSpatialRepresentationTable), {id});
}

bool MD_GridSpatialRepresentation::Validar()
{
    const auto &cc = *m_globals->CC;
    bool valid = true;
    if (numberOfDimensions == 0) {
        m_globals->Errors->generarErrorValidacio(
            QStringLiteral("SPATIALREPRESENTATION_1"), cc.CT_SPATIAL_REPRESENTATION_GRID_NUMBER_OF_DIMENSIONS, false);
        valid = false;
    }
    if (cellGeometry->id == -1) {
        m_globals->Errors->generarErrorValidacio(
            QStringLiteral("SPATIALREPRESENTATION_2"), cc.CT_SPATIAL_REPRESENTATION_GRID_CELL_GEOMETRY, false);
        valid = false;
    }
    // The axes are validated even when the grid itself has failed, so one pass reports the errors
    // of both.
    return axisDimensionProperties->Validar() && valid;
}

bool MD_GridSpatialRepresentation::inUse() const
{
    // Any dimension held counts here, even one whose own fields are all blank.
    return cellGeometry->id != -1 || numberOfDimensions != 0 || axisDimensionProperties->Count() > 0;
}

void MD_GridSpatialRepresentation::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    platform::XmlElement element = xml::newElement(pare, tagName);
    xml::addTypedValue(element, QStringLiteral("numberOfDimensions"), QStringLiteral("gco:Integer"),
        QString::number(numberOfDimensions));
    axisDimensionProperties->fillXMLElement(element, QStringLiteral("axisDimensionProperties"));
    cellGeometry->fillXMLElement(element, QStringLiteral("cellGeometry"), QStringLiteral("MD_CellGeometryCode"));
    xml::addBoolean(
        element, QStringLiteral("transformationParameterAvailability"), transformationParameterAvailability);
    xml::appendElement(pare, element);
}

bool MD_GridSpatialRepresentation::setnumberOfDimensions(const QString &str)
{
    std::optional<qint64> value;
    if (!readers::typedInteger(str, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), value))
        return false;
    // An empty text is accepted without a value and becomes 0, which Validar then reports as
    // missing.
    numberOfDimensions = qint16(value.value_or(0));
    return true;
}

bool MD_GridSpatialRepresentation::settransformationParameterAvailability(const QString &str)
{
    std::optional<double> value;
    // An empty text parses but leaves no value, hence the extra test. For example 1 is taken,
    // while 0.5 parses as a number and is still refused.
    if (!readers::typedReal(str, value) || !value || (*value != 0.0 && *value != 1.0))
        return false;
    transformationParameterAvailability = qint16(*value);
    return true;
}

} // namespace kelmo
