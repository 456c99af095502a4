/*
 * Checks how a single feature type is written as XML and how it is validated, without saving or
 * loading. The fixture builds types and attributes in memory; fillXMLElement writes one under the
 * element name it is given, and the result is compared as text in which parentheses enclose child
 * elements and square brackets enclose character content. Validation is checked through its return
 * value and through the message it shows.
 */
#include "model/content/Feature_Type.h"

#include "ContentFixture.h"
#include "model/content/Feature_Attribute.h"

using namespace kelmo;

namespace {

class FeatureTypeTest : public test::ContentTest {
protected:
    // The flag is a number rather than a bool so that the cases can pass -1 and 2 as well as 0 and
    // 1.
    FeatureTypePtr type(const char *name, const char *definition, qint16 isAbstract)
    {
        auto t = std::make_shared<Feature_Type>();
        t->Inicialitzar(m_globals);
        t->setValues(0, QString(), QString::fromUtf8(name), QString::fromUtf8(definition));
        t->setIsAbstract(isAbstract);
        return t;
    }

    FeatureAttributePtr attribute(const char *member)
    {
        auto a = std::make_shared<Feature_Attribute>();
        a->setMemberName(QString::fromUtf8(member));
        // An empty name returns before the value type is set, so the attribute stays wholly blank
        // and serves as one that is not in use.
        if (a->getMemberName().isEmpty())
            return a;
        a->setValueType(QStringLiteral("Text"));
        return a;
    }
};

TEST_F(FeatureTypeTest, WritesItsChildrenStraightIntoTheFeatureTypesElement)
{
    // Gives the expected text for one attribute, each of which gets a carrierOfCharacteristics
    // element of its own. The value type is fixed to Text, as the attribute builder sets it.
    const auto carrier = [](const char *member) {
        return QStringLiteral("carrierOfCharacteristics(FC_FeatureAttribute(memberName(gco:LocalName[%1]) "
                              "valueType(gco:TypeName(aName(gco:CharacterString[Text])))))")
            .arg(QLatin1String(member));
    };
    // Returns the same shared type it was given, so that it can be used inside the table of cases.
    // The blank attribute stands between two real ones to show that skipping it keeps the order of
    // the others.
    const auto withAttributes = [this](FeatureTypePtr t) {
        t->getFeatureAttributes()->Add(attribute("nom"));
        t->getFeatureAttributes()->Add(attribute("")); // not in use: not written
        t->getFeatureAttributes()->Add(attribute("codi"));
        return t;
    };
    // Only the value 1 is written as true. An empty name or definition leaves its element out,
    // while isAbstract is present whenever the type is written. The flag alone does not put a type
    // in use: the last case sets it to 1 and still expects no output.
    const struct {
        const char *what;
        FeatureTypePtr t;
        QString expected;
    } cases[] = {
        {"abstract 1 is true", type("Riu", "Curs d'aigua", 1),
            QStringLiteral("featureTypes(typeName(gco:LocalName[Riu]) definition(gco:CharacterString[Curs d'aigua]) "
                           "isAbstract(gco:Boolean[true]))")},
        {"abstract 0 is false", type("Riu", "", 0),
            QStringLiteral("featureTypes(typeName(gco:LocalName[Riu]) isAbstract(gco:Boolean[false]))")},
        {"abstract -1 is false", type("Riu", "", -1),
            QStringLiteral("featureTypes(typeName(gco:LocalName[Riu]) isAbstract(gco:Boolean[false]))")},
        {"abstract 2 is false", type("Riu", "", 2),
            QStringLiteral("featureTypes(typeName(gco:LocalName[Riu]) isAbstract(gco:Boolean[false]))")},
        {"only a definition", type("", "Curs d'aigua", 0),
            QStringLiteral(
                "featureTypes(definition(gco:CharacterString[Curs d'aigua]) isAbstract(gco:Boolean[false]))")},
        {"attributes last, those in use only", withAttributes(type("Riu", "", 0)),
            QStringLiteral("featureTypes(typeName(gco:LocalName[Riu]) isAbstract(gco:Boolean[false]) ") + carrier("nom")
                + QLatin1Char(' ') + carrier("codi") + QLatin1Char(')')},
        {"nothing set: nothing written", type("", "", 1), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(writtenBy([&](auto &root) { c.t->fillXMLElement(root, QStringLiteral("featureTypes")); }), c.expected)
            << c.what;
}

TEST_F(FeatureTypeTest, ValidationWantsATypeName)
{
    EXPECT_TRUE(type("Riu", "", 0)->Validar());
    EXPECT_TRUE(m_dialogs->shown().isEmpty());

    // A definition is enough for the type to be written, but not for it to pass validation.
    EXPECT_FALSE(type("", "Curs d'aigua", 0)->Validar());
    // This has to stop the test when it fails, because first() below needs a list that is not
    // empty.
    ASSERT_EQ(m_dialogs->shown().size(), 1);
    EXPECT_EQ(m_dialogs->shown().first().text, QStringLiteral("Falta 'nom del tipus'"));
    EXPECT_EQ(m_dialogs->shown().first().seconds, 2);
    EXPECT_EQ(m_dialogs->shown().first().popupIcon, 2);
}

} // namespace
