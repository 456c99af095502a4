#pragma once

#include "IdentificationSupport.h"
#include "MD_Usage.h"

namespace kelmo {

// A list of resource usages held in memory.
class MD_UsageCollection : public identification::ConnectedList<MD_Usage> { };

} // namespace kelmo
