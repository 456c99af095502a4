/*
 * Checks a single distributor with its contact, formats, transfer options and order processes: the
 * element order in the XML, the messages of validation, and how the contact is kept in the
 * database. The contact is a party already stored in the directory, so each test that needs one
 * saves it first and then selects it by id. The role belongs to the distributor's own row, not to
 * the party. Validation results pass through the node tree in the shared globals, which has to be
 * emptied between cases.
 */
#include "model/identification/MD_Distributor.h"

#include "DistributionFixture.h"

using namespace kelmo;

namespace {

class DistributorTest : public test::DistributionTest {
protected:
    DistributorPtr distributor() const
    {
        auto d = std::make_shared<MD_Distributor>();
        d->Inicialitzar(m_globals);
        return d;
    }

    // A party of the contact directory, stored there.
    qint64 directoryParty(const QString &organisation) const
    {
        CI_ResponsibleParty party;
        party.Inicialitzar(m_globals);
        party.organisationName = organisation;
        return party.Gravar();
    }

    // Picks a stored party by id. A roleId of -1 leaves the role untouched, which gives the
    // contact without a role that fails validation but can still be stored.
    void choose(const DistributorPtr &d, qint64 partyId, qint16 roleId) const
    {
        d->distributorContact->Load(partyId);
        if (roleId != -1)
            d->distributorContact->role = m_globals->rolecode->getbyId(roleId);
    }

    // The format gets no globals here; callers add it to the list of an initialised distributor.
    FormatPtr format(const QString &name, const QString &version) const
    {
        auto f = std::make_shared<MD_Format>();
        f->name = name;
        f->version = version;
        return f;
    }

