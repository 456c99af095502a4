/*
 * Edits one citation in a window, working on a clone so that the caller's object is assigned only
 * when bGravar_Click moves the validated clone into it. Form_Inicialitza must hand over the
 * citation before the first activation, because activated() fills the boxes from the clone, and
 * does so once. From then on typed texts, the edition date, the role and the ticked forms live in
 * the widgets until updateCitation() copies them to the clone, while dates and cited parties
 * change in the clone directly through nested dialogs. The handlers that validate, save, add a
 * date or choose a party therefore call updateCitation() first.
 */
#include "frm_CI_Citation.h"

#include "CodeCombo.h"
#include "DateField.h"
#include "FieldHelp.h"
#include "LanguageButton.h"
#include "core/ErrorTrap.h"
#include "core/TravellerObject.h"
#include "frm_CI_Date.h"
#include "frm_CI_ResponsibleParty.h"
#include "frm_MultiIdioma.h"
#include "model/record/iso19115.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/ChosenRow.h"
#include "platform/widgets/PlainTextKept.h"
#include "platform/widgets/ShownFromStart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelmo {

namespace {

using dialogs::lineField;
using dialogs::named;

const QString kName = QStringLiteral("frm_CI_Citation");
// Prefix of the caption keys: Form_Load turns "label2" into "frm_ci_citation.label2", and the bare
// prefix is the key of the window's own title.
const QString kTexts = QStringLiteral("frm_ci_citation");

QPushButton *smallButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = named(new QPushButton(text, parent), name);
    button->setFixedWidth(32);
    return button;
}

// The list's selected row, -1 when none is selected.
int selectedRow(const QListWidget *list)
{
    return platform::chosenRow(*list);
}

} // namespace

// Form_Load gives captions to widgets that buildWindow() creates, so the order matters. No
// citation is there yet: activeCitation stays null until Form_Inicialitza, and whatever can run
// before that has to test for it.
frm_CI_Citation::frm_CI_Citation(QWidget *owner)
    : DialogBase(owner, kName, dialogs::WindowStyle::Fixed)
{
    buildWindow();
    Form_Load();
    setDesignSize(8640, 6120);
}

frm_CI_Citation::~frm_CI_Citation()
{
    // The list tells of its rows once more as it goes, after the buttons that follow it.
    lst_CI_Dates->model()->disconnect(this);
    // The four connections that lead to enableDropDate() are split between two senders: removed
    // rows and resets come from the model, selection and current row from the selection model.
    // Both have to be cut.
    lst_CI_Dates->selectionModel()->disconnect(this);
}

