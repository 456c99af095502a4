/*
 * Asks for one calendar date with its type, and writes it either into an existing date object or
 * as a new item of a collection. Form_Inicialitza only stores which of the two applies, so it must
 * run before the dialog is shown; activated() then fills the controls from those members.
 * bOK_Click gathers the controls into a separate working date and lets that date's own rules judge
 * it. The caller's objects are written after those rules pass, just before the dialog closes as
 * accepted.
 */
#include "frm_CI_Date.h"

#include "CodeCombo.h"
#include "DateField.h"
#include "FieldHelp.h"
#include "core/ErrorTrap.h"
#include "model/record/iso19115.h"
#include "platform/RuntimeError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelmo {

namespace {

using dialogs::named;

// Serves three purposes: the dialog's name, the prefix of its caption keys (giving for example
// frm_CI_Date.bOK) and the source named in the errors raised here.
const QString kFrmCIDateName = QStringLiteral("frm_CI_Date");

} // namespace

frm_CI_Date::frm_CI_Date(QWidget *owner)
    : DialogBase(owner, kFrmCIDateName, dialogs::WindowStyle::Fixed)
    , Label1(named(new QLabel(this), "Label1"))
    , datePicker(new dialogs::DateField(this, QStringLiteral("datePicker")))
    , Label2(named(new QLabel(this), "Label2"))
    , cb_DateType(named(new QComboBox(this), "cb_DateType"))
    , bOK(named(new QPushButton(this), "bOK"))
    , bCancel(named(new QPushButton(this), "bCancel"))
{
    cb_DateType->setEditable(false);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    bOK->setFont(bold);
    bCancel->setFont(bold);

    dialogs::declareFieldHelp(datePicker->tickBox(), QStringLiteral("ci_dateDate"));
    dialogs::declareFieldHelp(datePicker->picker(), QStringLiteral("ci_dateDate"));
    dialogs::declareFieldHelp(cb_DateType, QStringLiteral("ci_dateDateType"));

    auto *fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(datePicker, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(cb_DateType, 1, 1);
    fields->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // OK goes through trapped() because bOK_Click throws when there is nothing to write into;
    // Cancel just closes and needs no trap.
    connect(bOK, &QPushButton::clicked, this, trapped("frm_CI_Date.bOK_Click()", [this] { bOK_Click(); }));
    connect(bCancel, &QPushButton::clicked, this, [this] { bCancel_Click(); });
    setDefaultButton(bOK);
    setLeaveButton(bCancel);
    Form_Load();
    setDesignSize(3555, 1425);
}

void frm_CI_Date::Form_Load()
{
    applyCaptions({{this, kFrmCIDateName + QStringLiteral(".Caption")}, {bOK, kFrmCIDateName + QStringLiteral(".bOK")},
        {bCancel, kFrmCIDateName + QStringLiteral(".bCancel")}, {Label1, kFrmCIDateName + QStringLiteral(".Label1")},
        {Label2, kFrmCIDateName + QStringLiteral(".Label2")}});
}

void frm_CI_Date::Form_Inicialitza(DateCollectionPtr dateCol, DatePtr dateSelected)
{
    m_dateCol = std::move(dateCol);
    m_dateSelected = std::move(dateSelected);
}

// The collection's own globals come first, so the types offered are those of the record being
// edited; the program-wide ones serve when there is no collection or it has none.
GlobalsPtr frm_CI_Date::globals() const
{
    if (m_dateCol && m_dateCol->globals())
        return m_dateCol->globals();
    return objecteArrel().globals;
}

void frm_CI_Date::activated()
{
    trapErrors("frm_CI_Date.Form_Activate()", [this] {
        const GlobalsPtr g = globals();
        if (!g || !g->dateTypeCode)
            throw platform::RuntimeError(
                platform::ErrorNumber::InvalidArgument, kFrmCIDateName, QStringLiteral("The date types are not loaded"));
        const isoCodeListElement &language = dialogs::namingLanguage(*g);
        // Emptied first, so that a new, invalid or unknown date leaves the picker without a date;
        // a real held date is put back further down.
        datePicker->setDate(std::nullopt);
        if (!m_dateSelected) {
            dialogs::fillCodeCombo(cb_DateType, *g->dateTypeCode, nullptr, false, language);
            return;
        }
        const QDate held = m_dateSelected->var_date;
        if (held.isValid() && held != unknownDate())
            datePicker->setDate(held);
        dialogs::fillCodeCombo(cb_DateType, *g->dateTypeCode, m_dateSelected->dateType, false, language);
        const CodeElementPtr &type = m_dateSelected->dateType;
        // An unset type, or one the list lacks, selects no type: OK then asks for one.
        if (!type || !g->dateTypeCode->getbyId(type->id)) {
            cb_DateType->setCurrentIndex(-1);
            dialogs::warnIfNotInList(*g->dateTypeCode, type, language);
        }
    });
}

void frm_CI_Date::bOK_Click()
{
    const GlobalsPtr g = globals();
    if (!g || (!m_dateSelected && !m_dateCol))
        throw platform::RuntimeError(
            platform::ErrorNumber::InvalidArgument, kFrmCIDateName, QStringLiteral("No date list to write into"));
    auto working = std::make_shared<CI_Date>();
    working->Inicialitzar(g);
    // An empty picker is stored as 1 January 1900, and activated() turns that value back into an
    // empty picker, so an unknown date survives being opened and confirmed again.
    working->var_date = datePicker->date().value_or(unknownDate());
    working->dateType = dialogs::comboElement(cb_DateType, *g->dateTypeCode, g.get());
    if (!working->Validar(true)) {
        // The rules' pop-ups have closed: show the held values again.
        activated();
        return;
    }
    // The given object is changed field by field and not replaced, so whoever already holds a
    // pointer to this date sees the new values. Without a given date the working object itself
    // joins the collection.
    if (m_dateSelected) {
        m_dateSelected->var_date = working->var_date;
        m_dateSelected->dateType = working->dateType;
    } else {
        m_dateCol->Add(working);
    }
    done(QDialog::Accepted);
}

void frm_CI_Date::bCancel_Click()
{
    done(QDialog::Rejected);
}

} // namespace kelmo
