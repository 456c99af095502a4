/*
 * Checks a geographic bounding box from the typed text to the stored row and the XML. Each bound
 * is an optional double, and the tests follow the difference between 0 and a missing bound through
 * setters, validation, storage and output. The box() helper fills the four bounds directly,
 * passing by the setters, so that faulty boxes can be built as well. Two tests switch to a locale
 * with a decimal comma to show that reading and writing do not depend on it.
 */
#include "IdentificationFixture.h"
#include "model/identification/EX_GeographicBoundingBoxC.h"

using namespace kelmo;

namespace {

using Bound = std::optional<double>;

class BoundingBoxTest : public test::IdentificationTest {
protected:
    // Mind the order: west, east, south, north, the same as in the XML. An empty Bound is a bound
    // not given.
    BoundingBoxPtr box(Bound west, Bound east, Bound south, Bound north) const
    {
        auto b = make<EX_GeographicBoundingBox>();
        b->westBoundLongitude = west;
        b->eastBoundLongitude = east;
        b->southBoundLatitude = south;
        b->northBoundLatitude = north;
        return b;
    }
};

TEST(BoundingBoxSetters, TakeTheWholeTextWithEitherDecimalSignOrNothing)
{
    // Blanks around a number are accepted, blanks inside it are not. '1.234,5' fails because it
    // has both signs, and '1e999' because it exceeds the range of a double.
    const struct {
        const char *text;
        bool accepted;
        Bound value; // after the call, starting from 7
    } cases[] = {
        {"2,5", true, 2.5},
        {"2.5", true, 2.5},
        {"-0,25", true, -0.25},
        {"0", true, 0.0},
        {" 1000 ", true, 1000.0},
        {"1 000", false, 7.0},
        {"1e2", true, 100.0},
        {"", true, std::nullopt},
        {"   ", true, std::nullopt},
        {"12abc", false, 7.0},
        {"abc", false, 7.0},
        {"1.234,5", false, 7.0},
        {"--1", false, 7.0},
        {"inf", false, 7.0},
        {"nan", false, 7.0},
        {"1e999", false, 7.0},
        {"0x10", false, 7.0},
    };
    for (const auto &c : cases) {
        for (const bool commaLocale : {false, true}) {
            // The optional keeps the comma locale alive until the end of this pass; in the other
            // pass it stays empty and the default locale applies.
            std::optional<test::CommaDecimalLocale> locale;
            if (commaLocale)
                locale.emplace();
            EX_GeographicBoundingBox b;
            // Starting from 7 tells the outcomes apart: refused text leaves 7, while blank text
            // clears the bound.
            b.westBoundLongitude = b.eastBoundLongitude = b.southBoundLatitude = b.northBoundLatitude = 7.0;
            const QString text = QString::fromUtf8(c.text);
            EXPECT_EQ(b.setwestBoundLongitude(text), c.accepted) << c.text;
            EXPECT_EQ(b.seteastBoundLongitude(text), c.accepted) << c.text;
            EXPECT_EQ(b.setsouthBoundLatitude(text), c.accepted) << c.text;
            EXPECT_EQ(b.setnorthBoundLatitude(text), c.accepted) << c.text;
            for (const Bound &bound :
                {b.westBoundLongitude, b.eastBoundLongitude, b.southBoundLatitude, b.northBoundLatitude})
                EXPECT_EQ(bound, c.value) << c.text << (commaLocale ? " (comma locale)" : "");
        }
    }
}

TEST_F(BoundingBoxTest, ValidationReportsEveryFaultOfABoxInUse)
{
    // West greater than east is not a fault in itself: 178.2 to -178.9 is read as crossing the 180
    // degree meridian. That reading needs longitudes within 180, so 190 to -178.9 is reported.
    // South above north has no such exception. The box with no west and with south 40 above north
    // 39 gives the same key twice, one report for each fault.
    const struct {
        const char *what;
        BoundingBoxPtr box;
        qint16 typeCode;
        QStringList reports;
    } cases[] = {
        {"nothing given", box({}, {}, {}, {}), 0, {}},
        {"on the Greenwich meridian and the equator", box(0.0, 3.3, 0.0, 42.9), 0, {}},
        {"a point", box(2.0, 2.0, 41.0, 41.0), 0, {}},
        {"type code 1", box(0.5, 3.3, 40.5, 42.9), 1, {}},
        {"a bound missing", box(2.0, 3.0, 40.0, {}), 0, {"EXTENT_1@i2501"}},
        {"north 0 below south 40", box(2.0, 3.0, 40.0, 0.0), 0, {"EXTENT_1@i2501"}},
        {"missing and crossed", box({}, 3.0, 40.0, 39.0), 0, {"EXTENT_1@i2501", "EXTENT_1@i2501"}},
        {"across the 180 degree meridian", box(178.2, -178.9, -19.0, -16.0), 0, {}},
        {"across the meridian at its very bounds", box(180.0, -180.0, -90.0, 90.0), 0, {}},
        {"west beyond 180 and east of it", box(190.0, -178.9, -19.0, -16.0), 0, {"EXTENT_1@i2501"}},
        {"across with a latitude beyond 90", box(178.2, -178.9, -19.0, 95.0), 0, {"EXTENT_1@i2501"}},
        {"a type code other than 0 or 1", box(0.5, 3.3, 40.5, 42.9), 2, {"EXTENT_1@i2501"}},
    };
    for (const auto &c : cases) {
        c.box->extentTypeCode = c.typeCode;
        EXPECT_EQ(c.box->Validar(), c.reports.isEmpty()) << c.what;
        EXPECT_EQ(reported(), c.reports) << c.what;
    }

    auto list = make<EX_GeographicBoundingBoxC>();
    EXPECT_TRUE(list->Validar()) << "an empty list";
    // One box lacks a bound and the other has south 41 above north 40, so the second report shows
    // that validation does not stop at the first box.
    list->Add(box(2.0, 3.0, 40.0, {}));
    list->Add(box(2.0, 3.0, 41.0, 40.0));
    EXPECT_FALSE(list->Validar());
    EXPECT_EQ(reported().size(), 2) << "every box is validated";
}

TEST_F(BoundingBoxTest, ZeroIsStoredAsAValueAndNotGivenAsNull)
{
    // The first box is empty and gets no row. The second has west 0 and no south, the third has
    // zeros for east and south, so a zero taken for a missing value would show up in either.
    auto list = make<EX_GeographicBoundingBoxC>();
    list->Add(box({}, {}, {}, {}));
    list->Add(box(0.0, 3.25, {}, 42.5));
    list->Item(2)->extentTypeCode = 1;
    list->Add(box(-1.5, 0.0, 0.0, 1.0));
    list->Gravar(7);
    // Added after the list was stored and saved by itself under owner 8, as a row that deleting
    // owner 7 must leave alone.
    list->Add(box(10.0, 11.0, 12.0, 13.0));
    list->Item(4)->Gravar(8);

    EXPECT_EQ(list->Item(1)->id, 0) << "a box not in use is not stored";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EX_GEOGRAPHICBOUNDINGBOX WHERE DATAIDENT_ID = 7")), 2);
    // Asks the database itself, since a load that mixed up 0 and NULL could hide the same mistake
    // in the store.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EX_GEOGRAPHICBOUNDINGBOX WHERE ID = ? AND "
                                   "WESTBOUNDLONGITUDE = 0 AND SOUTHBOUNDLATITUDE IS NULL"),
                  {list->Item(2)->id}),
        1);

    auto loaded = make<EX_GeographicBoundingBoxC>();
    // Load appends: the box already held keeps position 1, and the stored ones become items 2 and
    // 3.
    loaded->Add(box(1.0, 2.0, 3.0, 4.0));
    loaded->Load(7);
    ASSERT_EQ(loaded->Count(), 3) << "stored boxes follow those held";
    const BoundingBoxPtr first = loaded->Item(2);
    EXPECT_EQ(first->id, list->Item(2)->id);
    EXPECT_EQ(first->westBoundLongitude, Bound(0.0));
    EXPECT_EQ(first->eastBoundLongitude, Bound(3.25));
    EXPECT_EQ(first->southBoundLatitude, Bound());
    EXPECT_EQ(first->northBoundLatitude, Bound(42.5));
    EXPECT_EQ(first->extentTypeCode, 1);
    EXPECT_EQ(loaded->Item(3)->eastBoundLongitude, Bound(0.0));
    EXPECT_EQ(loaded->Item(3)->southBoundLatitude, Bound(0.0));

    const BoundingBoxPtr untouched = box(1.0, 2.0, 3.0, 4.0);
    // No row has this id, so the box keeps the bounds and the id it had.
    untouched->Load(999);
    EXPECT_EQ(untouched->id, 0);
    EXPECT_EQ(untouched->northBoundLatitude, Bound(4.0));

    loaded->Borrar(7);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EX_GEOGRAPHICBOUNDINGBOX WHERE DATAIDENT_ID = 7")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM EX_GEOGRAPHICBOUNDINGBOX WHERE DATAIDENT_ID = 8")), 1);
}

