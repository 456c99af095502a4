#include "Commands.h"
#include "Loader.h"

namespace kelmo {

// Not bound yet: the tab stays as the window made it and the record as it was.
void Loader::LoadDistribution(frm_MD_Metadata &) { }

void Funcions_Distribution::DistUpdate(frm_MD_Metadata &) { }

void Commands::connectDistribution(frm_MD_Metadata &) { }

} // namespace kelmo
