/*
 * Lets the user look up dataset summaries by contact, keyword or title and hands the found
 * collection to the caller through a TravellerObject. The caller constructs the box, gives it the
 * traveller with Form_Inicialitza and then shows it. Each filter button checks its own input,
 * loads m_summaries with that one criterion and leaves the outcome to handOverOrTell, which either
 * closes the box with the result or shows a message and keeps it open. The click handlers run
 * inside trapErrors.
 */
#include "frm_Metaset_Filter.h"

#include "Twips.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/RvLog.h"
#include "core/TravellerObject.h"
#include "dialogs/frm_CI_ResponsibleParty.h"
#include "model/citation/CI_ResponsibleParty.h"
#include "model/record/iso19115.h"
#include "model/record/isoDatasetSummaryCollection.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelmo {

using app::px;

namespace {

// Builds one group: the field takes the spare width, the detail button follows it when there is
// one (null leaves it out), and the filter button stands below at the right. The widgets arrive as
// children of the dialog, and the layout makes them children of the frame.
QGroupBox *makeFrame(QWidget *parent, const char *name, QLineEdit *field, QPushButton *detail, QPushButton *filter)
{
    auto *frame = new QGroupBox(parent);
    frame->setObjectName(QString::fromLatin1(name));
    auto *row = new QHBoxLayout;
    row->addWidget(field, 1);
    if (detail)
        row->addWidget(detail);
    auto *layout = new QVBoxLayout(frame);
    layout->addLayout(row);
    layout->addWidget(filter, 0, Qt::AlignRight);
    return frame;
}

QLineEdit *makeField(QWidget *parent, const char *name)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

// Without this, a button in a dialog can act as its default button, and Enter in a field would
// press it as well as the filter connected to returnPressed.
QPushButton *makeButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// A null `globals` falls back to the root object's, so the summaries and the contact directory
// work with the same globals either way.
frm_Metaset_Filter::frm_Metaset_Filter(QWidget *owner, std::shared_ptr<isoVariablesGlobals> globals)
    : QDialog(owner,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
            | Qt::WindowCloseButtonHint)
    , txtContact(makeField(this, "txtContact"))
    , bContactDetail(makeButton(this, "bContactDetail"))
    , bFilterContact(makeButton(this, "bFilterContact"))
    , txtKeyword(makeField(this, "txtKeyword"))
    , bFilterKeyword(makeButton(this, "bFilterKeyword"))
    , txtTitolFull(makeField(this, "txtTitolFull"))
    , bFilterTitolFull(makeButton(this, "bFilterTitolFull"))
    , bSortir(makeButton(this, "bSortir"))
    , m_globals(globals ? std::move(globals) : objecteArrel().globals)
{
    setObjectName(QStringLiteral("frm_Metaset_Filter"));
    setFixedSize(px(5250), px(5400));

    // The text is set only when a contact is chosen in the directory, which keeps it in step with
    // m_contact.
    txtContact->setReadOnly(true);
    bContactDetail->setText(QStringLiteral(">>"));
    bContactDetail->setFixedWidth(px(495));

    Frame2 = makeFrame(this, "Frame2", txtContact, bContactDetail, bFilterContact);
    Frame1 = makeFrame(this, "Frame1", txtKeyword, nullptr, bFilterKeyword);
    Frame3 = makeFrame(this, "Frame3", txtTitolFull, nullptr, bFilterTitolFull);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame2);
    layout->addWidget(Frame1);
    layout->addWidget(Frame3);
    // Takes up the spare height of the fixed-size box, so the frames stay together at the top and
    // the exit button at the bottom.
    layout->addStretch(1);
    layout->addWidget(bSortir, 0, Qt::AlignRight);

    connect(bContactDetail, &QPushButton::clicked, this, &frm_Metaset_Filter::bContactDetail_Click);
    connect(bFilterContact, &QPushButton::clicked, this, &frm_Metaset_Filter::bFilterContact_Click);
    connect(bFilterKeyword, &QPushButton::clicked, this, &frm_Metaset_Filter::bFilterKeyword_Click);
    connect(bFilterTitolFull, &QPushButton::clicked, this, &frm_Metaset_Filter::bFilterTitolFull_Click);
    connect(bSortir, &QPushButton::clicked, this, &frm_Metaset_Filter::bSortir_Click);
    // Enter in a box runs the filter of that box, as its button does.
    connect(txtContact, &QLineEdit::returnPressed, bFilterContact, &QPushButton::click);
    connect(txtKeyword, &QLineEdit::returnPressed, bFilterKeyword, &QPushButton::click);
    connect(txtTitolFull, &QLineEdit::returnPressed, bFilterTitolFull, &QPushButton::click);

    Form_Load();
    txtKeyword->setFocus();
}

