#pragma once

#include "CI_OnlineResource.h"
#include "core/OwnedList.h"

#include <QList>

namespace kelmo {

// The online resources of a digital transfer option, 1-based, linked to their owner through
// CI_ONMD_DIGITALTRANSFEROPTIONS.
class CI_OnlineResourceCollection : public OwnedList<CI_OnlineResource> {
public:
    // Appends the resources linked to the transfer option, in the order they were linked.
    void Load(qint64 digtransops_id);
    // Inserts each resource in use and its link row.
    void Gravar(qint64 ID_FK);
    // Deletes the owner's link rows and the rows of the resources held.
    void Borrar(qint64 ID_FK);
    // Validates every resource, also after a failure.
    bool Validar(bool isMsgBox, const QString &const_del_camp);
    bool inUse() const;
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

    // Copies of the resources, with the same globals object.
    std::shared_ptr<CI_OnlineResourceCollection> Clone() const;
};

using OnlineResourceCollectionPtr = std::shared_ptr<CI_OnlineResourceCollection>;

} // namespace kelmo
