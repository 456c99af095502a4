/*
 * Writes small layers into a temporary folder with the fixture helpers and opens them again
 * through the layer reader. The tests cover shapes, extents and texts, the choice of text
 * encoding, and the cases in which opening yields no layer. A layer is expected to hold everything
 * in memory once it is open, so its files may disappear afterwards.
 */
#include "map/ShapeLayer.h"

#include "ShapeFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelmo;
using map::ShapeKind;
using map::ShapeLayer;
using test::area;
using test::place;

namespace {

class ShapeLayerTest : public ::testing::Test {
protected:
    QString folder() const { return m_dir.path(); }
    // Each test gets a fixture of its own, and the folder is deleted with it, so layers written by
    // one test are not seen by another.
    QTemporaryDir m_dir;
};

TEST_F(ShapeLayerTest, ReadsShapesExtentsAndTextsOnce)
{
    test::LayerFiles files;
    files.nameField = "name"; // field names match without regard to case
    files.descriptionField = "Descriptio";
    test::writeLayer(folder(), QStringLiteral("gaz"),
        {area(0, 2, 40, 42, QStringLiteral("Lleida"), QStringLiteral("Comarca del Segrià")),
            {{{QPointF(3, 41), QPointF(3, 43), QPointF(5, 43), QPointF(3, 41)},
                 {QPointF(6, 44), QPointF(6, 45), QPointF(7, 45), QPointF(6, 44)}},
                QStringLiteral("Illes"), QString()}},
        files);

    const auto layer = ShapeLayer::open(folder(), QStringLiteral("gaz"));
    // Later lines dereference the layer, so a failed opening has to end the test here.
    ASSERT_TRUE(layer);
    // Nothing is read from the files after opening.
    QFile::remove(folder() + QStringLiteral("/gaz.shp"));
    QFile::remove(folder() + QStringLiteral("/gaz.dbf"));

    EXPECT_EQ(layer->name(), QStringLiteral("gaz"));
    ASSERT_EQ(layer->count(), 2);
    EXPECT_EQ(layer->record(0).kind, ShapeKind::Polygon);
    EXPECT_EQ(layer->record(0).extent, (map::MapRect {0, 2, 40, 42}));
    EXPECT_EQ(layer->record(1).partCount, 2);
    // The end of a part is one past its last vertex. The first ring has four vertices, the closing
    // one included, so the difference is 4.
    EXPECT_EQ(layer->partEnd(layer->record(1), 0) - layer->partStart(layer->record(1), 0), 4);
    // The union of both records: 0 to 2 and 3 to 7 give 0 to 7 across, 40 to 42 and 41 to 45 give
    // 40 to 45 upwards.
    EXPECT_EQ(layer->fullExtent(), (map::MapRect {0, 7, 40, 45}));
    EXPECT_EQ(layer->text(0, ShapeLayer::Field::Description), QStringLiteral("Comarca del Segrià"));
    EXPECT_EQ(layer->text(1, ShapeLayer::Field::Name), QStringLiteral("Illes"));
    EXPECT_TRUE(layer->hasField(ShapeLayer::Field::Description));
}

TEST_F(ShapeLayerTest, DecodesTextsByTheCodePageFileElseAsLatin1)
{
    // The accented letter and the middle dot take two bytes each in UTF-8, so reading them as
    // Latin-1 would yield extra characters and fail the comparison.
    const QString name = QStringLiteral("L'Hospitalet de Llobregat · Bàscara");
    test::writeLayer(folder(), QStringLiteral("utf8"), {place(2, 41, name)}, {SHPT_POINT, "NAME", nullptr, "UTF-8"});
    test::writeLayer(folder(), QStringLiteral("latin1"), {place(2, 41, QStringLiteral("Bàscara"))},
        {SHPT_POINT, "NAME", nullptr, nullptr});

    const auto utf8 = ShapeLayer::open(folder(), QStringLiteral("utf8"));
    const auto latin1 = ShapeLayer::open(folder(), QStringLiteral("latin1"));
    ASSERT_TRUE(utf8 && latin1);
    EXPECT_EQ(utf8->text(0, ShapeLayer::Field::Name), name);
    EXPECT_EQ(latin1->text(0, ShapeLayer::Field::Name), QStringLiteral("Bàscara"));
    EXPECT_EQ(utf8->record(0).kind, ShapeKind::Point);
    // A layer without DESCRIPTIO has no such texts.
    EXPECT_FALSE(utf8->hasField(ShapeLayer::Field::Description));
    // Asking for a field the table lacks gives an empty text and is no error.
    EXPECT_EQ(utf8->text(0, ShapeLayer::Field::Description), QString());
}

TEST_F(ShapeLayerTest, MissingOrBrokenFilesGiveNoLayer)
{
    EXPECT_FALSE(ShapeLayer::open(folder(), QStringLiteral("country")));

    QFile shp(folder() + QStringLiteral("/broken.shp"));
    ASSERT_TRUE(shp.open(QIODevice::WriteOnly));
    // Longer than the 100-byte header of a shape file, so it is not the length that gets it turned
    // down.
    shp.write(QByteArray(300, 'x'));
    shp.close();
    EXPECT_FALSE(ShapeLayer::open(folder(), QStringLiteral("broken")));

    // A complete layer is written first and only its table removed, which leaves the missing table
    // as the one reason for the refusal.
    test::writeLayer(folder(), QStringLiteral("notable"), {place(1, 1, QStringLiteral("A"))}, {SHPT_POINT});
    QFile::remove(folder() + QStringLiteral("/notable.dbf"));
    EXPECT_FALSE(ShapeLayer::open(folder(), QStringLiteral("notable")));
}

} // namespace
