#include "MD_PortrayalCatalogueReferenceC.h"

#include "platform/RuntimeError.h"

namespace kelmo {

namespace {

void checkPosition(int Index, qsizetype count)
{
    if (Index < 1 || Index > count)
        throw platform::RuntimeError(9, QStringLiteral("Kelmo.MD_PortrayalCatalogueReferenceC"),
            QStringLiteral("No portrayal catalogue reference at position %1").arg(Index));
}

} // namespace

void MD_PortrayalCatalogueReferenceC::Add(const PortrayalCatalogueReferencePtr &elem)
{
    elem->Inicialitzar(m_globals);
    m_items.append(elem);
}

void MD_PortrayalCatalogueReferenceC::Remove(int Index)
{
    checkPosition(Index, m_items.size());
    m_items.removeAt(Index - 1);
}

PortrayalCatalogueReferencePtr MD_PortrayalCatalogueReferenceC::Item(int Index) const
{
    checkPosition(Index, m_items.size());
    return m_items[Index - 1];
}

} // namespace kelmo
