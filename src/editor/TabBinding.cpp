/*
 * Forwards a tab's fill and write-back to the loader module under an error trap, and keeps the one
 * replaceable binding that the editors share.
 */
#include "TabBinding.h"

#include "binding/Loader.h"
#include "core/ErrorTrap.h"

namespace kelmo {

void TabBinding::LoadTab(int tab, frm_MD_Metadata &editor)
{
    trapErrors("Loader.LoadTab()", [&] { Loader::LoadTab(tab, editor); });
}

void TabBinding::update(int tab, frm_MD_Metadata &editor, bool takeLanguage)
{
    trapErrors("frm_MD_Metadata.update()", [&] { updateTab(tab, editor, takeLanguage); });
}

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
    // Null brings back the default, so tabBinding() can dereference unchecked; references taken
    // earlier become invalid.
    binding() = replacement ? std::move(replacement) : std::make_unique<TabBinding>();
}

} // namespace kelmo
