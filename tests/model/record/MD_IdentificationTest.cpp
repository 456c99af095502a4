/*
 * Tests the identification part of a record through its whole cycle: validation, storing, loading,
 * deleting and writing as XML. An identification that meets the rules is built in memory, changed
 * by the test, saved under a metaset number and then loaded into a new collection, so that
 * comparisons reach the database. An identification keeps one role for its points of contact,
 * while the database has a row for each contact, and several tests follow that difference. The XML
 * tests write into a small root element, and the last one checks a stored full record against the
 * schema.
 */
#include "FullRecordFixture.h"
#include "model/identification/IdentificationFixture.h"
#include "model/record/MD_IdentificationCollection.h"

using namespace kelmo;

namespace {

class IdentificationTest : public test::FullRecordTest {
protected:
    // An identification that passes every rule of a series: abstract, citation title, a data
    // language.
    IdentificationPtr identification(const QString &title = QStringLiteral("Mapa")) const
    {
        auto ident = std::make_shared<MD_Identification>();
        ident->Inicialitzar(m_globals);
        ident->Abstract->setTXT(QStringLiteral("Resum"));
        ident->citation->title->setTXT(title);
        ident->dataid->language->Add(m_globals->languageDataCode->getbyId(1));
        return ident;
    }

    // Answers only the first identification, or null when the metaset has none. The shared pointer
    // keeps it alive after the local list is gone.
    IdentificationPtr reloaded(qint64 fileIdentifier) const
    {
        MD_IdentificationCollection list;
        list.Inicialitzar(m_globals);
        list.Load(fileIdentifier);
        return list.Count() == 0 ? nullptr : list.Item(1);
    }

    // Validation takes the level of the metaset as an argument; these tests run it at series
    // level.
    const isoCodeListElement &series() const { return *m_globals->scopeCode->getbyId(md_metadata::SeriesLevel); }

    // The party is stored in the directory, which matters to validation: one that is not stored is
    // passed over by the rule on roles.
    ResponsiblePartyPtr party(const QString &name) const
    {
        return test::FullRecordBuilder(m_globals).storedParty(name, QString());
    }

    platform::XmlElement written(const MD_IdentificationCollection &list, platform::XmlDocument &doc) const
    {
        // The counter belongs to the shared globals. Without this reset a second document would
        // continue the numbering of the first, and the ids expected by the tests would not match.
        m_globals->resetXMLId();
        platform::XmlElement root = doc.createRoot(QStringLiteral("MD_Metadata"),
            {{QString(), QStringLiteral("http://www.isotc211.org/2005/gmd")},
                {QStringLiteral("gco"), QStringLiteral("http://www.isotc211.org/2005/gco")},
                {QStringLiteral("gml"), QStringLiteral("http://www.opengis.net/gml/3.2")},
                {QStringLiteral("xlink"), QStringLiteral("http://www.w3.org/1999/xlink")},
                {QStringLiteral("gts"), QStringLiteral("http://www.isotc211.org/2005/gts")},
                {QStringLiteral("xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")}});
        // The identificationInfo element is created here and the list only fills it, so it is
        // present even for an empty list.
        list.fillXMLElement(root, root.createElement(QStringLiteral("identificationInfo")));
        return root;
    }
};

TEST_F(IdentificationTest, ACitationWithoutTitleIsStoredAsMinusOneAndLoadsEmpty)
{
    const IdentificationPtr ident = identification(QString());
    ident->Gravar(7);
    // No citation row is written for an empty title; the link holds -1 instead of an id. After
    // loading, the citation is an empty object with id 0, not null and not -1.
    EXPECT_EQ(value(QStringLiteral("SELECT CITATION_ID FROM MD_DATAIDENTIFICATION WHERE METADATA_FILEIDENTIFIER = 7"))
                  .toLongLong(),
        -1);
    // Citations with ids up to 4 are left out of the count, so only rows added beyond them would
    // show.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE ID > 4")), 0);
    const IdentificationPtr loaded = reloaded(7);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->citation->id, 0);
    EXPECT_EQ(loaded->citation->title->getTXT(), QString());
    EXPECT_EQ(loaded->Abstract->getTXT(), QStringLiteral("Resum"));
}

