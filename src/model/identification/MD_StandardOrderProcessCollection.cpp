/*
 * Stores, reads back and deletes the order processes filed under one DISTRIBUTO_ID. Every query
 * goes through the connection found from the list's globals, and Load hands the same globals to
 * each process before asking it to read its own row. Load appends to whatever the list already
 * holds.
 */
#include "MD_StandardOrderProcessCollection.h"

#include "core/Readers.h"
#include "model/citation/ModelSupport.h"

namespace kelmo {

namespace {

const QString kMDStandardOrderProcessCollectionSource = QStringLiteral("MD_StandardOrderProcessCollection");

} // namespace

void MD_StandardOrderProcessCollection::Gravar(qint64 ID_FK)
{
    for (const StandardOrderProcessPtr &process : items())
        process->Gravar(ID_FK);
}

void MD_StandardOrderProcessCollection::Load(qint64 ID_FK)
{
    platform::Cursor rows = model::connectionOf(m_globals, kMDStandardOrderProcessCollectionSource)
                                .query(QStringLiteral("SELECT ID FROM MD_STANDARDORDERPROCESS WHERE DISTRIBUTO_ID = ? "
                                                      "ORDER BY ID"),
                                    {ID_FK});
    while (rows.next()) {
        const std::optional<qint64> processId = readers::storedInteger(rows.value(0));
        // A row whose ID does not read as an integer is passed over, and the rest still load.
        if (!processId)
            continue;
        auto process = std::make_shared<MD_StandardOrderProcess>();
        process->Inicialitzar(m_globals);
        process->Load(*processId);
        append(process);
    }
}

void MD_StandardOrderProcessCollection::Borrar(qint64 ID_FK)
{
    model::connectionOf(m_globals, kMDStandardOrderProcessCollectionSource)
        .execute(QStringLiteral("DELETE FROM MD_STANDARDORDERPROCESS WHERE DISTRIBUTO_ID = ?"), {ID_FK});
    // The statement above works by DISTRIBUTO_ID, but this loop reaches only processes in memory,
    // so they must be loaded first.
    for (const StandardOrderProcessPtr &process : items())
        process->Borrar();
}

} // namespace kelmo
