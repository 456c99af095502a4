/*
 * Joins description and code for display: "Mean height" and "5714" give "Mean height, EPSG:5714".
 */
#include "MD_VerticalReferenceSystem.h"

namespace kelmo {

QString MD_VerticalReferenceSystem::getDescription()
{
    interfaceDesc = description + QStringLiteral(", EPSG:") + epsgCode;
    return interfaceDesc;
}

} // namespace kelmo
