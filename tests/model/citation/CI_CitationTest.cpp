/*
 * Takes citations through filling, validation, storage, reading back, XML output, cloning and
 * deletion, and compares each result with literal values. The tests start from an empty citation
 * bound to the fixture's globals or from one filled with known data. Gravar and Load go through
 * the connection held by those globals, while fillXMLElement writes under the document root that
 * the fixture renews for each test. Expected identifiers rest on the database the set-up leaves:
 * four citations already stored and two parties, numbered 4 and 5.
 */
#include "model/citation/CI_Citation.h"

#include "CitationFixture.h"
#include "platform/RuntimeError.h"

using namespace kelmo;

namespace {

// The class shares its name with its base in kelmo::test, so the base has to be written with its
// namespace here and in SetUp.
class CitationTest : public test::CitationTest {
protected:
    void SetUp() override
    {
        // The base runs first because the script below needs the connection that it leaves open in
        // m_globals.
        test::CitationTest::SetUp();
        // Party 5 gets no individual name, so its organisation alone identifies it. The tests
        // refer to both parties by these fixed identifiers.
        m_globals->conn->executeScript(QStringLiteral(
            "INSERT INTO CI_RESPONSIBLEPARTY (ID, INDIVIDUALNAME, ORGANISATIONNAME) VALUES (4, 'Joan', 'ICC');"
            "INSERT INTO CI_RESPONSIBLEPARTY (ID, ORGANISATIONNAME) VALUES (5, 'Ajuntament');"));
    }

    CitationPtr newCitation() const
    {
        // Inicialitzar has to come before the fields are used: the callers dereference title,
        // var_date and series straight away.
        auto citation = std::make_shared<CI_Citation>();
        citation->Inicialitzar(m_globals);
        return citation;
    }

    // Each call reads the row into a new object, so two citations built by the tests hold separate
    // party objects even for the same identifier.
    ResponsiblePartyPtr party(qint64 id) const
    {
        auto party = std::make_shared<CI_ResponsibleParty>();
        party->Inicialitzar(m_globals);
        party->Load(id);
        return party;
    }

    // A typeId of 0 skips the assignment and leaves the date without a chosen type, which is how
    // the CITATION_3 case is produced.
    DatePtr date(const QDate &day, qint64 typeId) const
    {
        auto date = std::make_shared<CI_Date>();
        date->var_date = day;
        if (typeId)
            date->dateType = dateType(typeId);
        return date;
    }

    // A citation with every field given.
    CitationPtr fullCitation() const
    {
        CitationPtr c = newCitation();
        c->title->setTXT(QStringLiteral("Mapa d'usos del sòl"));
        // setTXT without a language sets the text in the metaset language; a second argument names
        // another language and leaves the first text in place.
        c->title->setTXT(QStringLiteral("Mapa de usos del suelo"), QStringLiteral("es"));
        c->alternateTitle->setTXT(QStringLiteral("MUCS"));
        c->collectiveTitle->setTXT(QStringLiteral("Cartografia temàtica"));
        c->otherCitationDetails->setTXT(QStringLiteral("Escala 1:25 000"));
        c->otherCitationDetails->setTXT(QStringLiteral("Scale 1:25,000"), QStringLiteral("en"));
        // The collections count from 1, so Item(1) is the January 2005 date of type 2 and Item(2)
        // the June 2009 date of type 3. Several tests rely on this order.
        c->var_date->Add(date(QDate(2005, 1, 31), 2));
        c->var_date->Add(date(QDate(2009, 6, 1), 3));
        c->edition = QStringLiteral("2a");
        c->editionDate = QDate(2009, 5, 15);
        c->identifier = QStringLiteral("MUCS-25M");
        // The role is set on the citation and on both parties. After saving, this shows as two
        // ROLEREL rows with ROLECODE_ID 7, one for each party.
        c->rolecode = m_globals->rolecode->getbyId(7);
        for (qint64 id : {4, 5}) {
            const ResponsiblePartyPtr p = party(id);
            p->role = c->rolecode;
            c->citedResponsibleParty->Add(p);
        }
        c->presentationForm->Add(m_globals->presentationFormCode->getbyId(5));
        c->presentationForm->Add(m_globals->presentationFormCode->getbyId(6));
        c->series->setname(QStringLiteral("Mapes temàtics"));
        c->series->setissueIdentification(QStringLiteral("Full 3"));
        c->ISBN = QStringLiteral("84-393-0000-0");
        c->ISSN = QStringLiteral("1234-5678");
        return c;
    }

