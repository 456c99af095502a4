/*
 * Edits the linkage, protocol, name, description and function of one online resource.
 * Form_Inicialitza decides between adding and changing, and keeps either a fresh resource or the
 * caller's own one in m_resource. bGravar_Click clones that resource, puts the typed values into
 * the clone and validates it. A valid clone is then added to the collection or copied back field
 * by field, depending on m_adding. Form_Inicialitza must succeed before OK can work, since it
 * supplies the resource, the globals and the list of functions.
 */
#include "frm_CI_OnlineResource.h"

#include "CodeCombo.h"
#include "FieldHelp.h"
#include "core/ErrorTrap.h"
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

// Used as the dialog's name, as the prefix of its caption keys and as the source of the errors it
// raises.
const QString kFrmCIOnlineResourceName = QStringLiteral("frm_CI_OnlineResource");

} // namespace

frm_CI_OnlineResource::frm_CI_OnlineResource(QWidget *owner)
    : DialogBase(owner, kFrmCIOnlineResourceName, dialogs::WindowStyle::Fixed)
    , Label16(named(new QLabel(this), "Label16"))
    , txt_linkage(lineField(this, "txt_linkage", "linkage"))
    , lbl_protocol(named(new QLabel(this), "lbl_protocol"))
    , txt_Protocol(lineField(this, "txt_Protocol", "protocol"))
    , lbl_Name(named(new QLabel(this), "lbl_Name"))
    , txt_Name(lineField(this, "txt_Name", "name"))
    , lbl_Descripcio(named(new QLabel(this), "lbl_Descripcio"))
    , txt_Description(lineField(this, "txt_Description", "description"))
    , Label17(named(new QLabel(this), "Label17"))
    , cb_function(named(new QComboBox(this), "cb_function"))
    , bGravar(named(new QPushButton(this), "bGravar"))
    , bSortir(named(new QPushButton(this), "bSortir"))
{
    cb_function->setEditable(false);
    dialogs::declareFieldHelp(cb_function, QStringLiteral("function"));
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    bGravar->setFont(bold);
    bSortir->setFont(bold);

    auto *fields = new QVBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *> {Label16, txt_linkage, lbl_protocol, txt_Protocol, lbl_Name,
             txt_Name, lbl_Descripcio, txt_Description, Label17, cb_function})
        fields->addWidget(w);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bGravar);
    buttons->addWidget(bSortir);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(bGravar, &QPushButton::clicked, this,
        trapped("frm_CI_OnlineResource.bGravar_Click()", [this] { bGravar_Click(); }));
    connect(bSortir, &QPushButton::clicked, this, [this] { bSortir_Click(); });
    setDefaultButton(bGravar);
    setLeaveButton(bSortir);
    holdFormEdit(bGravar);
    // A caption that cannot be loaded is handled by the trap here, so the exception does not leave
    // the constructor.
    trapErrors("frm_CI_OnlineResource.Form_Load()", [this] { Form_Load(); });
    setDesignSize(5445, 4005);
}

void frm_CI_OnlineResource::Form_Load()
{
    applyCaptions({{this, kFrmCIOnlineResourceName + QStringLiteral(".Caption")}, {Label16, kFrmCIOnlineResourceName + QStringLiteral(".Label16")},
        {Label17, kFrmCIOnlineResourceName + QStringLiteral(".Label17")}, {bGravar, kFrmCIOnlineResourceName + QStringLiteral(".bGravar")},
        {bSortir, kFrmCIOnlineResourceName + QStringLiteral(".bSortir")}, {lbl_protocol, kFrmCIOnlineResourceName + QStringLiteral(".lbl_protocol")},
        {lbl_Name, kFrmCIOnlineResourceName + QStringLiteral(".lbl_Name")}, {lbl_Descripcio, kFrmCIOnlineResourceName + QStringLiteral(".lbl_Descripcio")}});
}

