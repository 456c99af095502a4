/*
 * Keeps the rows that link a metaset to the catalogue entries it uses, and hands validation and
 * XML output on to those entries. Saving inserts links without removing earlier ones, so Borrar
 * has to run before a metaset is saved again. The database work goes through the connection in
 * m_globals, which must be set beforehand.
 */
#include "MD_ReferenceSystemCollection.h"

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "model/citation/ModelSupport.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

namespace kelmo {

namespace {

const QString kMDReferenceSystemCollectionLinkTable = QStringLiteral("MD_METADATA_MD_REFERENCESYSTEM");

} // namespace

void MD_ReferenceSystemCollection::Gravar(qint64 ID_FK)
{
    for (const ItemPtr &item : std::as_const(m_items)) {
        // An entry that is not in the catalogue has nothing to link to.
        if (item->id <= 0)
            continue;
        // An id held in memory does not prove that its catalogue row still exists, so this check
        // comes before the link is inserted.
        model::requireSharedEntry(*m_globals->conn, QStringLiteral("MD_REFERENCESYSTEM"), item->id,
            QStringLiteral("The reference system '%1'").arg(item->referenceSystemIdentifier),
            QStringLiteral("MD_ReferenceSystemCollection"));
        RvSqlBuilder builder;
        builder.SetTable(kMDReferenceSystemCollectionLinkTable);
        builder.AddColumn(QStringLiteral("METADATA_FILEIDENTIFIER"), ID_FK);
        builder.AddColumn(QStringLiteral("REFSYSTEM_ID"), item->id);
        builder.execute(*m_globals->conn);
    }
}

void MD_ReferenceSystemCollection::Load(qint64 ID_FK)
{
    // The ids are gathered first, so that the entries' own queries do not run while this cursor is
    // being stepped through.
    QList<qint64> ids;
    platform::Cursor rows = m_globals->conn->query(
        QStringLiteral("SELECT REFSYSTEM_ID FROM %1 WHERE METADATA_FILEIDENTIFIER = ? ORDER BY rowid").arg(kMDReferenceSystemCollectionLinkTable),
        {ID_FK});
    while (rows.next())
        ids.append(readers::storedId(rows.value(0)));
    for (const qint64 refsystemId : std::as_const(ids)) {
        auto entry = std::make_shared<MD_ReferenceSystem>();
        entry->Inicialitzar(m_globals);
        entry->Load(refsystemId);
        // Load leaves the id at 0 when the catalogue has no such row, which is how a stale link
        // shows.
        if (entry->id != 0)
            m_items.append(entry);
    }
}

bool MD_ReferenceSystemCollection::Validar()
{
    bool valid = true;
    // The call stands before "&& valid": the other way round, the first invalid entry would keep
    // the later ones from being validated.
    for (const ItemPtr &item : std::as_const(m_items))
        valid = item->Validar() && valid;
    return valid;
}

void MD_ReferenceSystemCollection::Borrar(qint64 fileIdent)
{
    m_globals->conn->execute(
        QStringLiteral("DELETE FROM %1 WHERE METADATA_FILEIDENTIFIER = ?").arg(kMDReferenceSystemCollectionLinkTable), {fileIdent});
}

void MD_ReferenceSystemCollection::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    for (const ItemPtr &item : m_items)
        item->fillXMLElement(pare, tagName);
}

} // namespace kelmo