// Creates the widgets, lays them out in two columns over a row of buttons, then connects them. The
// creation order is also Qt's default Tab order, so moving a line here can change how the keyboard
// walks through the window.
void frm_CI_Citation::buildWindow()
{
    Label2 = named(new QLabel(this), "Label2");
    bLang_title = new dialogs::LanguageButton(this, QStringLiteral("title"));
    txtTitle = lineField(this, "txtTitle");
    Label12 = named(new QLabel(this), "Label12");
    txt_AlternateTitle = lineField(this, "txt_AlternateTitle");
    Label13 = named(new QLabel(this), "Label13");
    txt_CollectiveTitle = lineField(this, "txt_CollectiveTitle");
    Frame1 = named(new QGroupBox(this), "Frame1");
    Label10 = named(new QLabel(Frame1), "Label10");
    txt_Series_Name = lineField(Frame1, "txt_Series_Name");
    Label11 = named(new QLabel(Frame1), "Label11");
    txt_Series_issueIdentification = lineField(Frame1, "txt_Series_issueIdentification");
    Label4 = named(new QLabel(this), "Label4");
    txtEdition = lineField(this, "txtEdition");
    Label5 = named(new QLabel(this), "Label5");
    datePickerEditionDate = new dialogs::DateField(this, QStringLiteral("datePickerEditionDate"));
    Label6 = named(new QLabel(this), "Label6");
    txt_Identifier = lineField(this, "txt_Identifier");
    Label7 = named(new QLabel(this), "Label7");
    txtISBN = lineField(this, "txtISBN");
    Label8 = named(new QLabel(this), "Label8");
    txtISSN = lineField(this, "txtISSN");
    Label3 = named(new QLabel(this), "Label3");
    bAddDate = smallButton(this, "bAddDate", QStringLiteral("+"));
    bDropDate = smallButton(this, "bDropDate", QStringLiteral("--"));
    lst_CI_Dates = named(new QListWidget(this), "lst_CI_Dates");
    lst_CI_Dates->setToolTip(caption(QStringLiteral("frm_CI_Citation.dobleClic")));
    // Mouse events of an item view arrive at its viewport, not at the list itself, so
    // eventFilter() has to watch the viewport to see a double-click.
    lst_CI_Dates->viewport()->installEventFilter(this);
    lbl_presentationForm = named(new QLabel(this), "lbl_presentationForm");
    lst_presentationForm = named(new QListWidget(this), "lst_presentationForm");
    lst_presentationForm->setToolTip(caption(QStringLiteral("frm_CI_Citation.dobleClic")));
    Label9 = named(new QLabel(this), "Label9");
    bLang_CitationDetails = new dialogs::LanguageButton(this, QStringLiteral("CitationDetails"));
    txtCitationDetails = named(new QPlainTextEdit(this), "txtCitationDetails");
    txtCitationDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without this, Tab would write a tab character into the details instead of moving to the next
    // field.
    txtCitationDetails->setTabChangesFocus(true);
    frmContact = named(new QGroupBox(this), "frmContact");
    txt_ResponsibleParty = named(new QLineEdit(frmContact), "txt_ResponsibleParty");
    // Shows only the first cited party's description, or a text saying there is none.
    // updateCitation() never reads it back; the party changes through b_RespPartyDetail.
    txt_ResponsibleParty->setReadOnly(true);
    b_RespPartyDetail = smallButton(frmContact, "b_RespPartyDetail", QStringLiteral(">>"));
    Label1_4 = named(new QLabel(frmContact), "Label1_4");
    cb_Role = named(new QComboBox(frmContact), "cb_Role");
    cb_Role->setEditable(false);
    bValidar = named(new QPushButton(this), "bValidar");
    bGravar = named(new QPushButton(this), "bGravar");
    bSortir = named(new QPushButton(this), "bSortir");
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    for (QPushButton *button : {bValidar, bGravar, bSortir})
        button->setFont(bold);

    // Pairs each field with its help key. The edition date appears twice because its tick box and
    // its picker are separate widgets, and either may be the one asked about.
    const std::pair<QWidget *, const char *> help[]
        = {{txtTitle, "title"}, {txt_ResponsibleParty, "CI_ResponsibleParty"}, {txt_Identifier, "identifier"},
            {cb_Role, "role"}, {txtEdition, "edition"}, {datePickerEditionDate->tickBox(), "editionDate"},
            {datePickerEditionDate->picker(), "editionDate"}, {lst_CI_Dates, "date"}, {txtISBN, "ISBN"},
            {txtISSN, "ISSN"}, {txtCitationDetails, "otherCitationDetails"}, {txt_Series_Name, "seriesName"},
            {txt_Series_issueIdentification, "seriesIssueIdentification"}, {txt_AlternateTitle, "alternateTitle"},
            {txt_CollectiveTitle, "collectiveTitle"}, {lst_presentationForm, "presentationForm"}};
    for (const auto &[field, key] : help)
        dialogs::declareFieldHelp(field, QString::fromLatin1(key));

    // Left: the titles and the identifying texts, with the series below.
    auto *left = new QGridLayout;
    int row = 0;
    // Adds one line to the left column. A field spans columns 1 and 2 unless an extra button needs
    // column 2: the title shares its line with bLang_title, the alternate title takes the whole
    // width. The counter is captured by reference, so each call moves on to the next line.
    auto addRow = [&](QLabel *label, QWidget *field, QWidget *extra = nullptr) {
        left->addWidget(label, row, 0);
        left->addWidget(field, row, 1, 1, extra ? 1 : 2);
        if (extra)
            left->addWidget(extra, row, 2);
        ++row;
    };
    addRow(Label2, txtTitle, bLang_title);
    addRow(Label12, txt_AlternateTitle);
    addRow(Label13, txt_CollectiveTitle);
    addRow(Label4, txtEdition);
    addRow(Label5, datePickerEditionDate);
    addRow(Label6, txt_Identifier);
    addRow(Label7, txtISBN);
    addRow(Label8, txtISSN);
    auto *series = new QGridLayout(Frame1);
    series->addWidget(Label10, 0, 0);
    series->addWidget(txt_Series_Name, 0, 1);
    series->addWidget(Label11, 1, 0);
    series->addWidget(txt_Series_issueIdentification, 1, 1);
    series->setColumnStretch(1, 1);
    // Eight calls of addRow() used rows 0 to 7, so the series frame lands on row 8 across all
    // three columns. The counter then stands at 9, an empty row whose stretch takes the spare
    // height and keeps the fields together at the top.
    left->addWidget(Frame1, row++, 0, 1, 3);
    left->setRowStretch(row, 1);
    left->setColumnStretch(1, 1);

    // Right: the lists, the other details and the cited party.
    auto *right = new QVBoxLayout;
    auto *datesHeading = new QHBoxLayout;
    datesHeading->addWidget(Label3, 1);
    datesHeading->addWidget(bAddDate);
    datesHeading->addWidget(bDropDate);
    right->addLayout(datesHeading);
    lst_CI_Dates->setMinimumHeight(64);
    right->addWidget(lst_CI_Dates, 1);
    right->addWidget(lbl_presentationForm);
    lst_presentationForm->setMinimumHeight(64);
    right->addWidget(lst_presentationForm, 1);
    auto *detailsHeading = new QHBoxLayout;
    detailsHeading->addWidget(Label9, 1);
    detailsHeading->addWidget(bLang_CitationDetails);
    right->addLayout(detailsHeading);
    txtCitationDetails->setMinimumHeight(48);
    right->addWidget(txtCitationDetails, 1);
    auto *contact = new QGridLayout(frmContact);
    contact->addWidget(txt_ResponsibleParty, 0, 0, 1, 2);
    contact->addWidget(b_RespPartyDetail, 0, 2);
    contact->addWidget(Label1_4, 1, 0);
    contact->addWidget(cb_Role, 1, 1, 1, 2);
    contact->setColumnStretch(1, 1);
    right->addWidget(frmContact);

    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(8);
    columns->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bValidar);
    buttons->addWidget(bGravar);
    buttons->addWidget(bSortir);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    // Connects a signal to a handler without arguments, wrapped by trapped() under the name given
    // for the log. With this dialog as the context object, Qt drops the connection when the dialog
    // goes.
    auto on = [this](auto *sender, auto signal, const char *where, void (frm_CI_Citation::*handler)()) {
        connect(sender, signal, this, trapped(where, [this, handler] { (this->*handler)(); }));
    };
    on(b_RespPartyDetail, &QPushButton::clicked, "frm_CI_Citation.b_RespPartyDetail_Click()",
        &frm_CI_Citation::b_RespPartyDetail_Click);
    on(bAddDate, &QPushButton::clicked, "frm_CI_Citation.bAddDate_Click()", &frm_CI_Citation::bAddDate_Click);
    on(bDropDate, &QPushButton::clicked, "frm_CI_Citation.bDropDate_Click()", &frm_CI_Citation::bDropDate_Click);
    on(lst_CI_Dates, &QListWidget::itemDoubleClicked, "frm_CI_Citation.lst_CI_Dates_Click()",
        &frm_CI_Citation::lst_CI_Dates_DblClick);
    // "--" removes the chosen date: it is on only while a date is chosen.
    const auto followDates = [this] { enableDropDate(); };
    // No single signal covers every case: taking a row out reports rowsRemoved, while
    // QListWidget::clear() resets the model, and a selection model that is reset sends no signal
    // of its own.
    connect(lst_CI_Dates->selectionModel(), &QItemSelectionModel::selectionChanged, this, followDates);
    connect(lst_CI_Dates->selectionModel(), &QItemSelectionModel::currentChanged, this, followDates);
    connect(lst_CI_Dates->model(), &QAbstractItemModel::rowsRemoved, this, followDates);
    connect(lst_CI_Dates->model(), &QAbstractItemModel::modelReset, this, followDates);
    on(bLang_title, &QToolButton::clicked, "frm_Ci_citation.bLang_Title_click()", &frm_CI_Citation::bLang_Title_Click);
    on(bLang_CitationDetails, &QToolButton::clicked, "frm_CI_Citation.bLang_CitationDetails_Click()",
        &frm_CI_Citation::bLang_CitationDetails_Click);
    on(bValidar, &QPushButton::clicked, "frm_CI_Citation.bValidar_Click()", &frm_CI_Citation::bValidar_Click);
    on(bGravar, &QPushButton::clicked, "frm_CI_Citation.bGravar_Click()", &frm_CI_Citation::bGravar_Click);
    on(bSortir, &QPushButton::clicked, "frm_CI_Citation.bSortir_Click()", &frm_CI_Citation::bSortir_Click);
    setDefaultButton(bGravar);
    setLeaveButton(bSortir);
    // The boxes alone don't tell whether the citation was edited, since dates, parties and
    // language versions are kept in the clone; this function supplies that part of the state
    // whenever it is called.
    holdFormEdit(bGravar, [this] { return heldBeyondBoxes(); });
}