// Takes what to edit and fills the controls at once. Errors are trapped inside, so the caller gets
// no exception; when the function list is missing, m_resource is still unset on a first call and
// bGravar_Click refuses to write.
void frm_CI_OnlineResource::Form_Inicialitza(OnlineResourceCollectionPtr orCol, OnlineResourcePtr orToShow)
{
    trapErrors("frm_CI_OnlineResource.Form_Inicialitza()", [&] {
        m_orCol = std::move(orCol);
        // The collection's globals take precedence over the program's, so that the function codes
        // come from the same context as the resources.
        m_globals = m_orCol && m_orCol->globals() ? m_orCol->globals() : objecteArrel().globals;
        if (!m_globals || !m_globals->onlineFunctionCode)
            throw platform::RuntimeError(
                platform::ErrorNumber::InvalidArgument, kFrmCIOnlineResourceName, QStringLiteral("The online functions are not loaded"));
        const isoCodeListElement &language = dialogs::namingLanguage(*m_globals);
        // Recorded now because m_resource is set in both cases and can no longer tell
        // bGravar_Click whether to append or to change.
        m_adding = !orToShow;
        if (m_adding) {
            dialogs::fillCodeCombo(cb_function, *m_globals->onlineFunctionCode, nullptr, true, language);
            // This blank resource is just the pattern that bGravar_Click clones. It is not put
            // into the collection itself, so leaving the dialog adds nothing.
            m_resource = std::make_shared<CI_OnlineResource>();
            m_resource->Inicialitzar(m_globals);
            return;
        }
        m_resource = std::move(orToShow);
        txt_linkage->setText(m_resource->LINKAGE);
        dialogs::fillCodeCombo(cb_function, *m_globals->onlineFunctionCode, m_resource->var_function, true, language);
        dialogs::warnIfNotInList(*m_globals->onlineFunctionCode, m_resource->var_function, language);
        txt_Protocol->setText(m_resource->PROTOCOL);
        txt_Name->setText(m_resource->name);
        txt_Description->setText(m_resource->description);
        // setText leaves the cursor at the end, which would scroll a long value such as a linkage
        // to its tail; position 0 shows its beginning.
        for (QLineEdit *field : {txt_linkage, txt_Protocol, txt_Name, txt_Description})
            field->setCursorPosition(0);
    });
}

void frm_CI_OnlineResource::bGravar_Click()
{
    // The collection is required only for adding. A given resource can be changed without one.
    if (!m_resource || (m_adding && !m_orCol))
        throw platform::RuntimeError(
            platform::ErrorNumber::InvalidArgument, kFrmCIOnlineResourceName, QStringLiteral("No online resource to write into"));
    // The check runs on a copy, so that a refusal leaves the caller's resource as it was.
    const OnlineResourcePtr working = m_resource->Clone();
    if (!working->globals())
        working->Inicialitzar(m_globals);
    working->setlinkage(txt_linkage->text());
    working->var_function = dialogs::comboElement(cb_function, *m_globals->onlineFunctionCode, m_globals.get());
    working->setprotocol(txt_Protocol->text());
    working->setname(txt_Name->text());
    working->setdescription(txt_Description->text());
    // A refusal keeps the dialog open with the typed values still in the boxes, so the user can
    // correct them and press OK again.
    if (!working->Validar(true, QString())) {
        popup(caption(QStringLiteral("MB140")), 2, 1);
        return;
    }
    if (m_adding) {
        m_orCol->Add(working);
    } else {
        // The values are taken from the validated copy and not from the boxes, so the resource
        // receives just what the setters stored and the check accepted. The object stays the same
        // one, which keeps other pointers to it valid.
        m_resource->LINKAGE = working->LINKAGE;
        m_resource->var_function = working->var_function;
        m_resource->PROTOCOL = working->PROTOCOL;
        m_resource->name = working->name;
        m_resource->description = working->description;
    }
    done(QDialog::Accepted);
}

void frm_CI_OnlineResource::bSortir_Click()
{
    leave();
}

} // namespace kelmo
