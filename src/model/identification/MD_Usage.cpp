#include "MD_Usage.h"

namespace kelmo {

bool MD_Usage::setspecificUsage(const QString &str)
{
    specificUsage = str;
    return true;
}

bool MD_Usage::setusageDateTime(const QString &str)
{
    usageDateTime = str;
    return true;
}

bool MD_Usage::setuserDeterminedLimitations(const QString &str)
{
    userDeterminedLimitations = str;
    return true;
}

} // namespace kelmo
