/*
 * Takes a whole distribution through storing, loading, validation, XML writing and deletion, and
 * compares the row counts and elements after each stage. The objects share the connection and code
 * lists in m_globals, so the root is initialised before children are hung below it. Parties are
 * saved to the directory first, because a distributor picks its contact by id. The same
 * two-distributor tree serves both the round trip and the failed save, and one list of tables
 * decides whether anything was left behind.
 */
#include "model/identification/MD_Distribution.h"

#include "DistributionFixture.h"

using namespace kelmo;

namespace {

// The tables that must be empty once no distribution is stored, link tables included. The names go
// into SQL as they stand, so they must match the schema letter by letter. Online resources and
// parties are not listed: the tests count them apart, and parties outlive a deleted distribution.
const char *const kDistributionTables[] = {"MD_DISTRIBUTION", "MD_DISTRIBUTION_MD_DISTRIBUTOR", "MD_DISTRIBUTOR",
    "MD_FORMAT", "MD_DISTRIBUTOR_MD_FORMAT", "MD_DIGITALTRANSFEROPTIONS", "MD_DIGITALTRANSFMD_DISTRIBUTOR",
    "CI_ONMD_DIGITALTRANSFEROPTIONS", "MD_MEDIUM", "MD_MEDIUM_MD_MEDIUMFORMATCODE", "MD_STANDARDORDERPROCESS"};

class DistributionTest : public test::DistributionTest {
protected:
    DistributionPtr distribution() const
    {
        auto d = std::make_shared<MD_Distribution>();
        d->Inicialitzar(m_globals);
        return d;
    }

    // Returns the key that Gravar gives the new party, ready to be passed to a contact's Load.
    qint64 directoryParty(const QString &organisation) const
    {
        CI_ResponsibleParty party;
        party.Inicialitzar(m_globals);
        party.organisationName = organisation;
        return party.Gravar();
    }

    qint64 rows(const char *table) const
    {
        // A table name cannot be a bound parameter in SQL, so it is put into the text of the
        // query.
        return count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    }