// Writes the state that no box shows in full as a list of strings, so that two calls can be
// compared with ==. Empty strings close the groups, so an entry can't pass for one of the next
// group.
QStringList frm_CI_Citation::heldBeyondBoxes() const
{
    // There is no clone before Form_Inicialitza, nor after bGravar_Click has moved it into the
    // caller's citation.
    if (!activeCitation)
        return {};
    const CI_Citation &c = *activeCitation;
    QStringList held;
    for (const VersioIdiomaticaPtr &text : {c.title, c.alternateTitle, c.collectiveTitle, c.otherCitationDetails})
        held << dialogs::versionsHeld(*text) << QString();
    for (const ResponsiblePartyPtr &party : c.citedResponsibleParty->items())
        held << QString::number(party->id) + QLatin1Char(':') + party->getDescription();
    held << QString();
    // A date of 1 May 2020 whose type has id 2 becomes "2020-05-01:2", and without a type
    // "2020-05-01:-1"; a change of either part therefore shows in the comparison.
    for (const DatePtr &date : c.var_date->items())
        held << date->var_date.toString(Qt::ISODate) + QLatin1Char(':')
                + QString::number(date->dateType ? date->dateType->id : -1);
    return held;
}

void frm_CI_Citation::Form_Load()
{
    // Arms the single fill that activated() performs.
    primeraActivacio = true;
    auto key = [](const char *suffix) { return kTexts + QLatin1Char('.') + QString::fromLatin1(suffix); };
    applyCaptions({{this, kTexts}, {Label2, key("label2")}, {Label12, key("AlternateTitle")},
        {Label13, key("CollectiveTittle")}, {Frame1, key("frame1")}, {Label10, key("label10")},
        {Label11, key("label11")}, {Label4, key("label4")}, {Label5, key("label5")}, {Label6, key("label6")},
        {Label7, key("label7")}, {Label3, key("label3")}, {lbl_presentationForm, key("PresentationForm")},
        {Label8, key("label8")}, {Label9, key("label9")}, {frmContact, key("frmcontact")}, {Label1_4, key("label1")},
        {bValidar, key("bValidar")}, {bGravar, key("bGravar")}, {bSortir, key("bSortir")}});
}

