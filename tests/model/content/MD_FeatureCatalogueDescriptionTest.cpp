/*
 * Checks a feature catalogue description, whose content comes from two sources: entries selected
 * from shared feature lists and feature types of its own. The set-up inserts the rows directly,
 * and each test loads descriptions from them, then writes, copies, deletes or validates. Names and
 * citations follow the export language. The selected entries are rows of FEATURES keyed by
 * description, so they have to move along when a description is saved under another identifier.
 */
#include "model/content/MD_FeatureCatalogueDescription.h"

#include "ContentFixture.h"

using namespace kelmo;

namespace {

class FeatureCatalogueDescriptionTest : public test::ContentTest {
protected:
    // The four descriptions differ on purpose. The first has three entries and a type; the second
    // one entry and a type, with -1 as its flag; the third a type but no entries, with a NULL
    // flag; the fourth an entry but no type.
    void SetUp() override
    {
        ContentTest::SetUp();
        // Two feature lists (citations 104 and 109); description 1 selected entries of both, one with an
        // attribute text, one with an empty one and one whose names are all NULL.
        m_globals->conn->executeScript(QStringLiteral(
            "INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN) VALUES (104, 'Llista A', 'Lista A', 'List A');"
            "INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN) VALUES (109, 'Llista B', 'Lista B', 'List B');"
            "INSERT INTO FEATURESLIST VALUES (1, 'riu', 'río', 'river', 109);"
            "INSERT INTO FEATURESLIST VALUES (2, 'camí', 'camino', 'path', 104);"
            "INSERT INTO FEATURESLIST VALUES (3, NULL, NULL, NULL, 104);"
            "INSERT INTO MD_FEATURECATALOGUEDESCRIPTION VALUES (1, 1);"
            "INSERT INTO MD_FEATURECATALOGUEDESCRIPTION VALUES (2, -1);"
            "INSERT INTO MD_FEATURECATALOGUEDESCRIPTION VALUES (3, NULL);"
            "INSERT INTO MD_FEATURECATALOGUEDESCRIPTION VALUES (4, 1);"
            "INSERT INTO FEA_TYPE (ID, FEA_CATALOG_ID, TYPENAME) VALUES (1, 1, 'Hidrografia');"
            "INSERT INTO FEA_TYPE (ID, FEA_CATALOG_ID, TYPENAME) VALUES (2, 2, 'Altres');"
            "INSERT INTO FEA_TYPE (ID, FEA_CATALOG_ID, TYPENAME) VALUES (3, 3, 'Vies');"
            "INSERT INTO FEATURES VALUES (1, 1, 1, 'cabal');"
            "INSERT INTO FEATURES VALUES (2, 1, 2, '');"
            "INSERT INTO FEATURES VALUES (3, 1, 3, NULL);"
            "INSERT INTO FEATURES VALUES (4, 2, 1, NULL);"
            "INSERT INTO FEATURES VALUES (5, 4, 2, NULL);"));
    }

    // Each call gives a separate object, so one can be deleted or changed while another of the
    // same row is kept.
    std::shared_ptr<MD_FeatureCatalogueDescription> loaded(qint64 id)
    {
        auto d = std::make_shared<MD_FeatureCatalogueDescription>();
        d->Inicialitzar(m_globals);
        d->Load(id);
        return d;
    }

    // Gives the selection as entry:text pairs in row order. COALESCE turns a NULL text into the
    // word NULL, which keeps it apart from an empty one: entry 2 shows as "2:" and entry 3 as
    // "3:NULL".
    QString selectionOf(qint64 descriptionId) const
    {
        platform::Cursor rows = m_globals->conn->query(
            QStringLiteral("SELECT FEATURESLI_ID, COALESCE(ATRIBUTS, 'NULL') FROM FEATURES WHERE FETCATDESC_ID = ? "
                           "ORDER BY ID"),
            {descriptionId});
        QStringList parts;
        while (rows.next())
            parts << rows.value(0).toString() + QLatin1Char(':') + rows.value(1).toString();
        return parts.join(QLatin1Char(' '));
    }

    // The inserted citations have no date, yet the date element and its type are still expected in
    // the document.
    static QString listCitation(const char *title)
    {
        return QStringLiteral("featureCatalogueCitation(CI_Citation(title(gco:CharacterString[%1]) "
                              "date(CI_Date(date dateType(CI_DateTypeCode)))))")
            .arg(QString::fromUtf8(title));
    }

    static QString names(std::initializer_list<const char *> names)
    {
        QStringList parts;
        for (const char *name : names)
            parts << QStringLiteral("featureTypes(gco:LocalName[%1])").arg(QString::fromUtf8(name));
        return parts.join(QLatin1Char(' '));
    }

