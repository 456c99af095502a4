/*
 * Covers validation errors, control identifiers and field help. generarErrorValidacio either
 * queues a failed rule as a node, which getTreeNodes hands over once, or shows it in a popup
 * straight away. The help tests change the MICROHELP table before they call init, because init
 * reads its rows, and getHelp then picks the column by the language it is given.
 */
#include "GlobalsFixture.h"
#include "core/isoMicroHelpCollection.h"
#include "platform/RuntimeError.h"

using namespace kelmo;
using platform::RuntimeError;

namespace {

class ValidationTest : public test::GlobalsTest { };

TEST_F(ValidationTest, FailedRulesBecomeNodesInCallOrder)
{
    isoTractamentErrorsValidacio &errors = *m_globals->Errors;
    errors.generarErrorValidacio(QStringLiteral("CITATION_1"), m_globals->CC->CT_IDENT_CITATION);
    errors.generarErrorValidacio(QStringLiteral("CITATION_2"), m_globals->CC->CT_IDENT_CITATION);
    // With true as the last argument the error goes to a popup and adds no node, so the three
    // known rules leave two nodes.
    errors.generarErrorValidacio(QStringLiteral("EXTENT_1"), m_globals->CC->CT_IDENT_EXTENSION_BBOX, true);
    // An unknown rule key throws and must leave no node behind, which the count of two below
    // confirms.
    EXPECT_THROW(errors.generarErrorValidacio(QStringLiteral("NO_SUCH_RULE"), QStringLiteral("i1000")), RuntimeError);

    const TreeNodesPtr nodes = errors.getTreeNodes();
    ASSERT_EQ(nodes->Count(), 2);
    EXPECT_EQ(nodes->Item(1).campIndex, QStringLiteral("i2001"));
    EXPECT_EQ(nodes->Item(1).textError, textosIdioma().Item(QStringLiteral("CITATION_1")));
    EXPECT_EQ(nodes->Item(2).textError, textosIdioma().Item(QStringLiteral("CITATION_2")));
    EXPECT_FALSE(nodes->Item(1).isTab || nodes->Item(1).isRadio || nodes->Item(1).isField);
    EXPECT_EQ(nodes->Item(1).tabIndex, 0);
    // Positions start at 1, so with two nodes 3 is the first position past the end.
    EXPECT_THROW(nodes->Item(3), RuntimeError);

    ASSERT_EQ(m_dialogs->shown().size(), 1);
    EXPECT_EQ(m_dialogs->shown()[0].kind, platform::ScriptedDialogs::Kind::Popup);
    EXPECT_EQ(m_dialogs->shown()[0].text, textosIdioma().Item(QStringLiteral("EXTENT_1")));
    EXPECT_EQ(m_dialogs->shown()[0].seconds, 2);
    EXPECT_EQ(m_dialogs->shown()[0].popupIcon, 4);

    EXPECT_EQ(errors.getTreeNodes()->Count(), 0) << "the second hand-over is empty";
}

TEST_F(ValidationTest, ControlIdentifiers)
{
    const ConstantsControls cc;
    EXPECT_EQ(cc.CT_MET, QStringLiteral("i1000"));
    EXPECT_EQ(cc.CT_IDENT_SUPPLEMENTAL_INFORMATION, QStringLiteral("i2011"));
    EXPECT_EQ(cc.CT_QUALITY_FONT_CITATION, QStringLiteral("i3004"));
    EXPECT_EQ(cc.CT_FULLS, QStringLiteral("i8000"));
}

class MicroHelpTest : public test::GlobalsTest {
protected:
    void SetUp() override
    {
        test::GlobalsTest::SetUp();
        // The scripts of the tests run through conn, which is there only after Inicialitzar has
        // opened the database.
        m_globals->Inicialitzar(100000);
    }
};

TEST_F(MicroHelpTest, AnswersInTheMetasetLanguage)
{
    // The second row has NULL in Catalan and an empty text in Spanish. Both must give an empty
    // answer and not fall back to the English help; the "no help" text is kept for fields without
    // a row.
    m_globals->conn->executeScript(QStringLiteral(
        "DELETE FROM MICROHELP;"
        "INSERT INTO MICROHELP VALUES ('txt_Id_Abstract', 'Abstract help', 'Ajuda del resum', 'Ayuda del resumen');"
        "INSERT INTO MICROHELP VALUES ('txt_Id_Purpose', 'Purpose help', NULL, '');"));
    isoMicroHelpCollection help;
    help.init(m_globals);
    const QString none = textosIdioma().Item(QStringLiteral("help.noajuda"));
    // Italian reads the Spanish column and French the English one, unlike the code lists, where
    // French reads the Catalan names. The field name is matched without regard to case.
    const struct {
        const char *language;
        const char *field;
        QString expected;
    } cases[] = {
        {"ca", "txt_Id_Abstract", QStringLiteral("Ajuda del resum")},
        {"es", "txt_Id_Abstract", QStringLiteral("Ayuda del resumen")},
        {"it", "txt_Id_Abstract", QStringLiteral("Ayuda del resumen")},
        {"en", "txt_Id_Abstract", QStringLiteral("Abstract help")},
        {"fr", "txt_Id_Abstract", QStringLiteral("Abstract help")},
        {"ca", "TXT_ID_ABSTRACT", QStringLiteral("Ajuda del resum")},
        {"ca", "txt_Id_Purpose", QString()},
        {"es", "txt_Id_Purpose", QString()},
        {"ca", "txt_Unknown", none},
    };
    isoCodeListElement language;
    for (const auto &c : cases) {
        language.definition = QString::fromLatin1(c.language);
        EXPECT_EQ(help.getHelp(QString::fromLatin1(c.field), language), c.expected) << c.language << " " << c.field;
    }
}

TEST_F(MicroHelpTest, EmptyTableAndDuplicateFields)
{
    m_globals->conn->executeScript(QStringLiteral("DELETE FROM MICROHELP;"));
    isoMicroHelpCollection empty;
    empty.init(m_globals);
    EXPECT_EQ(empty.getHelp(QStringLiteral("txt_Id_Abstract"), isoCodeListElement()),
        textosIdioma().Item(QStringLiteral("help.noajuda")));

    // The rebuilt table has no key, so it accepts both 'a' and 'A'. Field names are compared
    // without case, so init meets the second row as a duplicate and throws.
    m_globals->conn->executeScript(
        QStringLiteral("CREATE TABLE MH2 AS SELECT * FROM MICROHELP; DROP TABLE MICROHELP;"
                       "CREATE TABLE MICROHELP (CAMP TEXT, DEF TEXT, DEF_CA TEXT, DEF_SP TEXT);"
                       "INSERT INTO MICROHELP VALUES ('a', '1', '1', '1'), ('A', '2', '2', '2');"));
    isoMicroHelpCollection twice;
    EXPECT_THROW(twice.init(m_globals), RuntimeError);
}

} // namespace
