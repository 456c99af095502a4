#pragma once

#include "core/isoVariablesGlobals.h"
#include "platform/RuntimeError.h"
#include "platform/XmlDocument.h"

#include <QList>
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

// An ordered list of owned model objects, with 1-based positions. Add hands the list's globals
// object to the item.
template<class T> class OwnedList {
public:
    using ItemPtr = std::shared_ptr<T>;

    void Add(const ItemPtr &elem)
    {
        elem->Inicialitzar(m_globals);
        m_items.append(elem);
    }
    // Throws RuntimeError 9 for a position outside the list.
    void Remove(int Index)
    {
        check(Index);
        m_items.removeAt(Index - 1);
    }
    int Count() const { return int(m_items.size()); }
    // Throws RuntimeError 9 for a position outside the list.
    ItemPtr Item(int Index) const
    {
        check(Index);
        return m_items[Index - 1];
    }
    const QList<ItemPtr> &items() const { return m_items; }

    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    const GlobalsPtr &globals() const { return m_globals; }

    bool inUse() const
    {
        bool used = false;
        for (const ItemPtr &item : m_items)
            used = item->inUse() || used;
        return used;
    }

    // Every item is validated, so that every failed rule is reported.
    bool Validar()
    {
        if (!inUse())
            return true;
        bool valid = true;
        for (const ItemPtr &item : m_items)
            valid = item->Validar() && valid;
        return valid;
    }

    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
    {
        for (const ItemPtr &item : m_items)
            item->fillXMLElement(pare, tagName);
    }

protected:
    void append(const ItemPtr &elem) { m_items.append(elem); }

    GlobalsPtr m_globals;

private:
    void check(int Index) const
    {
        if (Index < 1 || Index > m_items.size())
            throw platform::RuntimeError(
                9, QStringLiteral("Kelmo.OwnedList"), QStringLiteral("No item at position %1").arg(Index));
    }

    QList<ItemPtr> m_items;
};

} // namespace kelmo::distribution
