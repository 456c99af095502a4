#pragma once

#include "Feature_AttributeCollection.h"

#include <optional>

namespace kelmo {

// An attribute of a feature type, possibly characterised by further attributes of its own.
class Feature_Attribute {
public:
    GlobalsPtr globals;

    // Keeps the globals object and hands it to the nested attributes' collection; the attributes
    // already held stay.
    void Inicialitzar(const GlobalsPtr &var_globals);

    qint64 getId() const { return id; }
    QString getNodeKey() const { return nodeKey; }
    void setNodeKey(const QString &str) { nodeKey = str; }
    QString getMemberName() const { return memberName; }
    void setMemberName(const QString &str) { memberName = str; }
    QString getValueType() const { return valueType; }
    void setValueType(const QString &str) { valueType = str; }
    QString getDefinition() const { return definition; }
    void setDefinition(const QString &str) { definition = str; }
    // The bound as a whole number, or the empty text when it is not set.
    QString getCardinalityLower() const;
    QString getCardinalityUpper() const;
    // The empty text unsets the bound; otherwise the whole text must be a whole number. False,
    // with the bound unchanged, for any other text.
    bool setCardinalityLower(const QString &S);
    bool setCardinalityUpper(const QString &S);
    FeatureAttributeCollectionPtr getCharacterizedby();

    // Nothing changes when there is no such row.
    void Load(qint64 feaAtt_id);
    // Stores the attribute, when in use, under a new identifier with its nested attributes and
    // answers that identifier; answers 0 for an attribute that is not stored.
    qint64 Gravar();
    void Borrar();
    bool inUse() const;
    // Shows what is missing in the message pop-up.
    bool Validar() const;
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

private:
    qint64 id = 0;
    QString nodeKey;
    QString memberName;
    QString valueType;
    QString definition;
    std::optional<qint64> cardinalityLower;
    std::optional<qint64> cardinalityUpper;
    FeatureAttributeCollectionPtr characterizedBy;
};

} // namespace kelmo