// Dereferences m_globals, so it can be called only once Form_Inicialitza has set them.
const isoCodeListElement &frm_CI_Citation::language() const
{
    return dialogs::namingLanguage(*m_globals);
}

// Prepares the clone, the permissions and the two code-dependent parts of the window; the text
// boxes wait for activated(). An empty hierarchyLevel is allowed and counts as not being a series.
// With a null citation it throws before activeCitation is touched.
void frm_CI_Citation::Form_Inicialitza(CitationPtr cit, bool allowEditing, HierarchyLevel hierarchyLevel)
{
    trapErrors("frm_CI_Citation.Form_Inicialitza ()", [&] {
        m_original = std::move(cit);
        if (!m_original)
            throw platform::RuntimeError(
                platform::ErrorNumber::InvalidArgument, kName, QStringLiteral("No citation to edit"));
        // The citation's own globals come first; the root object is asked only when the citation
        // carries none.
        m_globals = m_original->globals ? m_original->globals : objecteArrel().globals;
        activeCitation = m_original->Clone();
        activeCitation->Inicialitzar(m_globals);
        // Answers whether a party is in use by this window. It looks at the clone at the moment of
        // the call, so a party chosen later counts too, and one that was replaced no longer does.
        // Id 0 is never reported as in use.
        m_shownParties = CI_ResponsibleParty::holdWhileShown([this](qint64 id) {
            if (!activeCitation || id == 0)
                return false;
            for (const ResponsiblePartyPtr &party : activeCitation->citedResponsibleParty->items()) {
                if (party->id == id)
                    return true;
            }
            return false;
        });
        // From here on the state of bAddDate doubles as the permission to edit the dates:
        // enableDropDate() and lst_CI_Dates_DblClick() read it instead of a separate flag.
        for (QPushButton *command : {bValidar, bGravar, b_RespPartyDetail, bAddDate, bDropDate})
            command->setEnabled(allowEditing);
        // The loop above may have enabled bDropDate although no date is chosen; this corrects it.
        enableDropDate();
        dialogs::fillCodeCheckList(
            lst_presentationForm, *m_globals->presentationFormCode, activeCitation->presentationForm.get(), language());
        bool serie = false;
        if (hierarchyLevel) {
            // The level is looked up by its name in the naming language, but the test below uses
            // the element's own name, "series", so it doesn't depend on that language. An unknown
            // level leaves serie false.
            const CodeElementPtr level = m_globals->scopeCode->getByName(hierarchyLevel(), language());
            serie = level && level->name == QLatin1String("series");
        }
        desactivaPerSerie(serie);
    });
}

