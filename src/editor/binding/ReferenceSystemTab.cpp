#include "Commands.h"
#include "Loader.h"

namespace kelmo {

// Not bound yet: the tab stays as the window made it and the record as it was.
void Loader::LoadReferenceSystem(frm_MD_Metadata &) { }

void Funcions_ReferenceSystem::RSUpdate(frm_MD_Metadata &) { }

void Commands::connectReferenceSystem(frm_MD_Metadata &) { }

} // namespace kelmo
