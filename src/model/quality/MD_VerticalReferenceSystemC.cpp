#include "MD_VerticalReferenceSystemC.h"

#include "platform/RuntimeError.h"

namespace kelmo {

void MD_VerticalReferenceSystemC::Add(const ItemPtr &elem)
{
    elem->Inicialitzar(m_globals);
    m_items.append(elem);
}

void MD_VerticalReferenceSystemC::Remove(int Index)
{
    Item(Index);
    m_items.removeAt(Index - 1);
}

MD_VerticalReferenceSystemC::ItemPtr MD_VerticalReferenceSystemC::Item(int Index) const
{
    if (Index < 1 || Index > m_items.size())
        throw platform::RuntimeError(9, QStringLiteral("MD_VerticalReferenceSystemC"),
            QStringLiteral("No vertical reference system at position %1").arg(Index));
    return m_items[Index - 1];
}

QString MD_VerticalReferenceSystemC::getEpsgFromDesc(const QString &str)
{
    // The blank first choice of a list means that no system is given, not a code of blanks.
    if (str.trimmed().isEmpty())
        return {};
    for (const ItemPtr &item : std::as_const(m_items)) {
        if (item->getDescription() == str)
            return item->epsgCode;
    }
    return str;
}

QString MD_VerticalReferenceSystemC::getIndexFromEpsg(const QString &str) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->epsgCode == str)
            return QString::number(i + 1);
    }
    return QStringLiteral("0");
}

} // namespace kelmo
