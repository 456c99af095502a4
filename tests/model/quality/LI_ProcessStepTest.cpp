/*
 * Covers process steps singly and as the list that belongs to one lineage: their rules, their
 * rows, their XML and the parsing of their date. The list passes each operation on to its steps,
 * and Gravar, Load and Borrar on it take the lineage id that ties the rows together. Steps not in
 * use are passed over when storing and writing, though validation still complains about them.
 * Processors are parties stored beforehand; a step refers to them and adds a role of its own.
 */
#include "QualityFixture.h"
#include "model/quality/LI_ProcessStepCollection.h"

using namespace kelmo;

namespace {

class ProcessStepTest : public test::QualityTest {
protected:
    // The party is cloned before its role is set, so several steps can share one stored party and
    // still differ in role. A roleId of -1 gives a blank code list element, meaning no role;
    // without a party the step keeps the processor it was made with.
    ProcessStepPtr step(const QString &description, const QDate &date = {}, const ResponsiblePartyPtr &party = {},
        qint64 roleId = -1) const
    {
        auto s = std::make_shared<LI_ProcessStep>();
        s->Inicialitzar(m_globals);
        s->description->setTXT(description);
        s->dateTime = date;
        if (party) {
            s->processor = party->Clone();
            s->processor->role = roleId == -1 ? std::make_shared<isoCodeListElement>() : role(roleId);
        }
        return s;
    }

    ProcessStepCollectionPtr list() const
    {
        auto l = std::make_shared<LI_ProcessStepCollection>();
        l->Inicialitzar(m_globals);
        return l;
    }
};

TEST_F(ProcessStepTest, AStepNeedsADescriptionAndItsProcessorARole)
{
    const ResponsiblePartyPtr party = storedParty(QStringLiteral("Anna"));
    // The main description stays null and only the Spanish one is filled, which counts neither as
    // use nor as a description.
    auto otherLanguageOnly = step({});
    otherLanguageOnly->description->setTXT(QStringLiteral("Digitalización"), QStringLiteral("es"));
    // DATAQUALITY_4 asks for a description and DATAQUALITY_9 for the processor's role; both can
    // come from one step. Unlike an empty lineage, an empty step is invalid although it isn't in
    // use, so adding a blank one to a list makes the list fail.
    const struct {
        const char *what;
        ProcessStepPtr step;
        bool inUse;
        QStringList rules;
    } cases[] = {
        {"a description", step(QStringLiteral("Digitalització")), true, {}},
        {"a processor with a role", step(QStringLiteral("Vol"), {}, party, 7), true, {}},
        {"nothing given", step({}), false, {QStringLiteral("i3003: DATAQUALITY_4")}},
        {"only another language", otherLanguageOnly, false, {QStringLiteral("i3003: DATAQUALITY_4")}},
        {"only a date", step({}, QDate(2005, 3, 25)), true, {QStringLiteral("i3003: DATAQUALITY_4")}},
        {"a processor without a role", step(QStringLiteral("Vol"), {}, party), true,
            {QStringLiteral("i3003: DATAQUALITY_9")}},
        {"only a processor without a role", step({}, {}, party), true,
            {QStringLiteral("i3003: DATAQUALITY_4"), QStringLiteral("i3003: DATAQUALITY_9")}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.step->inUse(), c.inUse) << c.what;
        EXPECT_EQ(c.step->Validar(false, m_globals->CC->CT_QUALITY_PROCESS_STEPS), c.rules.isEmpty()) << c.what;
        EXPECT_EQ(reported(), c.rules) << c.what;
    }

    // Every step of the list reports; the step dialog gets pop-ups.
    ProcessStepCollectionPtr steps = list();
    steps->Add(step({}, QDate(2005, 3, 25)));
    steps->Add(step(QStringLiteral("Vol"), {}, party));
    EXPECT_FALSE(steps->Validar(true, {}));
    EXPECT_EQ(poppedUp(), (QStringList {QStringLiteral("DATAQUALITY_4"), QStringLiteral("DATAQUALITY_9")}));
    EXPECT_TRUE(reported().isEmpty());
    // A list without steps is valid and unused, so it is the steps that are judged and not their
    // absence.
    EXPECT_TRUE(list()->Validar(false, m_globals->CC->CT_QUALITY_PROCESS_STEPS));
    EXPECT_FALSE(list()->inUse());
}

TEST_F(ProcessStepTest, StepsInUseAreStoredWithTheirDateAndProcessorAndReadBack)
{
    const ResponsiblePartyPtr anna = storedParty(QStringLiteral("Anna"));
    const ResponsiblePartyPtr pere = storedParty(QStringLiteral("Pere"));
    ProcessStepCollectionPtr steps = list();
    steps->Add(step(QStringLiteral("Vol fotogramètric"), QDate(2005, 3, 25), anna, 7));
    // A blank step between two filled ones. Gravar must skip it without giving up on the next,
    // which leaves two rows while the list in memory still has three items.
    steps->Add(step({}));
    auto second = step(QStringLiteral("Restitució"), {}, pere);
    second->description->setTXT(QStringLiteral("Restitución"), QStringLiteral("es"));
    steps->Add(second);
    steps->Gravar(4);

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LI_PROCESSSTEP WHERE LINEAGE_ID = 4")), 2);
    // Gravar writes the new row ids back into the step objects, and the checks below rely on them.
    const qint64 first = steps->Item(1)->id;
    EXPECT_EQ(value(QStringLiteral("SELECT DATETIME2 FROM LI_PROCESSSTEP WHERE ID = ?"), {first}).toString(),
        QStringLiteral("2005-03-25"));
    EXPECT_EQ(value(QStringLiteral("SELECT ROLECODE_ID FROM LI_PROCESSSTEP WHERE ID = ?"), {first}).toLongLong(), 7);
    // The second stored step is Item(3), as the blank one keeps its place. Its missing role and
    // date must be NULL, not -1 or an empty text.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LI_PROCESSSTEP WHERE ID = ? AND RESPARTY_ID = ? AND "
                                   "ROLECODE_ID IS NULL AND DATETIME2 IS NULL"),
                  {steps->Item(3)->id, pere->id}),
        1);

    ProcessStepCollectionPtr loaded = list();
    // Load adds to the list instead of replacing it: this step stays first and the two stored ones
    // follow, so the count is 1 + 2 = 3.
    loaded->Add(step(QStringLiteral("Ja a la llista")));
    loaded->Load(4);
    ASSERT_EQ(loaded->Count(), 3);
    EXPECT_EQ(loaded->Item(1)->description->getTXT(), QStringLiteral("Ja a la llista"));
    const ProcessStepPtr s = loaded->Item(2);
    EXPECT_EQ(s->id, first);
    EXPECT_EQ(s->description->getTXT(), QStringLiteral("Vol fotogramètric"));
    EXPECT_EQ(s->dateTime, QDate(2005, 3, 25));
    EXPECT_EQ(s->processor->id, anna->id);
    EXPECT_EQ(s->processor->individualName, QStringLiteral("Anna"));
    // Pointers are compared here, so the loaded role has to be the very object that role(7)
    // returns, not a copy with the same id.
    EXPECT_EQ(s->processor->role, role(7));
    // The NULL role comes back as an element with id -1, so code can read role->id without testing
    // for null first.
    EXPECT_EQ(loaded->Item(3)->processor->role->id, -1);
    EXPECT_EQ(
        loaded->Item(3)->description->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("Restitución"));

    // Deletes by lineage id and takes the translated descriptions along. Anna and Pere must
    // survive, because parties exist apart from the steps that refer to them.
    loaded->Borrar(4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM LI_PROCESSSTEP")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY")), 2);
}

