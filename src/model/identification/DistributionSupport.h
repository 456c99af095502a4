#pragma once

#include "ListSupport.h"
#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

// What the classes of a metaset's distribution share: their lists and the reading of stored
// identifiers and of the numbers a user types.
namespace kelmo::distribution {

// An identifier read from a row: the value when the column holds an integer, nothing for NULL or
// any other content, so that a damaged row is skipped rather than followed.
std::optional<qint64> storedId(const QVariant &value);

// A number read from a row; nothing for NULL or for content that is not a number.
std::optional<double> storedReal(const QVariant &value);

// The whole text, blanks around it aside, as one finite number with either "." or "," as its
// decimal sign and no group separators. The empty text is a number not given. Answers false, and
// leaves value as it was, for any other text.
bool readReal(const QString &text, std::optional<double> &value);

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
