/*
 * Stores, loads, deletes and validates the citations of one owner row, using the link table and
 * owner column named by the caller. Gravar saves each citation before its link, because the link
 * row needs the id that the save returns. Borrar works the other way round, links first.
 */
#include "CI_CitationCollection.h"

#include "ContentSupport.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "platform/RuntimeError.h"

namespace kelmo {

using platform::Database;

void CI_CitationCollection::Gravar(const QString &nomTaula, const QString &nomCamp, qint64 nomCamp_id)
{
    Database &db = content::connectionOf(m_globals, "Kelmo.CI_CitationCollection");
    RvSqlBuilder builder;
    for (const CitationPtr &citation : std::as_const(m_items)) {
        citation->Inicialitzar(m_globals);
        const qint64 citationId = citation->Gravar();
        // No id came back, so there is nothing to link.
        if (citationId == -1)
            continue;
        builder.reset();
        builder.SetTable(nomTaula);
        builder.AddColumn(QStringLiteral("CITATION_ID"), citationId);
        builder.AddColumn(nomCamp, nomCamp_id != 0 ? QVariant(nomCamp_id) : QVariant());
        builder.execute(db);
    }
}

void CI_CitationCollection::Load(const QString &nomTaula, const QString &nomCamp, qint64 nomCamp_id)
{
    // The ids are collected in a block of their own, so the cursor is gone before the citations
    // are loaded.
    QList<qint64> citationIds;
    {
        // SQL parameters cannot stand for table or column names, so these enter the text through
        // checkedName and only the owner id is bound.
        platform::Cursor rows = content::connectionOf(m_globals, "Kelmo.CI_CitationCollection")
                                    .query(QStringLiteral("SELECT CITATION_ID FROM %1 WHERE %2 = ? ORDER BY rowid")
                                               .arg(Database::checkedName(nomTaula), Database::checkedName(nomCamp)),
                                        {nomCamp_id});
        while (rows.next())
            citationIds.append(readers::storedId(rows.value(0)));
    }
    for (qint64 citationId : std::as_const(citationIds)) {
        auto citation = std::make_shared<CI_Citation>();
        citation->Inicialitzar(m_globals);
        citation->Load(citationId);
        m_items.append(citation);
    }
}

void CI_CitationCollection::Borrar(const QString &nomTaula, const QString &nomCamp, qint64 nomCamp_id)
{
    content::connectionOf(m_globals, "Kelmo.CI_CitationCollection")
        .execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                     .arg(Database::checkedName(nomTaula), Database::checkedName(nomCamp)),
            {nomCamp_id});
    // Works on the citations in memory: if Load has not run, only the link rows go.
    for (const CitationPtr &citation : std::as_const(m_items))
        citation->Borrar();
}

bool CI_CitationCollection::Validar() const
{
    bool valid = true;
    for (const CitationPtr &citation : m_items)
        valid = citation->Validar(true) && valid;
    return valid;
}

} // namespace kelmo
