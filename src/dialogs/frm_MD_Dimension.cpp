/*
 * Adds a dimension to a collection or changes an existing one: its name from a code list, its
 * size, and its resolution with units. Form_Inicialitza must run before OK can work; whether it
 * received a dimension decides between changing and adding. Unlike a dialog that edits a copy,
 * m_dimension is the caller's own object when changing, so the fields remain in their controls
 * until OK has read and checked them on a separate working dimension. Only then are the values
 * copied over and, when adding, the dimension appended.
 */
#include "frm_MD_Dimension.h"

#include "CodeCombo.h"
#include "FieldHelp.h"
#include "KeyFilters.h"
#include "core/ErrorTrap.h"
#include "core/Readers.h"
#include "model/record/iso19115.h"
#include "platform/RuntimeError.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelmo {

namespace {

using dialogs::named;
using dialogs::lineField;

const QString kFrmMDDimensionName = QStringLiteral("frm_MD_Dimension");
const QString kTexts = QStringLiteral("frm_md_dimension");

} // namespace

frm_MD_Dimension::frm_MD_Dimension(QWidget *owner)
    : DialogBase(owner, kFrmMDDimensionName, dialogs::WindowStyle::Fixed)
    , Label1(named(new QLabel(this), "Label1"))
    , combo_DimensionName(named(new QComboBox(this), "combo_DimensionName"))
    , Label2(named(new QLabel(this), "Label2"))
    , txtDimensionSize(lineField(this, "txtDimensionSize"))
    , Label3(named(new QLabel(this), "Label3"))
    , txt_Resolution(lineField(this, "txt_Resolution"))
    , Label4(named(new QLabel(this), "Label4"))
    , txt_ResolutionUom(lineField(this, "txt_ResolutionUom"))
    , bGravar(named(new QPushButton(this), "bGravar"))
    , bSortir(named(new QPushButton(this), "bSortir"))
{
    combo_DimensionName->setEditable(false);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    bGravar->setFont(bold);
    bSortir->setFont(bold);
    // The filters only help with typing; the texts are judged by setdimensionSize and
    // setresolution when OK is pressed.
    dialogs::declareKeyFilter(txtDimensionSize, dialogs::KeyFilter::Integer, dialogs::Minus::Refused);
    dialogs::declareKeyFilter(txt_Resolution, dialogs::KeyFilter::Decimal, dialogs::Minus::Refused);
    dialogs::declareFieldHelp(combo_DimensionName, QStringLiteral("dimensionName"));
    dialogs::declareFieldHelp(txtDimensionSize, QStringLiteral("dimensionSize"));
    dialogs::declareFieldHelp(txt_Resolution, QStringLiteral("dimensionResolution"));

    auto *fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(combo_DimensionName, 0, 1, 1, 3);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(txtDimensionSize, 1, 1, 1, 3);
    fields->addWidget(Label3, 2, 0);
    fields->addWidget(txt_Resolution, 2, 1);
    fields->addWidget(Label4, 2, 2);
    fields->addWidget(txt_ResolutionUom, 2, 3);
    fields->setColumnStretch(1, 1);
    // Columns 1 and 3 share the spare width equally, so resolution and units grow together while
    // the name and size span both.
    fields->setColumnStretch(3, 1);
    // Room for a resolution and its units whatever the length of the labels beside them.
    txt_Resolution->setMinimumWidth(90);
    txt_ResolutionUom->setMinimumWidth(70);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bGravar);
    buttons->addWidget(bSortir);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(
        bGravar, &QPushButton::clicked, this, trapped("frm_MD_Dimension.bGravar_Click()", [this] { bGravar_Click(); }));
    connect(bSortir, &QPushButton::clicked, this, [this] { bSortir_Click(); });
    setDefaultButton(bGravar);
    setLeaveButton(bSortir);
    holdFormEdit(bGravar);
    Form_Load();
    setDesignSize(4080, 2250);
}

void frm_MD_Dimension::Form_Load()
{
    // Caption keys hang under the lower-case form name, not the window's object name: "Label1"
    // becomes "frm_md_dimension.Label1", and the window title uses the bare prefix.
    auto key = [](const char *suffix) { return kTexts + QLatin1Char('.') + QString::fromLatin1(suffix); };
    applyCaptions({{this, kTexts}, {Label1, key("Label1")}, {Label2, key("Label2")}, {Label3, key("Label3")},
        {Label4, key("Label4")}, {bGravar, key("bGravar")}, {bSortir, key("bSortir")}});
}

