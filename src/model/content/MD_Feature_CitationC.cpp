/*
 * Fills the list with the citations whose identifiers stand in FEA_CITATION, in identifier order.
 * The identifiers are collected first, and the inner block ends the cursor before each citation
 * runs its own query.
 */
#include "MD_Feature_CitationC.h"

#include "ContentSupport.h"
#include "core/Readers.h"
#include "platform/RuntimeError.h"

namespace kelmo {

void MD_Feature_CitationC::Load()
{
    QList<qint64> citationIds;
    {
        platform::Cursor rows = content::connectionOf(m_globals, "Kelmo.MD_Feature_CitationC")
                                    .query(QStringLiteral("SELECT ID FROM FEA_CITATION ORDER BY ID"));
        while (rows.next())
            citationIds.append(readers::storedId(rows.value(0)));
    }
    for (qint64 citationId : std::as_const(citationIds)) {
        auto citation = std::make_shared<MD_Feature_Citation>();
        // Load reaches the database through the globals, so they are handed over first.
        citation->Inicialitzar(m_globals);
        citation->Load(citationId);
        m_items.append(citation);
    }
}

} // namespace kelmo
