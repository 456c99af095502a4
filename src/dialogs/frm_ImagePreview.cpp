/*
 * Shows one picture file in a small window laid out by fixed geometry, with a button that closes
 * it through reject. loadImage looks the file up, decodes it and only then puts it on the label,
 * so a failed load throws and leaves the earlier picture there.
 */
#include "dialogs/frm_ImagePreview.h"

#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "page/Pictures.h"
#include "platform/FoundFile.h"
#include "platform/RuntimeError.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace kelmo {

namespace {

constexpr int kTwipsPerPixel = 15;

} // namespace

frm_ImagePreview::frm_ImagePreview(QWidget *owner)
    : QDialog(owner)
    , imatge(new QLabel(this))
    , cmd_quit(new QPushButton(textosIdioma().Item(QStringLiteral("frm_ExportacioXML.bSortir")), this))
{
    setObjectName(QStringLiteral("frm_ImagePreview"));
    setWindowTitle(textosIdioma().Item(QStringLiteral("frm_ImagePreview.Caption")));
    resize(4965 / kTwipsPerPixel, 4140 / kTwipsPerPixel);
    imatge->setObjectName(QStringLiteral("imatge"));
    imatge->setGeometry(0, 0, 4935 / kTwipsPerPixel, 3735 / kTwipsPerPixel);
    imatge->setScaledContents(true);
    imatge->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmd_quit->setObjectName(QStringLiteral("cmd_quit"));
    // Centred under the picture: (331 - 90) / 2 gives x = 120, and 249 + 2 gives y = 251, so the
    // button ends at 275 in a window 276 high.
    cmd_quit->setGeometry((4965 / kTwipsPerPixel - 90) / 2, imatge->height() + 2, 90, 24);
    connect(cmd_quit, &QPushButton::clicked, this, &QDialog::reject);
}

void frm_ImagePreview::loadImage(const QString &path, bool stretch)
{
    imatge->setScaledContents(stretch);
    // Found once and read through what was found: the open database's files are opened by SQLite
    // alone, and a pipe, a device or a folder is no picture.
    const platform::FoundFile found(path);
    const QImage picture = platform::readPicture(found);
    // A null image covers both a refused file and one that does not decode; found.allowed() picks
    // the message that tells them apart.
    if (picture.isNull())
        throw platform::RuntimeError(481, QStringLiteral("frm_ImagePreview"),
            found.allowed() ? messageText("fitxer.noEsImatge").arg(path) : foundFileRefusal(found, path));
    imatge->setPixmap(QPixmap::fromImage(picture));
}

} // namespace kelmo
