#pragma once

#include "Feature_Type.h"

namespace kelmo {

// The feature types of a feature catalogue description. Positions are 1-based; an item is also
// found by its node key.
class Feature_TypeCollection {
public:
    // Initialises the type with the collection's globals object and appends it under its node
    // key (without a key when it has none).
    void Add(const FeatureTypePtr &elem);
    void Remove(int Index);
    void Remove(const QString &Index);
    int Count() const { return m_items.count(); }
    // Nothing, after logging, when no item is at the position or has the key.
    FeatureTypePtr Item(int Index) const;
    FeatureTypePtr Item(const QString &Index) const;

    // Keeps the globals object and hands it to the items held, so that items built before they
    // reached the collection can be stored; their content stays.
    void Inicialitzar(const GlobalsPtr &var_globals);
    // Appends, without keys, the stored types of the description with their attributes. A failure
    // is logged and raised, and leaves the collection as it was: a catalogue read in part must
    // never pass for the whole one.
    void Load(qint64 feaCatalog_id);
    void Gravar(qint64 ID_FK);
    // Deletes the types held, with their attributes; the argument is not used.
    void Borrar(qint64 feaCatalog_id);
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

private:
    GlobalsPtr m_globals;
    content::FeatureKeyedList<Feature_Type> m_items {QStringLiteral("Feature_TypeCollection")};
};

using FeatureTypeCollectionPtr = std::shared_ptr<Feature_TypeCollection>;

} // namespace kelmo
