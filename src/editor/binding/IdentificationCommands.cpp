#include "Commands.h"

namespace kelmo {

void Commands::connectIdentification(frm_MD_Metadata &) { }

} // namespace kelmo
