/*
 * Checks order processes as a list that belongs to a distributor: saving, loading and deleting
 * take the distributor's id, here 5, and not the id of a process. Fees are one plain text, while
 * ordering instructions and turnaround can exist in several languages, with the other languages
 * kept as rows of TEXTIDIOMES. The tests follow both kinds of text through the tables and the XML,
 * and check separately how the planned date is parsed.
 */
#include "DistributionFixture.h"
#include "model/identification/MD_StandardOrderProcessCollection.h"

using namespace kelmo;

namespace {

class StandardOrderProcessTest : public test::DistributionTest {
protected:
    StandardOrderProcessPtr process() const
    {
        auto p = std::make_shared<MD_StandardOrderProcess>();
        p->Inicialitzar(m_globals);
        return p;
    }

    std::shared_ptr<MD_StandardOrderProcessCollection> list() const
    {
        auto l = std::make_shared<MD_StandardOrderProcessCollection>();
        l->Inicialitzar(m_globals);
        return l;
    }

    // Filters on the table name, so translations stored for other tables don't affect the result.
    qint64 languageRows() const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES WHERE TAULA = 'MD_STANDARDORDERPROCESS'"));
    }
};

TEST_F(StandardOrderProcessTest, FeesAloneAreStoredAndWritten)
{
    auto processes = list();
    processes->Add(process());
    processes->Item(1)->fees = QStringLiteral("10 EUR");
    processes->Gravar(5);
    // Fields that were not given must be stored as NULL and not as empty texts, which this query
    // would not match.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_STANDARDORDERPROCESS WHERE DISTRIBUTO_ID = 5 AND FEES = "
                                   "'10 EUR' AND PLANNEDAVAILABLEDATETIME IS NULL AND TURNAROUND IS NULL AND "
                                   "ORDERINGINSTRUCTIONS IS NULL")),
        1);
    processes->fillXMLElement(m_root, QStringLiteral("distributionOrderProcess"));
    EXPECT_EQ(body(),
        QStringLiteral("<distributionOrderProcess><MD_StandardOrderProcess>"
                       "<fees><gco:CharacterString>10 EUR</gco:CharacterString></fees>"
                       "</MD_StandardOrderProcess></distributionOrderProcess>"));
}

TEST_F(StandardOrderProcessTest, TextsOnlyInAnotherLanguageDoNotMakeItInUse)
{
    auto processes = list();
    processes->Add(process());
    // Only the English version is set, and the text in the metaset language stays empty. That is
    // not enough to put the process in use, so saving must skip it entirely, without leaving a
    // translation row that has no process, and writing must add nothing to the root.
    processes->Item(1)->orderingInstructions->setTXT(QStringLiteral("By e-mail"), QStringLiteral("en"));
    EXPECT_FALSE(processes->inUse());
    processes->Gravar(5);
    processes->fillXMLElement(m_root, QStringLiteral("distributionOrderProcess"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_STANDARDORDERPROCESS")), 0);
    EXPECT_EQ(languageRows(), 0);
    EXPECT_EQ(body(), QString());
}

TEST_F(StandardOrderProcessTest, WholeProcessRoundTripsInTheExportLanguage)
{
    auto processes = list();
    processes->Add(process());
    const StandardOrderProcessPtr p = processes->Item(1);
    p->fees = QStringLiteral("Gratuït");
    ASSERT_TRUE(p->setplannedAvailableDateTime(QStringLiteral("2008-03-15")));
    p->orderingInstructions->setTXT(QStringLiteral("Per correu"));
    p->orderingInstructions->setTXT(QStringLiteral("By e-mail"), QStringLiteral("en"));
    p->turnaround->setTXT(QStringLiteral("Una setmana"));
    processes->Gravar(5);
    // The date is matched as ISO text, so this fixes the stored format as well as the day.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_STANDARDORDERPROCESS WHERE ID = ? AND "
                                   "PLANNEDAVAILABLEDATETIME = '2008-03-15'"),
                  {p->id}),
        1);
    // Only the English ordering instructions take a row here; the two texts set without a language
    // code add none.
    EXPECT_EQ(languageRows(), 1);

    auto loaded = list();
    loaded->Load(5);
    ASSERT_EQ(loaded->Count(), 1);
    const StandardOrderProcessPtr q = loaded->Item(1);
    EXPECT_EQ(q->fees, QStringLiteral("Gratuït"));
    EXPECT_EQ(q->plannedAvailableDateTime, QDate(2008, 3, 15));
    EXPECT_EQ(q->orderingInstructions->getTXT(), QStringLiteral("Per correu"));
    // Translations are looked up by language code, whereas getTXT() without a code gives the text
    // in the metaset language.
    EXPECT_EQ(q->orderingInstructions->campIdiomatic.Item(QStringLiteral("en"))->str, QStringLiteral("By e-mail"));
    EXPECT_EQ(q->turnaround->getTXT(), QStringLiteral("Una setmana"));

    // English where there is an English version, else the metaset language.
    m_globals->idiomaExportacio = language("en");
    loaded->fillXMLElement(m_root, QStringLiteral("distributionOrderProcess"));
    // The ordering instructions come out in English, while the turnaround has no English version
    // and falls back to the text given. Fees have no language and stay as they are. The date has
    // no time of its own, so it is written as midnight with the offset -00:00.
    EXPECT_EQ(body(),
        QStringLiteral("<distributionOrderProcess><MD_StandardOrderProcess>"
                       "<fees><gco:CharacterString>Gratuït</gco:CharacterString></fees>"
                       "<plannedAvailableDateTime><gco:DateTime>2008-03-15T00:00:00-00:00</gco:DateTime>"
                       "</plannedAvailableDateTime>"
                       "<orderingInstructions><gco:CharacterString>By e-mail</gco:CharacterString>"
                       "</orderingInstructions>"
                       "<turnaround><gco:CharacterString>Una setmana</gco:CharacterString></turnaround>"
                       "</MD_StandardOrderProcess></distributionOrderProcess>"));

    loaded->Borrar(5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_STANDARDORDERPROCESS")), 0);
    // The delete must reach the translations too, as their rows sit in another table.
    EXPECT_EQ(languageRows(), 0);

    auto none = list();
    // Loading a distributor that has no processes gives an empty list and no error.
    none->Load(5);
    EXPECT_EQ(none->Count(), 0);
}

TEST_F(StandardOrderProcessTest, PlannedDateTakesAWholeDateOrNothing)
{
    // A valid date to start from, so that a refused text, which must leave it alone, differs from
    // an empty one, which sets a null QDate.
    const QDate kept(2001, 2, 3);
    // The whole text has to be a date: one trailing letter is enough to refuse it, and so is a day
    // that the calendar lacks, such as 30 February.
    const struct {
        const char *text;
        bool accepted;
        QDate date;
    } cases[] = {
        {"2008-03-15", true, QDate(2008, 3, 15)},
        {"", true, QDate()},
        {"abc", false, kept},
        {"2008-03-15x", false, kept},
        {"2008-02-30", false, kept},
    };
    for (const auto &c : cases) {
        const StandardOrderProcessPtr p = process();
        p->plannedAvailableDateTime = kept;
        EXPECT_EQ(p->setplannedAvailableDateTime(QString::fromLatin1(c.text)), c.accepted) << c.text;
        EXPECT_EQ(p->plannedAvailableDateTime, c.date) << c.text;
    }
}

} // namespace
