/*
 * Passes saving, loading and export on to the entries of one vector representation, found by the
 * VECTSPATRE_ID in their own rows, without a link table.
 */
#include "MD_GeometricObjectsCollection.h"

#include "core/Readers.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

namespace kelmo {

void MD_GeometricObjectsCollection::Gravar(qint64 vectspatre_id)
{
    for (const ItemPtr &entry : std::as_const(m_items)) {
        // An entry added by other code may not have the globals yet, and its Gravar needs them for
        // the connection.
        entry->Inicialitzar(m_globals);
        entry->Gravar(vectspatre_id);
    }
}

void MD_GeometricObjectsCollection::Load(qint64 vectspatre_id)
{
    QList<qint64> ids;
    platform::Cursor rows = m_globals->conn->query(
        QStringLiteral("SELECT ID FROM MD_GEOMETRICOBJECTS WHERE VECTSPATRE_ID = ? ORDER BY ID"), {vectspatre_id});
    while (rows.next())
        ids.append(readers::storedId(rows.value(0)));
    // The entries load only after the identifier query has been read to its end.
    for (const qint64 entryId : std::as_const(ids)) {
        auto entry = std::make_shared<MD_GeometricObjects>();
        entry->Inicialitzar(m_globals);
        entry->Load(entryId);
        m_items.append(entry);
    }
}

void MD_GeometricObjectsCollection::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    for (const ItemPtr &entry : m_items)
        entry->fillXMLElement(pare, tagName);
}

} // namespace kelmo
