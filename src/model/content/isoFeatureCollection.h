#pragma once

#include "isoFeature.h"

#include <QHash>
#include <QList>

namespace kelmo {

// Feature-list entries keyed by the identifier each had when it was added: positions 1 to Count,
// or the identifier's decimal text as key. An identifier is held once.
class isoFeatureCollection {
public:
    // Initialises the entry and appends it under its identifier; throws RuntimeError 457 when an
    // entry with that identifier is already held.
    void Add(const FeaturePtr &elem);
    // Throw RuntimeError 9 for a position outside the list, 5 for a key that is not held.
    void Remove(int Index);
    void Remove(const QString &Index);
    int Count() const { return int(m_items.size()); }
    FeaturePtr Item(int Index) const;
    FeaturePtr Item(const QString &Index) const;

    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    void RemoveAll();
    // Appends the entries the description selected, each with the attribute text of its selection.
    void Load(qint64 fetcatdesc_id);
    // Stores every entry as a selection of the description.
    void Gravar(qint64 fetcatdesc_id);
    // The first entry whose name in the metaset language is exactly name; none for the empty text.
    FeaturePtr getByName(const QString &name) const;

private:
    qsizetype positionOf(const QString &key) const;
    void removeAt(qsizetype position);

    GlobalsPtr m_globals;
    QList<FeaturePtr> m_items;
    // The id each entry was added with, and the position of each entry by that id, so that adding
    // the n entries of a feature list takes linear time, not quadratic.
    QList<qint64> m_keys;
    QHash<qint64, qsizetype> m_positions;
};

} // namespace kelmo
