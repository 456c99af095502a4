/*
 * Shows the contact directory as a list beside the details of the chosen party, and lets the user
 * edit, add, delete or pick a party. List rows mirror m_contactes, row n being item n + 1, and
 * shownParty() makes that translation for the commands. setEditing switches the window between
 * browsing and editing; Actualitza moves the boxes into the party, which is then validated or
 * stored. Changes outside an edit go through LoadContacts followed by RefreshContacts, in that
 * order. A chosen party returns to the caller through the traveller object given to
 * Form_Inicialitza, which must therefore run first.
 */
#include "frm_CI_ResponsibleParty.h"

#include "CodeCombo.h"
#include "FieldHelp.h"
#include "LanguageButton.h"
#include "WriteGuard.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/TravellerObject.h"
#include "frm_MultiIdioma.h"
#include "model/record/iso19115.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/ChosenRow.h"
#include "platform/widgets/PlainTextKept.h"
#include "platform/widgets/WrappedRows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kelmo {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

namespace {

using dialogs::named;

// Names the dialog, prefixes its caption keys and identifies it as the source of the errors it
// raises.
const QString kFrmCIResponsiblePartyName = QStringLiteral("frm_CI_ResponsibleParty");

// The texts of the text boxes txt_detall(0) to (7), with their help keys.
constexpr const char *kFieldHelp[] = {"individualName", "organisationName", "positionName", "country", "city",
    "administrativeArea", "postalCode", "linkage"};
// This table and the two prompt tables below are read with the same index as lst_detall, bAddItem
// and bDropItem. Moving an entry in one of them means moving it in all.
constexpr const char *kListHelp[] = {"voice", "facsimile", "deliveryPoint", "electronicMailAddress"};
// The prompts of "+" for each item list, and the fixed prompts of changing a row.
constexpr const char *kAddPrompt[] = {"MB136", "MB137", "MB139", "MB138"};
// These keys are looked up with messageText, while those of kAddPrompt go through caption; the two
// tables cannot swap keys.
const char *const kChangePrompt[] = {
    "contacte.modificarTelefon", "contacte.modificarFax", "contacte.modificarPuntEntrega", "contacte.modificarEmail"};

// The run-time error of a directory that could not be read (object variable not set).
platform::RuntimeError directoryNotRead()
{
    return platform::RuntimeError(91, kFrmCIResponsiblePartyName, QStringLiteral("The contact directory could not be read"));
}

// Builds the object name of one control of a group: indexed("txt_detall", 3) gives "txt_detall_3".
QString indexed(const char *group, int index)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(group)).arg(index);
}

// With points left at 0 the widget keeps its present size and just turns bold.
QFont boldFont(const QWidget *w, qreal points = 0)
{
    QFont font = w->font();
    font.setBold(true);
    if (points > 0)
        font.setPointSizeF(points);
    return font;
}

QToolButton *smallButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *button = named(new QToolButton(parent), name);
    button->setText(text);
    button->setFixedSize(20, 20);
    return button;
}

// The strings of an item list, in row order.
QStringList rowsOf(const QListWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

// Replaces the whole collection by the rows, with a new isoString for each. A row removed from the
// list thereby disappears from the party, and an empty list leaves an empty collection.
void takeRows(const QListWidget *list, isoStringCollection &strings)
{
    strings.RemoveAll();
    for (const QString &row : rowsOf(list)) {
        auto entry = std::make_shared<isoString>();
        entry->str = row;
        strings.Add(entry);
    }
}

// The collection counts from 1 and the list from 0: with two strings, Item(1) becomes row 0 and
// Item(2) row 1.
void showRows(QListWidget *list, const isoStringCollection &strings)
{
    list->clear();
    for (int i = 1; i <= strings.Count(); ++i)
        list->addItem(strings.Item(i)->str);
}

// Opened where no metaset is open (the metaset filter), the directory still shows its texts: in
// the interface language when it is a metadata language, else in the usual default language.
GlobalsPtr withMetasetLanguage(GlobalsPtr globals)
{
    // Globals that already have a metaset language, or that have no language list to choose from,
    // are used as they are.
    if (!globals || !globals->languageCode
        || (globals->idiomaDelMetaset && !globals->idiomaDelMetaset->definition.isEmpty()))
        return globals;
    // The language is set on a clone, because the globals passed in may be the program's shared
    // ones and must not acquire a metaset language from this window.
    GlobalsPtr own = globals->Clone();
    own->idiomaDelMetaset.reset();
    QString code;
    if (textosIdioma().contains(QStringLiteral("LANGID")))
        code = textosIdioma().Item(QStringLiteral("LANGID")).toLower();
    // The interface code was put in lower case above and the definitions are compared as they
    // stand, so "ENG" can match just an entry defined as "eng".
    for (const CodeElementPtr &language : own->languageCode->items()) {
        if (language->definition == code)
            own->idiomaDelMetaset = language;
    }
    // Two fallbacks follow when the interface language is no metadata language: the entry with id
    // 3, then the first entry of the list. An empty list leaves the language unset.
    if (!own->idiomaDelMetaset)
        own->idiomaDelMetaset = own->languageCode->getbyId(3);
    if (!own->idiomaDelMetaset && own->languageCode->Count() > 0)
        own->idiomaDelMetaset = own->languageCode->Item(1);
    return own;
}

} // namespace

// Falls back to the program's globals when the caller gives none. The window must be built before
// Form_Load, which puts captions on the controls that buildWindow registered in m_captions.
frm_CI_ResponsibleParty::frm_CI_ResponsibleParty(QWidget *owner, GlobalsPtr globals)
    : DialogBase(owner, kFrmCIResponsiblePartyName, dialogs::WindowStyle::Fixed)
    , m_globals(withMetasetLanguage(globals ? std::move(globals) : objecteArrel().globals))
{
    buildWindow();
    trapErrors("frm_CI_ResponsibleParty.Form_Load()", [this] { Form_Load(); });
}

