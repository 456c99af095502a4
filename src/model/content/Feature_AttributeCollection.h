#pragma once

#include "FeatureKeyedList.h"
#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

namespace kelmo {

class Feature_Attribute;
using FeatureAttributePtr = std::shared_ptr<Feature_Attribute>;

// The attributes of a feature type, or the nested attributes of an attribute, kept through a
// link table (LEFT_ID: the owner, RIGHT_ID: the attribute). Positions are 1-based; an item is
// also found by its node key.
class Feature_AttributeCollection {
public:
    // Initialises the attribute with the collection's globals object and appends it under its
    // node key (without a key when it has none).
    void Add(const FeatureAttributePtr &elem);
    void Remove(int Index);
    void Remove(const QString &Index);
    int Count() const { return m_items.count(); }
    // Nothing, after logging, when no item is at the position or has the key.
    FeatureAttributePtr Item(int Index) const;
    FeatureAttributePtr Item(const QString &Index) const;

    // Keeps the globals object and hands it to the items held, so that items built before they
    // reached the collection can be stored; their content stays.
    void Inicialitzar(const GlobalsPtr &var_globals);
    // Appends, without keys, the attributes linked to the owner left_id in the link table.
    void Load(qint64 left_id, const QString &nomTaulaNM);
    // Stores every attribute in use and links it to the owner; an attribute that is not stored
    // gets no link row.
    void Gravar(qint64 left_id, const QString &nomTaulaNM);
    // Deletes the owner's link rows, then every attribute held with its nested attributes.
    void Borrar(qint64 left_id, const QString &nomTaulaNM);
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

    // The two link tables.
    static constexpr const char *TypeLinks = "FEA_TYPE_ATTRIBUTE";
    static constexpr const char *CharacterizedByLinks = "FEA_ATTRIBUTE_CHARACTERIZEDBY";

private:
    GlobalsPtr m_globals;
    content::FeatureKeyedList<Feature_Attribute> m_items {QStringLiteral("Feature_AttributeCollection")};
};

using FeatureAttributeCollectionPtr = std::shared_ptr<Feature_AttributeCollection>;

} // namespace kelmo
