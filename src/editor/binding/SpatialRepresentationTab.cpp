#include "Commands.h"
#include "Loader.h"

namespace kelmo {

// Not bound yet: the tab stays as the window made it and the record as it was.
void Loader::LoadSpatialRepresentation(frm_MD_Metadata &) { }

void Funcions_SpatialRepresentation::SRUpdate(frm_MD_Metadata &) { }

void Commands::connectSpatialRepresentation(frm_MD_Metadata &) { }

} // namespace kelmo
