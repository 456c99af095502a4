#pragma once

#include "MD_ReferenceSystem.h"
#include "core/OwnedList.h"

#include <QList>
#include <memory>

namespace kelmo {

// An ordered, 1-based list of catalogue entries: the reference systems of one metaset, which it
// links to the metaset, or the whole catalogue.
class MD_ReferenceSystemCollection : public OwnedList<MD_ReferenceSystem> {
public:
    // Links the metaset to every stored entry of the list; the catalogue itself is not written.
    void Gravar(qint64 ID_FK);
    // Appends the entries the metaset is linked to; a link to an entry that is no longer in the
    // catalogue is passed over.
    void Load(qint64 ID_FK);
    // Validates every entry; true when all are valid.
    bool Validar();
    // Deletes the metaset's links; the catalogue keeps its entries.
    void Borrar(qint64 fileIdent);
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
};

} // namespace kelmo
