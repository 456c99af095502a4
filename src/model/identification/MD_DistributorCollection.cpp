/*
 * Keeps the distributors of one distribution in step with their link rows. Each distributor reads
 * and writes its own row and lists, while the code here handles the link table and passes the
 * calls on. Deleting reaches the distributors held in memory, so the list has to be loaded
 * beforehand.
 */
#include "MD_DistributorCollection.h"

#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "model/citation/ModelSupport.h"

namespace kelmo {

namespace {

const QString kMDDistributorCollectionSource = QStringLiteral("MD_DistributorCollection");

} // namespace

void MD_DistributorCollection::Gravar(qint64 ID_FK)
{
    RvSqlBuilder builder;
    for (const DistributorPtr &distributor : items()) {
        const qint64 distributorId = distributor->Gravar();
        if (distributorId == -1)
            continue;
        // One builder serves all turns of the loop, so it is reset before the next link row is put
        // together.
        builder.reset();
        builder.SetTable(QStringLiteral("MD_DISTRIBUTION_MD_DISTRIBUTOR"));
        builder.AddColumn(QStringLiteral("DISTRIB_ID"), ID_FK);
        builder.AddColumn(QStringLiteral("DISTRIBUTO_ID"), distributorId);
        builder.execute(model::connectionOf(m_globals, kMDDistributorCollectionSource));
    }
}

void MD_DistributorCollection::Load(qint64 ID_FK)
{
    platform::Cursor links = model::connectionOf(m_globals, kMDDistributorCollectionSource)
                                 .query(QStringLiteral("SELECT DISTRIBUTO_ID FROM MD_DISTRIBUTION_MD_DISTRIBUTOR WHERE "
                                                       "DISTRIB_ID = ? ORDER BY rowid"),
                                     {ID_FK});
    while (links.next()) {
        const std::optional<qint64> distributorId = readers::storedInteger(links.value(0));
        if (!distributorId)
            continue;
        auto distributor = std::make_shared<MD_Distributor>();
        // Load uses the connection and the lists that Inicialitzar provides, so this order is
        // needed.
        distributor->Inicialitzar(m_globals);
        distributor->Load(*distributorId);
        append(distributor);
    }
}

bool MD_DistributorCollection::Validar()
{
    if (!inUse())
        return true;
    bool valid = true;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // Positions are told from 1, so the item at index 0 is distributor 1. The object lives for
        // one turn of the loop and so covers the errors of that distributor alone.
        const ValidationPlace place(m_globals->Errors, messageText("val.distribuidor").arg(i + 1));
        valid = m_items[i]->Validar() && valid;
    }
    return valid;
}

void MD_DistributorCollection::Borrar(qint64 ID_FK)
{
    // The links go first, so that no link row is left pointing at a distributor already deleted.
    model::connectionOf(m_globals, kMDDistributorCollectionSource)
        .execute(QStringLiteral("DELETE FROM MD_DISTRIBUTION_MD_DISTRIBUTOR WHERE DISTRIB_ID = ?"), {ID_FK});
    for (const DistributorPtr &distributor : items())
        distributor->Borrar();
}

} // namespace kelmo
