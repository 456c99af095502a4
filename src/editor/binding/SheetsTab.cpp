#include "Commands.h"
#include "Loader.h"

namespace kelmo {

// Not bound yet: the tab stays as the window made it and the record as it was.
void Loader::LoadFulls(frm_MD_Metadata &) { }

void Commands::connectSheets(frm_MD_Metadata &) { }

} // namespace kelmo