TEST_F(IdentificationTest, ValidationReportsItsRulesAndEveryPointOfContactWithoutRoleOrAddress)
{
    const struct {
        const char *name;
        std::function<void(MD_Identification &)> change;
        QStringList expected;
    } cases[] = {
        {"complete", [](MD_Identification &) {}, {}},
        {"no abstract and no title",
            [](MD_Identification &i) {
                // Both rules report in the same run, the abstract first; the first failure does
                // not end the validation.
                i.Abstract->setTXT(QString());
                i.citation->title->setTXT(QString());
            },
            {QStringLiteral("i2002 IDENTIFICATION_4"), QStringLiteral("i2001 IDENTIFICATION_8")}},
        {"three points of contact and no role",
            [this](MD_Identification &i) {
                // The missing role is reported once per contact, hence three equal messages for
                // three parties.
                for (const char *name : {"A", "B", "C"})
                    i.pointOfContact->Add(party(QString::fromLatin1(name)));
            },
            {QStringLiteral("i2007 IDENTIFICATION_5"), QStringLiteral("i2007 IDENTIFICATION_5"),
                QStringLiteral("i2007 IDENTIFICATION_5")}},
        {"a point of contact not in the directory",
            [](MD_Identification &i) { i.pointOfContact->Add(std::make_shared<CI_ResponsibleParty>()); }, {}},
        {"points of contact with their role",
            [this](MD_Identification &i) {
                i.pointOfContact->Add(party(QStringLiteral("A")));
                // The role is set on the identification and not on the party; this one value
                // satisfies the rule for its contacts.
                i.rolecode = m_globals->rolecode->getbyId(7);
            },
            {}},
        {"a point of contact whose online resource has no address",
            [this](MD_Identification &i) {
                i.pointOfContact->Add(party(QStringLiteral("A")));
                // Cleared only in memory, after the party was stored. The role is set as well, so
                // that the missing address is the only thing to report.
                i.pointOfContact->Item(1)->contactInfo->onlineResource->LINKAGE.clear();
                i.rolecode = m_globals->rolecode->getbyId(7);
            },
            {QStringLiteral("i2006 RESPONSIBLEPARTY_2")}},
        {"no data language", [](MD_Identification &i) { i.dataid->language->RemoveAll(); },
            {QStringLiteral("i2005 IDENTIFICATION_1")}},
    };
    for (const auto &c : cases) {
        // A new identification for each case, so that no change carries over to the next.
        const IdentificationPtr ident = identification();
        c.change(*ident);
        EXPECT_EQ(ident->Validar(series()), c.expected.isEmpty()) << c.name;
        EXPECT_EQ(reported(), c.expected) << c.name;
    }
}

TEST_F(IdentificationTest, PointsOfContactShareTheRoleOfTheFirstPartysRow)
{
    const IdentificationPtr ident = identification();
    const ResponsiblePartyPtr first = party(QStringLiteral("Primer"));
    const ResponsiblePartyPtr second = party(QStringLiteral("Segon"));
    ident->pointOfContact->Add(first);
    ident->pointOfContact->Add(second);
    ident->rolecode = m_globals->rolecode->getbyId(7);
    ident->Gravar(7);
    // One role on the identification becomes one row per contact, both with role 7.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROLEREL WHERE ROLECODE_ID = 7 AND DATAIDENT_ID = "
                                   "(SELECT ID FROM MD_DATAIDENTIFICATION)")),
        2);

    IdentificationPtr loaded = reloaded(7);
    EXPECT_EQ(loaded->rolecode, m_globals->rolecode->getbyId(7));
    ASSERT_EQ(loaded->pointOfContact->Count(), 2);
    // On loading, the role is put on the parties too, not only on the identification.
    EXPECT_EQ(loaded->pointOfContact->Item(2)->role->id, 7);

    // Only the row of the first party changes. The whole identification then loads with role 5,
    // although the second party's row still says 7.
    m_globals->conn->execute(QStringLiteral("UPDATE ROLEREL SET ROLECODE_ID = 5 WHERE RESPARTY_ID = ?"), {first->id});
    EXPECT_EQ(reloaded(7)->rolecode->id, 5);
    m_globals->conn->execute(QStringLiteral("UPDATE ROLEREL SET ROLECODE_ID = -1 WHERE RESPARTY_ID = ?"), {first->id});
    // A stored -1 comes back as a code element with id -1 and not as a null pointer, so the role
    // can be read without a check.
    EXPECT_EQ(reloaded(7)->rolecode->id, -1);
}

TEST_F(IdentificationTest, TheTranslationsOfEveryTextAreStoredLoadedAndDeleted)
{
    const IdentificationPtr ident = identification();
    // Each entry pairs a function that fetches one text with its Catalan value. The lambdas
    // capture nothing and so convert to plain function pointers, which lets the same entry be used
    // on the original and on the loaded identification.
    const QList<std::pair<VersioIdiomaticaPtr (*)(const MD_Identification &), const char *>> texts {
        {[](const MD_Identification &i) { return i.Abstract; }, "Resum"},
        {[](const MD_Identification &i) { return i.purpose; }, "Propòsit"},
        {[](const MD_Identification &i) { return i.credit; }, "Crèdit"},
        {[](const MD_Identification &i) { return i.dataid->supplementalInformation; }, "Addicional"},
        {[](const MD_Identification &i) { return i.dataid->environmentDescription; }, "Entorn"},
    };
    for (const auto &[text, catalan] : texts)
        test::FullRecordBuilder::text(text(*ident), QString::fromUtf8(catalan));
    ident->Gravar(7);

    const IdentificationPtr loaded = reloaded(7);
    for (const auto &[text, catalan] : texts) {
        for (const char *code : {"ca", "es", "en"}) {
            // Compared with the object that was saved, language by language, so a text loaded into
            // the wrong field or language would be noticed.
            EXPECT_EQ(text(*loaded)->campIdiomatic.Item(QString::fromLatin1(code))->str,
                text(*ident)->campIdiomatic.Item(QString::fromLatin1(code))->str)
                << catalan << " " << code;
        }
    }
    // Five texts with two translations each; the Catalan versions are in the identification's own
    // row.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES WHERE TAULA = 'MD_DATAIDENTIFICATION'")), 10);

    loaded->Borrar(7);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES WHERE TAULA = 'MD_DATAIDENTIFICATION'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_DATAIDENTIFICATION")), 0);
}

