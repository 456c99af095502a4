#pragma once

class QMdiArea;
class QWidget;

namespace kelmo {

class frm_MD_Metadata;

namespace app {

// A new metaset, as the File menu and the metaset list start it: the open editor asked to close
// first (kept, nothing else happens), then a record preset in the interface language with one
// empty identification, completed in the mandatory-fields dialog (modal over owner; it has no
// cancel), then opened in the editor with the caption of a new metaset. The metaset list, when
// given, closes before the editor opens. Nothing is stored: the editor's save inserts the
// metaset. Answers the editor, null when it did not open; errors reach the caller.
frm_MD_Metadata *NouMetaset(QWidget *owner, QMdiArea *area, QWidget *metasetList);

} // namespace app
} // namespace kelmo
