#include "core/isoString.h"
#include "exchange/RecordParties.h"
#include "model/citation/CI_Address.h"
#include "model/citation/CI_Contact.h"
#include "model/citation/CI_ResponsibleParty.h"
#include "model/citation/CI_Telephone.h"
#include "model/citation/ModelSupport.h"
#include "model/record/FullRecordFixture.h"
#include "platform/Database.h"

#include <optional>

namespace kelmo::test {
namespace {

struct Details {
    QString individual;
    QString organisation;
    QString mail;
    QString city;
    QString phone;
};

// Which entry a party becomes: a stored one (by its place in the directory the case starts from),
// or a new one.
constexpr int kNew = -1;

struct ReuseCase {
    const char *name;
    std::vector<Details> stored;
    Details party;
    int becomes;
};

const ReuseCase kReuseCases[] = {
    {"SameNamesOtherCaseNothingMore", {{"Anna Puig", "Servei", "anna@x.org", "Girona", ""}},
        {"ANNA puig", "servei", "anna@x.org", "", ""}, 0},
    {"TheFirstEntryItAddsNothingTo",
        {{"Anna Puig", "Servei", "", "Girona", ""}, {"Anna Puig", "Servei", "anna@x.org", "Girona", ""}},
        {"Anna Puig", "Servei", "anna@x.org", "", ""}, 1},
    {"AnotherMailGivesANewEntry", {{"Anna Puig", "Servei", "anna@x.org", "Girona", ""}},
        {"Anna Puig", "Servei", "anna@y.org", "", ""}, kNew},
    {"OtherDetailsBesideTheSameGiveANewEntry", {{"Anna Puig", "Servei", "anna@x.org", "Girona", ""}},
        {"Anna Puig", "Servei", "anna@x.org", "Girona", "972 000 000"}, kNew},
    {"NamesOfTheSameLengthsAreOtherNames", {{"Anna Puig", "Servei", "", "", ""}}, {"Anna Puch", "Servei", "", "", ""},
        kNew},
    {"AnOrganisationAloneIsNotThePersonInIt", {{"Anna Puig", "Servei", "", "", ""}}, {"", "Servei", "", "", ""},
        kNew},
    // Blanks at either end of a stored name or of the party's, a tab or a no-break space among
    // them, are no part of the name.
    {"BlanksAroundNamesAreNoPartOfThem", {{"Anna Puig  ", "\tServei", "anna@x.org", "", ""}},
        {" anna puig", "Servei\u00a0", "anna@x.org", "", ""}, 0},
};

class DirectoryMatchesTest : public FullRecordTest {
protected:
    std::shared_ptr<CI_ResponsibleParty> party(const Details &details) const
    {
        auto party = std::make_shared<CI_ResponsibleParty>();
        party->Inicialitzar(m_globals);
        party->individualName = details.individual;
        party->organisationName = details.organisation;
        party->contactInfo->address->CITY = details.city;
        if (!details.mail.isEmpty()) {
            auto mail = std::make_shared<isoString>();
            mail->str = details.mail;
            party->contactInfo->address->electronicMailAddress->Add(mail);
        }
        if (!details.phone.isEmpty()) {
            auto phone = std::make_shared<isoString>();
            phone->str = details.phone;
            party->contactInfo->phone->VOICE->Add(phone);
        }
        return party;
    }

    qint64 store(const Details &details) const { return party(details)->Gravar(); }

    // The entry the party becomes, in a transaction of its own that is committed or not.
    qint64 resolve(const Details &details, bool commit) const
    {
        const model::ImportWritePermission permission(*m_globals->conn);
        platform::Transaction transaction(*m_globals->conn);
        DirectoryAdditions additions;
        const std::shared_ptr<CI_ResponsibleParty> resolved = party(details);
        reuseOrAddParty(*resolved);
        if (commit) {
            transaction.commit();
            additions.commit();
        }
        return resolved->id;
    }