void frm_MD_Dimension::activated()
{
    combo_DimensionName->setFocus();
}

void frm_MD_Dimension::Form_Inicialitza(
    std::shared_ptr<MD_DimensionCollection> dimCol, std::shared_ptr<MD_Dimension> dimToShow)
{
    trapErrors("frm_MD_Dimension.Form_Inicialitza()", [&] {
        m_dimCol = std::move(dimCol);
        // The globals of the collection win over the program's, so that the names offered fit the
        // collection the dimension belongs to.
        m_globals = m_dimCol && m_dimCol->globals() ? m_dimCol->globals() : objecteArrel().globals;
        if (!m_globals || !m_globals->dimensionNameTypeCode)
            throw platform::RuntimeError(
                platform::ErrorNumber::InvalidArgument, kFrmMDDimensionName, QStringLiteral("The dimension names are not loaded"));
        const isoCodeListElement &language = dialogs::namingLanguage(*m_globals);
        const isoCodeList &names = *m_globals->dimensionNameTypeCode;
        m_adding = !dimToShow;
        // Returns before the boxes are filled, so a new dimension starts with empty fields rather
        // than with the numbers of a blank object.
        if (m_adding) {
            m_dimension = std::make_shared<MD_Dimension>();
            m_dimension->Inicialitzar(m_globals);
            dialogs::fillCodeCombo(combo_DimensionName, names, nullptr, true, language);
            return;
        }
        // This is the caller's object, not a clone: nothing may write to it before the checks in
        // bGravar_Click have passed.
        m_dimension = std::move(dimToShow);
        dialogs::fillCodeCombo(combo_DimensionName, names, m_dimension->dimensionName, true, language);
        // The stored name may be absent from the loaded list; the user is warned, since the combo
        // cannot then show it as one of the list's rows.
        dialogs::warnIfNotInList(names, m_dimension->dimensionName, language);
        txtDimensionSize->setText(QString::number(m_dimension->dimensionSize));
        txt_Resolution->setText(readers::userText(m_dimension->resolution));
        txt_ResolutionUom->setText(m_dimension->resolutionUom);
    });
}

void frm_MD_Dimension::bGravar_Click()
{
    // Reached without a dimension when Form_Inicialitza was not called or failed, its errors being
    // trapped there. A missing collection matters only when adding.
    if (!m_dimension || (m_adding && !m_dimCol))
        throw platform::RuntimeError(
            platform::ErrorNumber::InvalidArgument, kFrmMDDimensionName, QStringLiteral("No dimension to write into"));
    // Everything is read and checked on a working dimension first, so that a refusal leaves the
    // caller's dimension as it was.
    MD_Dimension working;
    working.Inicialitzar(m_globals);
    working.dimensionName
        = dialogs::comboElement(combo_DimensionName, *m_globals->dimensionNameTypeCode, m_globals.get());
    // The setters take the raw text and answer false when they refuse it. Size is tried before
    // resolution, so with both wrong the user sees the size message first; each refusal leaves the
    // dialog open with the input intact.
    if (!working.setdimensionSize(txtDimensionSize->text())) {
        popup(caption(QStringLiteral("MB108")), 2, 1);
        return;
    }
    if (!working.setresolution(txt_Resolution->text())) {
        popup(caption(QStringLiteral("MB109")), 2, 1);
        return;
    }
    working.resolutionUom = txt_ResolutionUom->text();
    // Runs last because it judges the dimension as a whole, once name, size, resolution and units
    // are all in place.
    if (!working.Validar(true)) {
        popup(caption(QStringLiteral("MB109")), 2, 1);
        return;
    }
    // Copied field by field, because a caller changing a dimension holds this very object and must
    // see the new values in it.
    m_dimension->dimensionName = working.dimensionName;
    m_dimension->resolution = working.resolution;
    m_dimension->resolutionUom = working.resolutionUom;
    m_dimension->dimensionSize = working.dimensionSize;
    // Appended only after its values are set, so the collection never receives a half-filled
    // dimension. A changed one is not added again.
    if (m_adding)
        m_dimCol->Add(m_dimension);
    done(QDialog::Accepted);
}

void frm_MD_Dimension::bSortir_Click()
{
    // Needs no rollback, as m_dimension is written only once OK has passed its checks.
    leave();
}

} // namespace kelmo
