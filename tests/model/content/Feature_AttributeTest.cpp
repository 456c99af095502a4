/*
 * Exercises a feature attribute from its setters to XML, validation and storage. Member name,
 * value type and nested attributes decide whether it is in use, and an attribute not in use is
 * neither written nor stored. Cardinality bounds arrive as text and are checked by their setters,
 * and the lower one decides whether a cardinality is written. Validation reports missing names
 * through the scripted dialogs instead of a return text.
 */
#include "model/content/Feature_Attribute.h"

#include "ContentFixture.h"

using namespace kelmo;

namespace {

class FeatureAttributeTest : public test::ContentTest {
protected:
    // The bounds go through setters that can refuse a text, so a mistyped bound in a test table is
    // reported here and not as a puzzling difference later. An empty text is accepted and means no
    // bound.
    FeatureAttributePtr attribute(const char *member, const char *valueType, const char *lower = "",
        const char *upper = "", const char *definition = "")
    {
        auto a = std::make_shared<Feature_Attribute>();
        a->Inicialitzar(m_globals);
        a->setMemberName(QString::fromUtf8(member));
        a->setValueType(QString::fromUtf8(valueType));
        a->setDefinition(QString::fromUtf8(definition));
        EXPECT_TRUE(a->setCardinalityLower(QString::fromLatin1(lower)));
        EXPECT_TRUE(a->setCardinalityUpper(QString::fromLatin1(upper)));
        return a;
    }
};

TEST_F(FeatureAttributeTest, CardinalityTextsAreRoundedToWholeNumbersOrNothing)
{
    // Both bounds start at 9, so a refused text is recognised by the 9 that remains, while an
    // accepted empty text clears the bound. Surrounding blanks are ignored, but 12abc is refused
    // as a whole and not read as 12.
    const struct {
        const char *text;
        bool accepted;
        const char *reads; // after starting from "9"
    } cases[] = {
        {"", true, ""},
        {"5", true, "5"},
        {"-1", true, "-1"},
        {"0", true, "0"},
        {" 7 ", true, "7"},
        {"12abc", false, "9"},
        {"2.5", true, "2"},
        {"2.5", true, "2"},
        {"tres", false, "9"},
    };
    for (const auto &c : cases) {
        Feature_Attribute a;
        ASSERT_TRUE(a.setCardinalityLower(QStringLiteral("9")));
        ASSERT_TRUE(a.setCardinalityUpper(QStringLiteral("9")));
        EXPECT_EQ(a.setCardinalityLower(QString::fromLatin1(c.text)), c.accepted) << c.text;
        EXPECT_EQ(a.setCardinalityUpper(QString::fromLatin1(c.text)), c.accepted) << c.text;
        EXPECT_EQ(a.getCardinalityLower(), QLatin1String(c.reads)) << c.text;
        EXPECT_EQ(a.getCardinalityUpper(), QLatin1String(c.reads)) << c.text;
    }
}

TEST_F(FeatureAttributeTest, WritesTheCarrierWithCardinalityOnlyWhenTheLowerBoundIsSet)
{
    // The expected texts follow the form of outline(): name(children) for an element with
    // children, name[text] for one with text, and the bare name for an empty element.
    const QString valueType = QStringLiteral("valueType(gco:TypeName(aName(gco:CharacterString[Real])))");
    const auto carrier = [](const QString &inside) {
        return QStringLiteral("carrierOfCharacteristics(FC_FeatureAttribute(") + inside + QStringLiteral("))");
    };
    // The upper bound is written before the lower one. Without an upper bound its gco:Integer
    // element is still there but empty, so range({}, "2") gives upper(gco:Integer)
    // lower(gco:Integer[2]).
    const auto range = [](const QString &upper, const QString &lower) {
        return QStringLiteral("cardinality(gco:Multiplicity(range(gco:MultiplicityRange(upper(gco:Integer%1) "
                              "lower(gco:Integer%2)))))")
            .arg(upper.isEmpty() ? QString() : QLatin1Char('[') + upper + QLatin1Char(']'),
                QLatin1Char('[') + lower + QLatin1Char(']'));
    };
    // A cardinality depends on whether the lower bound has a text, not on its value: 0 and -1 both
    // produce one, whereas an upper bound of 5 alone produces none. A missing value type still
    // leaves an empty gco:TypeName in place. A definition with both bounds is not enough to put
    // the attribute in use, so that case expects no output at all.
    const struct {
        const char *what;
        FeatureAttributePtr a;
        QString expected;
    } cases[] = {
        {"lower without upper: an empty upper first", attribute("alt", "Real", "2"),
            carrier(
                QStringLiteral("memberName(gco:LocalName[alt]) ") + range({}, QStringLiteral("2")) + ' ' + valueType)},
        {"upper without lower: no cardinality", attribute("alt", "Real", "", "5"),
            carrier(QStringLiteral("memberName(gco:LocalName[alt]) ") + valueType)},
        {"both bounds, negative lower", attribute("alt", "Real", "-1", "3"),
            carrier(QStringLiteral("memberName(gco:LocalName[alt]) ") + range(QStringLiteral("3"), QStringLiteral("-1"))
                + ' ' + valueType)},
        {"a lower bound of 0 is a bound", attribute("alt", "Real", "0", "1"),
            carrier(QStringLiteral("memberName(gco:LocalName[alt]) ") + range(QStringLiteral("1"), QStringLiteral("0"))
                + ' ' + valueType)},
        {"definition after the member name", attribute("alt", "Real", "", "", "Altitud"),
            carrier(QStringLiteral("memberName(gco:LocalName[alt]) definition(gco:CharacterString[Altitud]) ")
                + valueType)},
        {"no value type: an empty type name", attribute("alt", ""),
            carrier(QStringLiteral("memberName(gco:LocalName[alt]) valueType(gco:TypeName)"))},
        {"only a definition and bounds: not in use", attribute("", "", "1", "2", "Altitud"), QString()},
    };
    // writtenBy() starts a new document for each case, so earlier carriers do not pile up in the
    // outline.
    for (const auto &c : cases)
        EXPECT_EQ(writtenBy([&](auto &root) { c.a->fillXMLElement(root, QStringLiteral("carrierOfCharacteristics")); }),
            c.expected)
            << c.what;

    // Nested attributes make an attribute in use but are written at no depth.
    auto outer = attribute("", "");
    // The outer attribute has neither name nor value type, so it is in use through its nested
    // attribute alone. The output then holds just the empty type name of the outer one, with no
    // trace of inner.
    outer->getCharacterizedby()->Add(attribute("inner", "Text"));
    EXPECT_EQ(writtenBy([&](auto &root) { outer->fillXMLElement(root, QStringLiteral("carrierOfCharacteristics")); }),
        carrier(QStringLiteral("valueType(gco:TypeName)")));
}

TEST_F(FeatureAttributeTest, ValidationPopsUpOneLinePerMissingName)
{
    const struct {
        const char *member;
        const char *valueType;
        QString expected; // empty: valid
    } cases[] = {
        {"", "", QStringLiteral("- Falta 'nom del membre'\n- Falta 'tipus de valor'\n")},
        {"alt", "", QStringLiteral("- Falta 'tipus de valor'\n")},
        {"", "Real", QStringLiteral("- Falta 'nom del membre'\n")},
        {"alt", "Real", QString()},
    };
    for (const auto &c : cases) {
        // The dialogs keep what they have shown, so popups of the previous case would otherwise be
        // counted in this one.
        m_dialogs->clear();
        // The lower bound and the definition are filled in every case, which shows that they
        // cannot make up for a missing name.
        const auto a = attribute(c.member, c.valueType, "1", "", "definition and bounds play no part");
        EXPECT_EQ(a->Validar(), c.expected.isEmpty()) << c.member << "/" << c.valueType;
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(m_dialogs->shown().isEmpty());
            continue;
        }
        // Two missing names still give a single popup, with one line for each in a fixed order:
        // member name, then value type.
        ASSERT_EQ(m_dialogs->shown().size(), 1);
        const auto &popup = m_dialogs->shown().first();
        EXPECT_EQ(popup.kind, platform::ScriptedDialogs::Kind::Popup);
        EXPECT_EQ(popup.text, c.expected);
        EXPECT_EQ(popup.seconds, 3);
        EXPECT_EQ(popup.popupIcon, 1);
    }
}

