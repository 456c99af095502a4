/*
 * Saves, loads and deletes the formats of one distributor together with the rows that link them to
 * it. MD_Format looks after its own row, and the link is written here from the identifier it
 * answers. Deleting removes the rows of formats held in memory, so the list has to be loaded
 * first.
 */
#include "MD_FormatCollection.h"

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "model/citation/ModelSupport.h"

namespace kelmo {

namespace {

const QString kMDFormatCollectionSource = QStringLiteral("MD_FormatCollection");

} // namespace

void MD_FormatCollection::Gravar(qint64 ID_FK)
{
    RvSqlBuilder builder;
    for (const FormatPtr &format : items()) {
        const qint64 formatId = format->Gravar();
        // A format that holds nothing has no row, so it gets no link either.
        if (formatId == -1)
            continue;
        // The builder still carries the previous link's table and columns until it is reset.
        builder.reset();
        builder.SetTable(QStringLiteral("MD_DISTRIBUTOR_MD_FORMAT"));
        builder.AddColumn(QStringLiteral("DISTRIBUTO_ID"), ID_FK);
        builder.AddColumn(QStringLiteral("FORMAT_ID"), formatId);
        builder.execute(model::connectionOf(m_globals, kMDFormatCollectionSource));
    }
}

void MD_FormatCollection::Load(qint64 ID_FK)
{
    platform::Cursor links = model::connectionOf(m_globals, kMDFormatCollectionSource)
                                 .query(QStringLiteral("SELECT FORMAT_ID FROM MD_DISTRIBUTOR_MD_FORMAT WHERE "
                                                       "DISTRIBUTO_ID = ? ORDER BY rowid"),
                                     {ID_FK});
    while (links.next()) {
        // A link without a format names nothing to load; it must not make the metaset unopenable.
        const std::optional<qint64> formatId = readers::storedInteger(links.value(0));
        if (!formatId)
            continue;
        auto format = std::make_shared<MD_Format>();
        format->Inicialitzar(m_globals);
        // When the linked row does not exist, the format stays empty but is still appended. It is
        // then not in use, so a later save or export passes over it.
        format->Load(*formatId);
        append(format);
    }
}

void MD_FormatCollection::Borrar(qint64 ID_FK)
{
    model::connectionOf(m_globals, kMDFormatCollectionSource)
        .execute(QStringLiteral("DELETE FROM MD_DISTRIBUTOR_MD_FORMAT WHERE DISTRIBUTO_ID = ?"), {ID_FK});
    for (const FormatPtr &format : items())
        format->Borrar();
}

} // namespace kelmo
