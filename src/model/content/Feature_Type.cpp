/*
 * Moves one feature type between memory, its FEA_TYPE row and its XML element. Its own columns are
 * handled here, while its attributes go through a collection tied to it by the TypeLinks table.
 * The type's id is the owner id of those links, so Load and Gravar set it before they call the
 * collection. Inicialitzar has to come before the database calls, as it supplies the connection.
 */
#include "Feature_Type.h"

#include "ContentSupport.h"
#include "core/LanguageTexts.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "platform/Dialogs.h"

namespace kelmo {

using platform::XmlElement;

void Feature_Type::Inicialitzar(const GlobalsPtr &var_globals)
{
    globals = var_globals;
    getFeatureAttributes()->Inicialitzar(var_globals);
}

FeatureAttributeCollectionPtr Feature_Type::getFeatureAttributes()
{
    if (!featureAttributes) {
        featureAttributes = std::make_shared<Feature_AttributeCollection>();
        featureAttributes->Inicialitzar(globals);
    }
    return featureAttributes;
}

// Sets the fields in memory only. isAbstract and the attributes keep their values, and a later
// Borrar acts on the row that ident names.
void Feature_Type::setValues(qint64 ident, const QString &key, const QString &name, const QString &def)
{
    id = ident;
    nodeKey = key;
    typeName = name;
    definition = def;
}

void Feature_Type::Load(qint64 feaType_id)
{
    {
        platform::Cursor row = content::connectionOf(globals, "Kelmo.Feature_Type")
                                   .query(QStringLiteral("SELECT * FROM FEA_TYPE WHERE ID = ?"), {feaType_id});
        // Without a row the method stops here, so the fields and attributes already held remain.
        if (!row.next())
            return;
        id = feaType_id;
        typeName = row.value(QStringLiteral("TYPENAME")).toString();
        definition = row.value(QStringLiteral("DEFINITION")).toString();
        // A missing value counts as 0.
        isAbstract = qint16(readers::storedInteger(row, QStringLiteral("ISABSTRACT")).value_or(0));
    }
    getFeatureAttributes()->Load(id, QString::fromLatin1(Feature_AttributeCollection::TypeLinks));
}

void Feature_Type::Gravar(qint64 ID_FK)
{
    if (!inUse())
        return;
    platform::Database &db = content::connectionOf(globals, "Kelmo.Feature_Type");
    // Each save inserts under a new id and forgets the previous one, so Borrar must run beforehand
    // if the old row is to go.
    id = globals->SelectMax(QStringLiteral("ID"), QStringLiteral("FEA_TYPE"));
    RvSqlBuilder builder;
    builder.SetTable(QStringLiteral("FEA_TYPE"));
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("FEA_CATALOG_ID"), ID_FK);
    builder.AddColumn(QStringLiteral("TYPENAME"), typeName);
    builder.AddColumn(QStringLiteral("DEFINITION"), definition);
    builder.AddColumn(QStringLiteral("ISABSTRACT"), isAbstract);
    builder.execute(db);
    // Needs the new id, which goes into LEFT_ID of each link row.
    getFeatureAttributes()->Gravar(id, QString::fromLatin1(Feature_AttributeCollection::TypeLinks));
}

bool Feature_Type::inUse() const
{
    // Unlike for an attribute, a definition alone is enough here: such a type is stored, although
    // Validar reports its missing name.
    return !typeName.isEmpty() || !definition.isEmpty() || (featureAttributes && featureAttributes->Count() > 0);
}

void Feature_Type::Borrar()
{
    // Goes first, so that the links and attributes are removed before the type they belong to.
    getFeatureAttributes()->Borrar(id, QString::fromLatin1(Feature_AttributeCollection::TypeLinks));
    content::connectionOf(globals, "Kelmo.Feature_Type")
        .execute(QStringLiteral("DELETE FROM FEA_TYPE WHERE ID = ?"), {id});
}

bool Feature_Type::Validar() const
{
    // Only the name is required; the attributes are not validated from here.
    if (!typeName.isEmpty())
        return true;
    platform::dialogs().popup(textosIdioma().Item(QStringLiteral("frm_Features.faltaTypeName")), 2, 2, false);
    return false;
}

void Feature_Type::fillXMLElement(const XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    XmlElement element = xml::newElement(pare, tagName);
    xml::addLocalName(element, QStringLiteral("typeName"), typeName);
    xml::addCharacterString(element, QStringLiteral("definition"), definition);
    xml::addBoolean(element, QStringLiteral("isAbstract"), isAbstract);
    // This method is const and cannot call getFeatureAttributes, which may create the collection,
    // so it tests the pointer instead.
    if (featureAttributes)
        featureAttributes->fillXMLElement(element, QStringLiteral("carrierOfCharacteristics"));
    xml::appendElement(pare, element);
}

} // namespace kelmo
