/*
 * Formats the what() text once, from the members, because the parameters have been moved from by
 * then.
 */
#include "RuntimeError.h"

namespace kelmo::platform {

RuntimeError::RuntimeError(long number, QString source, QString description)
    : m_number(number)
    , m_source(std::move(source))
    , m_description(std::move(description))
    , m_what(QStringLiteral("%1 (%2): %3").arg(m_source).arg(m_number).arg(m_description).toUtf8())
{
}

} // namespace kelmo::platform
