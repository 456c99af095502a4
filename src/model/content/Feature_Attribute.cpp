/*
 * Moves one feature attribute between memory, its FEA_ATTRIBUTE row and its XML element. Load,
 * Gravar and Borrar handle the row here and pass the nested attributes to their collection, which
 * calls the same method on each of them, so one call runs down the whole tree. inUse decides
 * whether an attribute is stored or exported at all. The globals object must be set before any of
 * the database calls, because the connection comes from it.
 */
#include "Feature_Attribute.h"

#include "ContentSupport.h"
#include "core/LanguageTexts.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "platform/Dialogs.h"

#include <limits>

namespace kelmo {

using platform::XmlElement;

namespace {

// <tagName><gco:Integer>text</gco:Integer></tagName>, the value element also when the text is empty.
void addInteger(const XmlElement &parent, const QString &tagName, const QString &text)
{
    XmlElement property = xml::addEmptyElement(parent, tagName);
    xml::appendElement(property, xml::newElement(property, QStringLiteral("gco:Integer"), text));
}

} // namespace

void Feature_Attribute::Inicialitzar(const GlobalsPtr &var_globals)
{
    globals = var_globals;
    // Creates the collection when there is none yet. A new collection is empty, so the descent
    // through nested attributes ends there.
    getCharacterizedby()->Inicialitzar(var_globals);
}

QString Feature_Attribute::getCardinalityLower() const
{
    return readers::userText(cardinalityLower);
}

QString Feature_Attribute::getCardinalityUpper() const
{
    return readers::userText(cardinalityUpper);
}

bool Feature_Attribute::setCardinalityLower(const QString &S)
{
    // The limits are the full range of qint64, negative numbers included. "5" sets the bound to 5,
    // the empty text unsets it, and "abc" returns false and leaves it as it was.
    return readers::typedInteger(
        S, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), cardinalityLower);
}

bool Feature_Attribute::setCardinalityUpper(const QString &S)
{
    return readers::typedInteger(
        S, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), cardinalityUpper);
}

FeatureAttributeCollectionPtr Feature_Attribute::getCharacterizedby()
{
    // Made on first use with the globals object held at that moment; Inicialitzar passes on a
    // later one.
    if (!characterizedBy) {
        characterizedBy = std::make_shared<Feature_AttributeCollection>();
        characterizedBy->Inicialitzar(globals);
    }
    return characterizedBy;
}

void Feature_Attribute::Load(qint64 feaAtt_id)
{
    {
        // The block closes the cursor before the nested attributes are loaded. Otherwise one
        // cursor would stay open for each level of nesting.
        platform::Cursor row = content::connectionOf(globals, "Kelmo.Feature_Attribute")
                                   .query(QStringLiteral("SELECT * FROM FEA_ATTRIBUTE WHERE ID = ?"), {feaAtt_id});
        if (!row.next())
            return;
        id = feaAtt_id;
        memberName = row.value(QStringLiteral("MEMBERNAME")).toString();
        valueType = row.value(QStringLiteral("VALUETYPE")).toString();
        definition = row.value(QStringLiteral("DEFINITION")).toString();
        // The bounds are optionals, so a bound of 0 stays distinct from no bound.
        cardinalityLower = readers::storedInteger(row.value(QStringLiteral("CARDINALITYLOWER")));
        cardinalityUpper = readers::storedInteger(row.value(QStringLiteral("CARDINALITYUPPER")));
    }
    getCharacterizedby()->Load(id, QString::fromLatin1(Feature_AttributeCollection::CharacterizedByLinks));
}

