/*
 * Checks digital transfer options with their online resources and their offline medium: numbers
 * typed under a comma locale, validation, XML output, saving and deletion. Options are saved
 * singly or as a list under a distributor's key, and a list passes over options that hold nothing.
 * The medium object exists even when nothing was stored for it, so whether there is one is asked
 * with inUse() and not by testing the pointer.
 */
#include "DistributionFixture.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "model/identification/MD_DigitalTransferOptionsC.h"

using namespace kelmo;

namespace {

class DigitalTransferOptionsTest : public test::DistributionTest {
protected:
    DigitalTransferOptionsPtr options() const
    {
        // The medium and the list of online resources are used by the tests straight away, so the
        // object is initialised before it is handed out.
        auto o = std::make_shared<MD_DigitalTransferOptions>();
        o->Inicialitzar(m_globals);
        return o;
    }

    std::shared_ptr<MD_DigitalTransferOptionsC> list() const
    {
        auto l = std::make_shared<MD_DigitalTransferOptionsC>();
        l->Inicialitzar(m_globals);
        return l;
    }

    OnlineResourcePtr resource(const QString &linkage, const QString &name) const
    {
        auto r = std::make_shared<CI_OnlineResource>();
        r->LINKAGE = linkage;
        r->name = name;
        return r;
    }

    qint64 rows(const char *table) const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
    }
};

TEST_F(DigitalTransferOptionsTest, NumbersAreWrittenWithAPointUnderACommaLocale)
{
    const test::CommaLocale commaLocale;
    const DigitalTransferOptionsPtr o = options();
    // A QLocale built without arguments is the current default, so the text passed in is "2,5",
    // just as a user would see it.
    ASSERT_TRUE(o->settransferSize(QLocale().toString(2.5)));
    ASSERT_TRUE(o->offLine->setdensity(QStringLiteral("1,25")));
    o->Gravar();
    // The comparison is made by the database, so a number stored as the text "2,5" would not be
    // counted.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_DIGITALTRANSFEROPTIONS WHERE TRANSFERSIZE = 2.5")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_MEDIUM WHERE DENSITY = 1.25")), 1);

    o->fillXMLElement(m_root, QStringLiteral("distributorTransferOptions"));
    EXPECT_EQ(body(),
        QStringLiteral("<distributorTransferOptions><MD_DigitalTransferOptions>"
                       "<transferSize><gco:Real>2.5</gco:Real></transferSize>"
                       "<offLine><MD_Medium><density><gco:Real>1.25</gco:Real></density></MD_Medium></offLine>"
                       "</MD_DigitalTransferOptions></distributorTransferOptions>"));
}

TEST_F(DigitalTransferOptionsTest, TransferSizeTakesAWholePositiveNumberOrNothing)
{
    // The whole text has to be a number above zero: "12abc" is refused and not read as 12. An
    // empty text is accepted and clears the size.
    const struct {
        const char *text;
        bool accepted;
        std::optional<double> size;
    } cases[] = {
        {"2.5", true, 2.5},
        {"2,5", true, 2.5},
        {"", true, std::nullopt},
        {"abc", false, 7.0},
        {"12abc", false, 7.0},
        {"-3", false, 7.0},
        {"0", false, 7.0},
    };
    for (const auto &c : cases) {
        const DigitalTransferOptionsPtr o = options();
        // A known size to start from: a refused text must leave the 7.0 untouched, while an empty
        // one must remove it.
        o->transferSize = 7.0;
        EXPECT_EQ(o->settransferSize(QString::fromLatin1(c.text)), c.accepted) << c.text;
        EXPECT_EQ(o->transferSize, c.size) << c.text;
    }
}

TEST_F(DigitalTransferOptionsTest, TheMediumIsStoredOnlyWhenItHoldsSomething)
{
    auto withNote = options();
    // A note alone is enough to put the medium, and with it the options, in use.
    withNote->offLine->mediumNote = QStringLiteral("En mà");
    EXPECT_TRUE(withNote->inUse());
    const qint64 first = withNote->Gravar();
    // Saving gives the medium its identifier, which must be the one the options' row refers to.
    EXPECT_EQ(count(QStringLiteral("SELECT MEDIUM_ID FROM MD_DIGITALTRANSFEROPTIONS WHERE ID = ?"), {first}),
        withNote->offLine->id);

    auto unitsOnly = options();
    unitsOnly->unitsOfDistribution = QStringLiteral("fulls");
    const qint64 second = unitsOnly->Gravar();
    // Without a medium the reference is NULL, so the row is counted by that condition; a 0 in its
    // place would not match.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_DIGITALTRANSFEROPTIONS WHERE ID = ? AND MEDIUM_ID IS NULL"),
                  {second}),
        1);
    EXPECT_EQ(rows("MD_MEDIUM"), 1);

    auto loaded = options();
    loaded->Load(second);
    // The size was never set and has to come back as no value, not as 0. The medium object is
    // there but empty.
    EXPECT_EQ(loaded->unitsOfDistribution, QStringLiteral("fulls"));
    EXPECT_FALSE(loaded->transferSize.has_value());
    EXPECT_FALSE(loaded->offLine->inUse());
}

