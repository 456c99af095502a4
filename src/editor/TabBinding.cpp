#include "TabBinding.h"

namespace kelmo {

void TabBinding::LoadTab(int, frm_MD_Metadata &) { }

void TabBinding::update(int, frm_MD_Metadata &, bool) { }

namespace {

std::unique_ptr<TabBinding> &binding()
{
    static std::unique_ptr<TabBinding> instance = std::make_unique<TabBinding>();
    return instance;
}

} // namespace

TabBinding &tabBinding()
{
    return *binding();
}

void setTabBinding(std::unique_ptr<TabBinding> replacement)
{
    binding() = replacement ? std::move(replacement) : std::make_unique<TabBinding>();
}

} // namespace kelmo
