/*
 * Answers the viewer check from a constant: 6 >= 5 holds.
 */
#include "comprovarIEversion.h"

namespace kelmo::comprovarIEversion {

long getIEVersion()
{
    return 6;
}

bool isIE5OrLater()
{
    return getIEVersion() >= 5;
}

} // namespace kelmo::comprovarIEversion