frm_CI_ResponsibleParty::~frm_CI_ResponsibleParty() = default;

// Creates the controls, lays them out and connects them; no party is read here. Many controls are
// made without a parent, and get one when their layout is installed on a frame, which then owns
// and deletes them.
void frm_CI_ResponsibleParty::buildWindow()
{
    Frame4 = named(new QGroupBox(this), QStringLiteral("Frame4"));
    Frame2 = named(new QGroupBox(Frame4), QStringLiteral("Frame2"));
    Frame3 = named(new QGroupBox(Frame4), QStringLiteral("Frame3"));
    for (QGroupBox *frame : {Frame4, Frame2, Frame3})
        frame->setFont(boldFont(frame, frame == Frame4 ? 9.75 : 8.25));
    // The frames' titles are bold; what they hold is not.
    QFont plain = font();
    plain.setBold(false);

    lst_NomContactes = named(new QListWidget(Frame4), QStringLiteral("lst_NomContactes"));
    lst_NomContactes->setFont(boldFont(lst_NomContactes, 9.75));
    lst_NomContactes->setFixedWidth(230);
    // A name longer than the list goes on in further lines of its row, never cut.
    platform::wrapRows(lst_NomContactes);
    // Lets eventFilter see the Delete key before the list does.
    lst_NomContactes->installEventFilter(this);

    for (int i = 0; i < 2; ++i) {
        lblID[i] = named(new QLabel(Frame4), indexed("lblID", i));
        lblID[i]->setFont(boldFont(lblID[i]));
        QPalette grey = lblID[i]->palette();
        grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
        lblID[i]->setPalette(grey);
    }
    lblID[0]->setText(QStringLiteral("ID: "));
    for (int i = 0; i < 8; ++i) {
        txt_detall[i] = named(new QLineEdit, indexed("txt_detall", i));
        txt_detall[i]->setFont(plain);
        // Boxes 0 to 6 get the limit of limitLineField. Box 7, the linkage, is left out of it.
        if (i < 7)
            dialogs::limitLineField(*txt_detall[i]);
        dialogs::declareFieldHelp(txt_detall[i], QString::fromLatin1(kFieldHelp[i]));
    }
    auto multiLine = [&](const char *name, const char *help) {
        auto *box = named(new QPlainTextEdit, QString::fromLatin1(name));
        box->setFont(plain);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves on to the next control, as in the single-line boxes, and does not type a tab
        // character into the text.
        box->setTabChangesFocus(true);
        box->setMinimumHeight(52);
        dialogs::declareFieldHelp(box, QString::fromLatin1(help));
        return box;
    };
    txt_detall_HoursOfService = multiLine("txt_detall_HoursOfService", "hoursOfService");
    txt_detall_ContactInstructions = multiLine("txt_detall_ContactInstructions", "contactInstructions");
    bLang_HoursOfService = new dialogs::LanguageButton(this, QStringLiteral("HoursOfService"));
    bLang_ContactInstructions = new dialogs::LanguageButton(this, QStringLiteral("ContactInstructions"));
    cb_function = named(new QComboBox, QStringLiteral("cb_function"));
    cb_function->setFont(plain);
    dialogs::declareFieldHelp(cb_function, QStringLiteral("function"));
    for (int i = 0; i < 4; ++i) {
        lst_detall[i] = named(new QListWidget, indexed("lst_detall", i));
        lst_detall[i]->setFont(plain);
        lst_detall[i]->setFixedHeight(46);
        dialogs::declareFieldHelp(lst_detall[i], QString::fromLatin1(kListHelp[i]));
        bAddItem[i] = smallButton(this, indexed("bAddItem", i), QStringLiteral("+"));
        bDropItem[i] = smallButton(this, indexed("bDropItem", i), QStringLiteral("--"));
        // These three signals are connected without trapped() because their handlers call
        // trapErrors themselves.
        connect(bAddItem[i], &QToolButton::clicked, this, [this, i] { bAddItem_Click(i); });
        connect(bDropItem[i], &QToolButton::clicked, this, [this, i] { bDropItem_Click(i); });
        connect(lst_detall[i], &QListWidget::itemDoubleClicked, this, [this, i] { lst_detall_DblClick(i); });
    }

    // Creates a label and registers its caption key in one step, so a label made this way gets its
    // text in Form_Load without further code.
    auto label = [&](const char *name, QWidget *parent) {
        auto *l = named(new QLabel(parent), QString::fromLatin1(name));
        l->setFont(plain);
        m_captions.append({l, kFrmCIResponsiblePartyName + QLatin1Char('.') + QString::fromLatin1(name)});
        return l;
    };

    // The party's names and texts, beside the list.
    auto *person = new QGridLayout;
    person->setVerticalSpacing(4);
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(lblID[0]);
    idRow->addWidget(lblID[1]);
    idRow->addStretch(1);
    person->addLayout(idRow, 0, 0, 1, 2);
    person->addWidget(label("Label3", Frame4), 1, 0, 1, 2);
    person->addWidget(txt_detall[0], 2, 0, 1, 2);
    person->addWidget(label("Label1", Frame4), 3, 0, 1, 2);
    person->addWidget(txt_detall[1], 4, 0, 1, 2);
    person->addWidget(label("Label2", Frame4), 5, 0, 1, 2);
    person->addWidget(txt_detall[2], 6, 0, 1, 2);
    person->addWidget(label("Label4", Frame4), 7, 0);
    person->addWidget(bLang_HoursOfService, 7, 1, Qt::AlignRight);
    person->addWidget(txt_detall_HoursOfService, 8, 0, 1, 2);
    person->addWidget(label("lbl_contactInstructions", Frame4), 9, 0);
    person->addWidget(bLang_ContactInstructions, 9, 1, Qt::AlignRight);
    person->addWidget(txt_detall_ContactInstructions, 10, 0, 1, 2);
    auto *online = new QGridLayout(Frame3);
    online->addWidget(label("Label16", Frame3), 0, 0);
    online->addWidget(txt_detall[7], 0, 1);
    online->addWidget(label("Label17", Frame3), 1, 0);
    online->addWidget(cb_function, 1, 1);
    online->setColumnStretch(1, 1);
    person->addWidget(Frame3, 11, 0, 1, 2);
    person->setRowStretch(8, 1);
    person->setRowStretch(10, 1);

    // The address with its four item lists.
    auto *address = new QGridLayout(Frame2);
    address->setVerticalSpacing(3);
    const std::pair<const char *, int> addressFields[] = {{"Label8", 3}, {"Label6", 4}, {"Label7", 5}, {"Label10", 6}};
    // One running row number serves the fields and the lists. The four fields take rows 0 to 3;
    // each list then takes two rows, the first being voice with its heading in row 4 and its box
    // in row 5.
    int row = 0;
    for (const auto &[name, field] : addressFields) {
        address->addWidget(label(name, Frame2), row, 0);
        address->addWidget(txt_detall[field], row++, 1, 1, 3);
    }
    // Shown in this order: voice, facsimile, e-mail, delivery points.
    const std::pair<const char *, int> lists[]
        = {{"Label11", Voice}, {"Label12", Facsimile}, {"Label9", Email}, {"Label5", DeliveryPoint}};
    for (const auto &[name, index] : lists) {
        address->addWidget(label(name, Frame2), row, 0, 1, 2);
        address->addWidget(bAddItem[index], row, 2);
        address->addWidget(bDropItem[index], row++, 3);
        address->addWidget(lst_detall[index], row++, 0, 1, 4);
    }
    address->setColumnStretch(1, 1);
    // After the loops row is 12 (4 fields + 4 lists of 2 rows), the empty row below the last list.
    // It takes the spare height, so the rows above stay together.
    address->setRowStretch(row, 1);

    auto *main = new QHBoxLayout(Frame4);
    main->addWidget(lst_NomContactes);
    main->addLayout(person, 1);
    main->addWidget(Frame2, 1);

    auto command = [&](const char *name) {
        auto *button = named(new QPushButton(this), QString::fromLatin1(name));
        button->setFont(boldFont(button, 9.75));
        m_captions.append({button, kFrmCIResponsiblePartyName + QLatin1Char('.') + QString::fromLatin1(name)});
        return button;
    };
    bNouContacte = command("bNouContacte");
    QPalette help = bNouContacte->palette();
    help.setColor(QPalette::Button, palette().color(QPalette::ToolTipBase));
    bNouContacte->setPalette(help);
    bEliminarContacte = command("bEliminarContacte");
    // Made without command() because its text is not fixed: the button starts an edit while
    // browsing and cancels it while editing, and setEditing changes its caption accordingly.
    bStartEditing = named(new QPushButton(this), QStringLiteral("bStartEditing"));
    bStartEditing->setFont(boldFont(bStartEditing, 9.75));
    bValidar = command("bValidar");
    bGravar = command("bGravar");
    bSeleccionar = command("bSeleccionar");
    bSortir = command("bSortir");
    // Hidden until Form_Inicialitza knows whether the caller wants a party chosen.
    bSeleccionar->setVisible(false);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {bNouContacte, bEliminarContacte, bStartEditing, bValidar, bGravar})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(bSeleccionar);
    buttons->addWidget(bSortir);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame4, 1);
    layout->addLayout(buttons);

    m_captions.prepend({Frame3, kFrmCIResponsiblePartyName + QStringLiteral(".Frame3")});
    m_captions.prepend({Frame2, kFrmCIResponsiblePartyName + QStringLiteral(".Frame2")});
    m_captions.prepend({Frame4, kFrmCIResponsiblePartyName + QStringLiteral(".Frame4")});
    m_captions.prepend({this, kFrmCIResponsiblePartyName + QStringLiteral(".Caption")});

    setDefaultButton(bSeleccionar);
    setLeaveButton(bSortir);
    setDesignSize(11505, 8280);

    // Connects a signal to a handler without arguments. Whatever the signal carries is dropped, so
    // the handlers read the chosen row from the list themselves; exceptions end in the trap under
    // the given name.
    auto on = [this](auto *sender, auto signal, const char *where, void (frm_CI_ResponsibleParty::*handler)()) {
        connect(sender, signal, this, trapped(where, [this, handler] { (this->*handler)(); }));
    };
    on(bNouContacte, &QPushButton::clicked, "frm_CI_ResponsibleParty.bNouContacte_Click()",
        &frm_CI_ResponsibleParty::bNouContacte_Click);
    on(bEliminarContacte, &QPushButton::clicked, "frm_CI_ResponsibleParty.bEliminarContacte_Click()",
        &frm_CI_ResponsibleParty::bEliminarContacte_Click);
    on(bStartEditing, &QPushButton::clicked, "frm_CI_ResponsibleParty.bStartEditing_Click()",
        &frm_CI_ResponsibleParty::bStartEditing_Click);
    on(bValidar, &QPushButton::clicked, "frm_CI_ResponsibleParty.bValidar_Click()",
        &frm_CI_ResponsibleParty::bValidar_Click);
    on(bGravar, &QPushButton::clicked, "frm_CI_ResponsibleParty.bGravar_Click()",
        &frm_CI_ResponsibleParty::bGravar_Click);
    on(bSeleccionar, &QPushButton::clicked, "frm_CI_ResponsibleParty.bSeleccionar_Click()",
        &frm_CI_ResponsibleParty::bSeleccionar_Click);
    on(bSortir, &QPushButton::clicked, "frm_CI_ResponsibleParty.bSortir_Click()",
        &frm_CI_ResponsibleParty::bSortir_Click);
    on(bLang_HoursOfService, &QToolButton::clicked, "frm_CI_ResponsibleParty.bLang_HoursOfService_Click()",
        &frm_CI_ResponsibleParty::bLang_HoursOfService_Click);
    on(bLang_ContactInstructions, &QToolButton::clicked, "frm_CI_ResponsibleParty.bLang_ContactInstructions_Click()",
        &frm_CI_ResponsibleParty::bLang_ContactInstructions_Click);
    // One click can emit both this signal and itemSelectionChanged, so the handler may run twice
    // for the same row. That works because it starts by clearing the details and rebuilds them
    // from the party.
    on(lst_NomContactes, &QListWidget::currentRowChanged, "frm_CI_ResponsibleParty.lst_NomContactes_Click()",
        &frm_CI_ResponsibleParty::lst_NomContactes_Click);
    // A row deselected shows nothing, as no row chosen does.
    on(lst_NomContactes, &QListWidget::itemSelectionChanged, "frm_CI_ResponsibleParty.lst_NomContactes_Click()",
        &frm_CI_ResponsibleParty::lst_NomContactes_Click);
    on(lst_NomContactes, &QListWidget::itemDoubleClicked, "frm_CI_ResponsibleParty.lst_NomContactes_DblClick()",
        &frm_CI_ResponsibleParty::lst_NomContactes_DblClick);
}

