#include "EditorView.h"
#include "Identification.h"
#include "core/ErrorTrap.h"
#include "core/GraphicOverviewFile.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "editor/frm_MD_Metadata.h"
#include "page/Pictures.h"
#include "platform/Dialogs.h"
#include "platform/FoundFile.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStringList>
#include <QTabWidget>

namespace kelmo {

using binding::need;

namespace {

constexpr int kGraphicPage = 3;
// A preview is a thumbnail: a larger picture is read scaled down, so that a huge image neither
// takes the memory of its full size nor fails for it.
constexpr int kLargestPreview = 1024;

QLabel &previewImage(frm_MD_Metadata &editor)
{
    return need<QLabel>(editor, QStringLiteral("imagePreview"));
}

QLabel &noPreviewLabel(frm_MD_Metadata &editor)
{
    return need<QLabel>(editor, QStringLiteral("lbl_VistaGrafic(3)"));
}

void showNoPreview(frm_MD_Metadata &editor)
{
    previewImage(editor).clear();
    noPreviewLabel(editor).show();
}

// Why the file at path cannot be previewed, as the system found it, in the user's words: a missing
// folder or file, a folder, a pipe or a device, the open database or a file beside it, or no
// picture it can read. Empty when the picture was read into picture.
QString previewRefusal(const QString &path, QImage &picture)
{
    // A web address names no file here: it is not looked for, and it has no folder to miss.
    if (GraphicOverviewFile::esAdrecaWeb(path))
        return textosIdioma().Item(QStringLiteral("frm_MD_Metadata.vistaAdreca"));
    const platform::FoundFile found(path);
    if (found.refusal() == platform::FileRefusal::Missing)
        return textosIdioma().Item(QFileInfo(path).absoluteDir().exists()
                ? QStringLiteral("frm_MD_Metadata.vistaSenseArxiu")
                : QStringLiteral("frm_MD_Metadata.vistaSenseCarpeta"));
    if (!found.allowed())
        return foundFileRefusal(found, path);
    // Its size from what the system found and its pixels from its header, before a byte is copied
    // or a pixel decoded.
    if (GraphicOverviewFile::isTooLargeAnOverview(found))
        return messageText("grafic.massaGran").arg(path).arg(GraphicOverviewFile::kLargestOverviewBytes >> 20);
    platform::PictureRefusal why = platform::PictureRefusal::None;
    picture = platform::readPicture(found, kLargestPreview, GraphicOverviewFile::kMostOverviewPixels, &why);
    if (why == platform::PictureRefusal::TooManyPixels)
        return messageText("grafic.massaPixels").arg(path).arg(GraphicOverviewFile::kMostOverviewPixels / 1'000'000);
    return picture.isNull() ? messageText("fitxer.noEsImatge").arg(path) : QString();
}

// Reads the picture into the image box, stretched to its size. Answers why it could not, in the
// user's words; the empty text when the picture is shown.
QString loadPreview(frm_MD_Metadata &editor, const QString &path)
{
    QImage picture;
    if (QString why = previewRefusal(path, picture); !why.isEmpty())
        return why;
    noPreviewLabel(editor).hide();
    QLabel &image = previewImage(editor);
    image.setScaledContents(true);
    image.setPixmap(QPixmap::fromImage(picture));
    return {};
}

// The chooser's filters: every picture format the preview reads, then every file.
QString pictureFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return textosIdioma().Item(QStringLiteral("frm_MD_Metadata.filtreImatges")) + QStringLiteral(" (")
        + patterns.join(QLatin1Char(' ')) + QStringLiteral(");;")
        + textosIdioma().Item(QStringLiteral("mdiMain.filtreTotsElsFitxers"));
}

void tellPreviewFailure(const QString &why)
{
    platform::dialogs().popup(
        textosIdioma().Item(QStringLiteral("frm_MD_Metadata.vistaPrevia")) + QLatin1Char(' ') + why, 2, 1, false);
}

void chooseFile(frm_MD_Metadata &editor)
{
    auto &file = need<QLineEdit>(editor, QStringLiteral("txt_Id_File"));
    auto &type = need<QLineEdit>(editor, QStringLiteral("txt_Id_FileType"));
    const QString start = file.text().isEmpty() ? platform::programFolder() : QFileInfo(file.text()).absolutePath();
    const QString chosen = platform::dialogs().openFile(
        textosIdioma().Item(QStringLiteral("frm_MD_Metadata.escullImatge")), start, pictureFilter());
    if (chosen.isEmpty())
        return;
    // What cannot be shown is not taken, and a refused choice takes nothing away: the file the
    // record had stays, with its type and its preview.
    if (const QString why = loadPreview(editor, chosen); !why.isEmpty()) {
        tellPreviewFailure(why);
        return;
    }
    file.setText(chosen);
    type.setText(GraphicOverview::fileTypeOf(chosen));
}

void clearFile(frm_MD_Metadata &editor)
{
    need<QLineEdit>(editor, QStringLiteral("txt_Id_File")).clear();
    need<QLineEdit>(editor, QStringLiteral("txt_Id_FileType")).clear();
    GraphicOverviewFile::esborraFitxersTemporals();
    showNoPreview(editor);
}

} // namespace

QString GraphicOverview::fileTypeOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

void GraphicOverview::bt_vistaGrafic_Click(frm_MD_Metadata &editor, int index)
{
    trapErrors("frm_MD_Metadata.bt_vistaGrafic_Click()", [&] {
        if (index == 0)
            chooseFile(editor);
        else if (index == 1)
            clearFile(editor);
    });
}

void GraphicOverview::SSTab1_Click(frm_MD_Metadata &editor)
{
    trapErrors("frm_MD_Metadata.SSTab1_Click()", [&] {
        if (need<QTabWidget>(editor, QStringLiteral("SSTab1")).currentIndex() != kGraphicPage)
            return;
        const QString path = need<QLineEdit>(editor, QStringLiteral("txt_Id_File")).text();
        if (path.isEmpty() || !previewImage(editor).pixmap().isNull())
            return;
        // A stored file that cannot be shown keeps its name: the user decides what to do with it.
        const QString why = loadPreview(editor, path);
        if (why.isEmpty())
            return;
        tellPreviewFailure(why);
        showNoPreview(editor);
    });
}

void GraphicOverview::showNamed(frm_MD_Metadata &editor, const QString &path)
{
    auto &file = need<QLineEdit>(editor, QStringLiteral("txt_Id_File"));
    if (file.text() == path)
        return;
    file.setText(path);
    showNoPreview(editor);
    SSTab1_Click(editor);
}

} // namespace kelmo