    qint64 entries() const
    {
        return m_globals->conn->scalar(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY")).toLongLong();
    }
};

class ReuseTest : public DirectoryMatchesTest, public ::testing::WithParamInterface<std::tuple<ReuseCase, bool>> { };

// The one rule, with the run's index and without.
TEST_P(ReuseTest, APartyBecomesAnEntryOfItsNamesOnlyWhenItAddsNothing)
{
    const auto &[reuse, indexed] = GetParam();
    std::optional<DirectoryMatches> index;
    if (indexed)
        index.emplace();
    QList<qint64> stored;
    for (const Details &details : reuse.stored)
        stored << store(details);
    const qint64 before = entries();
    const qint64 id = resolve(reuse.party, true);
    if (reuse.becomes == kNew) {
        EXPECT_FALSE(stored.contains(id));
        EXPECT_EQ(entries(), before + 1);
        // The same party again finds the entry it was given.
        EXPECT_EQ(resolve(reuse.party, true), id);
    } else {
        EXPECT_EQ(id, stored[reuse.becomes]);
        EXPECT_EQ(entries(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReuseTest, ::testing::Combine(::testing::ValuesIn(kReuseCases), ::testing::Bool()),
    [](const auto &info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_Indexed" : "_Queried");
    });

// An entry added in a transaction that was rolled back is gone: the run's index must not give it to
// the next party, which would then point at nothing.
TEST_F(DirectoryMatchesTest, AnEntryOfARolledBackTransactionIsForgotten)
{
    const DirectoryMatches index;
    const Details anna {"Anna Puig", "Servei", "anna@x.org", "", ""};
    const qint64 rolledBack = resolve(anna, false);
    EXPECT_EQ(m_globals->conn->scalar(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY WHERE ID = ?"), {rolledBack})
                  .toLongLong(),
        0);
    const qint64 kept = resolve(anna, true);
    EXPECT_EQ(m_globals->conn
                  ->scalar(QStringLiteral("SELECT INDIVIDUALNAME FROM CI_RESPONSIBLEPARTY WHERE ID = ?"), {kept})
                  .toString(),
        QStringLiteral("Anna Puig"));
    EXPECT_EQ(resolve(anna, true), kept);
}

// Another computer changes the entry the index holds: the party is not given an entry that no
// longer stands for it.
TEST_F(DirectoryMatchesTest, AnEntryChangedSinceItWasReadIsNotReused)
{
    const DirectoryMatches index;
    const Details anna {"Anna Puig", "Servei", "anna@x.org", "", ""};
    const qint64 first = resolve(anna, true);
    {
        platform::Database other(m_globals->conn->path());
        other.execute(QStringLiteral("UPDATE ELECTRONICMAILADDRESS SET ELECTRONICMAILADDRESS = ? WHERE RESPARTY_ID = ?"),
            {QStringLiteral("anna@elsewhere.org"), first});
    }
    const qint64 second = resolve(anna, true);
    EXPECT_NE(second, first);
    EXPECT_EQ(resolve(anna, true), second);
}

// Names padded with blanks are one entry whether the padded one was stored before the run or added
// in it, with the run's index and without.
TEST_F(DirectoryMatchesTest, PaddedNamesAreOneEntryWhenAndHoweverTheyWereAdded)
{
    for (const bool indexed : {false, true}) {
        std::optional<DirectoryMatches> index;
        if (indexed)
            index.emplace();
        const QString organisation = indexed ? QStringLiteral("Indexed office") : QStringLiteral("Queried office");
        const qint64 before = entries();
        const QByteArray name = organisation.toUtf8();
        const qint64 padded = resolve({"Joan Roca  ", name.constData(), "", "", ""}, true);
        EXPECT_EQ(resolve({"Joan Roca", name.constData(), "", "", ""}, true), padded) << indexed;
        EXPECT_EQ(resolve({" JOAN ROCA", (name + " ").constData(), "", "", ""}, true), padded) << indexed;
        EXPECT_EQ(entries(), before + 1) << indexed;
    }
}

// A name that begins with U+FEFF (pasted from a file saved with a byte-order mark) is another name
// than the same without it: in one run, whichever comes first, each party gets the entry of its own
// name and each entry keeps its name as given, with the run's index and without.
TEST_F(DirectoryMatchesTest, ANameThatBeginsWithAByteOrderMarkIsAnotherName)
{
    const QString mark(QChar(0xFEFF));
    int run = 0;
    for (const bool indexed : {false, true}) {
        for (const bool markFirst : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "indexed " << indexed << ", mark first " << markFirst);
            std::optional<DirectoryMatches> index;
            if (indexed)
                index.emplace();
            const QString plain = QStringLiteral("Servei d'Aigües %1").arg(++run);
            const QString marked = mark + plain;
            const Details withMark {QString(), marked, QStringLiteral("aigues@x.org"), QString(), QString()};
            const Details without {QString(), plain, QStringLiteral("aigues@x.org"), QString(), QString()};
            const qint64 first = resolve(markFirst ? withMark : without, true);
            const qint64 second = resolve(markFirst ? without : withMark, true);
            EXPECT_NE(first, second);
            EXPECT_EQ(resolve(withMark, true), markFirst ? first : second);
            EXPECT_EQ(resolve(without, true), markFirst ? second : first);
            const auto organisation = [this](qint64 id) {
                return m_globals->conn
                    ->scalar(QStringLiteral("SELECT ORGANISATIONNAME FROM CI_RESPONSIBLEPARTY WHERE ID = ?"), {id})
                    .toString();
            };
            EXPECT_EQ(organisation(first), markFirst ? marked : plain);
            EXPECT_EQ(organisation(second), markFirst ? plain : marked);
        }
    }
}

// Past what it keeps, the run's index starts afresh and gives each party the entry it gave before;
// an entry rolled back meanwhile is not given to anyone.
TEST_F(DirectoryMatchesTest, AnIndexPastItsBoundGivesTheSameEntries)
{
    const DirectoryMatches index(2, 3);
    const char *const names[] = {"Anna Puig", "Joan Roca", "Pere Vila", "Laia Pons", "Marta Soler"};
    QList<qint64> ids;
    for (const char *name : names)
        ids << resolve({name, "Servei", "x@x.org", "", ""}, true);
    const qint64 rolledBack = resolve({"Nuri Mas", "Servei", "", "", ""}, false);
    const qint64 before = entries();
    for (int round = 0; round < 2; ++round) {
        for (qsizetype i = 0; i < ids.size(); ++i)
            EXPECT_EQ(resolve({names[i], " SERVEI", "x@x.org", "", ""}, true), ids[i]) << names[i];
    }
    EXPECT_EQ(entries(), before);
    const qint64 nuri = resolve({"Nuri Mas", "Servei", "", "", ""}, true);
    EXPECT_EQ(
        m_globals->conn->scalar(QStringLiteral("SELECT INDIVIDUALNAME FROM CI_RESPONSIBLEPARTY WHERE ID = ?"), {nuri})
            .toString(),
        QStringLiteral("Nuri Mas"))
        << "rolled back as " << rolledBack;
}

// Both lookups by name go through the directory's index of trimmed name lengths: a scan of every
// entry would make each lookup cost as much as the directory is large.
TEST_F(DirectoryMatchesTest, LookupsByNameGoThroughTheDirectoryIndex)
{
    const struct {
        QString sql;
        QVariantList values;
    } lookups[] = {
        {directoryLookups().entriesNamed, {9, 6, QStringLiteral("Anna Puig"), QStringLiteral("Servei")}},
        {directoryLookups().namesOfLengths, {9, 6}},
    };
    for (const auto &lookup : lookups) {
        QStringList plan;
        platform::Cursor rows
            = m_globals->conn->query(QStringLiteral("EXPLAIN QUERY PLAN ") + lookup.sql, lookup.values);
        while (rows.next())
            plan << rows.value(3).toString();
        EXPECT_TRUE(plan.join(QLatin1Char('\n'))
                        .contains(QLatin1String("USING INDEX CI_RESPONSIBLEPARTY_TRIMMED_NAME_LENGTHS")))
            << plan.join(QLatin1Char('\n')).toStdString();
    }
}

// A party that gives nothing is linked to no entry, even when a nameless one is stored; a nameless
// entry is never taken for another party, even one that gives what it holds.
TEST_F(DirectoryMatchesTest, ANamelessEntryIsNeverTakenForAnotherParty)
{
    const qint64 nameless = store({"", "", "desk@x.org", "", "555 0177"});
    ASSERT_GT(nameless, 0);
    for (const bool indexed : {false, true}) {
        std::optional<DirectoryMatches> index;
        if (indexed)
            index.emplace();
        const qint64 before = entries();
        EXPECT_EQ(resolve({"", "", "", "", ""}, true), 0) << indexed;
        EXPECT_EQ(resolve({"  ", "", "", "", ""}, true), 0) << indexed;
        EXPECT_EQ(entries(), before) << indexed;
        const qint64 same = resolve({"", "", "desk@x.org", "", "555 0177"}, true);
        EXPECT_NE(same, nameless) << indexed;
        EXPECT_GT(same, 0) << indexed;
    }
}

} // namespace
} // namespace kelmo::test
