#pragma once

#include <QList>

namespace kelmo {

// The order in which a record holds what a tick list chooses: what the record held and is still
// ticked keeps its place, so that a list only looked at leaves the record as it was; what is newly
// ticked follows in the list's order. Both come as keys (an id, a row); a key held twice is kept
// once.
template<typename Key> QList<Key> heldThenNewlyTicked(const QList<Key> &held, QList<Key> ticked)
{
    QList<Key> order;
    for (const Key &key : held) {
        if (ticked.removeOne(key))
            order.append(key);
    }
    return order + ticked;
}

} // namespace kelmo
