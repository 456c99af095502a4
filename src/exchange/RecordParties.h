#pragma once

#include <functional>

namespace kelmo {

class CI_ResponsibleParty;
class md_metadata;

// Calls visit for every party of the record that stands for a directory entry: the metadata
// contact, the cited parties of every stored citation, the points of contact, the processors of the
// process steps and the distributors' contacts. The imports re-point each to their own database.
void forEachParty(md_metadata &record, const std::function<void(CI_ResponsibleParty &)> &visit);

} // namespace kelmo
