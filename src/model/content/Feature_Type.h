#pragma once

#include "Feature_AttributeCollection.h"

namespace kelmo {

// A feature type of a feature catalogue description with its attributes.
class Feature_Type {
public:
    GlobalsPtr globals;

    // Keeps the globals object and hands it to the attributes' collection; the attributes already
    // held stay.
    void Inicialitzar(const GlobalsPtr &var_globals);

    qint64 getId() const { return id; }
    QString getNodeKey() const { return nodeKey; }
    void setNodeKey(const QString &str) { nodeKey = str; }
    QString getTypeName() const { return typeName; }
    void setTypeName(const QString &str) { typeName = str; }
    QString getDefinition() const { return definition; }
    void setDefinition(const QString &str) { definition = str; }
    qint16 getIsAbstract() const { return isAbstract; }
    void setIsAbstract(qint16 b) { isAbstract = b; }
    FeatureAttributeCollectionPtr getFeatureAttributes();
    void setValues(qint64 ident, const QString &key, const QString &name, const QString &def);

    // Nothing changes when there is no such row.
    void Load(qint64 feaType_id);
    // Stores the type, when in use, under the feature catalogue description ID_FK with its
    // attributes; nothing at all for a type that is not in use.
    void Gravar(qint64 ID_FK);
    bool inUse() const;
    void Borrar();
    // Shows what is missing in the message pop-up.
    bool Validar() const;
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

private:
    qint64 id = 0;
    QString nodeKey;
    QString typeName;
    QString definition;
    qint16 isAbstract = 0;
    FeatureAttributeCollectionPtr featureAttributes;
};

using FeatureTypePtr = std::shared_ptr<Feature_Type>;

} // namespace kelmo