// Called from the constructor outside trapErrors, so an exception here reaches the code that
// creates the box.
void frm_Metaset_Filter::Form_Load()
{
    setWindowTitle(uiText("frm_Metaset_Filter"));
    Frame1->setTitle(uiText("frm_Metaset_Filter.Frame1"));
    Frame2->setTitle(uiText("frm_Metaset_Filter.Frame2"));
    Frame3->setTitle(uiText("frm_Metaset_Filter.Frame3"));
    bFilterKeyword->setText(uiText("frm_Metaset_Filter.bFilterKeyword"));
    bFilterContact->setText(uiText("frm_Metaset_Filter.bFilterContact"));
    bFilterTitolFull->setText(uiText("frm_Metaset_Filter.bFilterTitolFull"));
    bSortir->setText(uiText("frm_Metaset_Filter.bSortir"));
    bFilterContact->setToolTip(uiText("frm_Metaset_Filter.bFilterContact_Tooltip"));
    bFilterKeyword->setToolTip(uiText("frm_Metaset_Filter.bFilterKeyword_Tooltip"));
    // Shared ownership lets the collection outlive the box once the traveller holds it. It is
    // given its globals here, before any filter can load it.
    m_summaries = std::make_shared<isoDatasetSummaryCollection>();
    m_summaries->Inicialitzar(m_globals);
    m_contact.reset();
}

// The pointer is taken by reference: a null one is filled with a new traveller, so the caller and
// the box hold the same object. Without this call a successful search still closes the box, but
// delivers nothing.
void frm_Metaset_Filter::Form_Inicialitza(std::shared_ptr<TravellerObject> &traveller)
{
    if (!traveller)
        traveller = std::make_shared<TravellerObject>();
    m_traveller = traveller;
}

void frm_Metaset_Filter::tell(const char *key)
{
    platform::dialogs().popup(uiText(key), 2, 2, false);
}

// An empty result leaves the traveller untouched and the box open for another try. Otherwise the
// traveller is filled before accept(), so the result is in place when the box reports its
// acceptance.
void frm_Metaset_Filter::handOverOrTell(const char *noneFoundKey)
{
    if (m_summaries->Count() == 0) {
        tell(noneFoundKey);
        return;
    }
    if (m_traveller)
        m_traveller->setObject(m_summaries);
    accept();
}

// A `return` inside `run` ends only that search. The template is defined here, so it serves the
// handlers of this source file.
template<class Search> void frm_Metaset_Filter::search(const char *literal, Search run)
{
    trapErrors(literal, run);
}

void frm_Metaset_Filter::bContactDetail_Click()
{
    trapErrors("frm_Metaset_Filter.bContactDetail_Click()", [this] {
        // The filter only reads the directory: choosing, never editing.
        TravellerObject holder;
        // Declared after `holder`, so the directory is destroyed first and never outlives the
        // object it was given.
        frm_CI_ResponsibleParty directory(this, m_globals);
        if (!directory.Form_Inicialitza(holder, true, false))
            return;
        directory.exec();
        // When nothing was chosen, the earlier contact and its text stay as they were.
        if (const auto chosen = holder.getObject<CI_ResponsibleParty>()) {
            m_contact = chosen;
            txtContact->setText(chosen->getDescription());
        }
    });
}

void frm_Metaset_Filter::bFilterContact_Click()
{
    search("frm_Metaset_Filter.bFilterContact_Click()", [this] {
        // Tests the chosen object and not the text, because the search needs the contact's id.
        if (!m_contact) {
            tell("MB111");
            return;
        }
        m_summaries->LoadFiltreResponsibleParty(m_contact->id);
        // Events queued during the load, clicks and repaints included, are handled here, before
        // the count is looked at. The other two filters do the same.
        QCoreApplication::processEvents();
        handOverOrTell("MB112");
    });
}

void frm_Metaset_Filter::bFilterKeyword_Click()
{
    search("frm_Metaset_Filter.bFilterKeyword_Click()", [this] {
        // Outer blanks do not count: "  water " searches for "water", and a field of blanks alone
        // gives the message without touching the collection.
        const QString keyword = txtKeyword->text().trimmed();
        if (keyword.isEmpty()) {
            tell("MB113");
            return;
        }
        m_summaries->LoadFiltreKeyword(keyword);
        QCoreApplication::processEvents();
        handOverOrTell("MB114");
    });
}

void frm_Metaset_Filter::bFilterTitolFull_Click()
{
    search("frm_Metaset_Filter.bFilterTitolFull_Click()", [this] {
        // Trimmed and checked like the keyword, with messages of its own.
        const QString title = txtTitolFull->text().trimmed();
        if (title.isEmpty()) {
            tell("MB204");
            return;
        }
        m_summaries->LoadFiltreTitolFull(title);
        QCoreApplication::processEvents();
        handOverOrTell("MB205");
    });
}

void frm_Metaset_Filter::bSortir_Click()
{
    search("frm_Metaset_Filter.bSortir_Click()", [this] {
        // Resets the traveller before closing, so that leaving this way does not pass on what it
        // held. search() serves here only for its error trapping.
        if (m_traveller)
            m_traveller->reset();
        reject();
    });
}

} // namespace kelmo