TEST_F(FeatureAttributeTest, LongTextsAreStoredWhole)
{
    // 300 letters plus a four-character ending make 304 characters. The ending reveals a text cut
    // short anywhere, and its middle dot also checks that a character outside ASCII survives
    // storage.
    const QString longText = QString(300, QLatin1Char('x')) + QStringLiteral("·end");
    auto a = attribute("", "", "1", "4");
    a->setMemberName(longText);
    a->setValueType(longText);
    a->setDefinition(longText);
    const qint64 id = a->Gravar();

    // Reading into a second object makes sure the values come from the row and not from what the
    // first one still holds.
    Feature_Attribute loaded;
    loaded.Inicialitzar(m_globals);
    loaded.Load(id);
    EXPECT_EQ(loaded.getMemberName(), longText);
    EXPECT_EQ(loaded.getValueType(), longText);
    EXPECT_EQ(loaded.getDefinition(), longText);
    EXPECT_EQ(loaded.getCardinalityLower(), QStringLiteral("1"));
    EXPECT_EQ(loaded.getCardinalityUpper(), QStringLiteral("4"));
}

TEST_F(FeatureAttributeTest, AnAttributeNotInUseIsNotStored)
{
    // A lower bound and a definition without member name or value type do not count as use, so
    // Gravar answers 0 and adds no row.
    auto a = attribute("", "", "1", "", "only a definition");
    EXPECT_EQ(a->Gravar(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FEA_ATTRIBUTE")), 0);

    a->Load(99);
    EXPECT_EQ(a->getId(), 0);
    EXPECT_EQ(a->getDefinition(), QStringLiteral("only a definition")) << "no row: nothing changes";
}

} // namespace
