#pragma once

#include "isoVariablesGlobals.h"
#include "platform/RuntimeError.h"

#include <QList>
#include <QString>
#include <memory>

namespace kelmo {

// The 1-based list of owned model objects behind the model's collections: `Add` hands the list's
// globals object to the item before appending it.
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
    void RemoveAll() { m_items.clear(); }
    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    const GlobalsPtr &globals() const { return m_globals; }

protected:
    // A new item read from the database, initialised with the list's globals object.
    ItemPtr newItem() const
    {
        auto item = std::make_shared<T>();
        item->Inicialitzar(m_globals);
        return item;
    }
    // Appends an item as it is, without handing it the globals object.
    void append(const ItemPtr &elem) { m_items.append(elem); }

    GlobalsPtr m_globals;
    QList<ItemPtr> m_items;

private:
    static constexpr long SubscriptOutOfRange = 9;

    void check(int Index) const
    {
        if (Index < 1 || Index > m_items.size())
            throw platform::RuntimeError(SubscriptOutOfRange, QStringLiteral("Kelmo.OwnedList"),
                QStringLiteral("No item at position %1").arg(Index));
    }
};

} // namespace kelmo