void frm_CI_ResponsibleParty::Form_Load()
{
    m_primeraActivacio = true;
    applyCaptions(m_captions);
    bStartEditing->setText(caption(kFrmCIResponsiblePartyName + QStringLiteral(".bStartEditing")));
}

// Prepares the window for a caller and returns whether it can be shown; on failure the dialog is
// also closed as rejected. The traveller object is kept by address, so it must outlive the dialog.
bool frm_CI_ResponsibleParty::Form_Inicialitza(TravellerObject &tObj, bool allowSelection, bool allowEditing)
{
    const bool ready = trapErrors("frm_CI_ResponsibleParty.Form_Inicialitza()", [&] {
        // Comes before the rights are applied, because leaving edit mode enables the New button
        // without regard to allowEditing; the enableWriting call below then has the last word.
        setEditing(false);
        const ResponsiblePartyPtr given = tObj.getObject<CI_ResponsibleParty>();
        // A negative id marks a party that the record brings and the directory lacks. It is
        // cloned, so edits made here do not reach the record's own object; it must be set before
        // LoadContacts, which appends it to the list.
        m_brought = given && given->id < 0 ? given->Clone() : nullptr;
        LoadContacts();
        RefreshContacts(given);
        bSeleccionar->setVisible(allowSelection);
        m_tObj = &tObj;
        // On a secondary connection the commands that write the directory say why they are off.
        m_allowEditing = allowEditing;
        enableWriting(bNouContacte, allowEditing, m_globals->connexioSecundaria);
        enableRowCommands();
        bValidar->setEnabled(false);
        bGravar->setEnabled(false);
    });
    if (!ready)
        done(QDialog::Rejected);
    return ready;
}