    // Two distributors: the first with a party, a format, an order process and a transfer option
    // with an online resource and a medium; the second with a party only.
    DistributionPtr package(qint64 firstParty, qint64 secondParty) const
    {
        const DistributionPtr d = distribution();
        auto first = std::make_shared<MD_Distributor>();
        // Added before its contact is loaded: Load reads the database, and nothing in this helper
        // gives the new distributor the globals directly.
        d->distributor->Add(first);
        first->distributorContact->Load(firstParty);
        first->distributorContact->role = m_globals->rolecode->getbyId(5);
        auto format = std::make_shared<MD_Format>();
        first->distributorFormat->Add(format);
        format->name = QStringLiteral("Vectorial");
        format->version = QStringLiteral("1.0");
        auto process = std::make_shared<MD_StandardOrderProcess>();
        first->distributionOrderProcess->Add(process);
        process->fees = QStringLiteral("0 EUR");
        process->turnaround->setTXT(QStringLiteral("Immediat"));
        // A second language beside the text set without one. It must not replace that text: after
        // loading, getTXT() still gives "Immediat".
        process->turnaround->setTXT(QStringLiteral("Immediate"), QStringLiteral("en"));
        auto options = std::make_shared<MD_DigitalTransferOptions>();
        first->distributorTransferOptions->Add(options);
        // 0.5 has an exact binary form, so the loaded value can be compared with plain equality.
        options->transferSize = 0.5;
        auto resource = std::make_shared<CI_OnlineResource>();
        resource->LINKAGE = QStringLiteral("http://example.org/wfs");
        resource->PROTOCOL = QStringLiteral("HTTP");
        options->onLine->Add(resource);
        options->offLine->name = m_globals->MediumNameCode->getbyId(1);
        options->offLine->volumes = qint16(1);
        options->offLine->mediumFormat->Add(m_globals->MediumFormatCode->getbyId(4));

        auto second = std::make_shared<MD_Distributor>();
        d->distributor->Add(second);
        second->distributorContact->Load(secondParty);
        // A role other than the first distributor's 5, so a load that mixed up the two contacts
        // would show.
        second->distributorContact->role = m_globals->rolecode->getbyId(10);
        return d;
    }
};

TEST_F(DistributionTest, NothingInUseStoresAndWritesNothing)
{
    const DistributionPtr d = distribution();
    d->distributor->Add(std::make_shared<MD_Distributor>());
    // Item counts from 1. The role is set on purpose: without a party it does not bring the
    // distributor into use, so the tree still counts as empty.
    d->distributor->Item(1)->distributorContact->role = m_globals->rolecode->getbyId(5);
    // -1 is the answer when there was nothing to store; an empty distribution is valid all the
    // same.
    EXPECT_EQ(d->Gravar(), -1);
    EXPECT_TRUE(d->Validar());
    d->fillXMLElement(m_root, QStringLiteral("distributionInfo"));
    EXPECT_EQ(body(), QString());
    for (const char *table : kDistributionTables)
        EXPECT_EQ(rows(table), 0) << table;
}

TEST_F(DistributionTest, WholePackageIsStoredLoadedWrittenAndDeleted)
{
    const qint64 firstParty = directoryParty(QStringLiteral("Institut Cartogràfic"));
    const qint64 secondParty = directoryParty(QStringLiteral("Editorial"));
    const DistributionPtr stored = package(firstParty, secondParty);
    ASSERT_TRUE(stored->Validar());
    const qint64 id = stored->Gravar();
    ASSERT_NE(id, -1);
    EXPECT_EQ(rows("MD_DISTRIBUTOR"), 2);
    EXPECT_EQ(rows("CI_ONLINERESOURCE"), 1);

    // A fresh tree, so that the values checked below can only come from the database.
    const DistributionPtr loaded = distribution();
    loaded->Load(id);
    EXPECT_EQ(loaded->id, id);
    ASSERT_EQ(loaded->distributor->Count(), 2);
    const DistributorPtr first = loaded->distributor->Item(1);
    // The contact has the id of the directory party itself: the distributor refers to it and
    // stores no copy.
    EXPECT_EQ(first->distributorContact->id, firstParty);
    EXPECT_EQ(first->distributorContact->role->id, 5);
    ASSERT_EQ(first->distributorFormat->Count(), 1);
    EXPECT_EQ(first->distributorFormat->Item(1)->name, QStringLiteral("Vectorial"));
    ASSERT_EQ(first->distributionOrderProcess->Count(), 1);
    EXPECT_EQ(first->distributionOrderProcess->Item(1)->turnaround->getTXT(), QStringLiteral("Immediat"));
    ASSERT_EQ(first->distributorTransferOptions->Count(), 1);
    const DigitalTransferOptionsPtr options = first->distributorTransferOptions->Item(1);
    EXPECT_EQ(options->transferSize, 0.5);
    ASSERT_EQ(options->onLine->Count(), 1);
    EXPECT_EQ(options->onLine->Item(1)->PROTOCOL, QStringLiteral("HTTP"));
    EXPECT_EQ(options->offLine->volumes, qint16(1));
    EXPECT_EQ(options->offLine->mediumFormat->Count(), 1);
    EXPECT_EQ(loaded->distributor->Item(2)->distributorContact->id, secondParty);
    EXPECT_EQ(loaded->distributor->Item(2)->distributorContact->role->id, 10);
    EXPECT_TRUE(loaded->Validar());

    loaded->fillXMLElement(m_root, QStringLiteral("distributionInfo"));
    const platform::XmlElement written
        = descendant({QStringLiteral("distributionInfo"), QStringLiteral("MD_Distribution")});
    ASSERT_EQ(childNames(written), (QStringList {QStringLiteral("distributor"), QStringLiteral("distributor")}));
    const QList<platform::XmlElement> distributors = written.children();
    // Index 1 is the second distributor, as this list counts from 0, unlike Item. The firstChild
    // steps go down through the distributor's own element and its contact to the party's element.
    EXPECT_EQ(
        distributors[1].firstChild().firstChild().firstChild().firstChild(QStringLiteral("organisationName")).text(),
        QStringLiteral("Editorial"));
    auto &schema = test::GmdSchema::instance();
    // Compared with an empty list rather than by size, so that a failure prints the schema's
    // messages.
    EXPECT_EQ(schema.errors(written), QStringList());

    // A party named by a distributor stays in the directory until the distribution lets it go.
    CI_ResponsibleParty party;
    party.Inicialitzar(m_globals);
    party.Load(firstParty);
    EXPECT_FALSE(party.Borrar());
    loaded->Borrar();
    for (const char *table : kDistributionTables)
        EXPECT_EQ(rows(table), 0) << table;
    // Texts in other languages share one table for all owners, so the rows of the order process
    // are picked by TAULA.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES WHERE TAULA = 'MD_STANDARDORDERPROCESS'")), 0);
    EXPECT_EQ(rows("CI_ONLINERESOURCE"), 0);
    // Must be counted before the last Borrar below, which succeeds now that no distributor refers
    // to the party and removes one of the two.
    EXPECT_EQ(rows("CI_RESPONSIBLEPARTY"), 2);
    EXPECT_TRUE(party.Borrar());
}

TEST_F(DistributionTest, AFailedSaveLeavesNothingBehind)
{
    const DistributionPtr d = package(directoryParty(QStringLiteral("A")), directoryParty(QStringLiteral("B")));
    // The order processes are stored after everything else of the first distributor.
    m_globals->conn->execute(QStringLiteral("DROP TABLE MD_STANDARDORDERPROCESS"));
    // The caller owns the transaction: Gravar only throws, and the rollback removes the rows
    // already written. The table is dropped before the transaction begins, so the rollback does
    // not bring it back.
    m_globals->connBeginTrans();
    EXPECT_THROW(d->Gravar(), platform::RuntimeError);
    m_globals->connRollbackTrans();
    for (const char *table : kDistributionTables) {
        // The dropped table cannot be queried. Wrapping both sides in QLatin1String compares the
        // characters, not the addresses.
        if (QLatin1String(table) != QLatin1String("MD_STANDARDORDERPROCESS")) {
            EXPECT_EQ(rows(table), 0) << table;
        }
    }
    EXPECT_EQ(rows("CI_ONLINERESOURCE"), 0);
}

} // namespace
