/*
 * Checks the extent of a data set: its validation, its text setters, its storage with language
 * versions, and its XML. Helpers build extents with a vertical range and lists of bounding boxes,
 * which the collection takes as a separate argument when it writes. Values are optional doubles,
 * so a height of 0 m stays distinct from no height throughout. Storage tests write under an owner
 * id, load into a new collection and compare, while XML tests read back the element names or the
 * text.
 */
#include "IdentificationFixture.h"
#include "model/identification/EX_ExtentCollection.h"
#include "model/identification/EX_GeographicBoundingBoxC.h"

using namespace kelmo;

namespace {

using Value = std::optional<double>;

class ExtentTest : public test::IdentificationTest {
protected:
    // An empty Value means that the height is not given, whereas 0.0 is a real height.
    ExtentPtr vertical(Value minimum, Value maximum, const char *epsg) const
    {
        auto e = make<EX_Extent>();
        e->verticalExtent_minimum = minimum;
        e->verticalExtent_maximum = maximum;
        e->verticalExtent_epsgCode = QString::fromLatin1(epsg);
        return e;
    }

    // Box i runs from i to i + 1 in both directions, and the empty boxes come last: boxes(2, 1)
    // gives 0 to 1, 1 to 2 and one without bounds.
    std::shared_ptr<EX_GeographicBoundingBoxC> boxes(int inUse, int empty = 0) const
    {
        auto list = make<EX_GeographicBoundingBoxC>();
        for (int i = 0; i < inUse; ++i) {
            auto b = std::make_shared<EX_GeographicBoundingBox>();
            b->westBoundLongitude = b->southBoundLatitude = double(i);
            b->eastBoundLongitude = b->northBoundLatitude = double(i + 1);
            list->Add(b);
        }
        for (int i = 0; i < empty; ++i)
            list->Add(std::make_shared<EX_GeographicBoundingBox>());
        return list;
    }

    // Counts the translated texts kept for extents, whichever extent they belong to.
    qint64 descriptionVersions() const
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM TEXTIDIOMES WHERE TAULA = 'EX_EXTENT'"));
    }
};