// Gives the list the focus the first time only. Later calls, such as those after a validation or a
// language dialog, return at once and leave the focus where it is.
void frm_CI_ResponsibleParty::activated()
{
    if (!m_primeraActivacio)
        return;
    lst_NomContactes->setFocus();
    m_primeraActivacio = false;
}

// Reads the directory again into m_contactes, replacing its party objects with those now returned.
// The visible list is not touched, so a RefreshContacts must follow before rows and items agree
// again.
void frm_CI_ResponsibleParty::LoadContacts()
{
    // A lock another program kept past the wait goes to the command, which tells it and ends there:
    // the contacts read before stay.
    try {
        m_contactes = objecteArrel().getResponsiblePartys(m_globals);
    } catch (const std::exception &e) {
        // A database refusal leaves this function with m_contactes unchanged. Other errors are
        // logged and empty the pointer, which RefreshContacts then reports as a directory that
        // could not be read.
        if (isDatabaseRefusal(e))
            throw;
        m_contactes.reset();
        logTrappedError(QStringLiteral("frm_CI_ResponsibleParty.LoadContacts()"));
    } catch (...) {
        m_contactes.reset();
        logTrappedError(QStringLiteral("frm_CI_ResponsibleParty.LoadContacts()"));
    }
    // The directory does not hold this party, so it has to be added again after every reload.
    if (m_contactes && m_brought)
        m_contactes->Add(m_brought);
}

// Rebuilds the list from m_contactes and selects the given party. The match is by id and not by
// pointer, because after a reload the same party is a different object.
void frm_CI_ResponsibleParty::RefreshContacts(const ResponsiblePartyPtr &party)
{
    trapErrors("frm_CI_ResponsibleParty.RefreshContacts()", [&] {
        const qint64 key = party ? party->id : -1;
        ClearDetail();
        lst_NomContactes->clear();
        if (!m_contactes)
            throw directoryNotRead();
        // Without a match the first row is selected. The loop does not stop at a match, so when
        // several items carry the same id the last of them is selected.
        int target = 0;
        for (int i = 1; i <= m_contactes->Count(); ++i) {
            const ResponsiblePartyPtr item = m_contactes->Item(i);
            // Plain text: a name is never read as markup.
            lst_NomContactes->addItem(item->getDescription());
            if (item->id == key)
                target = i - 1;
        }
        // Selecting the row emits the list's signals, and these fill in the details through
        // lst_NomContactes_Click; nothing else here has to show the party.
        if (lst_NomContactes->count() > 0)
            lst_NomContactes->setCurrentRow(target);
        else
            tell("MB005", 2);
    });
}