    // Only a stored 1 counts as included; the rows with -1 and NULL are expected to give false.
    static QString description(bool included, const QString &content)
    {
        return QStringLiteral("MD_FeatureCatalogueDescription(includedWithDataset(gco:Boolean[%1]) %2)")
            .arg(included ? QStringLiteral("true") : QStringLiteral("false"), content);
    }
};

TEST_F(FeatureCatalogueDescriptionTest, WritesEntriesAndTypesByNameThenTheCatalogueCitation)
{
    // A text is joined to its entry by two colons: cabal gives riu::cabal and the empty text gives
    // camí::, while NULL gives the bare riu. Entries are sorted by name, so camí comes before riu
    // although it was selected second, and the entry without names is left out. Description 1
    // draws on both lists but writes one citation, that of the list riu belongs to. The language
    // it has no names of its own, so the Catalan ones are used.
    const struct {
        const char *exportLanguage;
        qint64 description;
        QString expected;
    } cases[] = {
        {"ca", 1, description(true, names({"camí::", "riu::cabal", "Hidrografia"}) + ' ' + listCitation("Llista B"))},
        {"es", 1, description(true, names({"camino::", "río::cabal", "Hidrografia"}) + ' ' + listCitation("Lista B"))},
        {"en", 1, description(true, names({"path::", "river::cabal", "Hidrografia"}) + ' ' + listCitation("List B"))},
        {"it", 1, description(true, names({"camí::", "riu::cabal", "Hidrografia"}) + ' ' + listCitation("Llista B"))},
        {"ca", 2, description(false, names({"riu", "Altres"}) + ' ' + listCitation("Llista B"))},
        // Without a feature list and without the metaset's citation the document says it is missing.
        {"ca", 3, description(false, names({"Vies"}) + QStringLiteral(" featureCatalogueCitation"))},
        {"ca", 4, QString()}, // selected entries but no feature type: not in use
    };
    for (const auto &c : cases) {
        setLanguages("ca", c.exportLanguage);
        const auto d = loaded(c.description);
        EXPECT_EQ(
            writtenBy([&](auto &root) { d->fillXMLElement(root, QStringLiteral("MD_FeatureCatalogueDescription")); }),
            c.expected)
            << c.exportLanguage << " " << c.description;
    }

    // A catalogue of the metaset's own types cites the metaset.
    setLanguages("ca", "ca");
    // Description 3 has no selected entries, so no feature list can supply the citation.
    const auto own = loaded(3);
    auto citation = std::make_shared<CI_Citation>();
    citation->Inicialitzar(m_globals);
    citation->title->setTXT(QStringLiteral("Mapa"));
    own->metasetCitation = citation;
    // Starts a new document, so that the first child of m_root below is the description written
    // next.
    newDocument();
    own->fillXMLElement(m_root, QStringLiteral("MD_FeatureCatalogueDescription"));
    const platform::XmlElement cited
        = m_root.firstChild().firstChild(QStringLiteral("featureCatalogueCitation")).firstChild();
    EXPECT_EQ(cited.name(), QStringLiteral("CI_Citation"));
    EXPECT_EQ(cited.firstChild(QStringLiteral("title")).text(), QStringLiteral("Mapa"));
    // With a citation present the element must not also be marked as missing.
    EXPECT_FALSE(m_root.firstChild()
                     .firstChild(QStringLiteral("featureCatalogueCitation"))
                     .hasAttribute(QStringLiteral("gco:nilReason")));
}

TEST_F(FeatureCatalogueDescriptionTest, TheSelectionFollowsTheDescriptionToItsNewIdentifier)
{
    // Saving an edited metaset deletes the stored description through a fresh copy and inserts
    // the edited one under a new identifier.
    const auto edited = loaded(1);
    // The edited object had to be loaded before this, while the type and the selection were still
    // stored. The delete goes through a second object and must not affect the first.
    loaded(1)->Borrar();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FEATURES WHERE FETCATDESC_ID = 1")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FEA_TYPE WHERE FEA_CATALOG_ID = 1")), 0);

    const qint64 newId = edited->Gravar();
    // Identifiers 1 to 4 were taken by the set-up, and the freed 1 is not used again.
    EXPECT_EQ(newId, 5);
    // Entry 3 never shows in the document because its names are NULL, but it is carried along all
    // the same. The empty and the NULL text also stay distinct.
    EXPECT_EQ(selectionOf(newId), QStringLiteral("1:cabal 2: 3:NULL"));
    EXPECT_EQ(selectionOf(2), QStringLiteral("1:NULL")) << "another description's selection is untouched";
    EXPECT_EQ(count(QStringLiteral("SELECT INCLUDEDWITHDATASET FROM MD_FEATURECATALOGUEDESCRIPTION WHERE ID = 5")), 1);

    const auto reloaded = loaded(newId);
    EXPECT_EQ(reloaded->featureTypes->Count(), 1);
    const QString xml = writtenBy(
        [&](auto &root) { reloaded->fillXMLElement(root, QStringLiteral("MD_FeatureCatalogueDescription")); });
    // The two are camí:: and riu::cabal. The nameless entry is not written and a feature type has
    // no colons, so a lost selection would give 0.
    EXPECT_EQ(xml.count(QStringLiteral("::")), 2) << xml.toStdString();

    // A copy (nothing deleted) gets a selection of its own.
    const qint64 copyId = loaded(2)->Gravar();
    // Both the copy and description 2 must hold the entry now: saving adds rows for the new
    // identifier and does not move the old ones.
    EXPECT_EQ(selectionOf(copyId), QStringLiteral("1:NULL"));
    EXPECT_EQ(selectionOf(2), QStringLiteral("1:NULL"));
}

TEST_F(FeatureCatalogueDescriptionTest, LoadOfAMissingRowChangesNothingAndValidationAlwaysPasses)
{
    MD_FeatureCatalogueDescription d;
    d.Inicialitzar(m_globals);
    d.includedWithDataset = 1;
    // There is no row 77, so the flag set just before must survive and the identifier stay 0.
    d.Load(77);
    EXPECT_EQ(d.id, 0);
    EXPECT_EQ(d.includedWithDataset, 1);
    EXPECT_FALSE(d.inUse());

    auto unnamed = std::make_shared<Feature_Type>();
    // A definition without a name is enough to put the type, and through it the whole description,
    // in use.
    unnamed->setDefinition(QStringLiteral("sense nom"));
    d.featureTypes->Add(unnamed);
    EXPECT_TRUE(d.inUse());
    // A type without a name fails its own validation, but the description passes all the same and
    // shows no message.
    EXPECT_TRUE(d.Validar());
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
}

} // namespace
