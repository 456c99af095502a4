#include "dialogs/frm_ImagePreview.h"

#include "core/LanguageTexts.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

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
    cmd_quit->setGeometry((4965 / kTwipsPerPixel - 90) / 2, imatge->height() + 2, 90, 24);
    connect(cmd_quit, &QPushButton::clicked, this, &QDialog::reject);
}

void frm_ImagePreview::loadImage(const QString &path, bool stretch)
{
    imatge->setScaledContents(stretch);
    QPixmap picture;
    // The open database is no picture, and is opened by SQLite alone.
    if (platform::Database::isOpenDatabaseFile(path) || !picture.load(path))
        throw platform::RuntimeError(
            481, QStringLiteral("frm_ImagePreview"), QStringLiteral("The picture '%1' cannot be loaded").arg(path));
    imatge->setPixmap(picture);
}

} // namespace kelmo
