#include "Commands.h"
#include "Loader.h"

namespace kelmo {

// Not bound yet: the tab stays as the window made it and the record as it was.
void Loader::LoadQuality(frm_MD_Metadata &) { }

void Funcions_DataQuality::DQUpdate(frm_MD_Metadata &) { }

void Commands::connectQuality(frm_MD_Metadata &) { }

} // namespace kelmo
