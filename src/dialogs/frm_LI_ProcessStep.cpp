/*
 * Edits one process step of a lineage on a working copy, m_step, which Form_Inicialitza builds
 * either blank or from the caller's step. The nested dialogs for language versions and for the
 * contact directory write into that copy at once, while the description box, the date and the role
 * stay in their controls until OK. OK gathers everything on a second copy, validates it, and only
 * then updates m_step and hands its values to the collection or to the caller's step. The role
 * belongs to the processor, so a step needs a processor object even when only a role is chosen.
 */
#include "frm_LI_ProcessStep.h"

#include "CodeCombo.h"
#include "DateField.h"
#include "FieldHelp.h"
#include "LanguageButton.h"
#include "core/ErrorTrap.h"
#include "core/TravellerObject.h"
#include "frm_CI_ResponsibleParty.h"
#include "frm_MultiIdioma.h"
#include "model/record/iso19115.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/PlainTextKept.h"
#include "platform/widgets/ShownFromStart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelmo {

namespace {

using dialogs::named;

const QString kName = QStringLiteral("frm_LI_ProcessStep");
const QString kNoProcessor = QStringLiteral("frm_LI_ProcessStep.senseProcessador");
// The role a step's processor is offered first.
constexpr int kProcessorRole = 9;

} // namespace

frm_LI_ProcessStep::frm_LI_ProcessStep(QWidget *owner)
    : DialogBase(owner, kName, dialogs::WindowStyle::Fixed)
    , Label1(named(new QLabel(this), "Label1"))
    , bLang_Description(new dialogs::LanguageButton(this, QStringLiteral("Description")))
    , txt_Description(named(new QPlainTextEdit(this), "txt_Description"))
    , Label3(named(new QLabel(this), "Label3"))
    , txtProcessor(named(new QLineEdit(this), "txtProcessor"))
    , bProcessorDetail(named(new QPushButton(QStringLiteral(">>"), this), "bProcessorDetail"))
    , Label4(named(new QLabel(this), "Label4"))
    , cb_Role(named(new QComboBox(this), "cb_Role"))
    , cmdEliminarProcessador(named(new QPushButton(this), "cmdEliminarProcessador"))
    , Label2(named(new QLabel(this), "Label2"))
    , dpick_Date(new dialogs::DateField(this, QStringLiteral("dpick_Date")))
    , bGravar(named(new QPushButton(this), "bGravar"))
    , bSortir(named(new QPushButton(this), "bSortir"))
{
    txt_Description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt_Description->setTabChangesFocus(true);
    // For display only: the processor changes through the directory and the remove button, which
    // refill this box.
    txtProcessor->setEnabled(false);
    bProcessorDetail->setFixedWidth(32);
    cb_Role->setEditable(false);
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    bGravar->setFont(bold);
    bSortir->setFont(bold);

    dialogs::declareFieldHelp(txt_Description, QStringLiteral("processStepDescription"));
    dialogs::declareFieldHelp(txtProcessor, QStringLiteral("processStepProcessor"));
    dialogs::declareFieldHelp(cb_Role, QStringLiteral("role"));
    dialogs::declareFieldHelp(dpick_Date->tickBox(), QStringLiteral("processStepDateTime"));
    dialogs::declareFieldHelp(dpick_Date->picker(), QStringLiteral("processStepDateTime"));

    // The description across the dialog; below it processor, role and date, each after its caption.
    auto *description = new QHBoxLayout;
    description->addWidget(Label1, 1);
    description->addWidget(bLang_Description);
    auto *fields = new QGridLayout;
    fields->addWidget(Label3, 0, 0);
    fields->addWidget(txtProcessor, 0, 1, 1, 2);
    fields->addWidget(bProcessorDetail, 0, 3);
    fields->addWidget(Label4, 1, 0);
    fields->addWidget(cb_Role, 1, 1);
    fields->addWidget(cmdEliminarProcessador, 1, 2, 1, 2);
    fields->addWidget(Label2, 2, 0);
    fields->addWidget(dpick_Date, 2, 1);
    fields->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bGravar);
    buttons->addWidget(bSortir);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(description);
    layout->addWidget(txt_Description, 1);
    layout->addLayout(fields);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    // Wraps each handler in trapped under its own name, because handlers such as bGravar_Click
    // throw and an exception must not escape from a slot into Qt's event loop.
    auto on = [this](auto *sender, auto signal, const char *where, void (frm_LI_ProcessStep::*handler)()) {
        connect(sender, signal, this, trapped(where, [this, handler] { (this->*handler)(); }));
    };
    on(bGravar, &QPushButton::clicked, "frm_LI_ProcessStep.bGravar_Click()", &frm_LI_ProcessStep::bGravar_Click);
    on(bLang_Description, &QToolButton::clicked, "frm_LI_ProcessStep.bLang_Description_Click()",
        &frm_LI_ProcessStep::bLang_Description_Click);
    on(bProcessorDetail, &QPushButton::clicked, "frm_LI_ProcessStep.bProcessorDetail_Click()",
        &frm_LI_ProcessStep::bProcessorDetail_Click);
    on(cmdEliminarProcessador, &QPushButton::clicked, "frm_LI_ProcessStep.cmdEliminarProcessador_Click()",
        &frm_LI_ProcessStep::cmdEliminarProcessador_Click);
    connect(bSortir, &QPushButton::clicked, this, [this] { bSortir_Click(); });
    setDefaultButton(bGravar);
    setLeaveButton(bSortir);
    // Beyond the boxes, the step holds the description's language versions and the processor the
    // directory chose.
    holdFormEdit(bGravar, [this] {
        QStringList held;
        // No step exists until Form_Inicialitza has run.
        if (!m_step)
            return held;
        held << dialogs::versionsHeld(*m_step->description);
        // The id is included so that two parties with the same description still count as
        // different: ids 7 and 12 give texts starting "7:" and "12:".
        if (const ResponsiblePartyPtr &processor = m_step->processor)
            held << QString::number(processor->id) + QLatin1Char(':') + processor->getDescription();
        return held;
    });
    Form_Load();
    setDesignSize(4935, 4095);
}