// Empties the controls and leaves the party as it is. The ID label is not included;
// lst_NomContactes_Click sets or clears it.
void frm_CI_ResponsibleParty::ClearDetail()
{
    for (QListWidget *list : lst_detall)
        list->clear();
    for (QLineEdit *field : txt_detall)
        field->clear();
    platform::showText(*txt_detall_HoursOfService, QString());
    platform::showText(*txt_detall_ContactInstructions, QString());
    cb_function->setCurrentIndex(-1);
}

// Gives the party behind the chosen row, or null when no row is chosen, no directory is loaded or
// the row lies beyond the collection, as it can while list and collection are being exchanged.
ResponsiblePartyPtr frm_CI_ResponsibleParty::shownParty() const
{
    // Only a highlighted row is chosen: one deselected (Ctrl+click) is no longer.
    const int row = platform::chosenRow(*lst_NomContactes);
    if (!m_contactes || row < 0 || row >= m_contactes->Count())
        return nullptr;
    // Rows count from 0 and items from 1, so row 0 is Item(1).
    return m_contactes->Item(row + 1);
}

void frm_CI_ResponsibleParty::lst_NomContactes_Click()
{
    ClearDetail();
    // During an edit the buttons belong to setEditing, so list signals that arrive then, as when a
    // new contact is added, leave them alone.
    if (!m_enEdicio)
        enableRowCommands();
    const ResponsiblePartyPtr p = shownParty();
    if (!p) {
        lblID[1]->clear();
        return;
    }
    // A party not in the directory shows 0, whether it is new or brought by the record.
    lblID[1]->setText(QString::number(std::max<qint64>(p->id, 0)));
    txt_detall[0]->setText(p->individualName);
    txt_detall[1]->setText(p->organisationName);
    txt_detall[2]->setText(p->positionName);
    // Contact, phone, address and online resource are each tested before being shown. A part that
    // is absent leaves its controls as ClearDetail emptied them.
    const ContactPtr &contact = p->contactInfo;
    if (!contact)
        return;
    platform::showText(*txt_detall_HoursOfService, contact->hoursOfService->getTXT());
    platform::showText(*txt_detall_ContactInstructions, contact->contactInstructions->getTXT());
    if (contact->phone) {
        showRows(lst_detall[Voice], *contact->phone->VOICE);
        showRows(lst_detall[Facsimile], *contact->phone->FACSIMILE);
    }
    if (const AddressPtr &address = contact->address) {
        showRows(lst_detall[DeliveryPoint], *address->deliveryPoint);
        txt_detall[4]->setText(address->CITY);
        txt_detall[3]->setText(address->COUNTRY);
        showRows(lst_detall[Email], *address->electronicMailAddress);
        txt_detall[5]->setText(address->administrativeArea);
        txt_detall[6]->setText(address->postalCode);
    }
    if (const OnlineResourcePtr &resource = contact->onlineResource) {
        txt_detall[7]->setText(resource->LINKAGE);
        // Long texts show their beginning.
        for (QLineEdit *field : txt_detall)
            field->setCursorPosition(0);
        dialogs::fillCodeCombo(cb_function, *m_globals->onlineFunctionCode, resource->var_function, true,
            dialogs::namingLanguage(*m_globals));
    }
}

// Copies the boxes into the party itself, which is the object held in m_contactes and not a copy.
// Nothing is stored in the directory yet. The result is false for a null party or when a setter
// throws, and callers then stop; fields set before the throw keep their new values.
bool frm_CI_ResponsibleParty::Actualitza(const ResponsiblePartyPtr &party)
{
    if (!party)
        return false;
    return trapErrors("frm_CI_ResponsibleParty.Actualitza()", [&] {
        party->setindividualName(txt_detall[0]->text());
        party->setorganisationName(txt_detall[1]->text());
        party->setpositionName(txt_detall[2]->text());
        CI_Contact &contact = *party->contactInfo;
        takeRows(lst_detall[Voice], *contact.phone->VOICE);
        takeRows(lst_detall[Facsimile], *contact.phone->FACSIMILE);
        takeRows(lst_detall[DeliveryPoint], *contact.address->deliveryPoint);
        contact.address->setcity(txt_detall[4]->text());
        contact.address->setadministrativeArea(txt_detall[5]->text());
        contact.address->setpostalCode(txt_detall[6]->text());
        contact.address->setcountry(txt_detall[3]->text());
        takeRows(lst_detall[Email], *contact.address->electronicMailAddress);
        contact.onlineResource->setlinkage(txt_detall[7]->text());
        contact.onlineResource->var_function
            = dialogs::comboElement(cb_function, *m_globals->onlineFunctionCode, m_globals.get());
        contact.hoursOfService->setTXT(platform::textOf(*txt_detall_HoursOfService));
        contact.contactInstructions->setTXT(platform::textOf(*txt_detall_ContactInstructions));
    });
}

// An exception during the check counts as invalid, because valid is still false when the trap
// returns.
bool frm_CI_ResponsibleParty::Valida(const ResponsiblePartyPtr &party)
{
    if (!party)
        return false;
    bool valid = false;
    trapErrors("frm_CI_ResponsibleParty.Valida()", [&] { valid = party->Validar(); });
    activated();
    return valid;
}

