#pragma once

#include "MD_Full.h"
#include "SheetLoadProgress.h"
#include "core/OwnedList.h"

#include <QList>
#include <memory>

namespace kelmo {

// The sheets of one series metaset, positions 1 to Count; sheets marked deleted stay in the list
// until their deletion has been saved.
class MD_FullCollection : public OwnedList<MD_Full> {
public:
    bool FullsCarregats = false; // every row was read by the last Load
    bool CancelarCarrega = false; // set by the window's cancel command while a Load with progress runs

    // Appends the metaset's sheets, or only the sheet idFull when it is not 0. With a progress,
    // reports each sheet read and lets the window run its events; a cancel seen there empties the
    // list and leaves FullsCarregats false.
    void Load(qint64 ID_FK, qint64 idFull = 0, SheetLoadProgress *progressBar = nullptr);
    // Inserts every sheet not marked deleted under the metaset (a metaset stored as new).
    void Gravar(qint64 ID_FK);
    // Writes the marks: modified sheets updated, created ones inserted, deleted ones deleted. The
    // marks and the list change only in saveCommitted, once the caller's transaction has
    // committed, so that a save rolled back can be tried again.
    void ActualitzarBDD(qint64 fid);
    // Deletes every sheet row of the metaset and the description texts of the sheets held.
    void Borrar(qint64 ID_FK);
    // True when a sheet of the list (one marked deleted included) has exactly that identifier.
    bool IdentificadorUtilitzat(const QString &identifier) const;
    // True when some sheet not marked deleted is in use.
    bool inUse() const;
    // The number of stored sheets of the metaset, read from the database, not from the list.
    int storedCount(qint64 ID_FK) const;

    // After the save has committed: drops the sheets marked deleted and clears the other marks.
    void saveCommitted();

private:
    // The descriptions' texts in other languages of the sheets just read: of every sheet of the
    // metaset at once, or of the one sheet idFull.
    void loadDescriptions(const QList<FullPtr> &sheets, qint64 ID_FK, qint64 idFull);
};

using FullCollectionPtr = std::shared_ptr<MD_FullCollection>;

} // namespace kelmo
