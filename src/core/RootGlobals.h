#pragma once

#include <memory>

namespace kelmo {

class isoVariablesGlobals;

// The globals object of the root object of the run. Code-list lookups by name, the hand-over of
// validation errors and the metaset language of multilingual texts read it, also when they work
// on a clone for another database. The root object sets it; an empty one reads as a fresh,
// uninitialised globals object.
std::shared_ptr<isoVariablesGlobals> objecteArrelGlobals();
void setObjecteArrelGlobals(std::shared_ptr<isoVariablesGlobals> globals);

} // namespace kelmo
