#include "ComparisonKeys.h"

#include <QList>

namespace kelmo::comparisonkeys {

QString orEmpty(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

qint64 characterCount(const QString &text)
{
    return text.toUcs4().size();
}

QString caseFolded(const QString &text)
{
    QList<uint> characters = text.toUcs4();
    for (uint &c : characters)
        c = QChar::toCaseFolded(c);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()), characters.size());
}

} // namespace kelmo::comparisonkeys