void frm_LI_ProcessStep::Form_Load()
{
    applyCaptions(
        {{this, QStringLiteral("frm_li_processstep")}, {bGravar, QStringLiteral("frm_li_processstep.bGravar")},
            {bSortir, QStringLiteral("frm_li_processstep.bSortir")}, {Label1, kName + QStringLiteral(".Label1")},
            {Label3, kName + QStringLiteral(".Label3")}, {Label4, kName + QStringLiteral(".Label4")},
            {Label2, kName + QStringLiteral(".Label2")},
            {cmdEliminarProcessador, QStringLiteral("frm_CI_ResponsibleParty.bEliminarContacte")}});
}

void frm_LI_ProcessStep::fillRoles(int roleId)
{
    // An identifier the list does not hold gives a null element, which is how -1 ends up on the
    // empty row.
    const isoCodeListElement &language = dialogs::namingLanguage(*m_globals);
    dialogs::fillCodeCombo(cb_Role, *m_globals->rolecode, m_globals->rolecode->getbyId(roleId), true, language);
}

void frm_LI_ProcessStep::Form_Inicialitza(ProcessStepCollectionPtr psCol, ProcessStepPtr psToShow)
{
    trapErrors("frm_LI_ProcessStep.Form_Inicialitza()", [&] {
        m_psCol = std::move(psCol);
        // The collection's own globals come first, so that roles and new objects belong to the
        // same context as the steps; the program's globals serve a missing collection or one
        // without globals.
        m_globals = m_psCol && m_psCol->globals() ? m_psCol->globals() : objecteArrel().globals;
        if (!m_globals || !m_globals->rolecode)
            throw platform::RuntimeError(
                platform::ErrorNumber::InvalidArgument, kName, QStringLiteral("The roles are not loaded"));
        // The test looks at m_step each time it is asked, so it follows a processor chosen or
        // removed later. It is registered before m_step is made, hence the null checks, and id 0
        // is left out because it marks a processor that is no directory party.
        m_shownProcessor = CI_ResponsibleParty::holdWhileShown(
            [this](qint64 id) { return id != 0 && m_step && m_step->processor && m_step->processor->id == id; });
        m_adding = !psToShow;
        // Stays -1 when adding, so the role preselected for a new step counts as a real choice and
        // OK stores it. Only a changed step can treat it as a mere suggestion.
        m_offeredRole = -1;
        if (m_adding) {
            dpick_Date->setDate(std::nullopt);
            txtProcessor->setText(caption(kNoProcessor));
            m_step = std::make_shared<LI_ProcessStep>();
            m_step->Inicialitzar(m_globals);
            fillRoles(kProcessorRole);
            return;
        }
        // The dialog works on a copy: the caller's step changes by OK alone.
        m_original = std::move(psToShow);
        m_step = std::make_shared<LI_ProcessStep>();
        m_step->Inicialitzar(m_globals);
        m_step->id = m_original->id;
        // Cloned rather than shared, because the language-versions dialog works directly on this
        // object and leaving must not alter the caller's texts.
        m_step->description = m_original->description->Clone();
        m_step->dateTime = m_original->dateTime;
        if (m_original->processor)
            m_step->processor = m_original->processor->Clone();
        platform::showText(*txt_Description, m_step->description->getTXT());
        const ResponsiblePartyPtr &processor = m_step->processor;
        platform::showFromStart(
            *txtProcessor, processor && processor->id != 0 ? processor->getDescription() : caption(kNoProcessor));
        // An invalid date stands for no date and is passed as an empty optional; bGravar_Click
        // turns an empty field back into an invalid QDate, so a missing date survives the round
        // trip.
        dpick_Date->setDate(
            m_step->dateTime.isValid() ? std::optional<QDate>(m_step->dateTime) : std::optional<QDate>());
        const CodeElementPtr role = processor ? processor->role : nullptr;
        // Both a null role and one with id -1 count as unset. A step with role 5 shows role 5 and
        // keeps m_offeredRole at -1; an unset one shows the suggested role and remembers its row,
        // so that bGravar_Click can tell whether the user moved away from it.
        const bool roleSet = role && role->id != -1;
        fillRoles(roleSet ? role->id : kProcessorRole);
        m_offeredRole = roleSet ? -1 : cb_Role->currentIndex();
        // The step's role is missing from the loaded list, so fillRoles had no element to select;
        // the user is told instead of the role silently disappearing from view.
        if (roleSet && !m_globals->rolecode->getbyId(role->id))
            dialogs::warnIfNotInList(*m_globals->rolecode, role, dialogs::namingLanguage(*m_globals));
    });
}

