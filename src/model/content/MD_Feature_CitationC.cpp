#include "MD_Feature_CitationC.h"

#include "ContentSupport.h"
#include "core/Readers.h"
#include "platform/RuntimeError.h"

namespace kelmo {

namespace {

void checkPosition(int Index, qsizetype count)
{
    if (Index < 1 || Index > count)
        throw platform::RuntimeError(
            9, QStringLiteral("Kelmo.MD_Feature_CitationC"), QStringLiteral("No citation at position %1").arg(Index));
}

} // namespace

void MD_Feature_CitationC::Add(const FeatureCitationPtr &elem)
{
    elem->Inicialitzar(m_globals);
    m_items.append(elem);
}

void MD_Feature_CitationC::Remove(int Index)
{
    checkPosition(Index, m_items.size());
    m_items.removeAt(Index - 1);
}

FeatureCitationPtr MD_Feature_CitationC::Item(int Index) const
{
    checkPosition(Index, m_items.size());
    return m_items[Index - 1];
}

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
        citation->Inicialitzar(m_globals);
        citation->Load(citationId);
        m_items.append(citation);
    }
}

} // namespace kelmo
