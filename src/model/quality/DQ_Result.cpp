/*
 * Hands the shared globals to the wrapped conformance result, reports whether it has an
 * explanation or a specification, and clones it into a new wrapper with the same globals.
 */
#include "DQ_Result.h"

namespace kelmo {

void DQ_Result::Inicialitzar(const GlobalsPtr &var_globals)
{
    globals = var_globals;
    confResult->Inicialitzar(globals);
}

bool DQ_Result::inUse() const
{
    return !confResult->explanation->getTXT().isEmpty() || confResult->specification->inUse();
}

ResultPtr DQ_Result::Clone() const
{
    auto copy = std::make_shared<DQ_Result>();
    copy->globals = globals;
    copy->confResult = confResult->Clone();
    return copy;
}

} // namespace kelmo
