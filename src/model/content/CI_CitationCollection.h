#pragma once

#include "core/OwnedList.h"
#include "model/citation/CI_Citation.h"

#include <QList>

namespace kelmo {

// Citations tied to one row of an owner table through a link table (CITATION_ID and an owner
// column) whose names the caller gives. Positions are 1-based.
class CI_CitationCollection : public OwnedList<CI_Citation> {
public:
    // Stores every citation that has a title and links it to the owner row (the owner column is
    // left NULL for an owner of 0); a citation that is not stored gets no link row.
    void Gravar(const QString &nomTaula, const QString &nomCamp, qint64 nomCamp_id);
    // Appends the citations linked to the owner row.
    void Load(const QString &nomTaula, const QString &nomCamp, qint64 nomCamp_id);
    // Deletes the owner row's links, then every citation of the list.
    void Borrar(const QString &nomTaula, const QString &nomCamp, qint64 nomCamp_id);
    // Validates every citation, also after a failure, reporting in the message pop-up; true when
    // all pass (and for an empty list).
    bool Validar() const;
};

using CitationCollectionPtr = std::shared_ptr<CI_CitationCollection>;

} // namespace kelmo
