/*
 * Holds the single process-wide set of values, built on first use.
 */
#include "Variables.h"

namespace kelmo {

Variables &variables()
{
    static Variables values;
    return values;
}

} // namespace kelmo