// A resource without linkage fails on the online-access field, named by its position and its name.
TEST_F(DigitalTransferOptionsTest, AResourceWithoutLinkageFailsOnTheOnlineAccessFieldByItsPlace)
{
    auto o = options();
    // The first resource is complete, so that the faulty one stands in second place and its
    // position can be told from a fixed 1.
    o->onLine->Add(resource(QStringLiteral("http://example.org/wms"), {}));
    o->onLine->Add(resource({}, QStringLiteral("Servei")));
    EXPECT_FALSE(o->Validar());
    const TreeNodesPtr nodes = m_globals->Errors->getTreeNodes();
    ASSERT_EQ(nodes->Count(), 1);
    EXPECT_EQ(nodes->Item(1).campIndex, m_globals->CC->CT_DISTRIBUTION_ONLINE);
    EXPECT_EQ(nodes->Item(1).textError, textosIdioma().Item(QStringLiteral("RESPONSIBLEPARTY_2")));
    // The place is the position counted from 1 with the name in brackets, here "2 (Servei)", which
    // lets the user find the resource in the list.
    EXPECT_EQ(nodes->Item(1).place, messageText("val.recursEnLinia").arg(QStringLiteral("2 (Servei)")));
}

TEST_F(DigitalTransferOptionsTest, OptionsRoundTripAndAreDeletedWithEverythingTheyHold)
{
    auto stored = list();
    // Left empty on purpose: of the two options added only the second gets a row, so the loaded
    // list has one item.
    stored->Add(options());
    stored->Add(options());
    const DigitalTransferOptionsPtr o = stored->Item(2);
    o->unitsOfDistribution = QStringLiteral("tesel·les");
    o->transferSize = 120.75;
    o->onLine->Add(resource(QStringLiteral("http://example.org/a"), QStringLiteral("A")));
    o->onLine->Add(resource(QStringLiteral("http://example.org/b"), QStringLiteral("B")));
    o->offLine->name = m_globals->MediumNameCode->getbyId(1);
    o->offLine->mediumFormat->Add(m_globals->MediumFormatCode->getbyId(4));
    stored->Gravar(9);
    EXPECT_EQ(rows("MD_DIGITALTRANSFEROPTIONS"), 1);
    // The link row must join the distributor's key 9 to the identifier that saving gave to the
    // options.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_DIGITALTRANSFMD_DISTRIBUTOR WHERE DISTRIBUTO_ID = 9 AND "
                                   "DIGTRANOPS_ID = ?"),
                  {o->id}),
        1);

    auto loaded = list();
    loaded->Load(9);
    ASSERT_EQ(loaded->Count(), 1);
    const DigitalTransferOptionsPtr l = loaded->Item(1);
    EXPECT_EQ(l->unitsOfDistribution, QStringLiteral("tesel·les"));
    EXPECT_EQ(l->transferSize, 120.75);
    ASSERT_EQ(l->onLine->Count(), 2);
    EXPECT_EQ(l->onLine->Item(2)->LINKAGE, QStringLiteral("http://example.org/b"));
    EXPECT_EQ(l->offLine->name->name, QStringLiteral("cdRom"));
    ASSERT_EQ(l->offLine->mediumFormat->Count(), 1);

    // Writes the loaded object, not the one saved, so the element order and the size are checked
    // after a trip through the database.
    loaded->fillXMLElement(m_root, QStringLiteral("distributorTransferOptions"));
    const platform::XmlElement written
        = descendant({QStringLiteral("distributorTransferOptions"), QStringLiteral("MD_DigitalTransferOptions")});
    EXPECT_EQ(childNames(written),
        (QStringList {QStringLiteral("unitsOfDistribution"), QStringLiteral("transferSize"), QStringLiteral("onLine"),
            QStringLiteral("onLine"), QStringLiteral("offLine")}));
    EXPECT_EQ(written.firstChild(QStringLiteral("transferSize")).text(), QStringLiteral("120.75"));

    // Whole tables must be empty, including the links and the medium's formats. That can be asked
    // because the list under 9 is all that was stored.
    loaded->Borrar(9);
    for (const char *table : {"MD_DIGITALTRANSFMD_DISTRIBUTOR", "MD_DIGITALTRANSFEROPTIONS", "CI_ONLINERESOURCE",
             "CI_ONMD_DIGITALTRANSFEROPTIONS", "MD_MEDIUM", "MD_MEDIUM_MD_MEDIUMFORMATCODE"})
        EXPECT_EQ(rows(table), 0) << table;
}

} // namespace