// Turns the identifier and series fields off for a series and on otherwise. updateCitation() reads
// the state of txt_Identifier to decide whether to store these fields, so they must be switched
// together.
void frm_CI_Citation::desactivaPerSerie(bool serie)
{
    trapErrors("frm_CI_Citation.desactivaPerSerie()", [&] {
        for (QWidget *field : std::initializer_list<QWidget *> {
                 Label6, txt_Identifier, Frame1, Label10, txt_Series_Name, Label11, txt_Series_issueIdentification})
            field->setEnabled(!serie);
    });
}

// Text of one row of the date list, in one of two forms. A plain row reads as the date, a space
// and the type; after an edit the type follows a tab, in brackets. An unknown date shows its
// caption instead of a day, and in the plain form leaves out the type.
QString frm_CI_Citation::dateRow(const CI_Date &date, bool afterEdit) const
{
    const QString type = date.dateType ? date.dateType->getName(language()) : QString();
    const bool unknown = date.var_date == frm_CI_Date::unknownDate();
    const QString when = unknown ? caption(QStringLiteral("unknown_date"))
                                 : QLocale().toString(date.var_date, dialogs::fourDigitYearFormat(QLocale()));
    if (afterEdit)
        return when + QStringLiteral("\t[") + type + QLatin1Char(']');
    return unknown ? when : when + QLatin1Char(' ') + type;
}

// Fills the boxes from the clone on the first activation.
void frm_CI_Citation::activated()
{
    // The window is activated again each time a nested dialog closes; filling it then would
    // overwrite what the user typed and has not saved.
    if (!primeraActivacio)
        return;
    trapErrors("frm_CI_Citation.Form_Activate()", [&] {
        if (!activeCitation)
            return;
        const CI_Citation &c = *activeCitation;
        txt_Identifier->setText(c.identifier);
        if (c.series) {
            txt_Series_Name->setText(c.series->name);
            txt_Series_issueIdentification->setText(c.series->issueIdentification);
        }
        txtTitle->setText(c.title->getTXT());
        lst_CI_Dates->clear();
        for (const DatePtr &date : c.var_date->items())
            lst_CI_Dates->addItem(dateRow(*date, false));
        txtEdition->setText(c.edition);
        // An invalid QDate in the citation means no edition date and leaves the field without one;
        // updateCitation() makes the reverse conversion.
        datePickerEditionDate->setDate(
            c.editionDate.isValid() ? std::optional<QDate>(c.editionDate) : std::optional<QDate>());
        // The collections count from 1, so Item(1) is the first party and may be asked for only
        // when Count() is above 0.
        platform::showFromStart(*txt_ResponsibleParty,
            c.citedResponsibleParty->Count() > 0 ? c.citedResponsibleParty->Item(1)->getDescription()
                                                 : caption(QStringLiteral("frm_CI_Citation.senseResponsable")));
        dialogs::fillCodeCombo(cb_Role, *m_globals->rolecode, c.rolecode, true, language());
        platform::showText(*txtCitationDetails, c.otherCitationDetails->getTXT());
        txtISBN->setText(c.ISBN);
        txtISSN->setText(c.ISSN);
        txt_AlternateTitle->setText(c.alternateTitle->getTXT());
        txt_CollectiveTitle->setText(c.collectiveTitle->getTXT());
        // setText() leaves the cursor at the end, which would show the tail of a long text;
        // position 0 shows its beginning.
        for (QLineEdit *field : findChildren<QLineEdit *>())
            field->setCursorPosition(0);
        txtTitle->setFocus();
        // Cleared last, so a fill that fails halfway, or an activation without a citation, leaves
        // the next activation free to try again.
        primeraActivacio = false;
    });
}

