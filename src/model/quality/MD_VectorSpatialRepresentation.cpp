/*
 * Stores a vector representation as a main row plus the geometric object rows that carry its id.
 * That link sets the order: the main row is inserted before its geometric objects and deleted
 * after them. The topology level is optional, and an element with id -1 stands for none, so the
 * pointer itself is expected to be set.
 */
#include "MD_VectorSpatialRepresentation.h"

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "platform/Database.h"

namespace kelmo {

namespace {

const QString kMDVectorSpatialRepresentationTable = QStringLiteral("MD_VECTORSPATIALREPRESENTATION");

} // namespace

MD_VectorSpatialRepresentation::MD_VectorSpatialRepresentation()
    : topologyLevel(std::make_shared<isoCodeListElement>())
    , geometricObjects(std::make_shared<MD_GeometricObjectsCollection>())
{
}

void MD_VectorSpatialRepresentation::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    // The collection has its own access to the globals and could not load or save without this.
    geometricObjects->Inicialitzar(var_globals);
}

void MD_VectorSpatialRepresentation::Load(qint64 vector_id)
{
    platform::Cursor row
        = m_globals->conn->query(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(kMDVectorSpatialRepresentationTable), {vector_id});
    if (!row.next())
        return;
    const qint64 levelId = readers::storedId(row, QStringLiteral("TOPOLEVCD_ID"));
    id = vector_id;
    geometricObjects->Load(id);
    const CodeElementPtr code = m_globals->topologyLevelCode->getbyId(levelId);
    // An id that the code list does not know yields an unchosen element instead of null, because
    // inUse, Gravar and fillXMLElement dereference the pointer unchecked.
    topologyLevel = code ? code : std::make_shared<isoCodeListElement>();
}

qint64 MD_VectorSpatialRepresentation::Gravar()
{
    id = m_globals->SelectMax(QStringLiteral("ID"), kMDVectorSpatialRepresentationTable);
    RvSqlBuilder builder;
    builder.SetTable(kMDVectorSpatialRepresentationTable);
    builder.AddColumn(QStringLiteral("ID"), id);
    // The placeholder id -1 must not reach the table, so the column is left out when no level is
    // chosen.
    if (topologyLevel->id != -1)
        builder.AddColumn(QStringLiteral("TOPOLEVCD_ID"), topologyLevel->id);
    builder.execute(*m_globals->conn);
    // The collection may have been replaced through the public field since Inicialitzar ran, so it
    // is given this object's globals again.
    geometricObjects->Inicialitzar(m_globals);
    geometricObjects->Gravar(id);
    return id;
}

void MD_VectorSpatialRepresentation::Borrar()
{
    // These rows are found by the id in the database, not through the list in memory, so entries
    // already removed from the list go too.
    m_globals->conn->execute(QStringLiteral("DELETE FROM MD_GEOMETRICOBJECTS WHERE VECTSPATRE_ID = ?"), {id});
    m_globals->conn->execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(kMDVectorSpatialRepresentationTable), {id});
}

bool MD_VectorSpatialRepresentation::inUse() const
{
    // Either part is enough: no level but one geometric object still counts as in use.
    return topologyLevel->id != -1 || geometricObjects->Count() > 0;
}

void MD_VectorSpatialRepresentation::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    platform::XmlElement element = xml::newElement(pare, tagName);
    topologyLevel->fillXMLElement(element, QStringLiteral("topologyLevel"), QStringLiteral("MD_TopologyLevelCode"));
    geometricObjects->fillXMLElement(element, QStringLiteral("geometricObjects"));
    xml::appendElement(pare, element);
}

} // namespace kelmo