// Switches the whole window between browsing and editing. While editing, the list and the New,
// Delete and Select buttons are off, so the party in the boxes cannot change under the user; while
// browsing, the detail controls are off.
void frm_CI_ResponsibleParty::setEditing(bool enabled)
{
    // Cleared on every switch, including the one into editing, so bNouContacte_Click has to set it
    // after this call.
    m_contacteNouPendent = false;
    m_enEdicio = enabled;
    for (QWidget *w :
        std::initializer_list<QWidget *> {lst_NomContactes, bNouContacte, bEliminarContacte, bSeleccionar})
        w->setEnabled(!enabled);
    for (QWidget *w : std::initializer_list<QWidget *> {bValidar, bGravar, cb_function, txt_detall_HoursOfService,
             txt_detall_ContactInstructions, bLang_HoursOfService, bLang_ContactInstructions})
        w->setEnabled(enabled);
    for (int i = 0; i < 4; ++i) {
        lst_detall[i]->setEnabled(enabled);
        bAddItem[i]->setEnabled(enabled);
        bDropItem[i]->setEnabled(enabled);
    }
    for (QLineEdit *field : txt_detall)
        field->setEnabled(enabled);
    bStartEditing->setText(
        caption(enabled ? QStringLiteral("frm_ExportacioXML.bCancel") : kFrmCIResponsiblePartyName + QStringLiteral(".bStartEditing")));
    // Taken once the mode is set, as the state that mayClose compares with when the window is
    // left.
    m_formAtEdit = enabled ? editedForm() : QStringList();
    // Must follow the loops above: they enable Delete by mode alone, and this call narrows it by
    // the user's rights and by whether a row is chosen.
    enableRowCommands();
    if (enabled)
        txt_detall[0]->setFocus();
}

// The edit button stays on throughout an edit, even with no row chosen, because it is then the way
// to cancel. Delete needs a chosen row and no edit in progress. Without the right to edit both are
// off.
void frm_CI_ResponsibleParty::enableRowCommands()
{
    const bool secondary = m_globals && m_globals->connexioSecundaria;
    const bool chosen = shownParty() != nullptr;
    enableWriting(bStartEditing, m_allowEditing && (m_enEdicio || chosen), secondary);
    enableWriting(bEliminarContacte, m_allowEditing && !m_enEdicio && chosen, secondary);
}

// Flattens everything the user can change into one list of strings, so that two states can be
// compared with a plain ==.
QStringList frm_CI_ResponsibleParty::editedForm() const
{
    QStringList form;
    for (const QLineEdit *field : txt_detall)
        form << field->text();
    for (const QListWidget *list : lst_detall) {
        // The row count in front keeps neighbouring lists apart. One phone "5" and no fax gives
        // "1", "5", "0"; no phone and one fax "5" gives "0", "1", "5". Without the counts both
        // would be just "5".
        form << QString::number(list->count());
        for (int row = 0; row < list->count(); ++row)
            form << list->item(row)->text();
    }
    form << QString::number(cb_function->currentIndex()) << platform::textOf(*txt_detall_HoursOfService)
         << platform::textOf(*txt_detall_ContactInstructions);
    // The language dialog changes versions that no box shows, so they are read from the party
    // itself, key and text, and a change in another language also counts.
    if (const ResponsiblePartyPtr party = shownParty(); party && party->contactInfo) {
        for (const auto &text : {party->contactInfo->hoursOfService, party->contactInfo->contactInstructions}) {
            for (int i = 1; i <= text->campIdiomatic.Count(); ++i)
                form << text->campIdiomatic.Key(i) << text->campIdiomatic.Item(i)->str;
        }
    }
    return form;
}

QString frm_CI_ResponsibleParty::deletionQuestion(const char *key, const CI_ResponsibleParty &party)
{
    // The question names the party it is about, as the list shows it.
    return caption(QString::fromLatin1(key)) + QLatin1Char('\n') + party.getDescription();
}

void frm_CI_ResponsibleParty::tell(const char *key, int icon)
{
    popup(caption(QString::fromLatin1(key)), 2, icon);
}

// One button with two roles: it starts an edit of the chosen party while browsing and cancels the
// running edit otherwise. When nothing can be edited, the message differs between a list without a
// choice and an empty list.
void frm_CI_ResponsibleParty::bStartEditing_Click()
{
    if (!m_enEdicio) {
        if (const ResponsiblePartyPtr p = shownParty()) {
            // The party the record brings is stored nowhere: its values at the start of the edit
            // are what Cancel shows again.
            m_broughtAtEdit = p == m_brought ? m_brought->Clone() : nullptr;
            setEditing(true);
        } else if (lst_NomContactes->count() > 0) {
            tell("MB014", 2);
        } else {
            tell("MB013", 1);
        }
        return;
    }
    if (!m_contacteNouPendent) {
        // Cancel shows the party as stored: what was typed, what Validar took over and what the
        // language-versions dialog changed are dropped, so that no later save or choice hands
        // them on.
        const ResponsiblePartyPtr cancelled = shownParty();
        // Done before LoadContacts, since that call appends m_brought to the fresh list; the copy
        // made at the start of the edit thus takes the place of the changed object.
        if (cancelled && cancelled == m_brought && m_broughtAtEdit)
            m_brought = m_broughtAtEdit;
        m_broughtAtEdit = nullptr;
        LoadContacts();
        RefreshContacts(cancelled);
        // Last, when the reloaded row is already selected, so that the edit and delete buttons are
        // judged on the list the user now sees.
        setEditing(false);
        return;
    }
    // Dropping a new contact loses it altogether, so the user is asked, with No as the default
    // answer; cancelling the edit of an existing party asks nothing.
    if (box(caption(QStringLiteral("MB015")), MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::No)
        != MessageAnswer::Yes)
        return;
    const ResponsiblePartyPtr dropped = shownParty();
    // The new contact exists just in memory, so reading the directory again removes it. When its
    // id matches no party read, RefreshContacts selects the first row.
    LoadContacts();
    RefreshContacts(dropped);
    setEditing(false);
}

