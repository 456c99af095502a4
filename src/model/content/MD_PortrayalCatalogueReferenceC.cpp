#include "MD_PortrayalCatalogueReferenceC.h"

#include "platform/RuntimeError.h"

namespace kelmo {

} // namespace kelmo
