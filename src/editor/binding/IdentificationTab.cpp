#include "Commands.h"
#include "Loader.h"

namespace kelmo {

// Not bound yet: the tab stays as the window made it and the record as it was.
void Loader::LoadIdentification(frm_MD_Metadata &) { }

void Funcions_Identification::IdUpdate(frm_MD_Metadata &) { }

void Commands::connectIdentification(frm_MD_Metadata &) { }

} // namespace kelmo