// Copies the widgets into the clone, which must exist. Dates and cited parties are left alone, as
// their handlers change the clone directly.
void frm_CI_Citation::updateCitation()
{
    trapErrors("frm_CI_Citation.updateCitation()", [&] {
        CI_Citation &c = *activeCitation;
        c.Inicialitzar(m_globals);
        // For a series these fields are disabled, and the clone keeps the identifier and series
        // values it had.
        if (txt_Identifier->isEnabled()) {
            c.setidentifier(txt_Identifier->text());
            // A citation may come without a series; one is made here before its two texts are set,
            // even when both boxes are empty.
            if (!c.series) {
                c.series = std::make_shared<CI_Series>();
                c.series->Inicialitzar(m_globals);
            }
            c.series->setname(txt_Series_Name->text());
            c.series->setissueIdentification(txt_Series_issueIdentification->text());
        }
        c.title->setTXT(txtTitle->text());
        c.setedition(txtEdition->text());
        c.editionDate = datePickerEditionDate->date().value_or(QDate());
        c.rolecode = dialogs::comboElement(cb_Role, *m_globals->rolecode, m_globals.get());
        c.otherCitationDetails->setTXT(platform::textOf(*txtCitationDetails));
        c.setISBN(txtISBN->text());
        c.setISSN(txtISSN->text());
        c.alternateTitle->setTXT(txt_AlternateTitle->text());
        c.collectiveTitle->setTXT(txt_CollectiveTitle->text());
        dialogs::takeTickedCodes(lst_presentationForm, *m_globals->presentationFormCode, *c.presentationForm);
    });
}

// Lets the user choose the cited party in the directory. Each early return leaves both the cited
// parties and the box as they were.
void frm_CI_Citation::b_RespPartyDetail_Click()
{
    updateCitation();
    CI_ResponsiblePartyCollection &cited = *activeCitation->citedResponsibleParty;
    // Carries the first cited party into the directory and the chosen one back out; it starts
    // empty when no party is cited.
    TravellerObject holder;
    if (cited.Count() > 0)
        holder.setObject(cited.Item(1));
    frm_CI_ResponsibleParty directory(this, m_globals);
    if (!directory.Form_Inicialitza(holder, true, !m_globals->connexioSecundaria))
        return;
    // Only a party chosen in the directory replaces the cited parties; leaving it keeps them all.
    if (nested(directory) != QDialog::Accepted)
        return;
    // The first cited party chosen again is no change; another takes its place and the others stay.
    if (!cited.chooseFirst(holder.getObject<CI_ResponsibleParty>()))
        return;
    platform::showFromStart(*txt_ResponsibleParty, cited.Item(1)->getDescription());
}

// The nested dialog works on the clone's own collection, so the count tells whether a date was
// added: with 2 before and 3 after, Item(3) becomes the new last row. A cancelled dialog leaves
// the count, and the list, unchanged.
void frm_CI_Citation::bAddDate_Click()
{
    updateCitation();
    CI_DateCollection &dates = *activeCitation->var_date;
    const int before = dates.Count();
    frm_CI_Date dialog(this);
    dialog.Form_Inicialitza(activeCitation->var_date);
    nested(dialog);
    if (dates.Count() > before)
        lst_CI_Dates->addItem(dateRow(*dates.Item(dates.Count()), false));
}

void frm_CI_Citation::bDropDate_Click()
{
    const int row = selectedRow(lst_CI_Dates);
    if (row < 0)
        return;
    // List rows count from 0 and the collection from 1, so row 0 is Item 1. Date and row have to
    // go together, or the later rows would point at the wrong dates.
    activeCitation->var_date->Remove(row + 1);
    // takeItem() hands the item over to the caller, who must delete it. The removal also makes the
    // model report rowsRemoved, which brings bDropDate up to date.
    delete lst_CI_Dates->takeItem(row);
}