TEST_F(ProcessStepTest, ARoleWithoutAProcessorIsIgnored)
{
    // The row has a role but no RESPARTY_ID. Load must drop the 7 and give a processor with id 0
    // and role -1, or a role would hang on nobody.
    m_globals->conn->execute(QStringLiteral(
        "INSERT INTO LI_PROCESSSTEP (ID, LINEAGE_ID, DESCRIPTION, ROLECODE_ID) VALUES (3, 1, 'Pas', 7)"));
    ProcessStepCollectionPtr loaded = list();
    loaded->Load(1);
    ASSERT_EQ(loaded->Count(), 1);
    EXPECT_EQ(loaded->Item(1)->processor->id, 0);
    EXPECT_EQ(loaded->Item(1)->processor->role->id, -1);
    // Nothing to load leaves the list as it is.
    loaded->Load(2);
    EXPECT_EQ(loaded->Count(), 1);
}

TEST_F(ProcessStepTest, AStepIsWrittenWithWhatItHolds)
{
    ProcessStepCollectionPtr steps = list();
    // The date alone puts this step in use, so it is written even though validation would refuse
    // it. The blank step after it isn't, which leaves two elements out of three steps.
    steps->Add(step({}, QDate(2005, 3, 25)));
    steps->Add(step({}));
    steps->Add(step(QStringLiteral("Vol"), QDate(2005, 3, 25), storedParty(QStringLiteral("Anna")), 7));
    steps->fillXMLElement(m_root, QStringLiteral("processStep"));

    const QList<platform::XmlElement> written = m_root.children();
    ASSERT_EQ(written.size(), 2);
    // Section 0 is the text before the first opening tag and section 1 runs up to the second, so
    // this is the first step with its closing tag. The date is written as a full time at midnight.
    EXPECT_EQ(QString::fromUtf8(m_doc.toBytes("UTF-8", false)).section(QLatin1String("<processStep>"), 1, 1),
        QStringLiteral("<LI_ProcessStep><dateTime><gco:DateTime>2005-03-25T00:00:00-00:00</gco:DateTime></dateTime>"
                       "</LI_ProcessStep></processStep>"));
    const platform::XmlElement full = written[1].firstChild();
    EXPECT_EQ(full.firstChild(QStringLiteral("description")).text(), QStringLiteral("Vol"));
    EXPECT_EQ(full.firstChild(QStringLiteral("processor"))
                  .firstChild(QStringLiteral("CI_ResponsibleParty"))
                  .firstChild(QStringLiteral("individualName"))
                  .text(),
        QStringLiteral("Anna"));
    // Only the complete step is held against the schema, not the one that has just a date.
    EXPECT_EQ(schemaErrors(full), QStringList());
}

TEST_F(ProcessStepTest, TheDateOfAStepIsADate)
{
    ProcessStepPtr s = step({});
    EXPECT_TRUE(s->setdateTime(QStringLiteral("2005-03-25")));
    EXPECT_EQ(s->dateTime, QDate(2005, 3, 25));
    // Trailing characters, a thirteenth month and a plain word are each refused, and the date set
    // above must remain.
    for (const char *refused : {"25/03/05x", "2005-13-01", "ahir"}) {
        EXPECT_FALSE(s->setdateTime(QString::fromLatin1(refused))) << refused;
        EXPECT_EQ(s->dateTime, QDate(2005, 3, 25)) << refused;
    }
    // Blank text is no error: it is accepted and removes the date.
    EXPECT_TRUE(s->setdateTime(QStringLiteral(" ")));
    EXPECT_FALSE(s->dateTime.isValid());
}

} // namespace
