/*
 * Prepares each record in a local pointer and moves it into dataset only once it is complete, so
 * an exception leaves the earlier record open. Every record is initialised with the context's own
 * clone of the globals object.
 */
#include "EditContext.h"

namespace kelmo {

EditContext::EditContext(const GlobalsPtr &shared)
    : m_globals(shared->Clone())
{
}

md_metadata &EditContext::NouDataset()
{
    auto record = std::make_shared<md_metadata>();
    record->Inicialitzar(m_globals);
    dataset = std::move(record);
    metasetModificat = false;
    return *dataset;
}

md_metadata &EditContext::Load(qint64 fileIdentifier, qint64 idFull, bool CarregarTotsFulls)
{
    // Load sets the languages first; a record that then fails to load must not leave them behind.
    const CodeElementPtr metasetLanguage = m_globals->idiomaDelMetaset;
    const CodeListPtr languagesInUse = m_globals->idiomesUtilitzats;
    auto record = std::make_shared<md_metadata>();
    try {
        record->Inicialitzar(m_globals);
        record->Load(fileIdentifier, idFull, CarregarTotsFulls);
    } catch (...) {
        // Only the languages are put back here, because dataset and metasetModificat have not been
        // assigned yet.
        m_globals->idiomaDelMetaset = metasetLanguage;
        m_globals->idiomesUtilitzats = languagesInUse;
        throw;
    }
    dataset = std::move(record);
    metasetModificat = false;
    return *dataset;
}

} // namespace kelmo