void frm_CI_Citation::enableDropDate()
{
    // The other commands that change the copy say whether it may be changed.
    bDropDate->setEnabled(bAddDate->isEnabled() && selectedRow(lst_CI_Dates) >= 0);
}

// Edits the selected date, or tells the user that none is selected. Reached from a double-click on
// a row and, through eventFilter(), from one below the rows.
void frm_CI_Citation::lst_CI_Dates_DblClick()
{
    if (!bAddDate->isEnabled() || !activeCitation)
        return;
    const int row = selectedRow(lst_CI_Dates);
    if (row < 0) {
        popup(caption(QStringLiteral("MB106")), 2, 1);
        return;
    }
    const DateCollectionPtr &dates = activeCitation->var_date;
    // Taken as text before the dialog opens: comparing values shows a change even when the date
    // object is altered in place and its pointer stays the same.
    const QStringList before = heldBeyondBoxes();
    frm_CI_Date dialog(this);
    dialog.Form_Inicialitza(dates, dates->Item(row + 1));
    nested(dialog);
    // A date left as it was leaves its row as it was: nothing to ask about on leaving.
    if (heldBeyondBoxes() == before)
        return;
    // All rows are written again in the bracketed form, not just the edited one. Clearing the list
    // also drops the selection, so bDropDate goes off until a date is chosen again.
    lst_CI_Dates->clear();
    for (const DatePtr &date : dates->items())
        lst_CI_Dates->addItem(dateRow(*date, true));
}

void frm_CI_Citation::bLang_Title_Click()
{
    // The box goes along with the clone's text, so updateCitation() is not called here. The other
    // boxes keep what was typed, because activated() returns at once after its first fill.
    Inicialitzadors::obrirMultiIdioma(txtTitle, activeCitation->title, true);
    activated();
}

void frm_CI_Citation::bLang_CitationDetails_Click()
{
    Inicialitzadors::obrirMultiIdioma(txtCitationDetails, activeCitation->otherCitationDetails, true);
    activated();
}

// Checks the clone with the present contents of the boxes and tells the result. The caller's
// citation is not changed and the window stays open.
void frm_CI_Citation::bValidar_Click()
{
    updateCitation();
    const bool valid = activeCitation->Validar(true, QStringLiteral("False"));
    if (valid)
        popup(caption(QStringLiteral("MB104")), 2, 2);
    else
        popup(caption(QStringLiteral("MB105")), 2, 1);
}

// Saves into the caller's citation and closes. A citation that doesn't validate leaves the window
// open with everything typed, so the user can correct it and save again.
void frm_CI_Citation::bGravar_Click()
{
    updateCitation();
    if (!activeCitation->Validar(true, QStringLiteral("False"))) {
        popup(caption(QStringLiteral("MB103")), 2, 1);
        return;
    }
    // The caller's citation takes the copy's values and keeps its own stored row.
    const qint64 id = m_original->id;
    *m_original = std::move(*activeCitation);
    // The move brought the clone's id along; the one read beforehand is put back.
    m_original->id = id;
    // The clone's contents were moved away, so it is dropped before the window closes:
    // heldBeyondBoxes() then returns an empty list and the check for parties in use answers false,
    // instead of reading a moved-from object.
    activeCitation.reset();
    done(QDialog::Accepted);
}

void frm_CI_Citation::bSortir_Click()
{
    leave();
}

// Catches only double-clicks on the empty part of the date list, for which Qt sends no
// itemDoubleClicked; those on a row pass on and arrive through that signal. The event's position
// is in viewport coordinates, as indexAt() expects.
bool frm_CI_Citation::eventFilter(QObject *watched, QEvent *event)
{
    // A double-click below the rows has no row to edit: it is told so, like one on no selection.
    if (watched == lst_CI_Dates->viewport() && event->type() == QEvent::MouseButtonDblClick
        && !lst_CI_Dates->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).isValid()) {
        // This call doesn't come through a connection wrapped by trapped(), so it needs its own
        // trap, under the same name in the log.
        trapErrors("frm_CI_Citation.lst_CI_Dates_Click()", [this] { lst_CI_Dates_DblClick(); });
        return true;
    }
    return DialogBase::eventFilter(watched, event);
}

} // namespace kelmo
