/*
 * Turns the axes of one grid into database rows, link rows and XML, handing each axis's own data
 * to MD_Dimension. Loading reads the link table for identifiers and then lets each dimension load
 * itself. Saving works the other way round: a dimension answers its new identifier, which is then
 * linked to the grid.
 */
#include "MD_DimensionCollection.h"

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

namespace kelmo {

namespace {

const QString kLinkTable = QStringLiteral("MDMD_GRIDSPATIALREPRESENTATION");

} // namespace

void MD_DimensionCollection::Load(qint64 gridspatre_id)
{
    // The link rows are read to the end before the first dimension runs a query of its own.
    QList<qint64> ids;
    platform::Cursor rows = m_globals->conn->query(
        QStringLiteral("SELECT DIMENSION_ID FROM %1 WHERE GRIDSPATRE_ID = ? ORDER BY rowid").arg(kLinkTable),
        {gridspatre_id});
    while (rows.next())
        ids.append(readers::storedId(rows.value(0)));
    for (const qint64 dimensionId : std::as_const(ids)) {
        auto dimension = std::make_shared<MD_Dimension>();
        dimension->Inicialitzar(m_globals);
        dimension->Load(dimensionId);
        m_items.append(dimension);
    }
}

void MD_DimensionCollection::Gravar(qint64 ID_FK)
{
    for (const ItemPtr &dimension : std::as_const(m_items)) {
        const qint64 dimensionId = dimension->Gravar();
        // A dimension that is not in use has written no row, so a link here would point at
        // nothing.
        if (dimensionId == -1)
            continue;
        RvSqlBuilder builder;
        builder.SetTable(kLinkTable);
        builder.AddColumn(QStringLiteral("GRIDSPATRE_ID"), ID_FK);
        builder.AddColumn(QStringLiteral("DIMENSION_ID"), dimensionId);
        builder.execute(*m_globals->conn);
    }
}

void MD_DimensionCollection::Borrar(qint64 ID_FK)
{
    // Links go before the dimensions, so that no link is left naming a deleted row.
    m_globals->conn->execute(QStringLiteral("DELETE FROM %1 WHERE GRIDSPATRE_ID = ?").arg(kLinkTable), {ID_FK});
    for (const ItemPtr &dimension : std::as_const(m_items))
        dimension->Borrar();
}

bool MD_DimensionCollection::Validar()
{
    bool valid = true;
    // Validar stands to the left of &&, so later dimensions still report their errors after one
    // has failed.
    for (const ItemPtr &dimension : std::as_const(m_items))
        valid = dimension->Validar() && valid;
    return valid;
}

void MD_DimensionCollection::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    for (const ItemPtr &dimension : m_items) {
        platform::XmlElement property = xml::newElement(pare, tagName);
        dimension->fillXMLElement(property, QStringLiteral("MD_Dimension"));
        xml::appendElement(pare, property);
    }
}

} // namespace kelmo