    // Adds up the rows that a citation owns in its own table and the related ones. Counts cannot
    // be negative, so a sum of 0 proves that each table is empty for that citation; a positive sum
    // does not say which table holds rows.
    qint64 rowsOfCitation(qint64 id) const
    {
        qint64 rows = 0;
        for (const char *sql :
            {"SELECT COUNT(*) FROM CI_CITATION WHERE ID = ?", "SELECT COUNT(*) FROM CI_DATE WHERE CITATION_ID = ?",
                "SELECT COUNT(*) FROM ROLEREL WHERE CITATION_ID = ?",
                "SELECT COUNT(*) FROM CI_CITATIONMD_PRESENTATIONFORMCODE WHERE CITATION_ID = ?",
                "SELECT COUNT(*) FROM TEXTIDIOMES WHERE TAULA = 'CI_CITATION' AND TAULA_PK = ?"})
            rows += count(QString::fromLatin1(sql), {id});
        // Series are counted without a filter on the citation, so the total can be 0 only when no
        // series at all is stored. A test that saves a second citation with a series has to allow
        // for that.
        return rows + count(QStringLiteral("SELECT COUNT(*) FROM CI_SERIES"));
    }
};

TEST_F(CitationTest, SavedAndLoadedWhole)
{
    const CitationPtr source = fullCitation();
    const qint64 id = source->Gravar();
    ASSERT_EQ(id, 5) << "the next identifier after the four shipped thesauri";
    EXPECT_EQ(value(QStringLiteral("SELECT TITLE FROM CI_CITATION WHERE ID = ?"), {id}).toString(),
        QStringLiteral("Mapa d'usos del sòl"));
    EXPECT_EQ(value(QStringLiteral("SELECT EDITIONDATE FROM CI_CITATION WHERE ID = ?"), {id}).toString(),
        QStringLiteral("2009-05-15"));
    // One row per cited party, each carrying role 7.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROLEREL WHERE CITATION_ID = ? AND ROLECODE_ID = 7"), {id}), 2);

    // Loading into a second object makes sure that the values compared come from the database and
    // not from the memory of the source.
    const CitationPtr loaded = newCitation();
    loaded->Load(id);
    EXPECT_EQ(loaded->id, id);
    EXPECT_EQ(loaded->title->getTXT(), QStringLiteral("Mapa d'usos del sòl"));
    EXPECT_EQ(loaded->title->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("Mapa de usos del suelo"));
    EXPECT_EQ(
        loaded->otherCitationDetails->campIdiomatic.Item(QStringLiteral("en"))->str, QStringLiteral("Scale 1:25,000"));
    EXPECT_EQ(loaded->alternateTitle->getTXT(), QStringLiteral("MUCS"));
    EXPECT_EQ(loaded->collectiveTitle->getTXT(), QStringLiteral("Cartografia temàtica"));
    EXPECT_EQ(loaded->edition, QStringLiteral("2a"));
    EXPECT_EQ(loaded->editionDate, QDate(2009, 5, 15));
    EXPECT_EQ(loaded->identifier, QStringLiteral("MUCS-25M"));
    EXPECT_EQ(loaded->ISBN, source->ISBN);
    EXPECT_EQ(loaded->ISSN, source->ISSN);
    // An assertion that stops the test, because Item(2) is dereferenced next. The same holds for
    // the other counts checked with ASSERT_EQ.
    ASSERT_EQ(loaded->var_date->Count(), 2);
    EXPECT_EQ(loaded->var_date->Item(2)->var_date, QDate(2009, 6, 1));
    EXPECT_EQ(loaded->var_date->Item(2)->dateType, dateType(3));
    ASSERT_EQ(loaded->citedResponsibleParty->Count(), 2);
    EXPECT_EQ(loaded->citedResponsibleParty->Item(2)->organisationName, QStringLiteral("Ajuntament"));
    // This compares the elements themselves, not just their identifiers: loading has to yield the
    // code list's own element rather than a copy with the same number.
    EXPECT_EQ(loaded->rolecode, m_globals->rolecode->getbyId(7));
    ASSERT_EQ(loaded->presentationForm->Count(), 2);
    EXPECT_EQ(loaded->presentationForm->Item(2)->id, 6);
    EXPECT_EQ(loaded->series->name, QStringLiteral("Mapes temàtics"));
    EXPECT_EQ(loaded->series->issueIdentification, QStringLiteral("Full 3"));
    EXPECT_TRUE(loaded->Validar(false));
    // The description is a space followed by the title, so a citation without a title is described
    // by the space alone.
    EXPECT_EQ(loaded->getDescription(), QStringLiteral(" Mapa d'usos del sòl"));

    // Identifier 0 stands for a citation that is not stored. Loading it must leave the texts
    // already in the object as they were.
    const CitationPtr again = newCitation();
    again->title->setTXT(QStringLiteral("Altre"));
    again->Load(0);
    EXPECT_EQ(again->title->getTXT(), QStringLiteral("Altre")) << "Load(0) reads nothing";
    EXPECT_EQ(again->id, 0);
}

TEST_F(CitationTest, WithoutATitleInTheMetasetLanguageNothingIsStored)
{
    // Edition, dates, parties and the rest stay filled, so this shows that being in use is not
    // enough to be stored: the title in the metaset language is required, and Gravar answers -1
    // without it.
    const CitationPtr c = fullCitation();
    c->title->setTXT(QString());
    EXPECT_EQ(c->Gravar(), -1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION")), 4) << "only the shipped thesauri";
    // 5 is the identifier the citation would have received, so a row left behind by a half-done
    // save would be counted here.
    EXPECT_EQ(rowsOfCitation(5), 0);
    EXPECT_FALSE(c->Validar(false, m_globals->CC->CT_IDENT_CITATION));
    // Reports read as the rule, then @, then the context passed to Validar. Only the title rule
    // appears because fullCitation satisfies the date and role rules.
    EXPECT_EQ(reportedRules(), QStringList {QStringLiteral("CITATION_1@i2001")});
    EXPECT_EQ(c->getDescription(), QStringLiteral(" "));
}

TEST_F(CitationTest, ValidationReportsEachRule)
{
    // With no role on the citation, the two directory parties each raise CITATION_5, and the third
    // party raises none. The absent dates then add CITATION_2, so three parties and no date give
    // three reports, with the party rules first.
    const CitationPtr c = newCitation();
    c->title->setTXT(QStringLiteral("Ortofoto"));
    c->citedResponsibleParty->Add(party(4));
    c->citedResponsibleParty->Add(party(5));
    c->citedResponsibleParty->Add(std::make_shared<CI_ResponsibleParty>()); // not in the directory
    EXPECT_FALSE(c->Validar(false, QStringLiteral("i3004")));
    EXPECT_EQ(reportedRules(),
        (QStringList {QStringLiteral("CITATION_5@i3004"), QStringLiteral("CITATION_5@i3004"),
            QStringLiteral("CITATION_2@i3004")}));

    // Setting the role on the citation alone silences CITATION_5 for both parties, although their
    // own roles remain untouched. The untyped date likewise trades CITATION_2 for CITATION_3,
    // leaving a single report.
    c->rolecode = m_globals->rolecode->getbyId(7);
    c->var_date->Add(date(QDate(2005, 1, 1), 0));
    EXPECT_FALSE(c->Validar(false, QStringLiteral("i3004")));
    EXPECT_EQ(reportedRules(), QStringList {QStringLiteral("CITATION_3@i3004")});
}

TEST_F(CitationTest, WithoutDatesThePlaceholderIsWrittenAndTheRuleReported)
{
    const CitationPtr c = newCitation();
    c->title->setTXT(QStringLiteral("Ortofoto"));
    EXPECT_FALSE(c->Validar(false, m_globals->CC->CT_IDENT_CITATION));
    EXPECT_EQ(reportedRules(), QStringList {QStringLiteral("CITATION_2@i2001")});

    // A failed validation does not prevent writing. The schema requires a date in a citation, so
    // an empty one with a nil reason and the type "creation" is written in its place.
    c->fillXMLElement(m_root, QStringLiteral("citation"));
    EXPECT_EQ(body(),
        QStringLiteral("<citation><CI_Citation><title><gco:CharacterString>Ortofoto</gco:CharacterString></title>"
                       "<date><CI_Date><date gco:nilReason=\"unknown\"/><dateType><CI_DateTypeCode "
                       "codeList=\"%1?CI_DateTypeCode\" codeListValue=\"creation\"/></dateType></CI_Date></date>"
                       "</CI_Citation></citation>")
            .arg(QString::fromLatin1(isoCodeListElement::CodeListRegistry)));
    // The placeholder lives only in the XML. Had it been added to the citation, a later validation
    // would no longer report the absent date, and a save would store it.
    EXPECT_EQ(c->var_date->Count(), 0);
    EXPECT_EQ(schemaErrorsOfWritten(QStringLiteral("citation")), QStringList());
}

TEST_F(CitationTest, WhatDoesNotCountWritesAndStoresNothing)
{
    // None of the fields filled here puts a citation in use, not even all together. The title is
    // given only in English, which does not count as a title in the metaset language.
    const CitationPtr c = newCitation();
    c->alternateTitle->setTXT(QStringLiteral("Alternatiu"));
    c->collectiveTitle->setTXT(QStringLiteral("Col·lectiu"));
    c->presentationForm->Add(m_globals->presentationFormCode->getbyId(5));
    c->rolecode = m_globals->rolecode->getbyId(7);
    c->title->setTXT(QStringLiteral("Only in English"), QStringLiteral("en"));
    EXPECT_FALSE(c->inUse());
    c->fillXMLElement(m_root, QStringLiteral("citation"));
    // Not even an empty citation element may be left under the root.
    EXPECT_TRUE(body().isEmpty());
    EXPECT_EQ(c->Gravar(), -1);
    EXPECT_EQ(rowsOfCitation(5), 0);

    // Each row fills a single field that is enough by itself to put a citation in use. The last
    // one adds a date with no day and no type, which shows that the presence of an entry counts
    // and not its content.
    const struct {
        const char *what;
        std::function<void(CI_Citation &)> give;
    } counted[] = {
        {"edition", [](CI_Citation &x) { x.edition = QStringLiteral("1"); }},
        {"edition date", [](CI_Citation &x) { x.editionDate = QDate(2000, 1, 1); }},
        {"identifier", [](CI_Citation &x) { x.identifier = QStringLiteral("id"); }},
        {"series", [](CI_Citation &x) { x.series->name = QStringLiteral("s"); }},
        {"other details", [](CI_Citation &x) { x.otherCitationDetails->setTXT(QStringLiteral("d")); }},
        {"ISBN", [](CI_Citation &x) { x.ISBN = QStringLiteral("i"); }},
        {"ISSN", [](CI_Citation &x) { x.ISSN = QStringLiteral("i"); }},
        {"a date", [](CI_Citation &x) { x.var_date->Add(std::make_shared<CI_Date>()); }},
    };
    for (const auto &c2 : counted) {
        // A new citation for each row, so that a field set by an earlier row cannot make a later
        // one pass.
        const CitationPtr x = newCitation();
        c2.give(*x);
        EXPECT_TRUE(x->inUse()) << c2.what;
    }
}

TEST_F(CitationTest, WritesTheElementsInSchemaOrder)
{
    // Only otherCitationDetails has an English text in fullCitation, so this one setting covers
    // both the export language's own text and the fallback to the metaset language.
    setExportLanguage("en");
    fullCitation()->fillXMLElement(m_root, QStringLiteral("citation"));
    // The first child of the root is the wrapper named in the call; the CI_Citation element lies
    // inside it.
    const platform::XmlElement citation = m_root.firstChild().firstChild(QStringLiteral("CI_Citation"));
    QStringList names;
    for (const platform::XmlElement &child : citation.children())
        names << child.name();
    // Lists repeat their element once per entry, hence two each of date, citedResponsibleParty and
    // presentationForm. The schema fixes this sequence, so a field written out of turn makes the
    // element invalid.
    EXPECT_EQ(names.join(QLatin1Char(' ')),
        QStringLiteral("title alternateTitle date date edition editionDate identifier citedResponsibleParty "
                       "citedResponsibleParty presentationForm presentationForm series otherCitationDetails "
                       "collectiveTitle ISBN ISSN"));
    EXPECT_EQ(citation.firstChild(QStringLiteral("otherCitationDetails")).firstChild().text(),
        QStringLiteral("Scale 1:25,000"))
        << "the export language's text";
    EXPECT_EQ(citation.firstChild(QStringLiteral("title")).firstChild().text(), QStringLiteral("Mapa d'usos del sòl"))
        << "the metaset language's text when the export language has none";
    EXPECT_EQ(citation.firstChild(QStringLiteral("editionDate")).firstChild().text(), QStringLiteral("2009-05-15"));
    // The identifier's text lies two levels deeper than the title's, because it is wrapped in an
    // element of its own.
    EXPECT_EQ(citation.firstChild(QStringLiteral("identifier")).firstChild().firstChild().firstChild().text(),
        QStringLiteral("MUCS-25M"));
    EXPECT_EQ(schemaErrorsOfWritten(QStringLiteral("citation")), QStringList());
}

TEST_F(CitationTest, DeleteRemovesTheCitationAndItsChildrenButNotTheParties)
{
    const qint64 id = fullCitation()->Gravar();
    // Deletion is tried on a citation read back from the database, as a user of stored data would
    // do it.
    const CitationPtr stored = newCitation();
    stored->Load(id);
    // Without this check the zero expected after the deletion would also hold if nothing had ever
    // been stored.
    ASSERT_GT(rowsOfCitation(id), 0);
    stored->Borrar();
    EXPECT_EQ(rowsOfCitation(id), 0);
    // Parties belong to the directory and may be cited elsewhere, so only the links to them go.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION")), 4) << "the thesauri stay";

    // Removing a table that the deletion needs makes the next Borrar fail. It has to come after
    // the row counts, since rowsOfCitation queries CI_DATE too.
    m_globals->conn->execute(QStringLiteral("DROP TABLE CI_DATE"));
    try {
        stored->Borrar();
        FAIL() << "a failed delete is reported";
    } catch (const platform::RuntimeError &e) {
        // The caller receives the class's own number, source and message instead of the database's
        // error text.
        EXPECT_EQ(e.number(), 513);
        EXPECT_EQ(e.source(), QStringLiteral("CI_CITATION"));
        EXPECT_EQ(e.description(), QStringLiteral("Error Borrant CI_Citation"));
    }
}

TEST_F(CitationTest, NullAndMissingColumnsReadAsNotGiven)
{
    // The variant lacks two text columns and holds a citation whose date, series, date type and
    // role are NULL, so one Load meets both absent columns and empty values.
    configureVariant(QStringLiteral("old.mdb"),
        QStringLiteral("ALTER TABLE CI_CITATION DROP COLUMN ALTERNATETITLE;"
                       "ALTER TABLE CI_CITATION DROP COLUMN COLLECTIVETITLE;"
                       "INSERT INTO CI_CITATION (ID, TITLE, EDITIONDATE, SERIES_ID) VALUES (9, 'Vell', NULL, NULL);"
                       "INSERT INTO CI_DATE (ID, DATETYPCD_ID, DATA, CITATION_ID) VALUES (1, NULL, NULL, 9);"
                       "INSERT INTO CI_CITATIONMD_PRESENTATIONFORMCODE VALUES (9, 5);"
                       "INSERT INTO ROLEREL (CITATION_ID, RESPARTY_ID, ROLECODE_ID) VALUES (9, 4, NULL);"));
    // The globals of the set-up are already connected to the default database, so new ones are
    // made and initialised for the variant. Both languages must be set again because they are kept
    // in the replaced object.
    m_globals = std::make_shared<isoVariablesGlobals>();
    setObjecteArrelGlobals(m_globals);
    m_globals->Inicialitzar(100000);
    setMetasetLanguage("ca");
    setExportLanguage("ca");

    const CitationPtr c = newCitation();
    c->Load(9);
    EXPECT_EQ(c->title->getTXT(), QStringLiteral("Vell"));
    EXPECT_FALSE(c->editionDate.isValid());
    EXPECT_TRUE(c->alternateTitle->getTXT().isEmpty());
    EXPECT_FALSE(c->series->inUse());
    ASSERT_EQ(c->var_date->Count(), 1);
    // A NULL type gives an element with identifier -1 and not a null pointer, so code that follows
    // dateType->id keeps working. The role below behaves the same way.
    EXPECT_EQ(c->var_date->Item(1)->dateType->id, -1);
    ASSERT_EQ(c->citedResponsibleParty->Count(), 1);
    ASSERT_TRUE(c->rolecode);
    EXPECT_EQ(c->rolecode->id, -1) << "a NULL role reads as unset";
    EXPECT_EQ(c->presentationForm->Count(), 1);
    c->fillXMLElement(m_root, QStringLiteral("citation"));
    EXPECT_FALSE(body().contains(QLatin1String("editionDate")));

    // Saving a loaded citation inserts it under the next identifier, 9 + 1 = 10, and does not
    // overwrite row 9.
    EXPECT_EQ(c->Gravar(), 10) << "a citation read from an older database is written back to it";
}

TEST_F(CitationTest, ACloneSharesNothingMutable)
{
    const CitationPtr original = fullCitation();
    const qint64 stored = original->Gravar();
    const CitationPtr copy = original->Clone();
    // The copy starts as not stored, with identifier 0, but works with the same globals as the
    // original.
    EXPECT_EQ(copy->id, 0);
    EXPECT_EQ(copy->globals, m_globals);

    // What a citation dialog may do to the copy before its Cancel.
    copy->title->setTXT(QStringLiteral("Canviat"));
    copy->title->setTXT(QStringLiteral("Cambiado"), QStringLiteral("es"));
    copy->alternateTitle->setTXT(QStringLiteral("Canviat"));
    copy->collectiveTitle->setTXT(QStringLiteral("Canviat"));
    copy->otherCitationDetails->setTXT(QStringLiteral("Canviat"));
    // Changing an entry in place tells a deep copy from a list that merely holds the same entries;
    // removing or adding entries only tests the list itself. Dates and parties get both kinds of
    // change.
    copy->var_date->Item(1)->var_date = QDate(2020, 1, 1);
    copy->var_date->Remove(2);
    copy->series->setname(QStringLiteral("Canviat"));
    copy->citedResponsibleParty->Item(1)->individualName = QStringLiteral("Canviat");
    copy->citedResponsibleParty->Remove(2);
    copy->presentationForm->Remove(1);
    copy->presentationForm->Add(m_globals->presentationFormCode->getbyId(1));
    // This points the copy at another element of the code list. The elements themselves are
    // shared, so they must be replaced and not edited.
    copy->rolecode = m_globals->rolecode->getbyId(1);
    copy->edition = QStringLiteral("3a");
    copy->editionDate = QDate(2020, 1, 1);

    // A second full citation supplies the expected title, built after the changes and independent
    // of both the original and the copy.
    const CitationPtr expected = fullCitation();
    EXPECT_EQ(original->title->getTXT(), expected->title->getTXT());
    EXPECT_EQ(original->title->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("Mapa de usos del suelo"));
    EXPECT_EQ(original->alternateTitle->getTXT(), QStringLiteral("MUCS"));
    EXPECT_EQ(original->collectiveTitle->getTXT(), QStringLiteral("Cartografia temàtica"));
    EXPECT_EQ(original->otherCitationDetails->getTXT(), QStringLiteral("Escala 1:25 000"));
    ASSERT_EQ(original->var_date->Count(), 2);
    EXPECT_EQ(original->var_date->Item(1)->var_date, QDate(2005, 1, 31));
    EXPECT_EQ(original->series->name, QStringLiteral("Mapes temàtics"));
    ASSERT_EQ(original->citedResponsibleParty->Count(), 2);
    EXPECT_EQ(original->citedResponsibleParty->Item(1)->individualName, QStringLiteral("Joan"));
    ASSERT_EQ(original->presentationForm->Count(), 2);
    EXPECT_EQ(original->presentationForm->Item(1)->id, 5);
    EXPECT_EQ(original->rolecode->id, 7);
    EXPECT_EQ(original->edition, QStringLiteral("2a"));
    EXPECT_EQ(original->id, stored);
    EXPECT_EQ(m_globals->rolecode->getbyId(7)->id, 7) << "the code list is untouched";
}

TEST_F(CitationTest, Setters)
{
    // Dates are typed in the regional format, so the test fixes the locale; the previous default
    // returns when this object goes out of scope.
    const test::DefaultLocale catalan(QLocale(QLocale::Catalan, QLocale::Spain));
    const CitationPtr c = newCitation();
    c->editionDate = QDate(2001, 2, 3);
    // Text that is no date is refused and the earlier date stays, whereas the empty text further
    // down is accepted and clears it.
    EXPECT_FALSE(c->seteditionDate(QStringLiteral("12abc")));
    EXPECT_EQ(c->editionDate, QDate(2001, 2, 3));
    EXPECT_TRUE(c->seteditionDate(QStringLiteral("15/05/2009")));
    // The text is read day first: 15/05/2009 becomes 15 May 2009.
    EXPECT_EQ(c->editionDate, QDate(2009, 5, 15));
    EXPECT_TRUE(c->seteditionDate(QString())) << "the empty text is no date";
    EXPECT_FALSE(c->editionDate.isValid());
    // The plain setters refuse texts that exist in several languages; those are changed through
    // setTXT on the field.
    EXPECT_FALSE(c->settitle(QStringLiteral("x")));
    EXPECT_FALSE(c->setotherCitationDetails(QStringLiteral("x")));
    EXPECT_TRUE(c->title->getTXT().isEmpty());
    EXPECT_TRUE(c->setidentifier(QStringLiteral("id")) && c->setISBN(QStringLiteral("b"))
        && c->setISSN(QStringLiteral("s")) && c->setedition(QStringLiteral("e")));
    // Every field received a different text, so the joined result "id" + "b" + "s" + "e" would
    // differ if two setters filled each other's field.
    EXPECT_EQ(c->identifier + c->ISBN + c->ISSN + c->edition, QStringLiteral("idbse"));
}

} // namespace
