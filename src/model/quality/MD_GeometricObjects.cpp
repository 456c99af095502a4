/*
 * Reads, inserts and exports one geometric-object entry, a row of MD_GEOMETRICOBJECTS that carries
 * the identifier of its vector representation. The type is held as a shared code-list element and
 * stored by identifier, so loading looks it up again in the globals. Inicialitzar must therefore
 * come before Load and Gravar.
 */
#include "MD_GeometricObjects.h"

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "platform/Database.h"

namespace kelmo {

namespace {

const QString kMDGeometricObjectsTable = QStringLiteral("MD_GEOMETRICOBJECTS");

} // namespace

MD_GeometricObjects::MD_GeometricObjects()
    : geometricObjectType(std::make_shared<isoCodeListElement>())
{
}

void MD_GeometricObjects::Load(qint64 geomobj_id)
{
    platform::Cursor row
        = m_globals->conn->query(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(kMDGeometricObjectsTable), {geomobj_id});
    if (!row.next())
        return;
    // Read through valueIfPresent, so a table without this column gives an entry without a count.
    const QVariant count = row.valueIfPresent(QStringLiteral("GEOMETRICOBJECTCOUNT"));
    id = geomobj_id;
    const CodeElementPtr code
        = m_globals->geometricObjectTypeCode->getbyId(readers::storedId(row, QStringLiteral("GEOBJTYPCD_ID")));
    // An unknown code becomes a blank element, because Gravar and fillXMLElement use the pointer
    // without testing it.
    geometricObjectType = code ? code : std::make_shared<isoCodeListElement>();
    geometricObjectCount = readers::storedInteger(count, u"GEOMETRICOBJECTCOUNT");
}

void MD_GeometricObjects::Gravar(qint64 vectspatre_id)
{
    // Each call takes a new identifier and inserts, so saving the same entry twice leaves two
    // rows.
    id = m_globals->SelectMax(QStringLiteral("ID"), kMDGeometricObjectsTable);
    RvSqlBuilder builder;
    builder.SetTable(kMDGeometricObjectsTable);
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("GEOBJTYPCD_ID"), geometricObjectType->id);
    builder.AddColumn(QStringLiteral("VECTSPATRE_ID"), vectspatre_id);
    builder.AddColumn(
        QStringLiteral("GEOMETRICOBJECTCOUNT"), geometricObjectCount ? QVariant(*geometricObjectCount) : QVariant());
    builder.execute(*m_globals->conn);
}

void MD_GeometricObjects::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    platform::XmlElement property = xml::newElement(pare, tagName);
    platform::XmlElement element = xml::newElement(property, QStringLiteral("MD_GeometricObjects"));
    geometricObjectType->fillXMLElement(
        element, QStringLiteral("geometricObjectType"), QStringLiteral("MD_GeometricObjectTypeCode"));
    // This tests presence, not value: a count of 0 is exported, a missing one is left out.
    if (geometricObjectCount)
        xml::addTypedValue(element, QStringLiteral("geometricObjectCount"), QStringLiteral("gco:Integer"),
            QString::number(*geometricObjectCount));
    xml::appendElement(property, element);
    xml::appendElement(pare, property);
}

} // namespace kelmo