TEST_F(BoundingBoxTest, BoundsAreWrittenAsHeldWithAPointAndAMissingOneIsMarked)
{
    test::CommaDecimalLocale comma;
    box({}, {}, {}, {})->fillXMLElement(m_root, QStringLiteral("geographicElement"));
    EXPECT_EQ(body(), QString()) << "a box not in use writes nothing";

    // A value as small as -0.000001 would show an exponent or rounding if the writer used either,
    // and 0.0 must appear as plain 0.
    box(2.123456789, 0.0, -0.000001, 41.5)->fillXMLElement(m_root, QStringLiteral("geographicElement"));
    box(1.0, 2.0, 3.0, {})->fillXMLElement(m_root, QStringLiteral("geographicElement"));
    // The tag name fills both places of %1, the number fills %2.
    const QString bound = QStringLiteral("<%1><gco:Decimal>%2</gco:Decimal></%1>");
    const auto written = [&](const QString &west, const QString &east, const QString &south, const QString &north) {
        return QStringLiteral("<geographicElement><EX_GeographicBoundingBox>") + west + east + south + north
            + QStringLiteral("</EX_GeographicBoundingBox></geographicElement>");
    };
    // Two elements are expected, in the order of the calls. The missing north bound keeps its tag
    // with a nilReason, so the fourth position is never dropped.
    EXPECT_EQ(body(),
        written(bound.arg(QStringLiteral("westBoundLongitude"), QStringLiteral("2.123456789")),
            bound.arg(QStringLiteral("eastBoundLongitude"), QStringLiteral("0")),
            bound.arg(QStringLiteral("southBoundLatitude"), QStringLiteral("-0.000001")),
            bound.arg(QStringLiteral("northBoundLatitude"), QStringLiteral("41.5")))
            + written(bound.arg(QStringLiteral("westBoundLongitude"), QStringLiteral("1")),
                bound.arg(QStringLiteral("eastBoundLongitude"), QStringLiteral("2")),
                bound.arg(QStringLiteral("southBoundLatitude"), QStringLiteral("3")),
                QStringLiteral("<northBoundLatitude gco:nilReason=\"missing\"/>")));
    test::GmdSchema &schema = test::GmdSchema::instance();
    // The schema check starts at the EX_GeographicBoundingBox inside each wrapper, and the box
    // with the missing bound must pass it too.
    for (const platform::XmlElement &element : m_root.children())
        EXPECT_EQ(schema.errors(element.firstChild()), QStringList());
    EXPECT_EQ(EX_GeographicBoundingBox::boundText(-179.999996), QStringLiteral("-179.999996"));
    // Negative zero equals zero but would otherwise print with a sign.
    EXPECT_EQ(EX_GeographicBoundingBox::boundText(-0.0), QStringLiteral("0"));
}

