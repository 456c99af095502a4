#pragma once

#include "core/OwnedList.h"
#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <QString>
#include <memory>

// What the collections of a metaset's distribution share.
namespace kelmo::distribution {

// The shared owned list, with what the distribution's collections add to it: being in use,
// validation and writing of every item.
template<class T> class OwnedList : public kelmo::OwnedList<T> {
public:
    using ItemPtr = typename kelmo::OwnedList<T>::ItemPtr;

    bool inUse() const
    {
        bool used = false;
        for (const ItemPtr &item : this->m_items)
            used = item->inUse() || used;
        return used;
    }

    // Every item is validated, so that every failed rule is reported.
    bool Validar()
    {
        if (!inUse())
            return true;
        bool valid = true;
        for (const ItemPtr &item : this->m_items)
            valid = item->Validar() && valid;
        return valid;
    }

    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
    {
        for (const ItemPtr &item : this->m_items)
            item->fillXMLElement(pare, tagName);
    }
};

} // namespace kelmo::distribution
