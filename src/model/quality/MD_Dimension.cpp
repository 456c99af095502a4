/*
 * Keeps one dimension of a grid: a name code, a size, and a resolution with its unit. Gravar
 * inserts a row under a new identifier and Load reads it back, turning the name identifier into an
 * element of the shared code list. A size of 0 and a name identifier of -1 mean "not given"
 * throughout, whereas the resolution is truly optional, so 0.0 is a given value. Database access
 * and validation go through the globals, which must be set beforehand.
 */
#include "MD_Dimension.h"

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <limits>

namespace kelmo {

using platform::RuntimeError;

namespace {

constexpr long InvalidUseOfNull = 94;

const QString kTable = QStringLiteral("MD_DIMENSION");

} // namespace

MD_Dimension::MD_Dimension()
    : dimensionName(std::make_shared<isoCodeListElement>())
{
}

void MD_Dimension::Load(qint64 dimension_id)
{
    platform::Cursor row
        = m_globals->conn->query(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(kTable), {dimension_id});
    if (!row.next())
        return;
    const QVariant nameId = row.value(QStringLiteral("DIMNAMECD_ID"));
    // Thrown before any member is assigned, so a row without a name code leaves the object as it
    // was.
    if (nameId.isNull())
        throw RuntimeError(InvalidUseOfNull, QStringLiteral("MD_Dimension"),
            QStringLiteral("The dimension %1 has no name code").arg(dimension_id));
    const QVariant size = row.value(QStringLiteral("DIMENSIONSIZE"));
    const std::optional<double> value
        = readers::storedReal(row.value(QStringLiteral("RESOLUTION")), QStringLiteral("RESOLUTION"));
    const QVariant unit = row.valueIfPresent(QStringLiteral("RESOLUTIONUOM"));

    id = dimension_id;
    // A null size is read as 0, the counterpart of Gravar, which stores 0 as null.
    dimensionSize = qint32(readers::storedInteger(size, u"DIMENSIONSIZE").value_or(0));
    resolution = value;
    resolutionUom = unit.isNull() ? QString() : unit.toString();
    const CodeElementPtr code = m_globals->dimensionNameTypeCode->getbyId(readers::storedId(nameId));
    // An unknown code gives a fresh element instead of null, because inUse, Gravar and Validar use
    // dimensionName without testing the pointer.
    dimensionName = code ? code : std::make_shared<isoCodeListElement>();
}

qint64 MD_Dimension::Gravar()
{
    // The answer -1 tells the caller that nothing was stored and there is no identifier to refer
    // to.
    if (!inUse())
        return -1;
    id = m_globals->SelectMax(QStringLiteral("ID"), kTable);
    RvSqlBuilder builder;
    builder.SetTable(kTable);
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("DIMNAMECD_ID"), dimensionName->id);
    // A size of 0 goes in as null, as does a missing resolution, so neither can be mistaken for a
    // measured value.
    builder.AddColumn(QStringLiteral("DIMENSIONSIZE"), dimensionSize == 0 ? QVariant() : QVariant(dimensionSize));
    builder.AddColumn(QStringLiteral("RESOLUTION"), resolution ? QVariant(*resolution) : QVariant());
    builder.AddColumn(QStringLiteral("RESOLUTIONUOM"), resolutionUom);
    builder.execute(*m_globals->conn);
    return id;
}

void MD_Dimension::Borrar()
{
    m_globals->conn->execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(kTable), {id});
}

bool MD_Dimension::Validar(bool generarMsgBox)
{
    const auto &cc = *m_globals->CC;
    bool valid = true;
    // Each failed rule is reported and the checks go on, so one call can give several messages.
    // With size 0, no name and a resolution of 2.5 without a unit, all three are reported.
    const auto report = [&](const char *key, const QString &field) {
        m_globals->Errors->generarErrorValidacio(QString::fromLatin1(key), field, generarMsgBox);
        valid = false;
    };
    if (dimensionSize == 0)
        report("SPATIALREPRESENTATION_3", cc.CT_SPATIAL_REPRESENTATION_GRID_NUMBER_OF_DIMENSIONS);
    if (dimensionName->id == -1)
        report("SPATIALREPRESENTATION_4", cc.CT_SPATIAL_REPRESENTATION_GRID);
    // A unit is required only with a resolution, and it is tested through the same unitIdentifier
    // call that addMeasure uses, so validation and export agree on what counts as a unit.
    if (resolution && xml::unitIdentifier(resolutionUom).isEmpty())
        report("SPATIALREPRESENTATION_5", cc.CT_SPATIAL_REPRESENTATION_GRID);
    return valid;
}

bool MD_Dimension::inUse() const
{
    // The unit is not considered: a unit text without a resolution, name or size does not make the
    // dimension count as used.
    return dimensionName->id != -1 || dimensionSize != 0 || resolution.has_value();
}

void MD_Dimension::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    platform::XmlElement element = xml::newElement(pare, tagName);
    dimensionName->fillXMLElement(element, QStringLiteral("dimensionName"), QStringLiteral("MD_DimensionNameTypeCode"));
    // The size is written even when it is 0, for a dimension in use through its name or
    // resolution.
    xml::addTypedValue(
        element, QStringLiteral("dimensionSize"), QStringLiteral("gco:Integer"), QString::number(dimensionSize));
    addMeasure(element, QStringLiteral("resolution"));
    xml::appendElement(pare, element);
}

// The resolution with its unit, as every number of a document: "." as decimal sign. A measure
// cannot stand without its unit: without one, the resolution is written as missing, and
// validation asks for the unit.
void MD_Dimension::addMeasure(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!resolution)
        return;
    platform::XmlElement property = xml::newElement(pare, tagName);
    const QString unit = xml::unitIdentifier(resolutionUom);
    // A resolution of 2.5 without a usable unit gives an empty property marked "missing", and the
    // number itself is not written.
    if (unit.isEmpty()) {
        xml::addAttribute(property, QStringLiteral("gco:nilReason"), QStringLiteral("missing"));
    } else {
        platform::XmlElement measure
            = xml::newElement(property, QStringLiteral("gco:Measure"), xml::numberText(*resolution));
        xml::addAttribute(measure, QStringLiteral("uom"), unit);
        xml::appendElement(property, measure);
    }
    xml::appendElement(pare, property);
}

bool MD_Dimension::setdimensionSize(const QString &str)
{
    std::optional<qint64> value;
    // The qint32 limits make the cast below lossless; a refused text leaves the current size in
    // place.
    if (!readers::typedInteger(str, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), value))
        return false;
    // No value becomes 0, which the rest of the class treats as size not given.
    dimensionSize = qint32(value.value_or(0));
    return true;
}

bool MD_Dimension::setresolution(const QString &str)
{
    // The reader stores into resolution directly; the unit is a separate member and is not changed
    // here.
    return readers::typedReal(str, resolution);
}

} // namespace kelmo
