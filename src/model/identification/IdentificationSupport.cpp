/*
 * Creates the element, marks it with its nil attribute and only then appends it, so callers have
 * nothing left to append.
 */
#include "IdentificationSupport.h"

#include "core/xml.h"

namespace kelmo::identification {

void addMissing(const platform::XmlElement &parent, const QString &tagName)
{
    platform::XmlElement element = xml::newElement(parent, tagName);
    xml::addAttribute(element, QStringLiteral("gco:nilReason"), QStringLiteral("missing"));
    xml::appendElement(parent, element);
}

} // namespace kelmo::identification
