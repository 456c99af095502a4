/*
 * Passes the globals on and writes the scope's level codes as nested XML. Without a level nothing
 * is written; otherwise the elements are filled first and then attached, inner before outer.
 */
#include "DQ_Scope.h"

#include "core/xml.h"

namespace kelmo {

void DQ_Scope::Inicialitzar(const GlobalsPtr &var_globals)
{
    globals = var_globals;
}

void DQ_Scope::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (level->Count() == 0)
        return;
    xml::Element scope = xml::newElement(pare, tagName);
    xml::Element inner = xml::newElement(scope, QStringLiteral("DQ_Scope"));
    level->fillXMLElement(inner, QStringLiteral("level"), QStringLiteral("MD_ScopeCode"));
    xml::appendElement(scope, inner);
    xml::appendElement(pare, scope);
}

} // namespace kelmo
