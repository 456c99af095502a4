/*
 * Edits a copy of the medium found in a holder and hands the copy back through the same holder
 * once it has been accepted. The constructor builds the window; Form_Inicialitza must follow
 * before the dialog is shown, since it stores the holder's address, makes the copy and fills the
 * controls from it. bGravar_Click reads the controls into the copy, checks it and puts it into the
 * holder. The holder is emptied during the set-up, so finding it empty after the dialog means that
 * nothing was accepted. It has to outlive the dialog's use, because just its address is kept.
 */
#include "frm_MD_Medium.h"

#include "CodeCombo.h"
#include "FieldHelp.h"
#include "KeyFilters.h"
#include "core/ErrorTrap.h"
#include "core/Readers.h"
#include "core/TravellerObject.h"
#include "model/record/iso19115.h"
#include "platform/RuntimeError.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelmo {

namespace {

using dialogs::lineField;
using dialogs::named;

const QString kFrmMDMediumName = QStringLiteral("frm_MD_Medium");

} // namespace

// The controls are children of the dialog, so Qt deletes them with it and the destructor has
// nothing to release. The caller's globals win over the program's; neither is checked here, as
// Form_Inicialitza refuses a null one.
frm_MD_Medium::frm_MD_Medium(QWidget *owner, GlobalsPtr globals)
    : DialogBase(owner, kFrmMDMediumName, dialogs::WindowStyle::Fixed)
    , Label1(named(new QLabel(this), "Label1"))
    , cb_Name(named(new QComboBox(this), "cb_Name"))
    , Label6(named(new QLabel(this), "Label6"))
    , checkedList_MediumFormat(named(new QListWidget(this), "checkedList_MediumFormat"))
    , lbl_density(named(new QLabel(this), "lbl_density"))
    , txt_Density(lineField(this, "txt_Density", "density"))
    , lbl_densityUnits(named(new QLabel(this), "lbl_densityUnits"))
    , txt_Density_Units(lineField(this, "txt_Density_Units", "densityUnits"))
    , lbl_mediumName(named(new QLabel(this), "lbl_mediumName"))
    , txt_Medium_Name(lineField(this, "txt_Medium_Name", "mediumName"))
    , bGravar(named(new QPushButton(this), "bGravar"))
    , bSortir(named(new QPushButton(this), "bSortir"))
    , m_globals(globals ? std::move(globals) : objecteArrel().globals)
{
    cb_Name->setEditable(false);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    bGravar->setFont(bold);
    bSortir->setFont(bold);
    // A minus sign may be typed here; whether the density is acceptable is decided at the save, by
    // setdensity.
    dialogs::declareKeyFilter(txt_Density, dialogs::KeyFilter::Decimal, dialogs::Minus::Allowed);
    dialogs::declareFieldHelp(cb_Name, QStringLiteral("medium_name"));
    dialogs::declareFieldHelp(checkedList_MediumFormat, QStringLiteral("mediumFormat"));

    // The name, the density with its units and the note at the left; the formats at the right.
    auto *left = new QGridLayout;
    left->addWidget(Label1, 0, 0, 1, 2);
    left->addWidget(cb_Name, 1, 0, 1, 2);
    left->addWidget(lbl_density, 2, 0);
    left->addWidget(lbl_densityUnits, 2, 1);
    left->addWidget(txt_Density, 3, 0);
    left->addWidget(txt_Density_Units, 3, 1);
    left->addWidget(lbl_mediumName, 4, 0, 1, 2);
    left->addWidget(txt_Medium_Name, 5, 0, 1, 2);
    // Row 6 holds no control and takes the spare height, so the labels and fields above it stay
    // together at the top.
    left->setRowStretch(6, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(Label6);
    right->addWidget(checkedList_MediumFormat, 1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bGravar);
    buttons->addWidget(bSortir);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    // The save can throw, and an exception must not escape from a slot into Qt's event loop, hence
    // the trapped wrapper.
    connect(
        bGravar, &QPushButton::clicked, this, trapped("frm_MD_Medium.bGravar_Click()", [this] { bGravar_Click(); }));
    connect(bSortir, &QPushButton::clicked, this, [this] { bSortir_Click(); });
    setDefaultButton(bGravar);
    setLeaveButton(bSortir);
    holdFormEdit(bGravar);
    // The captions are set before the design size, so the texts are already in place when the
    // window is measured.
    Form_Load();
    // The size is in twips, 15 to a pixel at 96 dots per inch: 5910 by 3000 is 394 by 200 pixels.
    setDesignSize(5910, 3000);
}

frm_MD_Medium::~frm_MD_Medium() = default;

void frm_MD_Medium::Form_Load()
{
    applyCaptions({{this, kFrmMDMediumName}, {Label1, kFrmMDMediumName + QStringLiteral(".Label1")},
        {Label6, kFrmMDMediumName + QStringLiteral(".Label6")},
        {lbl_density, kFrmMDMediumName + QStringLiteral(".density")},
        {lbl_densityUnits, kFrmMDMediumName + QStringLiteral(".densityUnits")},
        {lbl_mediumName, kFrmMDMediumName + QStringLiteral(".mediumName")},
        {bGravar, kFrmMDMediumName + QStringLiteral(".bGravar")},
        {bSortir, kFrmMDMediumName + QStringLiteral(".bSortir")}});
}

bool frm_MD_Medium::Form_Inicialitza(TravellerObject &tObj)
{
    // Anything thrown inside the block ends the set-up and makes ready false; the dialog is then
    // closed as rejected and the caller gets false.
    const bool ready = trapErrors("frm_MD_Medium.Form_Inicialitza()", [&] {
        if (!m_globals || !m_globals->MediumNameCode || !m_globals->MediumFormatCode)
            throw platform::RuntimeError(platform::ErrorNumber::InvalidArgument, kFrmMDMediumName,
                QStringLiteral("The medium lists are not loaded"));
        m_tObj = &tObj;
        const MediumPtr held = tObj.getObject<MD_Medium>();
        // The copy shares nothing with the caller's medium: its lists can change freely.
        m_medium = held ? held->Clone() : std::make_shared<MD_Medium>();
        m_medium->Inicialitzar(m_globals);
        // The copy must not carry the identifier of the medium it was cloned from.
        m_medium->id = 0;
        // Emptied after the copy is made: a failure before this point leaves the caller's medium
        // in the holder.
        tObj.reset();
        const isoCodeListElement &language = dialogs::namingLanguage(*m_globals);
        dialogs::fillCodeCombo(cb_Name, *m_globals->MediumNameCode, m_medium->name, true, language);
        dialogs::warnIfNotInList(*m_globals->MediumNameCode, m_medium->name, language);
        dialogs::fillCodeCheckList(
            checkedList_MediumFormat, *m_globals->MediumFormatCode, m_medium->mediumFormat.get(), language);
        txt_Density->setText(readers::userText(m_medium->density));
        txt_Density_Units->setText(m_medium->densityUnits);
        txt_Medium_Name->setText(m_medium->mediumNote);
    });
    if (!ready)
        done(QDialog::Rejected);
    return ready;
}

void frm_MD_Medium::bGravar_Click()
{
    // Holds when the save runs without a completed Form_Inicialitza, which is what sets both
    // pointers.
    if (!m_medium || !m_tObj)
        throw platform::RuntimeError(
            platform::ErrorNumber::InvalidArgument, kFrmMDMediumName, QStringLiteral("No medium to edit"));
    // The name and the ticks go into the copy before the texts are checked. The checks below stop
    // at the first refusal, so a refused density leaves the copy's units and note as they were;
    // the next save reads every control again.
    m_medium->name = dialogs::comboElement(cb_Name, *m_globals->MediumNameCode, m_globals.get());
    dialogs::takeTickedCodes(checkedList_MediumFormat, *m_globals->MediumFormatCode, *m_medium->mediumFormat);
    // A density that is not a number, or not above 0, is refused; an empty one is not given. The
    // copy may keep part of a refused text: it reaches the caller only through a passed save.
    if (!m_medium->setdensity(txt_Density->text()) || !m_medium->setdensityUnits(txt_Density_Units->text())
        || !m_medium->setmediumNote(txt_Medium_Name->text()) || !m_medium->Validar()) {
        // The dialog stays open with the typed texts, so they can be corrected and saved again.
        popup(caption(QStringLiteral("MB110")), 2, 1);
        return;
    }
    // The holder is filled before the dialog closes, so the caller finds the medium there as soon
    // as exec returns.
    m_tObj->setObject(m_medium);
    done(QDialog::Accepted);
}

void frm_MD_Medium::bSortir_Click()
{
    leave();
}

} // namespace kelmo
