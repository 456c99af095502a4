/*
 * Loads a real picture and then a text file posing as one into the preview window, and reads the
 * outcome from its label's scaling flag and pixmap size.
 */
#include "dialogs/frm_ImagePreview.h"

#include "platform/RuntimeError.h"
#include "support/TestSupport.h"
#include "texts/Inicialitzadors.h"

#include <QImage>
#include <QLabel>

namespace kelmo {
namespace {

using ImagePreviewTest = test::ProgramFolderTest;

TEST_F(ImagePreviewTest, ShowsAPictureStretchedOnlyWhenAskedAndRefusesAnythingElse)
{
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(path(QStringLiteral("map.png"))));
    // The file exists and ends in .png, so the refusal below is for its content, not its name or
    // absence.
    writeFile(QStringLiteral("notes.png"), "not a picture");
    Inicialitzadors::LoadLangCAT();

    frm_ImagePreview preview;
    auto *image = preview.findChild<QLabel *>(QStringLiteral("imatge"));
    EXPECT_TRUE(image->hasScaledContents()) << "stretching is on until a picture is loaded";
    preview.loadImage(path(QStringLiteral("map.png")));
    EXPECT_FALSE(image->hasScaledContents());
    EXPECT_EQ(image->pixmap().size(), QSize(8, 6));
    // The same file again, so the flag turns back on because of the second argument alone.
    preview.loadImage(path(QStringLiteral("map.png")), true);
    EXPECT_TRUE(image->hasScaledContents());
    EXPECT_THROW(preview.loadImage(path(QStringLiteral("notes.png"))), platform::RuntimeError);
}

} // namespace
} // namespace kelmo