TEST_F(IdentificationTest, DeletingTheFirstOfTwoRemovesEveryRowAndTheSecondStillItsLinks)
{
    // Two identifications are saved separately under metaset 7, each with a contact and a status
    // of its own.
    for (const char *title : {"Primera", "Segona"}) {
        const IdentificationPtr ident = identification(QString::fromLatin1(title));
        ident->pointOfContact->Add(party(QString::fromLatin1(title)));
        ident->rolecode = m_globals->rolecode->getbyId(7);
        ident->status->Add(m_globals->progressCode->getbyId(1));
        ident->Gravar(7);
    }
    MD_IdentificationCollection list;
    list.Inicialitzar(m_globals);
    // Both are loaded before either is deleted: once the first deletion has run, the second could
    // no longer be read from the database.
    list.Load(7);
    ASSERT_EQ(list.Count(), 2);

    // The identification rows are deleted by metaset, so the second one's goes as well, but only
    // the first one's links are removed: one contact row of two is left.
    list.Item(1)->Borrar(7);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_DATAIDENTIFICATION")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROLEREL WHERE DATAIDENT_ID IS NOT NULL")), 1);

    // Its row no longer exists, yet the deletion still has to clear its contact, status and
    // citation, which it can do only from what the loaded object holds.
    list.Item(2)->Borrar(7);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ROLEREL WHERE DATAIDENT_ID IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_DATAIDENTIFIMD_PROGRESSCODE")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE ID > 4")), 0);
}

TEST_F(IdentificationTest, AllIdentificationsAreWrittenInsideOneIdentificationInfo)
{
    MD_IdentificationCollection list;
    list.Inicialitzar(m_globals);
    {
        platform::XmlDocument doc;
        const platform::XmlElement root = written(list, doc);
        const platform::XmlElement info = root.firstChild(QStringLiteral("identificationInfo"));
        ASSERT_FALSE(info.isNull());
        // An empty list leaves the element in place without children.
        EXPECT_TRUE(info.children().isEmpty());
    }
    list.Add(identification(QStringLiteral("Primera")));
    list.Add(identification(QStringLiteral("Segona")));
    platform::XmlDocument doc;
    const platform::XmlElement root = written(list, doc);
    // Both identifications share a single identificationInfo, so the root has one child and the
    // two are found beneath it.
    ASSERT_EQ(root.children().size(), 1);
    const QList<platform::XmlElement> items = root.firstChild(QStringLiteral("identificationInfo")).children();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].name(), QStringLiteral("MD_DataIdentification"));
    // Numbering starts at 1 again although a document has been written before, thanks to the reset
    // in written().
    EXPECT_EQ(items[0].attribute(QStringLiteral("id")), QStringLiteral("ID0001"));
    EXPECT_EQ(items[1].attribute(QStringLiteral("id")), QStringLiteral("ID0002"));
}

TEST_F(IdentificationTest, AStoredFullIdentificationIsWrittenInTheSchemasOrder)
{
    const MetadataPtr record = fullRecord();
    // The maintenance writes its free-text frequency as bare text, which the schema refuses; that
    // writer is not under test here.
    record->identificationInfo->Item(1)->resourceMaintenance->Item(1)->userDefinedMaintenanceFrequency.clear();
    save(*record, 0, false, true);
    // The XML is written from the loaded record and not from the one in memory, so anything lost
    // in storage would be missing from it too.
    const MetadataPtr stored = loaded(record->fileIdentifier, 0, false);

    platform::XmlDocument doc;
    const platform::XmlElement root = written(*stored->identificationInfo, doc);
    const platform::XmlElement element
        = root.firstChild(QStringLiteral("identificationInfo")).firstChild(QStringLiteral("MD_DataIdentification"));
    EXPECT_EQ(test::IdentificationSchema::instance().errors(element), QStringList());
    QStringList names;
    for (const platform::XmlElement &child : element.children()) {
        // Runs of the same name count once, so two contacts in a row give one pointOfContact. Only
        // neighbours are merged: an element out of its place would appear a second time and upset
        // the order.
        if (names.isEmpty() || names.last() != child.name())
            names << child.name();
    }
    // Only the first ten distinct names are compared here; the rest of the element is covered by
    // the schema check above.
    EXPECT_EQ(names.mid(0, 10),
        (QStringList {QStringLiteral("citation"), QStringLiteral("abstract"), QStringLiteral("purpose"),
            QStringLiteral("credit"), QStringLiteral("status"), QStringLiteral("pointOfContact"),
            QStringLiteral("resourceMaintenance"), QStringLiteral("graphicOverview"),
            QStringLiteral("descriptiveKeywords"), QStringLiteral("resourceConstraints")}));
}

} // namespace
