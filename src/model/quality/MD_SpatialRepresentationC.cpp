/*
 * Handles the spatial representations of a metaset as a group, passing each operation to the
 * holders in list order. Borrar deletes object rows only through the holders in memory, so Load
 * must have run for them to go too.
 */
#include "MD_SpatialRepresentationC.h"

#include "core/Readers.h"
#include "core/RvLog.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

namespace kelmo {

using platform::RuntimeError;

void MD_SpatialRepresentationC::Load(qint64 fileIdent)
{
    QList<qint64> ids;
    platform::Cursor rows = m_globals->conn->query(
        QStringLiteral("SELECT ID FROM MD_SPATIALREPRESENTATION WHERE METADATA_FILEIDENTIFIER = ? ORDER BY ID"),
        {fileIdent});
    while (rows.next())
        ids.append(readers::storedId(rows.value(0)));
    for (const qint64 holderId : std::as_const(ids)) {
        auto holder = std::make_shared<MD_SpatialRepresentation>();
        holder->Inicialitzar(m_globals);
        try {
            holder->Load(holderId);
        } catch (const RuntimeError &e) {
            // Both number and source are compared, since 513 is also used by other classes; any
            // other error still ends the load.
            if (e.number() != MD_SpatialRepresentation::ErrorNoKind
                || e.source() != QLatin1String("MD_SPATIALREPRESENTATION"))
                throw;
            logErrors().append(QStringLiteral("MD_SpatialRepresentationC.Load()"), e.source(),
                QString::number(e.number()), e.description() + QStringLiteral("(ID %1)").arg(holderId), false);
            // The holder without a kind is left out of the list, where a later call such as Borrar
            // or fillXMLElement would throw on it.
            continue;
        }
        m_items.append(holder);
    }
}

void MD_SpatialRepresentationC::Gravar(qint64 ID_FK)
{
    for (const ItemPtr &holder : std::as_const(m_items))
        holder->Gravar(ID_FK);
}

void MD_SpatialRepresentationC::Borrar(qint64 fileIdentifier)
{
    // Holder rows carry the ids of the representation rows, so they go first and none is left
    // pointing at a deleted row.
    m_globals->conn->execute(
        QStringLiteral("DELETE FROM MD_SPATIALREPRESENTATION WHERE METADATA_FILEIDENTIFIER = ?"), {fileIdentifier});
    for (const ItemPtr &holder : std::as_const(m_items))
        holder->Borrar();
}

bool MD_SpatialRepresentationC::Validar()
{
    bool valid = true;
    // Each holder is validated even after one has failed, because the call comes before the "&&".
    for (const ItemPtr &holder : std::as_const(m_items))
        valid = holder->Validar() && valid;
    return valid;
}

void MD_SpatialRepresentationC::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    for (const ItemPtr &holder : m_items)
        holder->fillXMLElement(pare, tagName);
}

} // namespace kelmo
