/*
 * Checks the data part of an identification: its XML, its rules, its storage and its deletion. One
 * helper fills every field, and the tests for writing, saving and deleting start from that object,
 * so a field lost on the way shows up as a missing element, value or row. The tests of the rules
 * set only what each rule looks at. The level passed to the validation decides whether a topic and
 * a bounding box are required.
 */
#include "model/identification/MD_DataIdentification.h"

#include "IdentificationFixture.h"
#include "core/xml.h"

using namespace kelmo;

namespace {

class DataIdentificationTest : public test::IdentificationTest {
protected:
    DataIdentificationPtr identification() const { return make<MD_DataIdentification>(); }

    // The sides go in the order west, east, south, north and are set as numbers, past the text
    // setters. Only the west side can be left out, which is enough to get a box that is in use but
    // incomplete.
    static BoundingBoxPtr box(std::optional<double> west, double east, double south, double north)
    {
        auto b = std::make_shared<EX_GeographicBoundingBox>();
        b->westBoundLongitude = west;
        b->eastBoundLongitude = east;
        b->southBoundLatitude = south;
        b->northBoundLatitude = north;
        return b;
    }

    // Every field set, numbers typed with a decimal comma.
    DataIdentificationPtr everyField() const
    {
        // The code elements are looked up by identifier in the lists held by the globals, and the
        // repeated fields get two values each where order matters.
        auto d = identification();
        d->spatialRepresentationType->Add(m_globals->spatialRepresentationTypeCode->getbyId(1));
        d->spatialRepresentationType->Add(m_globals->spatialRepresentationTypeCode->getbyId(2));
        auto scale = std::make_shared<MD_Resolution>();
        // The point groups thousands here and is not a decimal sign: the scale comes out as 25000,
        // not as 25.
        scale->setdenominator(QStringLiteral("25.000"));
        d->spatialResolution->Add(scale);
        d->language->Add(m_globals->languageDataCode->getbyId(1));
        d->language->Add(m_globals->languageDataCode->getbyId(3));
        d->characterSet = m_globals->characterSetCode->getbyId(4);
        // Topic 3 is added before topic 1 on purpose, so that a list sorted by identifier on its
        // way through the database or the XML would be noticed.
        d->topicCategory->Add(m_globals->topicCategoryCode->getbyId(3));
        d->topicCategory->Add(m_globals->topicCategoryCode->getbyId(1));
        auto b = std::make_shared<EX_GeographicBoundingBox>();
        // Zero is a real longitude. Together with the vertical minimum of 0 below, it shows
        // whether a zero is mistaken for a missing number.
        b->setwestBoundLongitude(QStringLiteral("0"));
        b->seteastBoundLongitude(QStringLiteral("3,33"));
        b->setsouthBoundLatitude(QStringLiteral("40,5"));
        b->setnorthBoundLatitude(QStringLiteral("42,875"));
        d->geographicBox->Add(b);
        d->environmentDescription->setTXT(QStringLiteral("Linux"));
        d->supplementalInformation->setTXT(QStringLiteral("Informació"));
        auto e = std::make_shared<EX_Extent>();
        // The extent is filled after it was added, so the list has to hold this same object and
        // not a copy.
        d->extent->Add(e);
        e->description->setTXT(QStringLiteral("Catalunya"));
        e->temporalExtent_begin = QDate(2020, 1, 1);
        e->temporalExtent_end = QDate(2020, 12, 31);
        e->setverticalExtent_minimum(QStringLiteral("0"));
        e->setverticalExtent_maximum(QStringLiteral("3143,5"));
        e->verticalExtent_epsgCode = QStringLiteral("5703");
        d->aggregateDataSetName->title->setTXT(QStringLiteral("Sèrie topogràfica"));
        d->aggregateDataSetIdentifier = QStringLiteral("ST-5000");
        d->associationType = m_globals->associationTypeCode->getbyId(1);
        d->initiativeType = m_globals->initiativeTypeCode->getbyId(1);
        return d;
    }

