/*
 * Tests how a list of citation dates is validated, parsed, stored, written as XML and cloned. Two
 * helpers build the input: one makes a single date, the other puts dates into an initialised
 * collection. The tests then call the collection and check the result through the reported rules,
 * the pop-up dialogs, the CI_DATE table or the XML below m_root. Positions in a collection count
 * from 1, and after a load an unset type is an element with id -1, not a null pointer.
 */
#include "CitationFixture.h"
#include "model/citation/CI_DateCollection.h"
#include "platform/RuntimeError.h"

#include <QLocale>

using namespace kelmo;

namespace {

class DateTest : public test::CitationTest {
protected:
    // Zero stands for "not given": y = 0 leaves var_date untouched and typeId = 0 leaves the type
    // untouched. So date(0, 0, 0, 1) has a type but no date, and date(2005, 1, 1, 0) a date but no
    // type.
    DatePtr date(int y, int m, int d, qint64 typeId) const
    {
        auto date = std::make_shared<CI_Date>();
        date->Inicialitzar(m_globals);
        if (y)
            date->var_date = QDate(y, m, d);
        if (typeId)
            date->dateType = dateType(typeId);
        return date;
    }
    std::shared_ptr<CI_DateCollection> collection(std::initializer_list<DatePtr> dates) const
    {
        auto list = std::make_shared<CI_DateCollection>();
        list->Inicialitzar(m_globals);
        for (const DatePtr &d : dates)
            list->Add(d);
        return list;
    }
};

TEST_F(DateTest, ValidationRules)
{
    const QString field = m_globals->CC->CT_IDENT_CITATION;
    const QString at = QLatin1Char('@') + field;
    // CITATION_2 is reported for an empty list, CITATION_3 for a missing type and CITATION_4 for a
    // missing date. Checking ends at the first invalid date: in the fifth case the second date
    // breaks both rules, yet just the first date's CITATION_3 is expected.
    const struct {
        const char *what;
        std::shared_ptr<CI_DateCollection> dates;
        bool valid;
        QStringList rules;
    } cases[] = {
        {"a dated, typed date", collection({date(2005, 1, 31, 2)}), true, {}},
        {"the unknown date passes", collection({date(1900, 1, 1, 1)}), true, {}},
        {"no date at all", collection({}), false, {"CITATION_2" + at}},
        {"neither type nor date", collection({date(0, 0, 0, 0)}), false, {"CITATION_3" + at, "CITATION_4" + at}},
        {"later invalid dates are not checked", collection({date(2005, 1, 1, 0), date(0, 0, 0, 0)}), false,
            {"CITATION_3" + at}},
        {"an invalid date after a valid one", collection({date(2005, 1, 1, 1), date(0, 0, 0, 1)}), false,
            {"CITATION_4" + at}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.dates->Validar(false, field), c.valid) << c.what;
        EXPECT_EQ(reportedRules(), c.rules) << c.what;
    }

    // With true as first argument the message goes to a dialog, and the list of reported rules
    // stays empty.
    EXPECT_FALSE(collection({})->Validar(true, field));
    ASSERT_EQ(m_dialogs->shown().size(), 1) << "shown at once in a pop-up";
    EXPECT_EQ(m_dialogs->shown()[0].text, textosIdioma().Item(QStringLiteral("CITATION_2")));
    EXPECT_TRUE(reportedRules().isEmpty());
}

TEST_F(DateTest, TypedDatesAreTakenWholeOrNotAtAll)
{
    // Fixes the default locale, so that the result for a day-first text such as 31/01/2005 does
    // not depend on the machine that runs the test.
    const test::DefaultLocale catalan(QLocale(QLocale::Catalan, QLocale::Spain));
    CI_Date d;
    d.var_date = QDate(2001, 2, 3);
    const struct {
        const char *text;
        bool accepted;
        QDate result;
    } cases[] = {
        {"2005-01-31", true, QDate(2005, 1, 31)},
        {"31/01/2005", true, QDate(2005, 1, 31)},
        {"", true, QDate()},
        {"   ", true, QDate()},
        {"12abc", false, QDate(2001, 2, 3)},
        {"31/02/2005", false, QDate(2001, 2, 3)},
        {"2005-01-31 and more", false, QDate(2001, 2, 3)},
        {"2005-01-31T10:20:30", false, QDate(2001, 2, 3)},
    };
    for (const auto &c : cases) {
        // Reset for each case: a rejected text must leave 2001-02-03 in place, while a blank one
        // is accepted and replaces it with an invalid QDate.
        d.var_date = QDate(2001, 2, 3);
        EXPECT_EQ(d.setvar_date(QString::fromLatin1(c.text)), c.accepted) << c.text;
        EXPECT_EQ(d.var_date, c.result) << c.text;
    }
}

TEST_F(DateTest, StoredAsIsoTextAndReadBackUnderAnyLocale)
{
    const QLocale saved;
    for (const QLocale &locale :
        {QLocale(QLocale::Catalan, QLocale::Spain), QLocale(QLocale::English, QLocale::UnitedStates),
            QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        // The queries below look rows up by ID 1 and 2, so each locale has to start from an empty
        // table.
        m_globals->conn->execute(QStringLiteral("DELETE FROM CI_DATE"));
        collection({date(2005, 1, 31, 2), date(0, 0, 0, 0), date(1900, 1, 1, 1)})->Gravar(7);

        EXPECT_EQ(
            value(QStringLiteral("SELECT DATA FROM CI_DATE WHERE ID = 1")).toString(), QStringLiteral("2005-01-31"))
            << locale.name().toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT DATETYPCD_ID FROM CI_DATE WHERE ID = 2")).toInt(), -1)
            << "an unset type is stored as -1";
        EXPECT_TRUE(value(QStringLiteral("SELECT DATA FROM CI_DATE WHERE ID = 2")).isNull()) << "no date is NULL";

        auto loaded = collection({});
        loaded->Load(7);
        ASSERT_EQ(loaded->Count(), 3);
        EXPECT_EQ(loaded->Item(1)->var_date, QDate(2005, 1, 31)) << locale.name().toStdString();
        // Compares shared pointers, so it holds only if Load hands out the code list's element
        // itself and not an equal copy.
        EXPECT_EQ(loaded->Item(1)->dateType, dateType(2)) << "the list's own element";
        EXPECT_FALSE(loaded->Item(2)->var_date.isValid());
        EXPECT_EQ(loaded->Item(2)->dateType->id, -1);
        EXPECT_EQ(loaded->Item(3)->var_date, QDate(1900, 1, 1));
    }
    QLocale::setDefault(saved);
}

TEST_F(DateTest, NullOrUnknownTypeOrDateReadsAsUnset)
{
    // Row 1 has a date but a NULL type; row 2 has type 99, which names no code, and a NULL date.
    // Neither makes Load fail: what is missing reads as unset, and the date of row 1 is kept.
    m_globals->conn->executeScript(
        QStringLiteral("INSERT INTO CI_DATE (ID, DATETYPCD_ID, DATA, CITATION_ID) VALUES (1, NULL, '2005-01-31', 9);"
                       "INSERT INTO CI_DATE (ID, DATETYPCD_ID, DATA, CITATION_ID) VALUES (2, 99, NULL, 9);"));
    auto loaded = collection({});
    loaded->Load(9);
    ASSERT_EQ(loaded->Count(), 2);
    for (int i = 1; i <= 2; ++i) {
        ASSERT_TRUE(loaded->Item(i)->dateType) << i;
        EXPECT_EQ(loaded->Item(i)->dateType->id, -1) << i;
    }
    EXPECT_EQ(loaded->Item(1)->var_date, QDate(2005, 1, 31));
    EXPECT_FALSE(loaded->Item(2)->var_date.isValid());
}

TEST_F(DateTest, JunkStoredInADateOrATypeIsAnError)
{
    // The first row holds a day-first date, a form setvar_date accepts as typed text but the table
    // must not contain. The second has a type that is not a number. Unlike NULL or an unknown id,
    // both make Load throw.
    for (const char *row : {"INSERT INTO CI_DATE (ID, DATETYPCD_ID, DATA, CITATION_ID) VALUES (1, 2, '31/01/2005', 9)",
             "INSERT INTO CI_DATE (ID, DATETYPCD_ID, DATA, CITATION_ID) VALUES (1, 'x', '2005-01-31', 9)"}) {
        // Both rows belong to citation 9, so the first has to go, or it alone would make the
        // second Load throw.
        m_globals->conn->execute(QStringLiteral("DELETE FROM CI_DATE"));
        m_globals->conn->execute(QString::fromLatin1(row));
        EXPECT_THROW(collection({})->Load(9), platform::RuntimeError) << row;
    }
}

TEST_F(DateTest, WritesEachDateOrThePlaceholder)
{
    // The second date has type 3 but no day, so its date element is left out and just the dateType
    // is written.
    collection({date(2005, 1, 31, 2), date(0, 0, 0, 3)})->fillXMLElement(m_root, QStringLiteral("date"));
    EXPECT_EQ(body(),
        QStringLiteral("<date><CI_Date><date><gco:Date>2005-01-31</gco:Date></date>"
                       "<dateType><CI_DateTypeCode codeList=\"%1?CI_DateTypeCode\" codeListValue=\"publication\"/>"
                       "</dateType></CI_Date></date>"
                       "<date><CI_Date><dateType><CI_DateTypeCode codeList=\"%1?CI_DateTypeCode\" "
                       "codeListValue=\"revision\"/></dateType></CI_Date></date>")
            .arg(QString::fromLatin1(isoCodeListElement::CodeListRegistry)));
    const auto empty = collection({});
    platform::XmlDocument doc;
    const platform::XmlElement root = doc.createRoot(QStringLiteral("CI_Citation"),
        {{QString(), QStringLiteral("http://www.isotc211.org/2005/gmd")},
            {QStringLiteral("gco"), QStringLiteral("http://www.isotc211.org/2005/gco")}});
    // Written twice to show that the first call leaves no trace: had the placeholder joined the
    // list, Count() would no longer be 0.
    empty->fillXMLElement(root, QStringLiteral("date"));
    empty->fillXMLElement(root, QStringLiteral("date"));
    EXPECT_EQ(empty->Count(), 0) << "the placeholder is not added to the list";
    const QList<platform::XmlElement> written = root.children();
    ASSERT_EQ(written.size(), 2);
    const platform::XmlElement ciDate = written[0].firstChild(QStringLiteral("CI_Date"));
    // The placeholder is the unknown date, never written as a date.
    EXPECT_TRUE(ciDate.firstChild(QStringLiteral("date")).text().isEmpty());
    EXPECT_EQ(ciDate.firstChild(QStringLiteral("date")).attribute(QStringLiteral("gco:nilReason")),
        QStringLiteral("unknown"));
    EXPECT_EQ(ciDate.firstChild(QStringLiteral("dateType")).firstChild().attribute(QStringLiteral("codeListValue")),
        QStringLiteral("creation"));

    // The placeholder takes its creation type from this code list, so once the list is emptied the
    // write must throw.
    m_globals->dateTypeCode->RemoveAll();
    platform::XmlDocument other;
    EXPECT_THROW(empty->fillXMLElement(other.createRoot(QStringLiteral("x"), {}), QStringLiteral("date")),
        platform::RuntimeError)
        << "without the creation type there is no placeholder to write";
}

TEST_F(DateTest, CloneKeepsNothingMutableInCommon)
{
    // Made by hand and not taken from the code list, so Clone has to copy it; otherwise renaming
    // the copy's type below would also rename this one.
    auto own = std::make_shared<isoCodeListElement>();
    own->posarValors(7, QStringLiteral("custom"), {}, QStringLiteral("propi"), {}, QStringLiteral("propio"), {});
    auto source = collection({date(2005, 1, 31, 2), date(2006, 2, 1, 0)});
    source->Item(2)->dateType = own;
    const auto copy = source->Clone();
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_EQ(copy->globals(), m_globals);
    EXPECT_EQ(copy->Item(1)->globals, m_globals);
    EXPECT_EQ(copy->Item(1)->dateType, dateType(2)) << "a value of the code list stays that value";
    EXPECT_NE(copy->Item(2)->dateType, own) << "any other element is copied";
    EXPECT_EQ(copy->Item(2)->dateType->name, QStringLiteral("custom"));

    copy->Item(1)->var_date = QDate(2010, 1, 1);
    copy->Item(2)->dateType->name = QStringLiteral("changed");
    copy->Add(date(2011, 1, 1, 1));
    copy->Remove(1);
    EXPECT_EQ(source->Count(), 2);
    EXPECT_EQ(source->Item(1)->var_date, QDate(2005, 1, 31));
    EXPECT_EQ(own->name, QStringLiteral("custom"));
    // Positions run from 1 to Count(), so 3 is past the end of a list of two.
    EXPECT_THROW(source->Item(3), platform::RuntimeError);
}

} // namespace
