#pragma once

#include <memory>

namespace kelmo {

class frm_MD_Metadata;

// The seam between the editor and the modules that fill its tabs from the record and write them
// back. The editor decides when; the binding does the work. Until a tab's binding exists its fill
// and its write-back do nothing.
class TabBinding {
public:
    virtual ~TabBinding() = default;
    // Fills tab 0 to 7 from the record, texts in the metaset language. Traps its own failures.
    virtual void LoadTab(int tab, frm_MD_Metadata &editor);
    // Writes tab 0 to 6 back into the record; for tab 0, takeLanguage also takes the record's
    // language from the language combo. Traps its own failures.
    virtual void update(int tab, frm_MD_Metadata &editor, bool takeLanguage);
};

// The binding every editor uses; tests put a recording one in its place.
TabBinding &tabBinding();
void setTabBinding(std::unique_ptr<TabBinding> binding);

} // namespace kelmo
