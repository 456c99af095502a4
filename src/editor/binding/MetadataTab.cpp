#include "Commands.h"
#include "Loader.h"

namespace kelmo {

// Not bound yet: the tab stays as the window made it and the record as it was.
void Loader::refreshMetadata(frm_MD_Metadata &) { }

void Funcions_Metadata::MetUpdate(frm_MD_Metadata &, bool) { }

void Commands::connectMetadata(frm_MD_Metadata &) { }

} // namespace kelmo
