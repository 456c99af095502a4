#include "MD_VerticalReferenceSystemC.h"

#include "platform/RuntimeError.h"

namespace kelmo {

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
