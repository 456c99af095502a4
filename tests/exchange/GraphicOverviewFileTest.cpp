/*
 * Checks the life of a record's image on disk, from temporary copy to final name to deletion.
 * Saving takes two steps: copiaFitxerTemporal places a copy with .tmp added to its name in the
 * images folder, and renombraFitxerTemporal turns that copy into the identifier plus .jpg. The
 * tests read the folder and the bytes back after these calls, so a returned path alone does not
 * satisfy them.
 */
#include "core/GraphicOverviewFile.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelmo {
namespace {

using namespace GraphicOverviewFile;

class GraphicOverviewFileTest : public test::ProgramFolderTest {
protected:
    // Hidden files are listed too, because a name that starts with a dot, such as .tmp, would
    // otherwise go unnoticed on Unix.
    QStringList images() const { return QDir(path(QStringLiteral("images"))).entryList(QDir::Files | QDir::Hidden); }

    // Copy and rename as the editor's save does; answers the image path ("" when refused).
    QString keep(const QString &source, const QString &identifier)
    {
        return renombraFitxerTemporal(copiaFitxerTemporal(source), identifier);
    }
};

// The .jpg ending is part of the naming rule and says nothing about the format, since nothing is
// converted. From the second case on, 42.jpg already exists and has to be replaced.
TEST_F(GraphicOverviewFileTest, ImageOfAnyFormatIsKeptUnderItsIdentifierWithBytesUnchanged)
{
    struct Case {
        const char *what;
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"PNG with CR LF and NUL bytes", "map.png", QByteArray("\x89PNG\r\n\x1a\n\0\0data", 14)},
        {"GIF", "map.gif", QByteArray("GIF89a\x01\x00\x01\x00", 10)},
        {"a name with spaces and accents", "mapa de l'àrea.jpg", QByteArray("\xff\xd8\xff\xe0jpeg", 8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(QStringLiteral("user/") + QString::fromUtf8(c.name), c.bytes);
        const QString image = keep(path(QStringLiteral("user/") + QString::fromUtf8(c.name)), QStringLiteral("42"));
        EXPECT_EQ(image, QDir(path(QStringLiteral("images"))).filePath(QStringLiteral("42.jpg")));
        EXPECT_EQ(readFile(QStringLiteral("images/42.jpg")), c.bytes);
        EXPECT_EQ(images(), QStringList {QStringLiteral("42.jpg")}) << "the temporary copy is gone";
        EXPECT_EQ(readFile(QStringLiteral("user/") + QString::fromUtf8(c.name)), c.bytes) << "the source stays";
    }
}

// Here the source is also the final target. The added .tmp keeps the two names apart, so the image
// is never copied onto itself.
TEST_F(GraphicOverviewFileTest, SavingAgainWithItsOwnImageKeepsIt)
{
    writeFile(QStringLiteral("images/42.jpg"), "own image");
    const QString own = path(QStringLiteral("images/42.jpg"));
    EXPECT_EQ(copiaFitxerTemporal(own), path(QStringLiteral("images/42.jpg.tmp")));
    EXPECT_EQ(renombraFitxerTemporal(path(QStringLiteral("images/42.jpg.tmp")), QStringLiteral("42")), own);
    EXPECT_EQ(readFile(QStringLiteral("images/42.jpg")), "own image");
    EXPECT_EQ(images(), QStringList {QStringLiteral("42.jpg")});
}

// The temporary name comes from the file name without its folder, so a later copy overwrites an
// earlier one. A copy must be renamed before another source of the same name is copied.
TEST_F(GraphicOverviewFileTest, SourcesOfTheSameNameShareTheTemporaryCopy)
{
    writeFile(QStringLiteral("a/map.png"), "first");
    writeFile(QStringLiteral("b/map.png"), "second");
    const QString first = copiaFitxerTemporal(path(QStringLiteral("a/map.png")));
    const QString second = copiaFitxerTemporal(path(QStringLiteral("b/map.png")));
    EXPECT_EQ(first, second);
    EXPECT_EQ(readFile(QStringLiteral("images/map.png.tmp")), "second");
}

TEST_F(GraphicOverviewFileTest, ARefusedRenameKeepsTheImage)
{
    writeFile(QStringLiteral("images/42.jpg"), "kept");
    writeFile(QStringLiteral("user/map.png"), "user's own file");
    // A valid temporary copy, so that the two cases using it can fail on the identifier alone. The
    // case with the user's file is the reverse: 42 is acceptable there and the path is what gets
    // refused.
    writeFile(QStringLiteral("images/map.png.tmp"), "copy");
    struct Case {
        const char *what;
        QString temporary;
        QString identifier;
    };
    const Case cases[] = {
        {"missing source: its copy names no file", copiaFitxerTemporal(path(QStringLiteral("user/missing.png"))),
            QStringLiteral("42")},
        {"a user's file is never moved", path(QStringLiteral("user/map.png")), QStringLiteral("42")},
        {"an identifier that is not a number", path(QStringLiteral("images/map.png.tmp")), QStringLiteral("../42")},
        {"an empty identifier", path(QStringLiteral("images/map.png.tmp")), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(renombraFitxerTemporal(c.temporary, c.identifier), QString());
        // A refusal has to come before the existing image is touched, or a failed save would lose
        // it.
        EXPECT_EQ(readFile(QStringLiteral("images/42.jpg")), "kept");
    }
    EXPECT_EQ(readFile(QStringLiteral("user/map.png")), "user's own file");
    EXPECT_EQ(copiaFitxerTemporal(QString()), QString());
}

// Both functions answer whether something was deleted, so a missing folder or no matching file
// gives false.
TEST_F(GraphicOverviewFileTest, DeletingImagesAndTemporaryCopies)
{
    EXPECT_FALSE(esborraFitxerGrafic(QStringLiteral("42"))) << "no images folder yet";
    EXPECT_FALSE(esborraFitxersTemporals());

    writeFile(QStringLiteral("images/7.jpg"), "other metaset");
    EXPECT_FALSE(esborraFitxerGrafic(QStringLiteral("42"))) << "a metaset without an image";
    EXPECT_FALSE(esborraFitxersTemporals()) << "no temporary copy";
    EXPECT_EQ(images(), QStringList {QStringLiteral("7.jpg")});

    writeFile(QStringLiteral("images/42.jpg"), "image");
    writeFile(QStringLiteral("images/a.png.tmp"), "a");
    writeFile(QStringLiteral("images/.tmp"), "");
    EXPECT_TRUE(esborraFitxersTemporals());
    // QDir sorts by name as text, which puts 42.jpg before 7.jpg.
    EXPECT_EQ(images(), (QStringList {QStringLiteral("42.jpg"), QStringLiteral("7.jpg")}));
    EXPECT_TRUE(esborraFitxerGrafic(QStringLiteral("42")));
    EXPECT_EQ(images(), QStringList {QStringLiteral("7.jpg")});
}

} // namespace
} // namespace kelmo
