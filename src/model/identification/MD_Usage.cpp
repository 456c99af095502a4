/*
 * Takes typed text into the fields of a usage: each setter passes it through typedText, and when
 * that yields no text it returns false and leaves the field's earlier value in place.
 */
#include "MD_Usage.h"

#include "core/TypedText.h"

namespace kelmo {

bool MD_Usage::setspecificUsage(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    specificUsage = *text;
    return true;
}

bool MD_Usage::setusageDateTime(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    usageDateTime = *text;
    return true;
}

bool MD_Usage::setuserDeterminedLimitations(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    userDeterminedLimitations = *text;
    return true;
}

} // namespace kelmo
