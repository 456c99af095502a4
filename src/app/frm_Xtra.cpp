/*
 * Builds a small fixed-size dialog of four wrapped texts and one closing button; each caption is
 * looked up once, while the constructor runs, so an open box keeps its texts, and the dialog owns
 * its child widgets and deletes them.
 */
#include "frm_Xtra.h"

#include "Twips.h"
#include "core/LanguageTexts.h"

#include <QLabel>
#include <QPushButton>

namespace kelmo {

using app::px;

namespace {

// The label of the text whose key is "frm_Xtra." followed by its name.
QLabel *makeQuotation(QWidget *parent, const char *name, QRect twips)
{
    auto *label = new QLabel(textosIdioma().Item(QStringLiteral("frm_Xtra.") + QLatin1String(name)), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height()));
    // A text holding angle brackets shows as written; the label's default format would guess
    // whether it is markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

frm_Xtra::frm_Xtra(QWidget *owner)
    : QDialog(owner,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frm_Xtra"));
    setWindowTitle(QStringLiteral("Kelmo"));
    setFixedSize(px(4935), px(3585));

    // From top to bottom the labels run 4, 2, 3, 1, by their y values 210, 810, 1440 and 2295.
    Label4 = makeQuotation(this, "Label4", {105, 210, 4680, 480});
    Label2 = makeQuotation(this, "Label2", {105, 810, 4695, 615});
    Label3 = makeQuotation(this, "Label3", {90, 1440, 4695, 885});
    Label1 = makeQuotation(this, "Label1", {105, 2295, 4695, 525});

    Command1 = new QPushButton(textosIdioma().Item(QStringLiteral("frm_Xtra.Command1")), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(px(1230), px(2955), px(2475), px(570));
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &frm_Xtra::Command1_Click);
}

void frm_Xtra::Command1_Click()
{
    accept();
}

} // namespace kelmo
