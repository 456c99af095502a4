#pragma once

#include "md_metadata.h"

#include <memory>

namespace kelmo {

// The owner of one open metaset: the record, the globals object that it and its parts read (with
// the context's metaset and export languages, the languages its texts use, its validation errors
// and its XML ids) and its change flag. The editor, the export and the metaset list each hold one
// of their own, so that what one of them loads, exports or filters never changes what another
// shows; the connection, the code lists and the installation are shared with the program's
// globals object.
class EditContext {
public:
    explicit EditContext(const GlobalsPtr &shared);

    const GlobalsPtr &globals() const { return m_globals; }

    MetadataPtr dataset; // the open record; empty until one is made or loaded
    bool metasetModificat = false;

    // Replaces the record by a new, initialised one.
    md_metadata &NouDataset();
    // Replaces the record by the stored metaset, read as md_metadata::Load reads it; its language
    // becomes the context's metaset language. A failure leaves the record and the languages as
    // they were.
    md_metadata &Load(qint64 fileIdentifier, qint64 idFull = 0, bool CarregarTotsFulls = false);

private:
    GlobalsPtr m_globals;
};

} // namespace kelmo