void frm_CI_ResponsibleParty::bNouContacte_Click()
{
    setEditing(true);
    // Set after setEditing, which clears it. From here on, cancelling or leaving asks first, even
    // when nothing has been typed.
    m_contacteNouPendent = true;
    auto party = std::make_shared<CI_ResponsibleParty>();
    party->Inicialitzar(m_globals);
    party->individualName = caption(QStringLiteral("frm_contactes_nou"));
    if (!m_contactes)
        throw directoryNotRead();
    // The party joins the collection in memory to get a row of its own, which the commands need:
    // they find their party through the chosen row. It reaches the directory when bGravar_Click
    // stores it.
    m_contactes->Add(party);
    RefreshContacts(party);
}

// Takes the typed values into the party and reports whether they pass its rules. Nothing is stored
// and the edit goes on, whatever the outcome.
void frm_CI_ResponsibleParty::bValidar_Click()
{
    const ResponsiblePartyPtr p = shownParty();
    if (!Actualitza(p))
        return;
    if (Valida(p))
        tell("MB016", 2);
    else
        tell("MB017", 1);
}

// Stores the party being edited, with three outcomes: an error or refusal while writing, a party
// that Modificar does not store, and success. Editing ends only on success; in the other two cases
// the user can correct the values and save again.
void frm_CI_ResponsibleParty::bGravar_Click()
{
    const ResponsiblePartyPtr p = shownParty();
    if (!Actualitza(p))
        return;
    bool stored = false;
    // The party the record brings is added to the directory as a new entry; until it is, it keeps
    // its provisional id.
    const qint64 provisional = std::min<qint64>(p->id, 0);
    // A refused save keeps the window as it was: the party still being edited, nothing stored.
    // The log keeps what the database said; the user reads it in words.
    WriteGuard guard(this);
    guard.setErrorBox(false);
    const bool ran = guard.run("frm_CI_ResponsibleParty.bGravar_Click()", [&] {
        // A negative id becomes 0 for the write, while a directory id stays as it is: -4 is
        // written as 0, 12 as 12. If the write fails, the -4 is put back below.
        p->id = std::max<qint64>(p->id, 0);
        stored = p->Modificar();
    });
    // Once stored, the brought party is an ordinary directory entry. Forgetting it here keeps
    // LoadContacts from appending it a second time and lifts the refusal to delete it that applies
    // to brought parties.
    if (ran && stored && p == m_brought)
        m_brought = nullptr;
    else if (provisional < 0)
        p->id = provisional;
    if (!ran) {
        if (!guard.refused())
            box(caption(QStringLiteral("MB010")) + QLatin1Char('\n') + messageText("bdd.motiuAlRegistre"),
                MessageIcon::Warning);
        return;
    }
    activated();
    if (!stored) {
        tell("MB017", 1);
        return;
    }
    // Rebuilds the rows from the collection in memory, so that a changed name appears in the list,
    // and selects the party by the id it has after the write.
    RefreshContacts(p);
    tell("MB009", 2);
    m_contacteNouPendent = false;
    setEditing(false);
}

// Deletes the chosen party after a question. Reasons for refusal are tested first, read-only
// access before use by records, so the user is not asked about a deletion that cannot happen.
void frm_CI_ResponsibleParty::bEliminarContacte_Click()
{
    const ResponsiblePartyPtr p = shownParty();
    if (!p) {
        if (lst_NomContactes->count() > 0)
            tell("MB008", 2);
        else
            tell("MB007", 1);
        return;
    }
    if (refusedAsReadOnly(this, "frm_CI_ResponsibleParty.bEliminarContacte_Click()"))
        return;
    if (refusedBeforeAsking(p))
        return;
    if (box(deletionQuestion("MB006", *p), MessageIcon::None, MessageButtons::YesNo, MessageAnswer::Yes)
        == MessageAnswer::Yes)
        BaixaContacte(p);
}

// Handles Delete on the list. Shift alone skips the question, though BaixaContacte still refuses a
// party in use. The comparison is exact, so Ctrl+Shift+Delete asks like Delete without modifiers.
void frm_CI_ResponsibleParty::lst_NomContactes_KeyDown(Qt::KeyboardModifiers shift)
{
    const ResponsiblePartyPtr p = shownParty();
    if (!p)
        return;
    if (shift == Qt::ShiftModifier) {
        BaixaContacte(p);
        return;
    }
    if (refusedAsReadOnly(this, "frm_CI_ResponsibleParty.lst_NomContactes_KeyDown()"))
        return;
    if (refusedBeforeAsking(p))
        return;
    if (box(deletionQuestion("MB004", *p), MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes)
        == MessageAnswer::Yes)
        BaixaContacte(p);
}

// Tells whether the open editor needs the party, and says so to the user. The brought party is
// refused without a lookup; for others the editor's use is looked up by id.
bool frm_CI_ResponsibleParty::refusedByEditor(const ResponsiblePartyPtr &party)
{
    // Not in the directory, and the record being edited refers to it; or the editor's record uses it.
    if (party != m_brought && !CI_ResponsibleParty::heldByEditor(party->id))
        return false;
    box(messageText("llista.usatAlEditor").arg(party->getDescription()), MessageIcon::Warning);
    return true;
}

bool frm_CI_ResponsibleParty::refusedBeforeAsking(const ResponsiblePartyPtr &party)
{
    // A refusal known now is told without asking first.
    if (refusedByEditor(party))
        return true;
    if (party->esPotBorrar())
        return false;
    box(messageText("llista.usatPerRegistres").arg(party->getDescription()), MessageIcon::Warning);
    return true;
}