    // The table name is put into the text because SQL takes no parameter in that place, while the
    // identifier is bound. It works only for tables with a DATAIDENT_ID column.
    qint64 rows(const char *table, qint64 dataIdent) const
    {
        return count(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DATAIDENT_ID = ?").arg(QLatin1String(table)), {dataIdent});
    }
};

TEST_F(DataIdentificationTest, ElementsFollowTheIdentificationsOwnInTheirOrder)
{
    // Has to be in force before the fields are filled, so that both reading the typed numbers and
    // writing them happen under the comma.
    test::CommaDecimalLocale comma;
    const DataIdentificationPtr d = everyField();
    // What the identification writes before this part.
    platform::XmlElement element = freshParent(QStringLiteral("MD_DataIdentification"));
    // The schema requires a citation and an abstract in front of these elements, so without them
    // the check at the end would fail whatever this part wrote.
    auto citation = make<CI_Citation>();
    citation->title->setTXT(QStringLiteral("Mapa topogràfic"));
    citation->fillXMLElement(element, QStringLiteral("citation"));
    xml::addCharacterString(element, QStringLiteral("abstract"), QStringLiteral("Resum"));
    d->fillXMLElement(element);

    const auto names = [](std::initializer_list<const char *> list) {
        QStringList result;
        for (const char *name : list)
            result << QString::fromLatin1(name);
        return result;
    };
    // The aggregate information comes straight after the abstract because the schema counts it
    // among the elements common to all identifications, and those precede the ones specific to
    // data.
    EXPECT_EQ(childNames(element),
        names({"citation", "abstract", "aggregationInfo", "spatialRepresentationType", "spatialRepresentationType",
            "spatialResolution", "language", "language", "characterSet", "topicCategory", "topicCategory",
            "environmentDescription", "extent", "supplementalInformation"}));
    EXPECT_EQ(
        childNames(descendant(element, {QStringLiteral("aggregationInfo"), QStringLiteral("MD_AggregateInformation")})),
        names({"aggregateDataSetName", "aggregateDataSetIdentifier", "associationType", "initiativeType"}));
    const platform::XmlElement extent = descendant(element, {QStringLiteral("extent"), QStringLiteral("EX_Extent")});
    // The bounding box was added to the identification itself, yet it is written inside the
    // extent, between the description and the temporal element.
    EXPECT_EQ(childNames(extent), names({"description", "geographicElement", "temporalElement", "verticalElement"}));

    const QString text = body();
    for (const char *written : {"<gco:Decimal>0</gco:Decimal>", "<gco:Decimal>3.33</gco:Decimal>",
             "<gco:Decimal>42.875</gco:Decimal>", "<gco:Real>0</gco:Real>", "<gco:Real>3143.5</gco:Real>",
             "<gco:Integer>25000</gco:Integer>", "<language><gco:CharacterString>en</gco:CharacterString></language>",
             "<topicCategory><MD_TopicCategoryCode>boundaries</MD_TopicCategoryCode></topicCategory>"})
        EXPECT_TRUE(text.contains(QLatin1String(written))) << written;
    // None of the texts set above contains a comma, so one found here would come from a number.
    EXPECT_FALSE(text.contains(QLatin1String(","))) << "no decimal comma anywhere";

    test::GmdSchema &schema = test::GmdSchema::instance();
    EXPECT_EQ(schema.errors(element), QStringList());
}

TEST_F(DataIdentificationTest, AggregateInformationIsWrittenWithAnIdentifierOrAnAssociationType)
{
    // An identifier or an association type gets the element written; a name or an initiative type
    // alone does not. The note is a separate matter: it appears when a type is given with neither
    // a name nor an identifier, as in the third and fourth cases. In this table -1 leaves a type
    // unset.
    const struct {
        const char *what;
        bool name;
        bool identifier;
        int association;
        int initiative;
        QStringList written;
        bool noted;
    } cases[] = {
        {"nothing", false, false, -1, -1, {}, false},
        {"a name alone", true, false, -1, -1, {}, false},
        {"an initiative type alone", false, false, -1, 1, {}, true},
        {"an association type alone", false, false, 1, -1, {"associationType"}, true},
        {"an identifier alone", false, true, -1, -1, {"aggregateDataSetIdentifier"}, false},
        {"name and association type", true, false, 2, -1, {"aggregateDataSetName", "associationType"}, false},
    };
    for (const auto &c : cases) {
        const DataIdentificationPtr d = identification();
        // A data language is required at every level tried here, so without it each case would
        // also report IDENTIFICATION_1 and fail.
        d->language->Add(m_globals->languageDataCode->getbyId(1));
        if (c.name)
            d->aggregateDataSetName->title->setTXT(QStringLiteral("Sèrie"));
        if (c.identifier)
            d->aggregateDataSetIdentifier = QStringLiteral("ST-5000");
        if (c.association != -1)
            d->associationType = m_globals->associationTypeCode->getbyId(c.association);
        if (c.initiative != -1)
            d->initiativeType = m_globals->initiativeTypeCode->getbyId(c.initiative);

        // Every case writes under a parent of its own, as the lookup below would otherwise find
        // the element of an earlier case.
        platform::XmlElement parent = freshParent();
        d->fillXMLAggregateInfo(parent);
        const platform::XmlElement info
            = descendant(parent, {QStringLiteral("aggregationInfo"), QStringLiteral("MD_AggregateInformation")});
        EXPECT_EQ(info.isNull() ? QStringList() : childNames(info), c.written) << c.what;

        // Only a note: the identification stays valid.
        EXPECT_TRUE(d->Validar(*m_globals->scopeCode->getbyId(6))) << c.what;
        EXPECT_EQ(reported(), c.noted ? QStringList {"IDENTIFICATION_10@i2602"} : QStringList()) << c.what;
    }
}

TEST_F(DataIdentificationTest, DatasetsNeedATopicAndABoundingBoxInUse)
{
    const isoCodeListElement &dataset = *m_globals->scopeCode->getbyId(5);
    const isoCodeListElement &series = *m_globals->scopeCode->getbyId(6);
    // A dataset needs a topic and a box in use, and a single box with no side set counts as none.
    // With two boxes that rule no longer applies, and an empty box reports nothing itself, so that
    // case passes. The last case has one side missing: the box is in use, so only its own rule
    // speaks.
    const struct {
        const char *what;
        const isoCodeListElement &level;
        bool language;
        bool topic;
        QList<BoundingBoxPtr> boxes;
        QStringList reports;
    } cases[] = {
        {"a complete dataset", dataset, true, true, {box(0.0, 3.0, 0.0, 42.0)}, {}},
        {"a series needs neither", series, true, false, {}, {}},
        {"no data language", series, false, false, {}, {"IDENTIFICATION_1@i2005"}},
        {"a dataset without topic or box", dataset, true, false, {},
            {"IDENTIFICATION_2@i2009", "IDENTIFICATION_6@i2501"}},
        {"a dataset with one empty box", dataset, true, true, {std::make_shared<EX_GeographicBoundingBox>()},
            {"IDENTIFICATION_6@i2501"}},
        {"two empty boxes are left to their own rules", dataset, true, true,
            {std::make_shared<EX_GeographicBoundingBox>(), std::make_shared<EX_GeographicBoundingBox>()}, {}},
        {"the box's own rule", dataset, true, true, {box(std::nullopt, 3.0, 40.0, 42.0)}, {"EXTENT_1@i2501"}},
    };
    for (const auto &c : cases) {
        const DataIdentificationPtr d = identification();
        if (c.language)
            d->language->Add(m_globals->languageDataCode->getbyId(2));
        if (c.topic)
            d->topicCategory->Add(m_globals->topicCategoryCode->getbyId(1));
        for (const BoundingBoxPtr &b : c.boxes)
            d->geographicBox->Add(b);
        EXPECT_EQ(d->Validar(c.level), c.reports.isEmpty()) << c.what;
        EXPECT_EQ(reported(), c.reports) << c.what;
    }

    const DataIdentificationPtr lists = identification();
    lists->language->Add(m_globals->languageDataCode->getbyId(2));
    auto e = std::make_shared<EX_Extent>();
    // A vertical minimum on its own breaks the extent's rule. The level is a series with a
    // language, so nothing else can be reported, and the failure has to travel up from the extent
    // to the identification.
    e->verticalExtent_minimum = 1.0;
    lists->extent->Add(e);
    EXPECT_FALSE(lists->Validar(series));
    EXPECT_EQ(reported(), QStringList {"IDENTIFICATION_12@i2505"}) << "the extents' rules";
}

TEST_F(DataIdentificationTest, EverythingStoredComesBackUnderTheIdentifier)
{
    const DataIdentificationPtr d = everyField();
    // The rows are stored under the key passed in, not under the object's own identifier, which
    // only loading sets.
    d->Gravar(7);
    EXPECT_EQ(d->id, 0) << "saving does not change the identifier loaded";

    const DataIdentificationPtr loaded = identification();
    loaded->Load(7);
    EXPECT_EQ(loaded->id, 7);
    ASSERT_EQ(loaded->spatialRepresentationType->Count(), 2);
    EXPECT_EQ(loaded->spatialRepresentationType->Item(2)->name, QStringLiteral("grid"));
    ASSERT_EQ(loaded->language->Count(), 2);
    EXPECT_EQ(loaded->language->Item(2)->definition, QStringLiteral("en"));
    ASSERT_EQ(loaded->topicCategory->Count(), 2);
    EXPECT_EQ(loaded->topicCategory->Item(1)->id, 3) << "in the order chosen";
    ASSERT_EQ(loaded->spatialResolution->Count(), 1);
    EXPECT_EQ(loaded->spatialResolution->Item(1)->denominator, 25000);
    ASSERT_EQ(loaded->geographicBox->Count(), 1);
    // Compared as an optional, so that a stored 0 read back as no value would fail.
    EXPECT_EQ(loaded->geographicBox->Item(1)->westBoundLongitude, std::optional<double>(0.0));
    ASSERT_EQ(loaded->extent->Count(), 1);
    EXPECT_EQ(loaded->extent->Item(1)->temporalExtent_end, QDate(2020, 12, 31));

    const DataIdentificationPtr empty = identification();
    // Empty lists must leave no rows behind and must come back empty.
    empty->Gravar(8);
    empty->Load(8);
    EXPECT_EQ(empty->language->Count(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_SPATIALREPRESENTATIONTYPE_1 WHERE DATAIDENT_ID = 8")), 0);
}

TEST_F(DataIdentificationTest, DeletingTheMetasetDeletesTheChildrenOfEveryRow)
{
    // Rows 1 and 2 belong to the same metaset and row 3 to another, so the deletion can be seen to
    // reach far enough and no further.
    m_globals->conn->executeScript(
        QStringLiteral("INSERT INTO MD_DATAIDENTIFICATION (ID, METADATA_FILEIDENTIFIER) VALUES (1, 100001);"
                       "INSERT INTO MD_DATAIDENTIFICATION (ID, METADATA_FILEIDENTIFIER) VALUES (2, 100001);"
                       "INSERT INTO MD_DATAIDENTIFICATION (ID, METADATA_FILEIDENTIFIER) VALUES (3, 100002);"));
    for (qint64 row : {1, 2, 3})
        everyField()->Gravar(row);

    const DataIdentificationPtr stored = identification();
    stored->Load(2);
    // The argument is the metaset's identifier, not the row's. Row 2 is the one loaded, but the
    // children of row 1 have to go as well.
    stored->Borrar(100001);

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_DATAIDENTIFICATION")), 1);
    const char *children[] = {"MD_SPATIALREPRESENTATIONTYPE_1", "LANGUAGE_MD_DATAIDENTIFICATION",
        "MD_DATAIDEMD_TOPICCATEGORYCODE", "MD_DATAIDENTIFICAMD_RESOLUTION", "EX_EXTENT", "EX_GEOGRAPHICBOUNDINGBOX"};
    for (const char *table : children) {
        EXPECT_EQ(rows(table, 1), 0) << table << " of the other row of the metaset";
        EXPECT_EQ(rows(table, 2), 0) << table;
        // Guards against a deletion without a condition, which would satisfy the two checks above.
        EXPECT_GT(rows(table, 3), 0) << table << " of another metaset";
    }
    // The resolutions are counted in total, as they are tied to the identification through a link
    // table. Three were saved, one for each row, and the one of row 3 is left.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_RESOLUTION")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES WHERE TAULA = 'EX_EXTENT'")), 0);
}

} // namespace