TEST_F(BoundingBoxTest, CloneSharesNothingAndIsNotStored)
{
    const BoundingBoxPtr original = box(0.0, 3.0, 40.0, 42.0);
    original->id = 12;
    original->extentTypeCode = 1;
    const BoundingBoxPtr copy = original->Clone();
    // The copy keeps bounds, type code and globals but not id 12; with id 0 it counts as not
    // stored.
    EXPECT_EQ(copy->id, 0);
    EXPECT_EQ(copy->globals, original->globals);
    EXPECT_EQ(copy->westBoundLongitude, Bound(0.0));
    EXPECT_EQ(copy->extentTypeCode, 1);
    // Changing the copy to 43 while the original keeps 42 proves that the bounds are separate.
    copy->setnorthBoundLatitude(QStringLiteral("43"));
    EXPECT_EQ(original->northBoundLatitude, Bound(42.0));

    // Code 2 is refused and the former 1 stays. Direct assignment skips this check, which is how
    // the validation test can build a box with code 2.
    EXPECT_FALSE(copy->setextentTypeCode(2));
    EXPECT_EQ(copy->extentTypeCode, 1);
    EXPECT_TRUE(copy->setextentTypeCode(0));
    EXPECT_EQ(copy->extentTypeCode, 0);
}

} // namespace