// Deletes without asking and then shows the list again. Both the button and the Delete key end
// here. An error while writing and a Borrar that returns false are told apart by their messages,
// and both leave the list unchanged.
void frm_CI_ResponsibleParty::BaixaContacte(const ResponsiblePartyPtr &party)
{
    if (!party)
        return;
    // Asked or not, what the editor or stored metasets use is refused naming it.
    if (refusedBeforeAsking(party))
        return;
    bool deleted = false;
    WriteGuard guard(this);
    if (!guard.run("frm_CI_ResponsibleParty.BaixaContacte()", [&] { deleted = party->Borrar(); })) {
        if (!guard.refused())
            tell("MB003", 2);
        return;
    }
    if (!deleted) {
        tell("MB002", 1);
        return;
    }
    const int row = lst_NomContactes->currentRow();
    // Picks the party above the deleted one to select next, before the reload discards the old
    // list. Since items count from 1, row 3 (the fourth party) gives Item(3), which is the third.
    // For row 0 it is null and RefreshContacts falls back to the first row.
    const ResponsiblePartyPtr next = row > 0 ? m_contactes->Item(row) : nullptr;
    LoadContacts();
    RefreshContacts(next);
    lst_NomContactes->setFocus();
}

// Hands the listed party itself to the caller's traveller object, then closes as accepted. With no
// row chosen it does nothing, so a double-click then leaves the window open.
void frm_CI_ResponsibleParty::choose()
{
    const ResponsiblePartyPtr p = shownParty();
    if (!p)
        return;
    if (m_tObj)
        m_tObj->setObject(p);
    done(QDialog::Accepted);
}

void frm_CI_ResponsibleParty::bSeleccionar_Click()
{
    if (shownParty())
        choose();
    else if (lst_NomContactes->count() > 0)
        tell("MB012", 2);
    else
        tell("MB011", 1);
}

void frm_CI_ResponsibleParty::lst_NomContactes_DblClick()
{
    // A double-click chooses only where Seleccionar could: not while editing.
    if (lst_NomContactes->isEnabled())
        choose();
}

bool frm_CI_ResponsibleParty::mayClose()
{
    // A new contact always brings the question. An edit brings it only when the form differs from
    // the snapshot taken by setEditing, so opening an edit and changing nothing lets the window
    // close at once.
    if (!m_contacteNouPendent && (!m_enEdicio || editedForm() == m_formAtEdit))
        return true;
    return box(caption(QStringLiteral("MB001")), MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::No)
        == MessageAnswer::Yes;
}

void frm_CI_ResponsibleParty::bSortir_Click()
{
    if (mayClose())
        done(QDialog::Rejected);
}

// Sends the close box through the same question as Sortir. The trap is needed here because this
// call does not come through the connected button.
void frm_CI_ResponsibleParty::closeBoxClicked()
{
    trapErrors("frm_CI_ResponsibleParty.bSortir_Click()", [this] { bSortir_Click(); });
}

void frm_CI_ResponsibleParty::bAddItem_Click(int index)
{
    trapErrors("frm_CI_ResponsibleParty.bAddItem_Click()", [&] {
        const std::optional<QString> answer
            = platform::dialogs().input(caption(QString::fromLatin1(kAddPrompt[index])), QStringLiteral("Kelmo"), {});
        // A cancelled prompt gives no value and an empty answer is ignored, so no blank row can be
        // added this way. The party itself receives the rows later, through Actualitza.
        if (answer && !answer->isEmpty())
            lst_detall[index]->addItem(*answer);
    });
}

void frm_CI_ResponsibleParty::bDropItem_Click(int index)
{
    trapErrors("frm_CI_ResponsibleParty.bDropItem()", [&] {
        // takeItem removes the row from the list without deleting it and passes ownership to the
        // caller, hence the delete. With no row chosen nothing happens.
        if (const int row = platform::chosenRow(*lst_detall[index]); row >= 0)
            delete lst_detall[index]->takeItem(row);
    });
}

void frm_CI_ResponsibleParty::lst_detall_DblClick(int index)
{
    trapErrors("frm_CI_ResponsibleParty.lst_detall_DblClick()", [&] {
        QListWidgetItem *row = lst_detall[index]->currentItem();
        if (!row)
            return;
        const std::optional<QString> answer
            = platform::dialogs().input(messageText(kChangePrompt[index]), QStringLiteral("Kelmo"), row->text());
        // A cancelled or empty answer leaves the row as it was; removing a row is left to the "--"
        // button.
        if (answer && !answer->isEmpty())
            row->setText(*answer);
    });
}

// Opens the language versions on the text object of the party itself, together with its box.
// Versions changed there are therefore in the party before any save, and editedForm finds them
// there.
void frm_CI_ResponsibleParty::bLang_HoursOfService_Click()
{
    if (const ResponsiblePartyPtr p = shownParty())
        Inicialitzadors::obrirMultiIdioma(txt_detall_HoursOfService, p->contactInfo->hoursOfService, true);
    activated();
}

void frm_CI_ResponsibleParty::bLang_ContactInstructions_Click()
{
    if (const ResponsiblePartyPtr p = shownParty())
        Inicialitzadors::obrirMultiIdioma(txt_detall_ContactInstructions, p->contactInfo->contactInstructions, true);
    activated();
}

bool frm_CI_ResponsibleParty::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lst_NomContactes && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete) {
            // The Delete key deletes only where Eliminar could.
            if (bEliminarContacte->isEnabled()) {
                // Qt reports Delete on the numeric keypad with an extra keypad modifier. Removing
                // it makes Shift with that key equal to plain Shift, which the exact comparison in
                // the handler needs.
                const Qt::KeyboardModifiers shift = key->modifiers() & ~Qt::KeypadModifier;
                trapErrors(
                    "frm_CI_ResponsibleParty.lst_NomContactes_KeyDown()", [&] { lst_NomContactes_KeyDown(shift); });
            }
            // The key is consumed even when deleting is off, so the list widget does not act on
            // it.
            return true;
        }
    }
    return DialogBase::eventFilter(watched, event);
}

} // namespace kelmo
