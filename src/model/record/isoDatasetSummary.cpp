/*
 * Turns the stored fields of a summary into display text, with an empty level name for a scope
 * code not numeric.
 */
#include "isoDatasetSummary.h"

namespace kelmo {

QString isoDatasetSummary::levelText(const QHash<int, QString> &levelTexts) const
{
    bool numeric = false;
    const int scope = scopeCode.trimmed().toInt(&numeric);
    return numeric ? levelTexts.value(scope) : QString();
}

QString isoDatasetSummary::getSummary() const
{
    return QString::number(fileIdentifier) + QStringLiteral(" --- ") + title;
}

} // namespace kelmo
