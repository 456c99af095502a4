#include "Commands.h"
#include "Loader.h"

namespace kelmo {

// Not bound yet: the tab stays as the window made it and the record as it was.
void Loader::LoadContent(frm_MD_Metadata &) { }

void Funcions_Content::ContentUpdate(frm_MD_Metadata &) { }

void Commands::connectContent(frm_MD_Metadata &) { }

} // namespace kelmo