TEST_F(ExtentTest, AVerticalExtentNeedsBothValuesAReferenceSystemAndAnOrder)
{
    // The two rules are independent: 20 above 10 without a reference system gives both reports,
    // the missing part first. Equal heights are in order, and a code of blanks counts as missing.
    const struct {
        const char *what;
        ExtentPtr extent;
        QStringList reports;
    } cases[] = {
        {"no vertical extent", vertical({}, {}, ""), {}},
        {"from 0 m to 10 m", vertical(0.0, 10.0, "5703"), {}},
        {"a single height of 0 m", vertical(0.0, 0.0, "5703"), {}},
        {"a maximum missing", vertical(10.0, {}, "5703"), {"IDENTIFICATION_12@i2505"}},
        {"no reference system", vertical(0.0, 0.0, ""), {"IDENTIFICATION_12@i2505"}},
        {"a reference system of blanks", vertical(1.0, 2.0, "  "), {"IDENTIFICATION_12@i2505"}},
        {"minimum above maximum", vertical(20.0, 10.0, "5703"), {"IDENTIFICATION_11@i2505"}},
        {"both faults", vertical(20.0, 10.0, ""), {"IDENTIFICATION_12@i2505", "IDENTIFICATION_11@i2505"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.extent->Validar(), c.reports.isEmpty()) << c.what;
        // The comparison is exact, so reports of an earlier case must no longer be in reported().
        EXPECT_EQ(reported(), c.reports) << c.what;
    }

    auto list = make<EX_ExtentCollection>();
    EXPECT_TRUE(list->Validar());
    // Each of the two extents has one fault, so two reports prove that the list goes on after the
    // first failure.
    list->Add(vertical(20.0, 10.0, "5703"));
    list->Add(vertical(10.0, {}, "5703"));
    EXPECT_FALSE(list->Validar());
    EXPECT_EQ(reported().size(), 2) << "every extent is validated";
}

TEST_F(ExtentTest, SettersTakeTheWholeText)
{
    EX_Extent e;
    EXPECT_TRUE(e.setverticalExtent_minimum(QStringLiteral("2,5")));
    EXPECT_EQ(e.verticalExtent_minimum, Value(2.5));
    // Text that is a number only at its start is refused as a whole, and the earlier 2.5 stays.
    EXPECT_FALSE(e.setverticalExtent_minimum(QStringLiteral("12abc")));
    EXPECT_EQ(e.verticalExtent_minimum, Value(2.5));
    EXPECT_TRUE(e.setverticalExtent_maximum(QStringLiteral("0")));
    EXPECT_EQ(e.verticalExtent_maximum, Value(0.0));
    // Empty text is accepted and clears the value, unlike text that cannot be read.
    EXPECT_TRUE(e.setverticalExtent_maximum(QString()));
    EXPECT_EQ(e.verticalExtent_maximum, Value());
    EXPECT_FALSE(e.setdescription(QStringLiteral("x")));
}

TEST_F(ExtentTest, EndDateUnitAndZeroHeightAreStoredAndLanguageVersionsOnlyWithTheRow)
{
    // Three extents go in and two rows come out: an end date alone is enough to be stored, a
    // Spanish text alone is not.
    auto list = make<EX_ExtentCollection>();
    auto endOnly = make<EX_Extent>();
    endOnly->temporalExtent_end = QDate(2024, 3, 5);
    list->Add(endOnly);
    auto full = make<EX_Extent>();
    full->description->setTXT(QStringLiteral("Catalunya"));
    full->description->setTXT(QStringLiteral("Cataluña"), QStringLiteral("es"));
    full->temporalExtent_begin = QDate(2020, 1, 31);
    // A minimum of 0 must come back as 0 and not as a missing value; the first extent, which has
    // no minimum, is the counterpart.
    full->verticalExtent_minimum = 0.0;
    full->verticalExtent_maximum = 3143.5;
    full->verticalExtent_units = QStringLiteral("m");
    full->verticalExtent_epsgCode = QStringLiteral("5703");
    list->Add(full);
    auto translationsOnly = make<EX_Extent>();
    translationsOnly->description->setTXT(QStringLiteral("Only in Spanish"), QStringLiteral("es"));
    list->Add(translationsOnly);
    list->Gravar(7);

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EX_EXTENT WHERE DATAIDENT_ID = 7")), 2);
    EXPECT_EQ(translationsOnly->id, 0);
    // The one version is 'Cataluña' of the full extent. The Spanish text of the third must not be
    // written, as it would belong to no row.
    EXPECT_EQ(descriptionVersions(), 1) << "no language versions for an extent that is not stored";
    EXPECT_EQ(value(QStringLiteral("SELECT TE_END FROM EX_EXTENT WHERE ID = ?"), {endOnly->id}).toString(),
        QStringLiteral("2024-03-05"));

    auto loaded = make<EX_ExtentCollection>();
    loaded->Load(7);
    ASSERT_EQ(loaded->Count(), 2);
    EXPECT_EQ(loaded->Item(1)->temporalExtent_end, QDate(2024, 3, 5));
    EXPECT_FALSE(loaded->Item(1)->temporalExtent_begin.isValid());
    EXPECT_EQ(loaded->Item(1)->verticalExtent_minimum, Value());
    const ExtentPtr e = loaded->Item(2);
    EXPECT_EQ(e->description->getTXT(), QStringLiteral("Catalunya"));
    EXPECT_EQ(e->description->campIdiomatic.Item(QStringLiteral("es"))->str, QStringLiteral("Cataluña"));
    EXPECT_EQ(e->temporalExtent_begin, QDate(2020, 1, 31));
    EXPECT_EQ(e->verticalExtent_minimum, Value(0.0));
    EXPECT_EQ(e->verticalExtent_maximum, Value(3143.5));
    EXPECT_EQ(e->verticalExtent_units, QStringLiteral("m"));
    EXPECT_EQ(e->verticalExtent_epsgCode, QStringLiteral("5703"));

    // A new, empty collection does the deleting, so Borrar works from the owner id and not from
    // the items held.
    make<EX_ExtentCollection>()->Borrar(7);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EX_EXTENT")), 0);
    EXPECT_EQ(descriptionVersions(), 0) << "the language versions go with the stored extents";
}

TEST_F(ExtentTest, TheFirstExtentWritesDescriptionBoxesTimeAndHeightInThatOrder)
{
    // In force to the end of the test: '2,5' is entered with a comma, yet the XML must show 2.5.
    test::CommaDecimalLocale comma;
    auto list = make<EX_ExtentCollection>();
    auto e = make<EX_Extent>();
    e->description->setTXT(QStringLiteral("Pirineu"));
    e->temporalExtent_begin = QDate(2020, 1, 31);
    e->verticalExtent_minimum = 0.0;
    e->setverticalExtent_maximum(QStringLiteral("2,5"));
    list->Add(e);
    list->Add(vertical(1.0, 2.0, "5703")); // never written
    // Two boxes are in use and one is empty, hence two geographicElement tags in the list of names
    // below.
    list->fillXMLElement(m_root, QStringLiteral("extent"), *boxes(2, 1));

    const platform::XmlElement extent = descendant(m_root, {QStringLiteral("extent"), QStringLiteral("EX_Extent")});
    EXPECT_EQ(childNames(extent),
        QStringList(
            {QStringLiteral("description"), QStringLiteral("geographicElement"), QStringLiteral("geographicElement"),
                QStringLiteral("temporalElement"), QStringLiteral("verticalElement")}));
    EXPECT_EQ(m_root.children().size(), 1);
    const QString text = body();
    // The period takes its gml:id before the instants inside it. The extent has a begin but no
    // end, and the end is written as a position marked unknown instead of being left out.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<gml:TimePeriod gml:id=\"id001\"><gml:begin><gml:TimeInstant gml:id=\"id002\"><gml:timePosition>2020-01-31"
        "</gml:timePosition></gml:TimeInstant></gml:begin><gml:end><gml:TimeInstant gml:id=\"id003\">"
        "<gml:timePosition indeterminatePosition=\"unknown\"/></gml:TimeInstant></gml:end></gml:TimePeriod>")))
        << qPrintable(text);
    // No reference system was set on this extent, so nothing follows 'EPSG:' in the identifier.
    EXPECT_TRUE(text.contains(QStringLiteral(
        "<EX_VerticalExtent><minimumValue><gco:Real>0</gco:Real></minimumValue><maximumValue><gco:Real>2.5</gco:Real>"
        "</maximumValue><verticalCRS><gml:VerticalCRS gml:id=\"_\"><gml:identifier "
        "codeSpace=\"_\">EPSG:</gml:identifier>"
        "<gml:scope>not known</gml:scope><gml:verticalCS/><gml:verticalDatum/></gml:VerticalCRS></verticalCRS>"
        "</EX_VerticalExtent>")))
        << qPrintable(text);

    test::GmdSchema &schema = test::GmdSchema::instance();
    EXPECT_EQ(schema.errors(extent), QStringList()) << "an unknown end is valid";
}

