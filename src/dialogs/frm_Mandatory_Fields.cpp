/*
 * Shows a small set of a metadata record's fields and writes them back into that same record,
 * without a working copy. CarregarValors has to come first: it sets the record and the globals
 * that the other methods rely on, and fills the controls. RefreshContacts keeps the contact box
 * and m_contactes in step, row for row, and shownContact turns the current row back into a
 * contact. GuardarValors does the writing, and creates the identification and the bounding box
 * when the record has none. The OK button and the close box both end in bOK_Click, so there is no
 * way to discard what was typed.
 */
#include "frm_Mandatory_Fields.h"

#include "CodeCombo.h"
#include "DateField.h"
#include "DialogBase.h"
#include "KeyFilters.h"
#include "core/ErrorTrap.h"
#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "core/TravellerObject.h"
#include "frm_CI_ResponsibleParty.h"
#include "model/record/MD_Identification.h"
#include "model/record/MD_IdentificationCollection.h"
#include "model/record/iso19115.h"
#include "platform/NameOrder.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/PlainTextKept.h"
#include "platform/widgets/PlainTip.h"
#include "platform/widgets/WrappedRows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace kelmo {

namespace {

using dialogs::named;

const QString kFrmMandatoryFieldsName = QStringLiteral("frm_Mandatory_Fields");
// The role the metadata contact plays for a new metaset: the creator of the metadata.
constexpr int kOriginatorRole = 6;

// The function is shared by all windows of this class. As a local static it is built on first use,
// so it can be set at any moment of the program's start. Until it is set it is empty and tests as
// false.
frm_Mandatory_Fields::MapWindow &mapWindow()
{
    static frm_Mandatory_Fields::MapWindow open;
    return open;
}

// The window's designed size in twips; it grows for texts that need more.
constexpr int kMandatoryDesignWidth = 9555;
// At 96 dots per inch a pixel is 15 twips, so the designed size is 637 by 501 pixels.
constexpr int kMandatoryDesignHeight = 7515;

// The single selection is just the highlighted row. The codes chosen are the ticked rows, so
// several can be chosen in one list.
QListWidget *checkList(QWidget *parent, const char *name)
{
    auto *list = named(new QListWidget(parent), QString::fromLatin1(name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    platform::wrapRows(list);
    return list;
}

// The minus sign is allowed because southern latitudes and western longitudes are negative. The
// fixed width keeps the four fields of the compass equal.
QLineEdit *boundField(QWidget *parent, const char *name)
{
    auto *field = named(new QLineEdit(parent), QString::fromLatin1(name));
    dialogs::limitLineField(*field);
    field->setFixedWidth(110);
    dialogs::declareKeyFilter(field, dialogs::KeyFilter::Decimal, dialogs::Minus::Allowed);
    return field;
}

} // namespace

// Set it before a window is built: the converter button takes its enabled state once, in
// buildWindow, and a window that already exists does not follow a later change.
void frm_Mandatory_Fields::setMapWindow(MapWindow open)
{
    mapWindow() = std::move(open);
}

// The window is built without a record. The captions need the controls, and the size needs the
// captions, so the three steps keep this order.
frm_Mandatory_Fields::frm_Mandatory_Fields(QWidget *owner)
    : DialogBase(owner, kFrmMandatoryFieldsName, dialogs::WindowStyle::Fixed)
{
    buildWindow();
    Form_Load();
    setDesignSize(kMandatoryDesignWidth, kMandatoryDesignHeight);
}

frm_Mandatory_Fields::~frm_Mandatory_Fields() = default;

// Creates the controls first and lays them out afterwards. Qt's default tab order is the order of
// creation, so moving a creation line can change the way Tab travels through the window.
void frm_Mandatory_Fields::buildWindow()
{
    // The layout below uses the labels 0 to 6 by number, and Form_Load gives them their texts by
    // the same numbers.
    for (int i = 0; i < int(lbl_Mandatory_Fields.size()); ++i)
        lbl_Mandatory_Fields[i] = named(new QLabel(this), QStringLiteral("lbl_Mandatory_Fields_%1").arg(i));
    txtTitle = named(new QLineEdit(this), QStringLiteral("txtTitle"));
    dialogs::limitLineField(*txtTitle);
    txt_Abstract = named(new QPlainTextEdit(this), QStringLiteral("txt_Abstract"));
    txt_Abstract->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the abstract for the next control instead of putting a tab character into the
    // text.
    txt_Abstract->setTabChangesFocus(true);
    cb_Contact = named(new QComboBox(this), QStringLiteral("cb_Contact"));
    cb_Contact->setEditable(false);
    // The creator chosen reads whole: the box is as wide as the longest contact's name.
    cb_Contact->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(cb_Contact, &QComboBox::currentTextChanged, cb_Contact,
        [this](const QString &text) { cb_Contact->setToolTip(platform::plainTip(text)); });
    cmd_ContactEdit = named(new QPushButton(this), QStringLiteral("cmd_ContactEdit"));
    lst_Language = checkList(this, "lst_Language");
    cb_Language = named(new QComboBox(this), QStringLiteral("cb_Language"));
    cb_Language->setEditable(false);
    dpick_DateStamp
        = new dialogs::DateField(this, QStringLiteral("dpick_DateStamp"), dialogs::DateField::Kind::Required);
    checkedlist_TopicCategoryCode = checkList(this, "checkedlist_TopicCategoryCode");
    frame_Coordenades = named(new QGroupBox(this), QStringLiteral("frame_Coordenades"));
    lbl_N = named(new QLabel(frame_Coordenades), QStringLiteral("lbl_N"));
    lbl_O = named(new QLabel(frame_Coordenades), QStringLiteral("lbl_O"));
    lbl_E = named(new QLabel(frame_Coordenades), QStringLiteral("lbl_E"));
    lbl_S = named(new QLabel(frame_Coordenades), QStringLiteral("lbl_S"));
    txt_Id_N = boundField(frame_Coordenades, "txt_Id_N");
    txt_Id_W = boundField(frame_Coordenades, "txt_Id_W");
    txt_Id_E = boundField(frame_Coordenades, "txt_Id_E");
    txt_Id_S = boundField(frame_Coordenades, "txt_Id_S");
    cmd_ConversorCoordenades
        = named(new QPushButton(caption(QStringLiteral("cmd_ConversorCoordenades")), frame_Coordenades),
            QStringLiteral("cmd_ConversorCoordenades"));
    cmd_ConversorCoordenades->setEnabled(bool(mapWindow()));
    bOK = named(new QPushButton(messageText("boto.dAcord"), this), QStringLiteral("bOK"));
    QFont bold = bOK->font();
    bold.setBold(true);
    bOK->setFont(bold);

    // The box as a compass: north on top, west left, east right, south below.
    auto *compass = new QGridLayout(frame_Coordenades);
    auto place = [compass](QLabel *label, QLineEdit *field, int row, int column) {
        auto *pair = new QHBoxLayout;
        pair->addWidget(label);
        pair->addWidget(field);
        compass->addLayout(pair, row, column, Qt::AlignCenter);
    };
    place(lbl_N, txt_Id_N, 0, 1);
    // lbl_O is the label of the west bound and belongs to txt_Id_W; lbl_E belongs to the east one.
    place(lbl_O, txt_Id_W, 1, 0);
    place(lbl_E, txt_Id_E, 1, 2);
    place(lbl_S, txt_Id_S, 2, 1);
    compass->addWidget(cmd_ConversorCoordenades, 1, 1, Qt::AlignCenter);

    auto *left = new QVBoxLayout;
    left->addWidget(lbl_Mandatory_Fields[0]);
    left->addWidget(txtTitle);
    left->addWidget(lbl_Mandatory_Fields[1]);
    left->addWidget(txt_Abstract, 1);
    left->addWidget(lbl_Mandatory_Fields[2]);
    auto *contact = new QHBoxLayout;
    contact->addWidget(cb_Contact, 1);
    contact->addWidget(cmd_ContactEdit);
    left->addLayout(contact);
    auto *languageAndDate = new QGridLayout;
    languageAndDate->addWidget(lbl_Mandatory_Fields[4], 0, 0);
    languageAndDate->addWidget(lbl_Mandatory_Fields[5], 0, 1);
    languageAndDate->addWidget(cb_Language, 1, 0);
    languageAndDate->addWidget(dpick_DateStamp, 1, 1);
    left->addLayout(languageAndDate);

    auto *right = new QVBoxLayout;
    right->addWidget(lbl_Mandatory_Fields[3]);
    right->addWidget(lst_Language, 1);
    right->addWidget(lbl_Mandatory_Fields[6]);
    right->addWidget(checkedlist_TopicCategoryCode, 1);

    // The lists' column as wide as the fields': the longest topic category reads on one line.
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(frame_Coordenades);
    layout->addLayout(buttons);

    connect(bOK, &QPushButton::clicked, this, trapped("frm_Mandatory_Fields.bOK_Click()", [this] { bOK_Click(); }));
    connect(cmd_ContactEdit, &QPushButton::clicked, this,
        trapped("frm_Mandatory_Fields.cmd_ContactEdit_Click()", [this] { cmd_ContactEdit_Click(); }));
    connect(cmd_ConversorCoordenades, &QPushButton::clicked, this,
        trapped("frm_Mandatory_Fields.cmd_ConversorCoordenades_Click()", [this] { cmd_ConversorCoordenades_Click(); }));
    setDefaultButton(nullptr);
}

void frm_Mandatory_Fields::Form_Load()
{
    // The position in this array is the number of the label: 3, "idiomes", stands over the list
    // lst_Language, and 4, "idioma", over the box cb_Language. The array needs a name for each
    // label, since the loop below runs to the number of labels and would read past a shorter
    // array.
    const char *const labels[] = {"titol", "resum", "creador", "idiomes", "idioma", "dataCreacio", "categoria"};
    QList<QPair<QWidget *, QString>> captions {{this, kFrmMandatoryFieldsName + QStringLiteral(".windowTitle")},
        {frame_Coordenades, kFrmMandatoryFieldsName + QStringLiteral(".coordenades")},
        {cmd_ContactEdit, kFrmMandatoryFieldsName + QStringLiteral(".editarContactes")},
        {lbl_N, QStringLiteral("Label14_0")}, {lbl_S, QStringLiteral("Label14_1")},
        {lbl_E, QStringLiteral("Label14_2")}, {lbl_O, QStringLiteral("Label14_3")}};
    for (int i = 0; i < int(lbl_Mandatory_Fields.size()); ++i)
        captions.append(
            {lbl_Mandatory_Fields[i], kFrmMandatoryFieldsName + QLatin1Char('.') + QString::fromLatin1(labels[i])});
    applyCaptions(captions);
}

// Needs m_globals, so it can be called once CarregarValors has set it.
const isoCodeListElement &frm_Mandatory_Fields::language() const
{
    return dialogs::namingLanguage(*m_globals);
}

// The date goes to today instead of being emptied, as its field is a required one. Emptying the
// contact box leaves it without a current row, so shownContact falls back on the record's own
// contact until the box is filled again.
void frm_Mandatory_Fields::NetejaCamps()
{
    for (QLineEdit *field : {txtTitle, txt_Id_N, txt_Id_S, txt_Id_E, txt_Id_W})
        field->clear();
    txt_Abstract->clear();
    cb_Contact->clear();
    lst_Language->clear();
    cb_Language->clear();
    checkedlist_TopicCategoryCode->clear();
    dpick_DateStamp->setDate(QDate::currentDate());
}

// A null record is refused before anything shown is touched. A record without an identification
// gets its language, date and contacts shown, and the method ends there with the other fields
// empty.
void frm_Mandatory_Fields::CarregarValors(MetadataPtr md)
{
    if (!md)
        throw platform::RuntimeError(
            platform::ErrorNumber::InvalidArgument, kFrmMandatoryFieldsName, QStringLiteral("No record"));
    NetejaCamps();
    m_md = std::move(md);
    // The record's own globals come first, the program's are the fallback. They must be set before
    // language() is used below.
    m_globals = m_md->globals ? m_md->globals : objecteArrel().globals;

    // The metadata languages in alphabetical order, each row holding its element's identifier.
    QList<CodeElementPtr> languages = m_globals->languageCode->items();
    // The sort works on a local list, so the shared code list keeps its own order.
    std::sort(languages.begin(), languages.end(), [this](const CodeElementPtr &a, const CodeElementPtr &b) {
        return platform::compareNames(a->getName(language()), b->getName(language())) < 0;
    });
    for (const CodeElementPtr &each : languages)
        cb_Language->addItem(each->getName(language()), int(each->id));
    // The row is looked up by identifier, because the rows are sorted by name. A missing or
    // unlisted language gives -1, which leaves the box with nothing selected.
    const int row = m_md->language ? cb_Language->findData(int(m_md->language->id)) : -1;
    if (row < 0)
        dialogs::warnIfNotInList(*m_globals->languageCode, m_md->language, language());
    cb_Language->setCurrentIndex(row);

    // Without a valid stamp the field keeps today's date, set by NetejaCamps.
    if (m_md->dateStamp.isValid())
        dpick_DateStamp->setDate(m_md->dateStamp);
    // The function is asked later, with an identifier, and answers for the contact shown at that
    // moment, not the one shown now. Identifier 0 does not count as a match. It uses this window,
    // so what is returned is kept as a member of it.
    m_shownContact = CI_ResponsibleParty::holdWhileShown([this](qint64 id) {
        const ResponsiblePartyPtr shown = shownContact();
        return id != 0 && shown && shown->id == id;
    });
    // Done before the test for an identification, so that a record without one still gets its
    // choice of creators.
    RefreshContacts(m_md->contact);
    if (m_md->identificationInfo->Count() == 0)
        return;
    // The model's collections count from 1, so Item(1) is the first; the test above guarantees
    // that it exists.
    const MD_Identification &identification = *m_md->identificationInfo->Item(1);
    const MD_DataIdentification &data = *identification.dataid;
    platform::showText(*txt_Abstract, identification.Abstract->getTXT());
    dialogs::fillCodeCheckList(lst_Language, *m_globals->languageDataCode, data.language.get(), language());
    dialogs::fillCodeCheckList(
        checkedlist_TopicCategoryCode, *m_globals->topicCategoryCode, data.topicCategory.get(), language());
    // The longest single word of a topic (a category's code name) reads on one line of its row,
    // however wide the creator's box makes the fields' column.
    int longestWord = 0;
    for (int i = 0; i < checkedlist_TopicCategoryCode->count(); ++i) {
        for (const QString &word : checkedlist_TopicCategoryCode->item(i)->text().split(QLatin1Char(' ')))
            longestWord = std::max(longestWord, checkedlist_TopicCategoryCode->fontMetrics().horizontalAdvance(word));
    }
    // The width of the scroll bar is counted even while none is shown. With a longest word of 200
    // pixels, a frame of 1 and a scroll bar of 16, the minimum is 200 + 24 + 8 + 2 + 16 = 250
    // pixels.
    checkedlist_TopicCategoryCode->setMinimumWidth(longestWord + 24 + 8
        + 2 * checkedlist_TopicCategoryCode->frameWidth()
        + checkedlist_TopicCategoryCode->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // RefreshContacts has already sized the window, but before this list had its minimum width, so
    // it is measured once more.
    fitContents();
    txtTitle->setText(identification.citation->title->getTXT());
    // The first box is the one shown, and the one GuardarValors writes to; further boxes of the
    // record are not touched.
    if (data.geographicBox->Count() > 0) {
        const EX_GeographicBoundingBox &box = *data.geographicBox->Item(1);
        txt_Id_N->setText(readers::userText(box.northBoundLatitude));
        txt_Id_S->setText(readers::userText(box.southBoundLatitude));
        txt_Id_W->setText(readers::userText(box.westBoundLongitude));
        txt_Id_E->setText(readers::userText(box.eastBoundLongitude));
        // Each bound shows its degrees first.
        for (QLineEdit *bound : {txt_Id_N, txt_Id_S, txt_Id_W, txt_Id_E})
            bound->setCursorPosition(0);
    }
}

void frm_Mandatory_Fields::fitContents()
{
    // The nested rows' minimums are measured again before the window takes its size.
    layout()->activate();
    setDesignSize(kMandatoryDesignWidth, kMandatoryDesignHeight);
}

// Rereads the contacts and selects the one with the party's identifier. With contacts 3, 7 and 9
// and a party 7, the second row is selected. A null party, one with identifier 0 or one no longer
// listed selects the first row.
void frm_Mandatory_Fields::RefreshContacts(const ResponsiblePartyPtr &party)
{
    try {
        // Read whole before anything shown changes: a read refused keeps the creators shown.
        m_contactes = objecteArrel().getResponsiblePartys(m_globals);
        // -1 stands for no contact wanted, so that a party with identifier 0 is not matched
        // against the list.
        const qint64 wanted = party && party->id != 0 ? party->id : -1;
        cb_Contact->clear();
        int target = 0;
        // The collection counts from 1 and the box from 0, hence the i - 1 below; shownContact
        // adds the 1 back.
        for (int i = 1; i <= m_contactes->Count(); ++i) {
            const ResponsiblePartyPtr each = m_contactes->Item(i);
            cb_Contact->addItem(each->getDescription());
            if (each->id == wanted)
                target = i - 1;
        }
        if (cb_Contact->count() > 0)
            cb_Contact->setCurrentIndex(target);
        // The window widens for the longest name rather than cutting it, as far as its screen holds
        // it; a longer name shows its start, and whole as the box's tip.
        cb_Contact->setMinimumWidth(1);
        // With the contact box reduced to 1 pixel, the window's minimum tells what everything else
        // needs. The layout is activated so that the hint is not the one of the earlier width.
        layout()->activate();
        // A window not yet shown has no known frame and would give 0, so at least 16 pixels are
        // reserved.
        const int frame = std::max(frameGeometry().width() - width(), 16);
        // On a screen 1280 pixels wide, with a frame of 16 and a window minimum of 601, the box
        // may take 1280 - 16 - 600 = 664. A name that needs 300 gets 300, one that needs 700 gets
        // 664. The lower limit of 1 below covers a screen with no room left.
        const int room = screen()->availableGeometry().width() - frame - (minimumSizeHint().width() - 1);
        cb_Contact->setMinimumWidth(std::max(1, std::min(cb_Contact->sizeHint().width(), room)));
        cb_Contact->setToolTip(platform::plainTip(cb_Contact->currentText()));
        fitContents();
    } catch (const std::exception &e) {
        // A lock met by the read goes to the command, which tells it in its words: the window does
        // not open on an empty list of creators, and a list shown stays as it was.
        if (isDatabaseRefusal(e))
            throw;
        // Other failures are logged and go no further, so the caller carries on; when it was the
        // read that failed, the box and m_contactes are as before.
        logTrappedError(QStringLiteral("frm_Mandatory_Fields.RefreshContacts()"));
    } catch (...) {
        logTrappedError(QStringLiteral("frm_Mandatory_Fields.RefreshContacts()"));
    }
}

// Gives the contact of the current row. With no row selected or no list read it gives the record's
// own contact, and null when there is no record yet.
ResponsiblePartyPtr frm_Mandatory_Fields::shownContact() const
{
    const int row = cb_Contact->currentIndex();
    if (m_contactes && row >= 0 && row < m_contactes->Count())
        return m_contactes->Item(row + 1);
    return m_md ? m_md->contact : nullptr;
}

// Writes straight into the record that CarregarValors received. Without a record it does nothing.
void frm_Mandatory_Fields::GuardarValors()
{
    if (!m_md)
        return;
    md_metadata &md = *m_md;
    // The language is taken first, because the title and the abstract are stored under its code
    // further down.
    md.language = dialogs::comboElement(cb_Language, *m_globals->languageCode, m_globals.get());
    if (const ResponsiblePartyPtr shown = shownContact())
        md.contact = shown;
    // The role is set after the contact is replaced, so it goes to the contact just chosen and not
    // to the former one. If the list has no such role, the contact keeps the role it has.
    if (CodeElementPtr originator = m_globals->rolecode->getbyId(kOriginatorRole))
        md.contact->role = originator;
    // An empty date field is stored as today, so the record does not end up without a stamp.
    md.dateStamp = dpick_DateStamp->date().value_or(QDate::currentDate());
    // A record without an identification gets a new one here, so that Item(1) below exists.
    if (md.identificationInfo->Count() == 0) {
        auto identification = std::make_shared<MD_Identification>();
        identification->Inicialitzar(m_globals);
        md.identificationInfo->Add(identification);
    }
    MD_Identification &identification = *md.identificationInfo->Item(1);
    // Title and abstract are stored under the language just chosen.
    const QString code = md.language->definition;
    identification.Abstract->setTXT(platform::textOf(*txt_Abstract), code);
    MD_DataIdentification &data = *identification.dataid;
    dialogs::takeTickedCodes(lst_Language, *m_globals->languageDataCode, *data.language);
    dialogs::takeTickedCodes(checkedlist_TopicCategoryCode, *m_globals->topicCategoryCode, *data.topicCategory);
    identification.citation->title->setTXT(txtTitle->text(), code);
    // The same is done for the bounding box, even when the four bounds are empty.
    if (data.geographicBox->Count() == 0) {
        auto box = std::make_shared<EX_GeographicBoundingBox>();
        box->Inicialitzar(m_globals);
        data.geographicBox->Add(box);
    }
    // Each bound is read as typed, either decimal sign; an empty field gives no bound, and a text
    // that is no number leaves the bound as it was (the editor's checks then point at it).
    EX_GeographicBoundingBox &box = *data.geographicBox->Item(1);
    box.setnorthBoundLatitude(txt_Id_N->text());
    box.setsouthBoundLatitude(txt_Id_S->text());
    box.setwestBoundLongitude(txt_Id_W->text());
    box.seteastBoundLongitude(txt_Id_E->text());
}

// If the writing throws, done is not reached and the window stays open.
void frm_Mandatory_Fields::bOK_Click()
{
    GuardarValors();
    done(QDialog::Accepted);
}

void frm_Mandatory_Fields::closeBoxClicked()
{
    // There is no cancel: closing the window writes the fields like OK.
    trapErrors("frm_Mandatory_Fields.bOK_Click()", [this] { bOK_Click(); });
}

// The holder carries the contact in and the choice out. The list is read again even when the
// directory could not be set up, as contacts may have been added or renamed meanwhile. A database
// refusal in that read passes on to the button's error trap.
void frm_Mandatory_Fields::cmd_ContactEdit_Click()
{
    TravellerObject holder;
    // The directory starts on the contact shown, and leaving it without a choice keeps that one.
    holder.setObject(shownContact());
    frm_CI_ResponsibleParty directory(this, m_globals);
    if (directory.Form_Inicialitza(holder, true, !m_globals->connexioSecundaria))
        nested(directory);
    RefreshContacts(holder.getObject<CI_ResponsibleParty>());
}

// The map window receives the fields themselves, in the order north, south, east, west, which is
// not the order of the compass. What it puts in them reaches the record through GuardarValors,
// like typed text.
void frm_Mandatory_Fields::cmd_ConversorCoordenades_Click()
{
    if (mapWindow())
        mapWindow()(this, txt_Id_N, txt_Id_S, txt_Id_E, txt_Id_W);
}

} // namespace kelmo
