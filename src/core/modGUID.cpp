/*
 * Hands out new GUIDs, leaving their making to the platform layer.
 */
#include "modGUID.h"

#include "platform/System.h"

namespace kelmo::modGUID {

QString CreateGUID()
{
    return platform::newGuid();
}

} // namespace kelmo::modGUID
