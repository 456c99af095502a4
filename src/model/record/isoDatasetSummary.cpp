#include "isoDatasetSummary.h"

namespace kelmo {

QString isoDatasetSummary::getSummary() const
{
    return QString::number(fileIdentifier) + QStringLiteral(" --- ") + title;
}

} // namespace kelmo
