#pragma once

#include "model/citation/CI_OnlineResourceCollection.h"

namespace kelmo {

class frm_MD_Metadata;

namespace Funcions_Distribution {

// Opens the online-resource dialog on the collection: with orToShow null the user may add a
// resource to it, otherwise the dialog edits orToShow in place and adds nothing. A resource
// added gets its row at the end of the distribution tab's list lst_D_OnLine: its linkage, or
// "[no linkage]". Traps its own failures.
void DAddOnlineResource(
    frm_MD_Metadata &editor, const OnlineResourceCollectionPtr &orCol, const OnlineResourcePtr &orToShow);

} // namespace Funcions_Distribution

} // namespace kelmo