TEST_F(ExtentTest, BoxesAreWrittenOnceWhateverTheExtents)
{
    // Writes a list made from the four counts into a new parent and returns the tag names in
    // document order, each extent followed by the children of its EX_Extent. Extents in use are
    // added before the empty ones.
    const auto written = [this](int extentsInUse, int emptyExtents, int boxesInUse, int emptyBoxes) {
        platform::XmlElement parent = freshParent();
        auto list = make<EX_ExtentCollection>();
        for (int i = 0; i < extentsInUse; ++i)
            list->Add(vertical(1.0, 2.0, "5703"));
        for (int i = 0; i < emptyExtents; ++i)
            list->Add(std::make_shared<EX_Extent>());
        list->fillXMLElement(parent, QStringLiteral("extent"), *boxes(boxesInUse, emptyBoxes));
        QStringList names;
        for (const platform::XmlElement &tag : parent.children()) {
            names << tag.name();
            for (const platform::XmlElement &child : descendant(tag, {QStringLiteral("EX_Extent")}).children())
                names << child.name();
        }
        return names.join(QLatin1Char(' '));
    };
    EXPECT_EQ(written(0, 0, 0, 0), QString());
    // Boxes need a place even without extents, so the list writes an extent tag for them.
    EXPECT_EQ(written(0, 0, 1, 0), QStringLiteral("extent geographicElement"));
    EXPECT_EQ(written(0, 1, 1, 0), QStringLiteral("extent geographicElement")) << "the first extent not in use";
    EXPECT_EQ(written(1, 0, 2, 0), QStringLiteral("extent geographicElement geographicElement verticalElement"));
    // Here neither the extent nor the box has content, but the tag still appears because the list
    // is not empty.
    EXPECT_EQ(written(0, 1, 0, 1), QStringLiteral("extent")) << "an empty EX_Extent";
}

} // namespace