    // Every child of the distribution that a distributor may hold.
    void fill(const DistributorPtr &d) const
    {
        choose(d, directoryParty(QStringLiteral("Institut Cartogràfic")), 5);
        // Formats, transfer options and order process are filled in a different order from the one
        // expected in the XML, where the order process comes straight after the contact. The
        // output order therefore has to come from the writer.
        d->distributorFormat->Add(format(QStringLiteral("Ràster"), QStringLiteral("1.0")));
        auto options = std::make_shared<MD_DigitalTransferOptions>();
        d->distributorTransferOptions->Add(options);
        options->unitsOfDistribution = QStringLiteral("fulls");
        options->transferSize = 12.5;
        auto resource = std::make_shared<CI_OnlineResource>();
        resource->LINKAGE = QStringLiteral("http://example.org/descarrega");
        options->onLine->Add(resource);
        options->offLine->name = m_globals->MediumNameCode->getbyId(2);
        options->offLine->volumes = qint16(2);
        options->offLine->mediumFormat->Add(m_globals->MediumFormatCode->getbyId(4));
        auto process = std::make_shared<MD_StandardOrderProcess>();
        d->distributionOrderProcess->Add(process);
        process->fees = QStringLiteral("Gratuït");
        process->plannedAvailableDateTime = QDate(2008, 3, 15);
        process->orderingInstructions->setTXT(QStringLiteral("Per correu"));
    }
};

TEST_F(DistributorTest, ChildrenAreWrittenInTheOrderOfTheSchema)
{
    const DistributorPtr d = distributor();
    fill(d);
    d->fillXMLElement(m_root, QStringLiteral("distributor"));
    const platform::XmlElement written = descendant({QStringLiteral("distributor"), QStringLiteral("MD_Distributor")});
    // The schema fixes the sequence of children at each level, so the lists are compared in order,
    // here and for the nested elements below.
    EXPECT_EQ(childNames(written),
        (QStringList {QStringLiteral("distributorContact"), QStringLiteral("distributionOrderProcess"),
            QStringLiteral("distributorFormat"), QStringLiteral("distributorTransferOptions")}));
    // Just the two fields that were given: empty fields of the party must leave no element behind.
    EXPECT_EQ(childNames(written.firstChild(QStringLiteral("distributorContact")).firstChild()),
        (QStringList {QStringLiteral("organisationName"), QStringLiteral("role")}));
    // The turnaround was never set in fill, so it is absent here.
    EXPECT_EQ(childNames(written.firstChild(QStringLiteral("distributionOrderProcess")).firstChild()),
        (QStringList {QStringLiteral("fees"), QStringLiteral("plannedAvailableDateTime"),
            QStringLiteral("orderingInstructions")}));
    EXPECT_EQ(childNames(written.firstChild(QStringLiteral("distributorFormat")).firstChild()),
        (QStringList {QStringLiteral("name"), QStringLiteral("version")}));
    const platform::XmlElement options = written.firstChild(QStringLiteral("distributorTransferOptions")).firstChild();
    EXPECT_EQ(childNames(options),
        (QStringList {QStringLiteral("unitsOfDistribution"), QStringLiteral("transferSize"), QStringLiteral("onLine"),
            QStringLiteral("offLine")}));
    EXPECT_EQ(childNames(options.firstChild(QStringLiteral("offLine")).firstChild()),
        (QStringList {QStringLiteral("name"), QStringLiteral("volumes"), QStringLiteral("mediumFormat")}));

    auto &schema = test::GmdSchema::instance();
    // The schema check also covers what the name lists cannot, such as the content of the
    // elements.
    EXPECT_EQ(schema.errors(written), QStringList());
}

TEST_F(DistributorTest, ValidationReportsEveryRuleThatFails)
{
    const qint64 party = directoryParty(QStringLiteral("Servei de Dades"));
    // The lambdas capture by reference and run in the loop below, while the party id is still in
    // scope. The list in each case holds the expected messages in the order they are reported.
    const struct {
        const char *what;
        std::function<void(const DistributorPtr &)> fill;
        bool valid;
        QStringList reported;
    } cases[] = {
        {"nothing", [](const DistributorPtr &) {}, true, {}},
        {"a role alone is not in use",
            [&](const DistributorPtr &d) { d->distributorContact->role = m_globals->rolecode->getbyId(5); }, true, {}},
        {"contact and role", [&](const DistributorPtr &d) { choose(d, party, 5); }, true, {}},
        {"a format without contact",
            [&](const DistributorPtr &d) {
                // The format is complete in itself, so the one message is about the missing
                // contact.
                d->distributorFormat->Add(format(QStringLiteral("Imatge"), QStringLiteral("1.2")));
            },
            false, {QStringLiteral("i7001: DISTRIBUTION_4")}},
        {"a contact without role", [&](const DistributorPtr &d) { choose(d, party, -1); }, false,
            {QStringLiteral("i7002: DISTRIBUTION_3")}},
        {"a bad format and a bad transfer option",
            [&](const DistributorPtr &d) {
                // A valid contact keeps the distributor's own rules quiet, leaving just the faults
                // of the children.
                choose(d, party, 5);
                // No version, which breaks the format rule reported on i7003.
                d->distributorFormat->Add(format(QStringLiteral("Imatge"), {}));
                auto options = std::make_shared<MD_DigitalTransferOptions>();
                d->distributorTransferOptions->Add(options);
                auto resource = std::make_shared<CI_OnlineResource>();
                // A name without a LINKAGE, which is reported on i7008. That message is expected
                // before the one for the format although the format was added first, and both must
                // appear: validation goes on after the first failure.
                resource->name = QStringLiteral("Servei");
                options->onLine->Add(resource);
            },
            false, {QStringLiteral("i7008: RESPONSIBLEPARTY_2"), QStringLiteral("i7003: DISTRIBUTION_2")}},
    };
    for (const auto &c : cases) {
        // The node tree lives in the globals shared by all cases. Without this, messages of an
        // earlier case would be counted again.
        m_globals->TreeNodes->RemoveAll();
        const DistributorPtr d = distributor();
        c.fill(d);
        EXPECT_EQ(d->Validar(), c.valid) << c.what;
        EXPECT_EQ(reported(), c.reported) << c.what;
    }
}

TEST_F(DistributorTest, ContactAloneIsStoredByReferenceWithItsRole)
{
    const qint64 party = directoryParty(QStringLiteral("Servei de Dades"));
    const DistributorPtr withRole = distributor();
    choose(withRole, party, 5);
    const DistributorPtr withoutRole = distributor();
    choose(withoutRole, party, -1);
    const qint64 first = withRole->Gravar();
    // Gravar does not insist on a valid distributor: this one has no role, which Validar reports
    // as DISTRIBUTION_3, and it is stored all the same.
    const qint64 second = withoutRole->Gravar();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_DISTRIBUTOR WHERE ID = ? AND RESPARTY_ID = ? AND "
                                   "ROLECODE_ID = 5"),
                  {first, party}),
        1);
    // The query selects the column itself, so count() gives back its value and not a number of
    // rows. A missing role is stored as -1, not as NULL.
    EXPECT_EQ(count(QStringLiteral("SELECT ROLECODE_ID FROM MD_DISTRIBUTOR WHERE ID = ?"), {second}), -1);

    const DistributorPtr loaded = distributor();
    loaded->Load(first);
    EXPECT_EQ(loaded->distributorContact->id, party);
    // The name was never given to this distributor; it is read from the directory through the
    // stored party id.
    EXPECT_EQ(loaded->distributorContact->organisationName, QStringLiteral("Servei de Dades"));
    EXPECT_EQ(loaded->distributorContact->role->id, 5);
    const DistributorPtr unsetRole = distributor();
    unsetRole->Load(second);
    EXPECT_EQ(unsetRole->distributorContact->role->id, -1);

    loaded->fillXMLElement(m_root, QStringLiteral("distributor"));
    // The lists of formats, options and order processes are empty and must write no elements.
    EXPECT_EQ(childNames(descendant({QStringLiteral("distributor"), QStringLiteral("MD_Distributor")})),
        QStringList {QStringLiteral("distributorContact")});
}

TEST_F(DistributorTest, NullReferencesLoadAsNothingChosen)
{
    // Inserted by hand because Gravar writes -1 for a missing role and would not produce the NULL
    // tested here.
    m_globals->conn->execute(QStringLiteral("INSERT INTO MD_DISTRIBUTOR (ID, ROLECODE_ID, RESPARTY_ID) VALUES (4, "
                                            "NULL, NULL)"));
    const DistributorPtr d = distributor();
    d->Load(4);
    EXPECT_EQ(d->id, 4);
    // The two references have different values for nothing chosen: 0 for the party and -1 for the
    // role.
    EXPECT_EQ(d->distributorContact->id, 0);
    EXPECT_EQ(d->distributorContact->role->id, -1);
    EXPECT_FALSE(d->inUse());
}

} // namespace