void frm_LI_ProcessStep::bGravar_Click()
{
    // m_step is null when Form_Inicialitza was not called or failed before making it, as its
    // errors are trapped there. The collection is needed only for adding, since a change goes
    // straight into the caller's step.
    if (!m_step || (m_adding && !m_psCol))
        throw platform::RuntimeError(
            platform::ErrorNumber::InvalidArgument, kName, QStringLiteral("No process step to write into"));
    // The check runs on a copy, so that a refusal leaves the caller's step as it was.
    auto working = std::make_shared<LI_ProcessStep>();
    working->Inicialitzar(m_globals);
    working->description = m_step->description->Clone();
    working->description->setTXT(platform::textOf(*txt_Description));
    working->dateTime = dpick_Date->date().value_or(QDate());
    // The role is written on the processor, so a step without one gets a blank party here; m_step
    // stays without it until the check has passed.
    working->processor = m_step->processor ? m_step->processor->Clone() : std::make_shared<CI_ResponsibleParty>();
    // The role offered to a step with neither role nor processor is a suggestion: left as offered,
    // the step keeps having none, so an untouched OK gives the step back as it came.
    const bool onlyOffered
        = m_offeredRole != -1 && cb_Role->currentIndex() == m_offeredRole && working->processor->id == 0;
    // The suggestion is dropped only while its row is still selected and the processor has id 0.
    // With a directory party of id 12 and the combo untouched, the offered role is stored, because
    // a real processor now carries it.
    working->processor->role = onlyOffered ? working->processor->role
                                           : dialogs::comboElement(cb_Role, *m_globals->rolecode, m_globals.get());
    // A refusal keeps the dialog open with all its fields, so the user can correct them and press
    // OK again.
    if (!working->Validar(true, QString())) {
        popup(caption(QStringLiteral("MB107")), 2, 1);
        return;
    }
    // Only the box's text is missing from m_step; the other language versions were already edited
    // in it.
    m_step->description->setTXT(platform::textOf(*txt_Description));
    m_step->dateTime = working->dateTime;
    // Creates the party that is to carry the role, this time on the step that will be handed over.
    if (!m_step->processor) {
        m_step->processor = std::make_shared<CI_ResponsibleParty>();
        m_step->processor->Inicialitzar(m_globals);
    }
    m_step->processor->role = working->processor->role;
    if (m_adding) {
        m_psCol->Add(m_step);
    } else {
        // The caller's step object stays the same and takes over the copy's description and
        // processor objects, not further clones; the dialog closes right after, so the sharing has
        // no later edits. The id needs no copying, as it was taken from this step.
        m_original->description = m_step->description;
        m_original->dateTime = m_step->dateTime;
        m_original->processor = m_step->processor;
    }
    done(QDialog::Accepted);
}

