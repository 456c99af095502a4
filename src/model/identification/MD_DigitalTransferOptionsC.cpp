/*
 * Keeps the transfer options of one distributor together with the link rows that tie them to it.
 * The options store and read their own rows; this list adds the links and follows them in rowid
 * order. Borrar removes the links by the distributor's identifier but the options from the list in
 * memory, so the list must have been loaded before.
 */
#include "MD_DigitalTransferOptionsC.h"

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "model/citation/ModelSupport.h"

namespace kelmo {

namespace {

const QString kMDDigitalTransferOptionsCSource = QStringLiteral("MD_DigitalTransferOptionsC");

} // namespace

void MD_DigitalTransferOptionsC::Gravar(qint64 ID_FK)
{
    RvSqlBuilder builder;
    for (const DigitalTransferOptionsPtr &options : items()) {
        const qint64 optionsId = options->Gravar();
        // An option that holds nothing has no row, so it gets no link either.
        if (optionsId == -1)
            continue;
        builder.reset();
        builder.SetTable(QStringLiteral("MD_DIGITALTRANSFMD_DISTRIBUTOR"));
        builder.AddColumn(QStringLiteral("DIGTRANOPS_ID"), optionsId);
        builder.AddColumn(QStringLiteral("DISTRIBUTO_ID"), ID_FK);
        builder.execute(model::connectionOf(m_globals, kMDDigitalTransferOptionsCSource));
    }
}

void MD_DigitalTransferOptionsC::Load(qint64 ID_FK)
{
    platform::Cursor links = model::connectionOf(m_globals, kMDDigitalTransferOptionsCSource)
                                 .query(QStringLiteral("SELECT DIGTRANOPS_ID FROM MD_DIGITALTRANSFMD_DISTRIBUTOR WHERE "
                                                       "DISTRIBUTO_ID = ? ORDER BY rowid"),
                                     {ID_FK});
    while (links.next()) {
        const std::optional<qint64> optionsId = readers::storedInteger(links.value(0));
        if (!optionsId)
            continue;
        auto options = std::make_shared<MD_DigitalTransferOptions>();
        // Has to precede Load, because it creates the medium and the resource collection that Load
        // fills.
        options->Inicialitzar(m_globals);
        options->Load(*optionsId);
        append(options);
    }
}

void MD_DigitalTransferOptionsC::Borrar(qint64 ID_FK)
{
    model::connectionOf(m_globals, kMDDigitalTransferOptionsCSource)
        .execute(QStringLiteral("DELETE FROM MD_DIGITALTRANSFMD_DISTRIBUTOR WHERE DISTRIBUTO_ID = ?"), {ID_FK});
    for (const DigitalTransferOptionsPtr &options : items())
        options->Borrar();
}

} // namespace kelmo
