/*
 * Saves, loads, deletes and writes out the resolutions of one data identification. Each resolution
 * handles its own row, and this list adds the link row that ties it to the identification. Loading
 * appends to the items already held, and deletion touches only the database, leaving the list in
 * memory as it is.
 */
#include "MD_ResolutionCollection.h"

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"

namespace kelmo {

using namespace identification;

bool MD_ResolutionCollection::Validar() const
{
    bool result = true;
    for (const ResolutionPtr &resolution : m_items)
        result = resolution->Validar() && result;
    return result;
}

void MD_ResolutionCollection::Gravar(qint64 ID_FK)
{
    RvSqlBuilder builder;
    for (const ResolutionPtr &resolution : std::as_const(m_items)) {
        const qint64 saved = resolution->Gravar();
        // An empty resolution has no row, so it gets no link either.
        if (saved == -1)
            continue;
        builder.reset();
        builder.SetTable(QString::fromLatin1(LinkTable));
        builder.AddColumn(QStringLiteral("DATAIDENT_ID"), ID_FK);
        builder.AddColumn(QStringLiteral("EQUSCALE_ID"), saved);
        builder.execute(connection());
    }
}

void MD_ResolutionCollection::Load(qint64 dataIdent_id)
{
    platform::Cursor links = connection().query(
        QStringLiteral("SELECT EQUSCALE_ID FROM MD_DATAIDENTIFICAMD_RESOLUTION WHERE DATAIDENT_ID = ? ORDER BY rowid"),
        {dataIdent_id});
    while (links.next()) {
        const std::optional<qint64> resolutionId = readers::storedInteger(links.value(0));
        // A link whose identifier cannot be read as an integer is passed over, and the remaining
        // links still load.
        if (!resolutionId)
            continue;
        ResolutionPtr resolution = newItem();
        resolution->Load(*resolutionId);
        m_items.append(resolution);
    }
}

void MD_ResolutionCollection::Borrar(qint64 dataIdent_id)
{
    platform::Database &db = connection();
    // The subquery finds the resolutions through the link rows, so this statement must run before
    // the one that deletes those links; in the opposite order it would match nothing and leave the
    // resolutions behind.
    db.execute(QStringLiteral("DELETE FROM MD_RESOLUTION WHERE ID IN (SELECT EQUSCALE_ID FROM "
                              "MD_DATAIDENTIFICAMD_RESOLUTION WHERE DATAIDENT_ID = ?)"),
        {dataIdent_id});
    db.execute(QStringLiteral("DELETE FROM MD_DATAIDENTIFICAMD_RESOLUTION WHERE DATAIDENT_ID = ?"), {dataIdent_id});
}

void MD_ResolutionCollection::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    for (const ResolutionPtr &resolution : m_items)
        resolution->fillXMLElement(pare, tagName);
}

} // namespace kelmo