void frm_LI_ProcessStep::bSortir_Click()
{
    // Nothing has to be undone: until OK succeeds, all changes sit in m_step, which is dropped
    // with the dialog.
    leave();
}

void frm_LI_ProcessStep::bLang_Description_Click()
{
    // Opens on the working copy's description, with editing always on, as this dialog has no
    // read-only mode.
    Inicialitzadors::obrirMultiIdioma(txt_Description, m_step->description, true);
    activated();
}

void frm_LI_ProcessStep::bProcessorDetail_Click()
{
    TravellerObject holder;
    holder.setObject(m_step->processor);
    frm_CI_ResponsibleParty directory(this, m_globals);
    // A directory that could not be set up returns false and is not shown; the processor stays as
    // it was.
    if (!directory.Form_Inicialitza(holder, true, !m_globals->connexioSecundaria))
        return;
    nested(directory);
    // The party chosen, or the one given when the directory was left without a choice.
    if (const ResponsiblePartyPtr party = holder.getObject<CI_ResponsibleParty>()) {
        // The role combo is left alone, so the role shown there carries over: bGravar_Click writes
        // it on whichever party is held at OK.
        m_step->processor = party;
        platform::showFromStart(*txtProcessor, party->getDescription());
    }
}

void frm_LI_ProcessStep::cmdEliminarProcessador_Click()
{
    // No is the default answer, and anything but Yes, including closing the question, keeps the
    // processor.
    if (box(caption(QStringLiteral("MB050")), platform::MessageIcon::Question, platform::MessageButtons::YesNo,
            platform::MessageAnswer::No)
        != platform::MessageAnswer::Yes)
        return;
    // An initialised blank party replaces the removed one instead of null. It reaches the caller's
    // step only through OK.
    auto none = std::make_shared<CI_ResponsibleParty>();
    none->Inicialitzar(m_globals);
    m_step->processor = none;
    platform::showFromStart(*txtProcessor, none->getDescription());
    // The role goes with the processor: the empty row keeps the removed party's role from being
    // written on the blank one.
    fillRoles(-1);
}

} // namespace kelmo
