/*
 * Checks constraints made of a use limitation and one sub-class, legal or security, through
 * validation, XML output, saving, loading and deletion. The sub-class pointer is expected to be
 * set at every stage, even after a refused change or a failed load, so callers can use it without
 * a null test. A constraint with nothing in it is skipped by saving and writing. One with only a
 * use limitation is kept together with the kind of its empty sub-class.
 */
#include "ConstraintsFixture.h"
#include "platform/RuntimeError.h"

using namespace kelmo;

namespace {

using ConstraintsTest = test::ConstraintsTest;

TEST_F(ConstraintsTest, ANewConstraintHoldsAnEmptyLegalSubClassAndNeverANull)
{
    auto c = make<MD_Constraints>();
    ASSERT_TRUE(c->subClasse());
    EXPECT_EQ(c->subClasse()->getType(), QStringLiteral("LEGAL"));
    EXPECT_FALSE(c->inUse());
    EXPECT_TRUE(c->Validar(false));
    // With nothing in use no row is written, and -1 comes back in place of an identifier.
    EXPECT_EQ(c->Gravar(), -1);
    c->fillXMLElement(m_root, QStringLiteral("resourceConstraints"));
    EXPECT_EQ(body(), QString());
    EXPECT_NO_THROW(c->Borrar());

    // A null sub-class is refused and the one already held stays in place.
    EXPECT_FALSE(c->setsubClasse(nullptr));
    ASSERT_TRUE(c->subClasse());
    c->setsubClasseAsSecurityConstraints();
    EXPECT_EQ(c->subClasse()->getType(), QStringLiteral("SECURITY"));
    EXPECT_FALSE(c->inUse()) << "a new security sub-class holds an unset classification";
    EXPECT_FALSE(c->setuseLimitation(QStringLiteral("x")));
}

TEST_F(ConstraintsTest, RulesOfBothKindsOnTheFieldsOfEitherTab)
{
    // Both tabs run the same rules and differ only in the field reported: the number begins with 2
    // on the identification tab and with 1 on the metadata tab, as in i2153 and i1153. The
    // arguments of legal() are the access codes, the use codes and the text on other restrictions.
    // Code 8 stands for other restrictions and needs that text. Used in both lists without it, the
    // code is reported twice on the same field.
    const struct {
        const char *what;
        ConstraintsPtr constraint;
        QStringList identificationTab;
        QStringList metadataTab;
    } cases[] = {
        {"nothing given", constraint(legal({}, {})), {}, {}},
        {"a use limitation with an empty legal part", constraint(legal({}, {}), "Cal citar la font"), {}, {}},
        {"other restrictions documented", constraint(legal({8}, {8}, "Llicència CC-BY")), {}, {}},
        {"other access restrictions undocumented", constraint(legal({1, 8}, {})), {"CONSTRAINTS_3@i2153"},
            {"CONSTRAINTS_3@i1153"}},
        {"in both lists", constraint(legal({8}, {8})), {"CONSTRAINTS_3@i2153", "CONSTRAINTS_3@i2153"},
            {"CONSTRAINTS_3@i1153", "CONSTRAINTS_3@i1153"}},
        {"classified", constraint(security(2)), {}, {}},
        {"a handling description without classification", constraint(security(-1, "Només ús intern")),
            {"CONSTRAINTS_2@i2176"}, {"CONSTRAINTS_2@i1176"}},
    };
    for (const auto &c : cases) {
        // The flag picks the tab, false for identification and true for metadata. The same object
        // is validated twice, so the reports have to be emptied in between.
        EXPECT_EQ(c.constraint->Validar(false), c.identificationTab.isEmpty()) << c.what;
        EXPECT_EQ(reported(), c.identificationTab) << c.what;
        EXPECT_EQ(c.constraint->Validar(true), c.metadataTab.isEmpty()) << c.what;
        EXPECT_EQ(reported(), c.metadataTab) << c.what;
    }

    // The rule reads the metaset-language text only.
    auto onlySpanish = constraint(legal({8}, {}));
    std::static_pointer_cast<MD_LegalConstraints>(onlySpanish->subClasse())
        ->otherConstraints->setTXT(QStringLiteral("Licencia"), QStringLiteral("es"));
    EXPECT_FALSE(onlySpanish->Validar(false));
    EXPECT_EQ(reported(), QStringList {QStringLiteral("CONSTRAINTS_3@i2153")});

    auto list = make<MD_ConstraintsCollection>();
    EXPECT_TRUE(list->Validar(false));
    list->Add(constraint(legal({8}, {})));
    list->Add(constraint(security(-1, "x")));
    EXPECT_FALSE(list->Validar(false));
    EXPECT_EQ(reported().size(), 2) << "every constraint is validated";
}

TEST_F(ConstraintsTest, UseLimitationComesFirstThenTheSubClassWithItsIdentifier)
{
    test::CommaDecimalLocale comma;
    // Restarts the numbering, so that the identifiers expected below do not depend on what was
    // written earlier.
    m_globals->resetXMLId();
    auto list = make<MD_ConstraintsCollection>();
    list->Add(constraint(legal({}, {}), "Cal citar la font"));
    list->Add(constraint(legal({}, {})));
    list->Add(constraint(legal({1, 8}, {2}, "CC-BY"), "Ús lliure"));
    list->Add(constraint(security(3, "Intern"), "Restringit"));
    list->fillXMLElement(m_root, QStringLiteral("resourceConstraints"));

    const QList<platform::XmlElement> written = m_root.children();
    // Four constraints give three elements, because the second has neither a use limitation nor
    // any restriction.
    ASSERT_EQ(written.size(), 3);
    const platform::XmlElement first = written[0].firstChild();
    EXPECT_EQ(first.name(), QStringLiteral("MD_LegalConstraints"));
    EXPECT_FALSE(first.hasAttribute(QStringLiteral("id"))) << "an empty legal part takes no identifier";
    EXPECT_EQ(childNames(first), QStringList {QStringLiteral("useLimitation")});

    const platform::XmlElement legalPart = written[1].firstChild();
    // The first constraint wrote its legal element without taking a number, so the count starts
    // here with ID0001 and the security part gets ID0002.
    EXPECT_EQ(legalPart.attribute(QStringLiteral("id")), QStringLiteral("ID0001"));
    EXPECT_EQ(childNames(legalPart),
        QStringList(
            {QStringLiteral("useLimitation"), QStringLiteral("accessConstraints"), QStringLiteral("accessConstraints"),
                QStringLiteral("useConstraints"), QStringLiteral("otherConstraints")}));
    // children() counts from 0, unlike Item(). Index 0 is the use limitation, 1 the access code 1
    // and 2 the access code 8, whose written value is checked here.
    EXPECT_EQ(legalPart.children()[2].firstChild().attribute(QStringLiteral("codeListValue")),
        QStringLiteral("otherRestrictions"));

    const platform::XmlElement securityPart = written[2].firstChild();
    EXPECT_EQ(securityPart.name(), QStringLiteral("MD_SecurityConstraints"));
    EXPECT_EQ(securityPart.attribute(QStringLiteral("id")), QStringLiteral("ID0002"));
    EXPECT_EQ(childNames(securityPart),
        QStringList({QStringLiteral("useLimitation"), QStringLiteral("classification"),
            QStringLiteral("handlingDescription")}));

    test::GmdSchema &schema = test::GmdSchema::instance();
    // The schema is applied to the element inside each resourceConstraints wrapper, as that one
    // carries the type.
    for (const platform::XmlElement &element : written)
        EXPECT_EQ(schema.errors(element.firstChild()), QStringList()) << qPrintable(element.firstChild().name());
}

TEST_F(ConstraintsTest, KindsRoundTripAndEveryStoredRowIsDeleted)
{
    auto list = make<MD_ConstraintsCollection>();
    list->Add(constraint(legal({}, {})));
    list->Add(constraint(legal({8}, {1, 2}, "CC-BY"), "Cal citar la font"));
    list->Item(2)->useLimitation->setTXT(QStringLiteral("Hay que citar la fuente"), QStringLiteral("es"));
    list->Add(constraint(security(-1), "Només consulta"));
    list->Gravar(7);

    EXPECT_EQ(list->Item(1)->id, 0) << "a constraint not in use is not stored";
    EXPECT_EQ(rows("MD_CONSTRMD_DATAIDENTIFICATION"), 2);
    // The use limitation alone keeps this constraint in use. The -1 records that its kind is
    // security although no security row exists, and loading relies on it to create the right
    // sub-class.
    EXPECT_EQ(value(QStringLiteral("SELECT SECCONSTS_ID FROM MD_CONSTRAINTS WHERE ID = ?"), {list->Item(3)->id}),
        QVariant(-1))
        << "an empty security part is marked, not stored";

    auto loaded = make<MD_ConstraintsCollection>();
    loaded->Load(7);
    // The constraint not in use was never stored, so items 2 and 3 of the saved list come back as
    // 1 and 2.
    ASSERT_EQ(loaded->Count(), 2);
    const ConstraintsPtr first = loaded->Item(1);
    EXPECT_EQ(first->useLimitation->getTXT(), QStringLiteral("Cal citar la font"));
    EXPECT_EQ(
        first->useLimitation->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("Hay que citar la fuente"));
    const auto legalPart = std::dynamic_pointer_cast<MD_LegalConstraints>(first->subClasse());
    ASSERT_TRUE(legalPart);
    EXPECT_EQ(legalPart->accessConstraints->Count(), 1);
    EXPECT_EQ(legalPart->useConstraints->Count(), 2);
    EXPECT_EQ(legalPart->otherConstraints->getTXT(), QStringLiteral("CC-BY"));
    const auto securityPart = std::dynamic_pointer_cast<MD_SecurityConstraints>(loaded->Item(2)->subClasse());
    ASSERT_TRUE(securityPart);
    ASSERT_TRUE(securityPart->classification);
    // The unset classification comes back as an element with the identifier -1, not as a null
    // pointer.
    EXPECT_EQ(securityPart->classification->id, -1);

    // Deleting by the key from a new collection must also reach the code lists and the language
    // versions. Whole tables are counted, which works because nothing else was stored.
    make<MD_ConstraintsCollection>()->Borrar(7);
    for (const char *table : {"MD_CONSTRMD_DATAIDENTIFICATION", "MD_CONSTRAINTS", "MD_LEGALCONSTRAINTS",
             "MD_LEGALCONSMD_RESTRICTIONCODE", "MD_LEGALCONSMD_RESTRICTIONCO_1", "TEXTIDIOMES"})
        EXPECT_EQ(rows(table), 0) << table;
}

TEST_F(ConstraintsTest, TheStoredKindDecidesTheSubClass)
{
    platform::Database &db = *m_globals->conn;
    // Row 1 names both a legal and a security part, and the legal one wins. Row 2 has 0 and NULL,
    // neither of which names a kind, so loading it must fail.
    db.executeScript(
        QStringLiteral("INSERT INTO MD_LEGALCONSTRAINTS (ID, OTHERCONSTRAINTS) VALUES (4, 'Legal');"
                       "INSERT INTO MD_SECURITYCONSTRAINTS (ID, CLASSCD_ID) VALUES (5, 1);"
                       "INSERT INTO MD_CONSTRAINTS (ID, LEGCONSTS_ID, SECCONSTS_ID) VALUES (1, 4, 5);"
                       "INSERT INTO MD_CONSTRAINTS (ID, LEGCONSTS_ID, SECCONSTS_ID) VALUES (2, 0, NULL);"));
    auto both = make<MD_Constraints>();
    both->Load(1);
    EXPECT_EQ(both->subClasse()->getType(), QStringLiteral("LEGAL"));

    auto neither = make<MD_Constraints>();
    // The exception is caught by hand because its number is checked too, not only its type.
    try {
        neither->Load(2);
        ADD_FAILURE() << "a row without a kind loaded";
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.number(), 513);
    }
    // The failed load must leave a sub-class in place, as in a new constraint.
    EXPECT_TRUE(neither->subClasse());

    auto missing = make<MD_Constraints>();
    // A row that does not exist is no error, unlike a row without a kind: the object simply stays
    // empty with the identifier 0.
    missing->Load(99);
    EXPECT_EQ(missing->id, 0);
    EXPECT_FALSE(missing->inUse());
}

} // namespace