qint64 Feature_Attribute::Gravar()
{
    // The 0 tells Feature_AttributeCollection::Gravar to write no link row.
    if (!inUse())
        return 0;
    platform::Database &db = content::connectionOf(globals, "Kelmo.Feature_Attribute");
    // Every save inserts a row under a new id, which replaces the old one in memory. To replace a
    // stored attribute, call Borrar first, while id still names the old row.
    id = globals->SelectMax(QStringLiteral("ID"), QStringLiteral("FEA_ATTRIBUTE"));
    RvSqlBuilder builder;
    builder.SetTable(QStringLiteral("FEA_ATTRIBUTE"));
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("MEMBERNAME"), memberName);
    builder.AddColumn(QStringLiteral("VALUETYPE"), valueType);
    builder.AddColumn(QStringLiteral("DEFINITION"), definition);
    builder.AddColumn(QStringLiteral("CARDINALITYLOWER"), cardinalityLower);
    builder.AddColumn(QStringLiteral("CARDINALITYUPPER"), cardinalityUpper);
    builder.execute(db);
    // Comes after the id is assigned, because the nested link rows carry it as LEFT_ID.
    getCharacterizedby()->Gravar(id, QString::fromLatin1(Feature_AttributeCollection::CharacterizedByLinks));
    return id;
}

void Feature_Attribute::Borrar()
{
    // Link rows and nested attributes go first, while id still leads to them, and the attribute's
    // own row goes last.
    getCharacterizedby()->Borrar(id, QString::fromLatin1(Feature_AttributeCollection::CharacterizedByLinks));
    content::connectionOf(globals, "Kelmo.Feature_Attribute")
        .execute(QStringLiteral("DELETE FROM FEA_ATTRIBUTE WHERE ID = ?"), {id});
}

bool Feature_Attribute::inUse() const
{
    // A definition or a bound alone does not count, so an attribute with nothing else is neither
    // stored nor exported.
    return !memberName.isEmpty() || !valueType.isEmpty() || (characterizedBy && characterizedBy->Count() > 0);
}

bool Feature_Attribute::Validar() const
{
    // Gathers both messages so that one pop-up shows everything missing. Nested attributes are not
    // checked here.
    QString missing;
    if (memberName.isEmpty())
        missing += QStringLiteral("- ") + textosIdioma().Item(QStringLiteral("frm_Features.faltaMemberName"))
            + QLatin1Char('\n');
    if (valueType.isEmpty())
        missing += QStringLiteral("- ") + textosIdioma().Item(QStringLiteral("frm_Features.faltaValueType"))
            + QLatin1Char('\n');
    if (missing.isEmpty())
        return true;
    platform::dialogs().popup(missing, 3, 1, false);
    return false;
}

void Feature_Attribute::fillXMLElement(const XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    XmlElement carrier = xml::newElement(pare, tagName);
    XmlElement attribute = xml::addEmptyElement(carrier, QStringLiteral("FC_FeatureAttribute"));
    xml::addLocalName(attribute, QStringLiteral("memberName"), memberName);
    xml::addCharacterString(attribute, QStringLiteral("definition"), definition);
    // The lower bound alone decides whether a cardinality is written. With lower 1 and no upper
    // bound, the upper element is still written, around an empty gco:Integer.
    if (cardinalityLower) {
        XmlElement cardinality = xml::addEmptyElement(attribute, QStringLiteral("cardinality"));
        XmlElement multiplicity = xml::addEmptyElement(cardinality, QStringLiteral("gco:Multiplicity"));
        XmlElement range = xml::addEmptyElement(multiplicity, QStringLiteral("range"));
        XmlElement bounds = xml::addEmptyElement(range, QStringLiteral("gco:MultiplicityRange"));
        addInteger(bounds, QStringLiteral("upper"), getCardinalityUpper());
        addInteger(bounds, QStringLiteral("lower"), getCardinalityLower());
    }
    XmlElement valueTypeElement = xml::addEmptyElement(attribute, QStringLiteral("valueType"));
    XmlElement typeName = xml::addEmptyElement(valueTypeElement, QStringLiteral("gco:TypeName"));
    xml::addCharacterString(typeName, QStringLiteral("aName"), valueType);
    xml::appendElement(pare, carrier);
}

} // namespace kelmo
