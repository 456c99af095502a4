#include "EditorView.h"
#include "Identification.h"
#include "core/ErrorTrap.h"
#include "core/GraphicOverviewFile.h"
#include "core/LanguageTexts.h"
#include "editor/frm_MD_Metadata.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/widgets/Pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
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

// Reads the picture into the image box, stretched to its size. Answers why it could not, in the
// user's words; the empty text when the picture is shown.
QString loadPreview(frm_MD_Metadata &editor, const QString &path)
{
    const QFileInfo file(path);
    if (!file.absoluteDir().exists())
        return textosIdioma().Item(QStringLiteral("frm_MD_Metadata.vistaSenseCarpeta"));
    if (!file.isFile())
        return textosIdioma().Item(QStringLiteral("frm_MD_Metadata.vistaSenseArxiu"));
    // The open database is no picture: readPicture does not open it.
    const QImage picture = platform::readPicture(path, kLargestPreview);
    if (picture.isNull())
        return textosIdioma().Item(QStringLiteral("frm_MD_Metadata.vistaNoImatge"));
    noPreviewLabel(editor).hide();
    QLabel &image = previewImage(editor);
    image.setScaledContents(true);
    image.setPixmap(QPixmap::fromImage(picture));
    return {};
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
    const QString chosen
        = platform::dialogs().openFile(QStringLiteral("Escull l'Arxiu"), start, QStringLiteral("JPG Files (*.jpg)"));
    if (chosen.isEmpty())
        return;
    file.setText(chosen);
    type.setText(GraphicOverview::fileTypeOf(chosen));
    const QString why = loadPreview(editor, chosen);
    if (why.isEmpty())
        return;
    // What cannot be shown is not kept: the save would copy it as the metaset's overview.
    tellPreviewFailure(why);
    file.clear();
    type.clear();
    showNoPreview(editor);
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

} // namespace kelmo
