#pragma once

namespace kelmo {

class frm_MD_Metadata;

namespace Funcions_Identification {
// Shows the frame of one kind of the metadata constraints, 0 legal and any other index security,
// and sets the option pair to match. Only the controls change; the record follows at the next
// update, which makes a new sub-object of the kind the options show.
void activaTipusRestriccioMD(int index, frm_MD_Metadata &editor);
} // namespace Funcions_Identification

} // namespace kelmo
