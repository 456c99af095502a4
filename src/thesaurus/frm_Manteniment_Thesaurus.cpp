/*
 * Runs the window in which keywords are imported from a chosen source database and those of one
 * thesaurus are listed, added, edited and deleted. The constructor builds both tabs and Form_Load
 * fills them; the reading and storing are done by the functions of Funcions_Manteniment_Thesaurus,
 * which also keep the source connection. On the keyword tab refresh() fills the list for the
 * thesaurus and type chosen and remembers both in thesaurusActual and tipusActual, under which
 * later changes are stored. setKeywordState moves that tab between Idle, Browsing and Editing and
 * decides which controls work. Imports and deletions run in a transaction on the main database
 * that is committed at its end, and their messages are shown once it is over.
 */
#include "frm_Manteniment_Thesaurus.h"

#include "Funcions_Manteniment_Thesaurus.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/RootGlobals.h"
#include "core/isoCodeList.h"
#include "core/isoVariablesGlobals.h"
#include "dialogs/WriteGuard.h"
#include "platform/Database.h"
#include "platform/DatabaseFile.h"
#include "platform/NameOrder.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"
#include "platform/SourceReader.h"
#include "platform/widgets/ChosenRow.h"
#include "platform/widgets/WaitCursor.h"
#include "texts/ProgramTexts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QStringList>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace kelmo {

namespace thesaurus = Funcions_Manteniment_Thesaurus;
using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

namespace {

// The keyword types that have a visible count box. Their IDs run from 1 to 5, so the box at index
// i belongs to type i + 1; index 5 is the hidden row for feature entries.
constexpr int kTypes = 5;

// Made on first use and shared by all windows of this class. The order of the keyword boxes is
// read from it while a window is built, the help command at each click.
frm_Manteniment_Thesaurus::Environment &environment()
{
    static frm_Manteniment_Thesaurus::Environment e;
    return e;
}

// The ID of a list item or combo key: the leading digits of "27K".
qint64 idOfKey(const QString &key)
{
    // "27K" stops the count at 2, so "27" gives 27. A key that is empty or does not begin with a
    // digit gives 0.
    qsizetype digits = 0;
    while (digits < key.size() && key[digits].isDigit())
        ++digits;
    return key.left(digits).toLongLong();
}

// Hands back the same pointer with its own type, so that a widget can be made, named and stored in
// one expression, also in the constructor's initialiser list.
template<class T> T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// The group's name with the index after an underscore: "txt_Nom_Keyword" and 2 give
// "txt_Nom_Keyword_2".
QString indexed(const char *group, int index)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(group)).arg(index);
}

// A keyword row as a question or a report names it: its three texts.
QString rowNames(const QTreeWidgetItem &row)
{
    return row.text(0) + QStringLiteral(", ") + row.text(1) + QStringLiteral(", ") + row.text(2);
}

// A keyword row's name in the interface language (its columns are Catalan, Spanish, English); the
// Catalan one where that is empty.
QString interfaceName(const QTreeWidgetItem &row)
{
    int column = 0;
    switch (texts::programLanguage(uiText("LANGID"))) {
    case texts::ProgramLanguage::Spanish:
        column = 1;
        break;
    case texts::ProgramLanguage::English:
        column = 2;
        break;
    case texts::ProgramLanguage::Catalan:
        break;
    }
    return row.text(column).isEmpty() ? row.text(0) : row.text(column);
}

// At most this many rows are named in the deletion question; further ones are summed up.
constexpr int kNamedRows = 10;

// Makes a flat list whose header reports clicks but which does not sort by itself: the tabs
// connect the header to sortByColumn. Sections must stay clickable for that, as sectionClicked is
// not sent otherwise. Uniform row heights let Qt lay out long lists without measuring each row, so
// every row must keep the same height.
QTreeWidget *listView(QWidget *parent, const char *name, QAbstractItemView::SelectionMode selection)
{
    auto *list = named(new QTreeWidget(parent), QString::fromLatin1(name));
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(selection);
    list->setUniformRowHeights(true);
    list->header()->setSectionsClickable(true);
    list->header()->setSortIndicatorShown(false);
    return list;
}

void setBold(QWidget *widget)
{
    // A copy is changed and set back, as the widget's own font can only be read here.
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

// Lets the window repaint in the middle of a command. Clicks and keys wait in the queue until
// later, so that no second command can start while rows are being deleted and the row pointers in
// use stay valid.
void processPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The database the thesauri are stored in, not the source of an import, which is
// thesaurus::connOrigen(). The pointer is used unchecked, so the connection must exist before a
// command reaches this.
platform::Database &mainConnection()
{
    return *objecteArrelGlobals()->conn;
}

} // namespace

// Call it before a window is made for the box order to count: buildKeywordTab reads catalanOffered
// once, and a later call does not move the boxes of a window already built.
void frm_Manteniment_Thesaurus::setEnvironment(Environment e)
{
    environment() = std::move(e);
}

// The source connection is kept outside this window and would outlive it. Letting it go here makes
// the next window start without a source, so that its import asks for one first.
frm_Manteniment_Thesaurus::~frm_Manteniment_Thesaurus()
{
    thesaurus::setConnOrigen(nullptr);
}

// The tabs are built first because everything after them uses their widgets. Form_Load comes last,
// as it fills those widgets, and a refusal by the database passes through it out of this
// constructor.
frm_Manteniment_Thesaurus::frm_Manteniment_Thesaurus(QWidget *owner)
    : DialogBase(owner, QStringLiteral("frm_Manteniment_Thesaurus"), dialogs::WindowStyle::Fixed)
    , tabThesaurus(named(new QTabWidget(this), QStringLiteral("tabThesaurus")))
    , txt_Debug(named(new QPlainTextEdit(this), QStringLiteral("txt_Debug")))
    , cmd_Sortir(named(new QPushButton(this), QStringLiteral("cmd_Sortir")))
{
    tabThesaurus->addTab(buildImportTab(), QString());
    tabThesaurus->addTab(buildKeywordTab(), QString());
    txt_Debug->setReadOnly(true);
    txt_Debug->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt_Debug->setFixedHeight(48);
    txt_Debug->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #E0E0E0; color: #0000C0; }"));
    setBold(cmd_Sortir);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(txt_Debug, 1);
    bottom->addWidget(cmd_Sortir, 0, Qt::AlignBottom);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabThesaurus, 1);
    layout->addLayout(bottom);

    connect(cmd_Sortir, &QPushButton::clicked, this, &frm_Manteniment_Thesaurus::cmd_Sortir_Click);
    setLeaveButton(cmd_Sortir);
    setDefaultButton(nullptr);
    // Tells the base class how to treat an unfinished keyword edit: whether something was typed,
    // how to save or drop it, and what to call it in a question.
    holdEdit({.changed =
                  [this] {
                      // The boxes are compared with the copy setKeywordState took when the edit
                      // began. Opening an edit and changing nothing is thus no change, nor is
                      // typing a letter and removing it again.
                      return m_keywordState == KeywordState::Editing && dialogs::formShown(*frm_Alta) != m_keywordAtEdit;
                  },
        .save =
            [this] {
                // A click gives no result, so the state tells it: cmd_Guardar_Keyword_Click leaves
                // Editing only when it gets past its refusals. A missing text, a declined warning
                // or a failed store keeps the state, and this answers false.
                cmd_Guardar_Keyword->click();
                return m_keywordState != KeywordState::Editing;
            },
        .discard = [this] { cmd_Cancel_Keyword_Click(); },
        .name =
            [this] {
                // An existing keyword is named by its stored Catalan text, even when the box has
                // been changed since; a new one by what is typed so far.
                const QTreeWidgetItem *row = modeEdicioKW == 2 ? selectedKeyword() : nullptr;
                return row ? row->text(0) : txt_Nom_Keyword[0]->text();
            }});
    setDesignSize(11400, 8145);
    // The viewport is watched rather than the list, since its width is the one the columns share.
    // Both lists must exist by now, as eventFilter compares against their viewports.
    for (QTreeWidget *list : {listView_Taules, listView_Keywords})
        list->viewport()->installEventFilter(this);
    tabThesaurus->setCurrentIndex(1);
    Form_Load();
}

// Builds the page without a parent; addTab in the constructor takes it over, and with it the
// widgets made here. Captions are left empty until Form_Load.
QWidget *frm_Manteniment_Thesaurus::buildImportTab()
{
    auto *tab = new QWidget;
    cmd_Escollir_BDD = named(new QPushButton(tab), QStringLiteral("cmd_Escollir_BDD"));
    lbl_taules_a_bdd = named(new QLabel(tab), QStringLiteral("lbl_taules_a_bdd"));
    listView_Taules = listView(tab, "listView_Taules", QAbstractItemView::SingleSelection);
    frame_Import_Desti = named(new QGroupBox(tab), QStringLiteral("frame_Import_Desti"));
    op1_Incloure_Existent = named(new QRadioButton(frame_Import_Desti), QStringLiteral("op1_Incloure_Existent"));
    op2_Crear_Nou = named(new QRadioButton(frame_Import_Desti), QStringLiteral("op2_Crear_Nou"));
    op1_Incloure_Existent->setChecked(true);
    frm_Escull_Thesaurus = named(new QGroupBox(frame_Import_Desti), QStringLiteral("frm_Escull_Thesaurus"));
    lbl_escull_thesaurus = named(new QLabel(frm_Escull_Thesaurus), QStringLiteral("lbl_escull_thesaurus"));
    cmb_Thesaurus = named(new QComboBox(frm_Escull_Thesaurus), QStringLiteral("cmb_Thesaurus"));
    auto *counts = new QGridLayout(frm_Escull_Thesaurus);
    counts->addWidget(lbl_escull_thesaurus, 0, 0, 1, 2);
    counts->addWidget(cmb_Thesaurus, 1, 0, 1, 2);
    // Runs one past the five types, so six pairs are made. Grid rows 0 and 1 hold the caption and
    // the combo, which puts index 0 in row 2 and index 5 in row 7.
    for (int i = 0; i <= kTypes; ++i) {
        auto *label = named(new QLabel(frm_Escull_Thesaurus), indexed("lbl_keywords_Count", i));
        auto *box = named(new QLineEdit(QStringLiteral("0"), frm_Escull_Thesaurus), indexed("txt_Keywords_Count", i));
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight);
        box->setMaximumWidth(80);
        setBold(box);
        // The background and the text colour are changed together, so that the figures stay
        // readable in whatever colours the user's system highlights with.
        QPalette colours = box->palette();
        colours.setColor(QPalette::Base, colours.color(QPalette::Highlight));
        colours.setColor(QPalette::Text, colours.color(QPalette::HighlightedText));
        box->setPalette(colours);
        counts->addWidget(label, i + 2, 0);
        counts->addWidget(box, i + 2, 1);
        // The sixth row, of feature entries, is never shown.
        label->setVisible(i < kTypes);
        box->setVisible(i < kTypes);
        // Appended in index order: Form_Load and cmb_Thesaurus_Click rely on the position to match
        // a box to its type.
        lbl_keywords_Count << label;
        txt_Keywords_Count << box;
    }
    // Row 8 is the first below the six pairs; it takes the spare height, so that the rows above
    // stay together at the top.
    counts->setRowStretch(kTypes + 3, 1);

    frm_Nou_Thesaurus = named(new QGroupBox(frame_Import_Desti), QStringLiteral("frm_Nou_Thesaurus"));
    auto *names = new QGridLayout(frm_Nou_Thesaurus);
    for (int i = 0; i < 3; ++i) {
        lbl_Nom_Thesaurus << named(new QLabel(frm_Nou_Thesaurus), indexed("lbl_Nom_Thesaurus", i));
        txt_Nom_Thesaurus << named(new QLineEdit(frm_Nou_Thesaurus), indexed("txt_Nom_Thesaurus", i));
        names->addWidget(lbl_Nom_Thesaurus[i], i, 0);
        names->addWidget(txt_Nom_Thesaurus[i], i, 1);
    }
    names->setRowStretch(3, 1);

    // One page for an existing thesaurus and one for a new one, in the same place. The two radio
    // button handlers switch between them, and both buttons share a parent, which makes them
    // exclude each other.
    m_destinations = new QStackedLayout;
    m_destinations->addWidget(frm_Escull_Thesaurus);
    m_destinations->addWidget(frm_Nou_Thesaurus);
    auto *destination = new QVBoxLayout(frame_Import_Desti);
    destination->addWidget(op1_Incloure_Existent);
    destination->addWidget(op2_Crear_Nou);
    destination->addLayout(m_destinations, 1);

    cmd_Ajuda = named(new QPushButton(tab), QStringLiteral("cmd_Ajuda"));
    cmd_Importar = named(new QPushButton(tab), QStringLiteral("cmd_Importar"));
    setBold(cmd_Ajuda);
    setBold(cmd_Importar);

    auto *left = new QVBoxLayout;
    left->addWidget(cmd_Escollir_BDD, 0, Qt::AlignLeft);
    left->addWidget(lbl_taules_a_bdd);
    left->addWidget(listView_Taules, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(frame_Import_Desti, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmd_Ajuda);
    buttons->addWidget(cmd_Importar);
    right->addLayout(buttons);
    auto *layout = new QHBoxLayout(tab);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);

    connect(cmd_Escollir_BDD, &QPushButton::clicked, this, &frm_Manteniment_Thesaurus::cmd_Escollir_BDD_Click);
    // clicked is not sent by setChecked, so the handlers can check their own button without being
    // called again, and Form_Load can call the first one directly.
    connect(op1_Incloure_Existent, &QRadioButton::clicked, this, [this] { op1_Incloure_Existent_Click(); });
    connect(op2_Crear_Nou, &QRadioButton::clicked, this, [this] { op2_Crear_Nou_Click(); });
    // activated comes from the user's choice, not from setCurrentIndex, so that refilling the
    // combo or setting it to no choice does not count keywords. It is also sent when the same
    // entry is chosen again.
    connect(cmb_Thesaurus, &QComboBox::activated, this, [this] { cmb_Thesaurus_Click(); });
    connect(cmd_Importar, &QPushButton::clicked, this, &frm_Manteniment_Thesaurus::cmd_Importar_Click);
    connect(cmd_Ajuda, &QPushButton::clicked, this, &frm_Manteniment_Thesaurus::cmd_Ajuda_Click);
    connect(listView_Taules->header(), &QHeaderView::sectionClicked, this,
        [this](int column) { sortByColumn(*listView_Taules, column); });
    return tab;
}

// Builds the keyword page. The three name boxes keep the order Catalan, Spanish, English in
// txt_Nom_Keyword wherever they are placed, and that order matches the list's columns 0 to 2.
QWidget *frm_Manteniment_Thesaurus::buildKeywordTab()
{
    auto *tab = new QWidget;
    lbl_Manteniment_KW_Thesaurus = named(new QLabel(tab), QStringLiteral("lbl_Manteniment_KW_Thesaurus"));
    cmb_Manteniment_KW_Thesaurus = named(new QComboBox(tab), QStringLiteral("cmb_Manteniment_KW_Thesaurus"));
    lbl_Manteniment_KW_Tipus = named(new QLabel(tab), QStringLiteral("lbl_Manteniment_KW_Tipus"));
    cmb_Manteniment_KW_Tipus = named(new QComboBox(tab), QStringLiteral("cmb_Manteniment_KW_Tipus"));
    cmd_Actualitzar_Llistat_KW = named(new QPushButton(tab), QStringLiteral("cmd_Actualitzar_Llistat_KW"));
    cmd_BorrarTesurus = named(new QPushButton(tab), QStringLiteral("cmd_BorrarTesurus"));
    listView_Keywords = listView(tab, "listView_Keywords", QAbstractItemView::ExtendedSelection);
    cmd_Alta = named(new QPushButton(tab), QStringLiteral("cmd_Alta"));
    cmd_Borrar = named(new QPushButton(tab), QStringLiteral("cmd_Borrar"));
    cmd_Editar = named(new QPushButton(tab), QStringLiteral("cmd_Editar"));
    frm_Alta = named(new QGroupBox(tab), QStringLiteral("frm_Alta"));
    // Save and Cancel take their captions from texts of other windows, here and not in Form_Load's
    // table of captions.
    cmd_Guardar_Keyword
        = named(new QPushButton(uiText("frm_Language.cmd_ok"), frm_Alta), QStringLiteral("cmd_Guardar_Keyword"));
    cmd_Cancel_Keyword
        = named(new QPushButton(uiText("frm_ExportacioXML.bCancel"), frm_Alta), QStringLiteral("cmd_Cancel_Keyword"));
    // With this policy the combo's width follows the 28 characters and not its entries, so a long
    // thesaurus name cannot widen the fixed window.
    cmb_Manteniment_KW_Thesaurus->setMinimumContentsLength(28);
    cmb_Manteniment_KW_Thesaurus->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    // Catalan, Spanish, English from the top; Spanish, English, Catalan when Catalan is not offered.
    const QList<int> rowOf = environment().catalanOffered ? QList<int> {0, 1, 2} : QList<int> {2, 0, 1};
    auto *edit = new QGridLayout(frm_Alta);
    // Each name takes two grid rows, its label above its box. Without Catalan on offer, index 0
    // goes to rows 4 and 5, Spanish to 0 and 1, English to 2 and 3. The Catalan box is still there
    // and must still be filled before a save.
    for (int i = 0; i < 3; ++i) {
        lbl_Nom_Keyword << named(new QLabel(frm_Alta), indexed("lbl_Nom_Keyword", i));
        auto *box = named(new QLineEdit(frm_Alta), indexed("txt_Nom_Keyword", i));
        dialogs::limitLineField(*box);
        txt_Nom_Keyword << box;
        edit->addWidget(lbl_Nom_Keyword[i], rowOf[i] * 2, 0, 1, 2);
        edit->addWidget(box, rowOf[i] * 2 + 1, 0, 1, 2);
    }
    // The names end at row 5; the empty row 6 takes the spare height and pushes the two buttons in
    // row 7 to the bottom.
    edit->setRowStretch(6, 1);
    edit->addWidget(cmd_Guardar_Keyword, 7, 0);
    edit->addWidget(cmd_Cancel_Keyword, 7, 1);

    auto *choice = new QGridLayout;
    choice->addWidget(lbl_Manteniment_KW_Thesaurus, 0, 0);
    choice->addWidget(cmb_Manteniment_KW_Thesaurus, 0, 1);
    choice->addWidget(cmd_Actualitzar_Llistat_KW, 0, 2);
    choice->addWidget(lbl_Manteniment_KW_Tipus, 1, 0);
    choice->addWidget(cmb_Manteniment_KW_Tipus, 1, 1);
    choice->addWidget(cmd_BorrarTesurus, 1, 2);
    choice->setColumnStretch(1, 1);

    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(cmd_Alta);
    listButtons->addWidget(cmd_Borrar);
    listButtons->addWidget(cmd_Editar);
    listButtons->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(listView_Keywords, 1);
    left->addLayout(listButtons);
    auto *frame = new QHBoxLayout;
    frame->addLayout(left, 3);
    frame->addWidget(frm_Alta, 2);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(choice);
    layout->addLayout(frame, 1);

    connect(cmb_Manteniment_KW_Thesaurus, &QComboBox::activated, this, [this] { cmb_Manteniment_KW_Click(); });
    connect(cmb_Manteniment_KW_Tipus, &QComboBox::activated, this, [this] { cmb_Manteniment_KW_Click(); });
    connect(cmd_Actualitzar_Llistat_KW, &QPushButton::clicked, this,
        &frm_Manteniment_Thesaurus::cmd_Actualitzar_Llistat_KW_Click);
    // The row highlighted, by the mouse or the keyboard, is the row the boxes show.
    connect(listView_Keywords, &QTreeWidget::itemClicked, this, [this] { listView_Keywords_Click(); });
    // The arrow keys move the current row without a click, and this follows them. One action may
    // reach the handler through several of these signals; that does no harm, as it works
    // everything out anew from the list.
    connect(listView_Keywords->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this] { listView_Keywords_Click(); });
    // The selection can change while the current row stays, as when Ctrl+Space takes that row out
    // of it. Edit and Delete would otherwise stay enabled with nothing chosen.
    connect(listView_Keywords->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { listView_Keywords_Click(); });
    connect(listView_Keywords->header(), &QHeaderView::sectionClicked, this,
        [this](int column) { sortByColumn(*listView_Keywords, column); });
    connect(cmd_Alta, &QPushButton::clicked, this, &frm_Manteniment_Thesaurus::cmd_Alta_Click);
    connect(cmd_Editar, &QPushButton::clicked, this, &frm_Manteniment_Thesaurus::cmd_Editar_Click);
    connect(cmd_Guardar_Keyword, &QPushButton::clicked, this, &frm_Manteniment_Thesaurus::cmd_Guardar_Keyword_Click);
    connect(cmd_Cancel_Keyword, &QPushButton::clicked, this, &frm_Manteniment_Thesaurus::cmd_Cancel_Keyword_Click);
    connect(cmd_Borrar, &QPushButton::clicked, this, &frm_Manteniment_Thesaurus::cmd_Borrar_Click);
    connect(cmd_BorrarTesurus, &QPushButton::clicked, this, &frm_Manteniment_Thesaurus::cmd_BorrarTesurus_Click);
    return tab;
}

// Sets the captions, then the language, then the combos and lists, and leaves the keyword tab in
// Idle. Errors other than a refusal by the database are logged, and the window opens with what was
// filled so far.
void frm_Manteniment_Thesaurus::Form_Load()
{
    try {
        // The text is a menu's, where & marks the access key; a window title would show the
        // character.
        setWindowTitle(uiText("mdiMain.mnu_manteniment_Kw").remove(QLatin1Char('&')));
        tabThesaurus->setTabText(0, uiText("frm_Manteniment_Thesaurus.tab1"));
        tabThesaurus->setTabText(1, uiText("frm_Manteniment_Thesaurus.tab2"));
        applyCaptions({{cmd_Escollir_BDD, QStringLiteral("frm_Manteniment_Thesaurus.cmd_Escollir_BDD")},
            {lbl_taules_a_bdd, QStringLiteral("frm_Manteniment_Thesaurus.lbl_taules_a_bdd")},
            {op1_Incloure_Existent, QStringLiteral("frm_Manteniment_Thesaurus.op1_Incloure_Existent")},
            {op2_Crear_Nou, QStringLiteral("frm_Manteniment_Thesaurus.op2_Crear_Nou")},
            {lbl_escull_thesaurus, QStringLiteral("frm_Manteniment_Thesaurus.lbl_escull_thesaurus")},
            {frm_Nou_Thesaurus, QStringLiteral("frm_Manteniment_Thesaurus.frame_Nou_Thesaurus")},
            {cmd_Ajuda, QStringLiteral("frm_Manteniment_Thesaurus.cmd_Ajuda")},
            {cmd_Importar, QStringLiteral("frm_Manteniment_Thesaurus.cmd_Importar")},
            {cmd_Sortir, QStringLiteral("frm_Manteniment_Thesaurus.cmd_Sortir")},
            {lbl_Manteniment_KW_Thesaurus, QStringLiteral("frm_Manteniment_Thesaurus.lbl_Manteniment_KW_Thesaurus")},
            {lbl_Manteniment_KW_Tipus, QStringLiteral("frm_Manteniment_Thesaurus.lbl_Manteniment_KW_Tipus")},
            {cmd_Actualitzar_Llistat_KW, QStringLiteral("frm_Manteniment_Thesaurus.cmd_Actualitzar_Llistat_KW")},
            {cmd_BorrarTesurus, QStringLiteral("frm_Manteniment_Thesaurus.cmd_BorrarThesaurus")},
            {frm_Alta, QStringLiteral("frm_Manteniment_Thesaurus.frm_Alta")},
            {cmd_Alta, QStringLiteral("frm_Manteniment_Thesaurus.cmd_Alta")},
            {cmd_Borrar, QStringLiteral("frm_Manteniment_Thesaurus.cmd_Borrar")},
            {cmd_Editar, QStringLiteral("frm_Manteniment_Thesaurus.cmd_Editar")}});
        frame_Import_Desti->setTitle(uiText("frm_Manteniment_Thesaurus.frame_Import_Desti"));
        const char *names[] = {"frm_Manteniment_Thesaurus.Catala", "frm_Manteniment_Thesaurus.Espanyol",
            "frm_Manteniment_Thesaurus.English"};
        for (int i = 0; i < 3; ++i) {
            lbl_Nom_Thesaurus[i]->setText(uiText(names[i]));
            lbl_Nom_Keyword[i]->setText(uiText(names[i]));
        }
        // Upper case is needed both for the comparisons below and for assignaIdioma.
        const QString langid = uiText("LANGID").toUpper();
        const isoCodeList &types = *objecteArrelGlobals()->keywordTypeCode;
        for (int i = 0; i < kTypes; ++i) {
            // Index 0 asks for type 1, index 4 for type 5. A type missing from the list comes back
            // null and leaves its label without a name. In a language other than CA and EN the
            // Spanish name is taken.
            const CodeElementPtr type = types.getbyId(i + 1);
            const QString name = !type          ? QString()
                : langid == QLatin1String("CA") ? type->name_ca
                : langid == QLatin1String("EN") ? type->name
                                                : type->name_sp;
            lbl_keywords_Count[i]->setText(
                uiText("frm_Manteniment_Thesaurus.lbl_keywords_Count") + QLatin1Char(' ') + name);
        }
        lbl_keywords_Count[kTypes]->setText(uiText("frm_Manteniment_Thesaurus.features"));
        op1_Incloure_Existent_Click();
        // Comes before the combos and lists are filled, since those calls are given no language of
        // their own.
        assignaIdioma(langid);
        reloadThesaurusCombos();
        {
            // The type starts with no choice: index -1 is what refresh() and cmd_Alta_Click take
            // as not chosen. The signals are held back while the entries go in.
            const QSignalBlocker blocker(cmb_Manteniment_KW_Tipus);
            thesaurus::CarregarComboCodelist(*cmb_Manteniment_KW_Tipus, types);
            cmb_Manteniment_KW_Tipus->setCurrentIndex(-1);
        }
        thesaurus::CarregarLlistatKeywords(*listView_Keywords, 0, 1);
        thesaurus::PrepararLlistaTaules(*listView_Taules);
        // Idle keeps Add, Edit and Delete off until refresh() has set thesaurusActual and
        // tipusActual.
        setKeywordState(KeywordState::Idle);
    } catch (const std::exception &e) {
        // A window whose thesauri could not be read does not open on empty lists: the refusal
        // leaves the constructor, for the command that opens the window to tell in its words.
        if (isDatabaseRefusal(e))
            throw;
        logTrappedError(QStringLiteral("frm_Manteniment_Thesaurus.Form_Load()"));
    } catch (...) {
        logTrappedError(QStringLiteral("frm_Manteniment_Thesaurus.Form_Load()"));
    }
}

// Divides each list's width by fixed shares. At 500 pixels the table list gets 300, 90 and 95, the
// keyword list 165 three times. The shares add up to less than 1, so that the columns fit without
// a horizontal scroll bar; keep it so when changing one.
void frm_Manteniment_Thesaurus::sizeColumns()
{
    const struct {
        QTreeWidget *list;
        QList<double> shares;
    } lists[] = {{listView_Taules, {0.6, 0.18, 0.19}}, {listView_Keywords, {0.33, 0.33, 0.33}}};
    for (const auto &[list, shares] : lists) {
        const int width = list->viewport()->width();
        for (int c = 0; c < shares.size(); ++c)
            list->setColumnWidth(c, int(width * shares[c]));
    }
}

bool frm_Manteniment_Thesaurus::eventFilter(QObject *watched, QEvent *event)
{
    // A tab's list is laid out first when its tab is shown, after the window was.
    if (event->type() == QEvent::Resize
        && (watched == listView_Taules->viewport() || watched == listView_Keywords->viewport()))
        sizeColumns();
    // The event is only looked at and still reaches the list. A vertical scroll bar that comes or
    // goes also changes the viewport's width, and so the columns follow it too.
    return DialogBase::eventFilter(watched, event);
}

void frm_Manteniment_Thesaurus::activated()
{
    // The lists have their width only once the window is laid out.
    sizeColumns();
}

// Turns the interface language into an ID of the language list: ES is 2, EN is 3, anything else 1.
// The comparison is exact, so the caller passes upper case. When that language is missing the
// entry with ID 3 is taken instead, and if that is missing too, null is handed on.
void frm_Manteniment_Thesaurus::assignaIdioma(const QString &langid)
{
    const qint64 id = langid == QLatin1String("ES") ? 2 : langid == QLatin1String("EN") ? 3 : 1;
    const isoCodeList &languages = *objecteArrelGlobals()->languageCode;
    CodeElementPtr element = languages.getbyId(id);
    if (!element)
        element = languages.getbyId(3);
    thesaurus::EstablirIdiomaThesaurus(element);
}

// Reads the thesauri again into both combos and leaves both without a choice. Their entries
// differ: cmb_Thesaurus carries keys that idOfKey reads, the keyword tab's combo carries plain
// numbers. The keyword list and its state are not touched, so a list may stay on show while no
// thesaurus is chosen.
void frm_Manteniment_Thesaurus::reloadThesaurusCombos()
{
    for (QComboBox *combo : {cmb_Manteniment_KW_Thesaurus, cmb_Thesaurus}) {
        const QSignalBlocker blocker(combo);
        if (combo == cmb_Thesaurus)
            thesaurus::CarregarImageComboThesaurus(*combo);
        else
            thesaurus::CarregarComboThesaurus(*combo);
        combo->setCurrentIndex(-1);
    }
}

// The one place that changes m_keywordState, together with the controls that depend on it. While
// editing, the combos, the list, Refresh and the thesaurus deletion are disabled, so that the row
// edited and the thesaurus and type to store under cannot change before the edit ends.
void frm_Manteniment_Thesaurus::setKeywordState(KeywordState state)
{
    const bool editing = state == KeywordState::Editing;
    frm_Alta->setEnabled(editing);
    for (QWidget *each : {static_cast<QWidget *>(cmd_Guardar_Keyword), static_cast<QWidget *>(cmd_Cancel_Keyword)})
        each->setEnabled(editing);
    for (int i = 0; i < 3; ++i) {
        lbl_Nom_Keyword[i]->setEnabled(editing);
        txt_Nom_Keyword[i]->setEnabled(editing);
    }
    for (QWidget *each :
        {static_cast<QWidget *>(cmb_Manteniment_KW_Thesaurus), static_cast<QWidget *>(cmb_Manteniment_KW_Tipus),
            static_cast<QWidget *>(listView_Keywords), static_cast<QWidget *>(cmd_Actualitzar_Llistat_KW),
            static_cast<QWidget *>(cmd_BorrarTesurus)})
        each->setEnabled(!editing);
    m_keywordState = state;
    // Taken as the boxes stand now, so they must be filled or emptied before Editing is entered.
    // Filling them later would look like something the user typed.
    m_keywordAtEdit = editing ? dialogs::formShown(*frm_Alta) : QStringList();
    enableKeywordCommands();
}

// Add needs a list of real keywords, even an empty one; Edit and Delete also need a chosen row. It
// must run after a change of state and after a change of selection, as both count here.
void frm_Manteniment_Thesaurus::enableKeywordCommands()
{
    // The feature entries listed for type 0 are no keywords: they are only shown.
    const bool keywordsListed = m_keywordState == KeywordState::Browsing && tipusActual != 0;
    const bool chosen = keywordsListed && selectedKeyword();
    cmd_Alta->setEnabled(keywordsListed);
    cmd_Editar->setEnabled(chosen);
    cmd_Borrar->setEnabled(chosen);
}

// Sorts upwards by the clicked column; a second click does not reverse it. Rows that compare equal
// keep their order, so clicking Spanish and then Catalan leaves equal Catalan names sorted by
// Spanish. The order lasts until the list is filled again.
void frm_Manteniment_Thesaurus::sortByColumn(QTreeWidget &list, int column)
{
    QList<QTreeWidgetItem *> items;
    // Rows taken out belong to nobody until they are added back below, and they lose their
    // selection on the way.
    while (list.topLevelItemCount() > 0)
        items << list.takeTopLevelItem(0);
    std::stable_sort(items.begin(), items.end(), [column](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        return platform::compareNames(a->text(column), b->text(column)) < 0;
    });
    list.addTopLevelItems(items);
}

// Connects to a source database and lists its tables. A cancelled reading, or a refusal that
// leaves the former source connected, keeps the list as it was. After another refusal the list is
// filled again for whatever source is left, and then the reason is shown.
void frm_Manteniment_Thesaurus::cmd_Escollir_BDD_Click()
{
    trapErrors("frm_Manteniment_Thesaurus.cmd_Escollir_BDD_Click()", [&] {
        const QString file = platform::dialogs().openFile(uiText("frm_Manteniment_Thesaurus.dialegEscullBDD"),
            platform::programFolder(),
            messageText("filtre.bddTesaurus") + QStringLiteral(";;") + uiText("mdiMain.filtreTotsElsFitxers"));
        activated();
        if (file.isEmpty())
            return;
        QString failure;
        // Held so that the connection before the attempt can be compared with the one after it;
        // the shared pointer keeps the former one alive meanwhile, so its address cannot be reused
        // by a new one.
        const std::shared_ptr<platform::Database> before = thesaurus::connOrigen();
        try {
            // The wait for the source is this window's own.
            const platform::SourceReadingAsker asker(this);
            failure = thesaurus::ConnectarBDDThesaurus(file);
        } catch (const platform::RuntimeError &e) {
            // A reading the user cancelled leaves the window as it was.
            if (e.number() == platform::ErrorNumber::SourceReaderCancelled)
                return;
            // Other errors go on to trapErrors.
            throw;
        }
        // So does a refusal that kept the source chosen before: its tables stay listed, the one
        // selected with them.
        if (!failure.isEmpty() && before && thesaurus::connOrigen() == before) {
            box(failure, MessageIcon::Warning);
            return;
        }
        {
            // The block ends the wait cursor before a message is shown.
            const platform::WaitCursor wait;
            thesaurus::CarregarTaules(*listView_Taules);
        }
        if (!failure.isEmpty()) {
            box(failure, MessageIcon::Warning);
            return;
        }
        listView_Taules->setFocus();
    });
}

void frm_Manteniment_Thesaurus::op1_Incloure_Existent_Click()
{
    op1_Incloure_Existent->setChecked(true);
    // The stack places and shows only its current page: a page shown by hand gets no place.
    m_destinations->setCurrentWidget(frm_Escull_Thesaurus);
    processPendingEvents();
}

void frm_Manteniment_Thesaurus::op2_Crear_Nou_Click()
{
    op2_Crear_Nou->setChecked(true);
    m_destinations->setCurrentWidget(frm_Nou_Thesaurus);
    txt_Nom_Thesaurus[0]->setFocus();
    processPendingEvents();
}

void frm_Manteniment_Thesaurus::cmb_Thesaurus_Click()
{
    trapErrors("frm_Manteniment_Thesaurus.cmb_Thesaurus_Click()", [&] {
        if (cmb_Thesaurus->currentIndex() < 0)
            return;
        // The hidden sixth box is left out. The shorter list holds the same widgets, so the counts
        // appear in the boxes on the page.
        thesaurus::CarregarDescripcioThesaurus(
            txt_Keywords_Count.mid(0, kTypes), idOfKey(cmb_Thesaurus->currentData().toString()));
    });
}

// Checks the source, the table, the destination and the table's validity before it asks; each
// refusal puts the focus where the user can go on, or at least on the list concerned. Then it
// imports into the chosen thesaurus, or makes a new one and imports into that.
void frm_Manteniment_Thesaurus::cmd_Importar_Click()
{
    if (refusedAsReadOnly(this, "frm_Manteniment_Thesaurus.cmd_Importar_Click()"))
        return;
    guardedWrite(this, "frm_Manteniment_Thesaurus.cmd_Importar_Click()", [&] {
        const std::shared_ptr<platform::Database> source = thesaurus::connOrigen();
        if (!source || !source->isOpen()) {
            popup(uiText("frm_Manteniment_Thesaurus.PrimerConnecta"), 2, 2);
            cmd_Escollir_BDD->setFocus();
            return;
        }
        const QList<QTreeWidgetItem *> tables = listView_Taules->selectedItems();
        if (tables.isEmpty()) {
            popup(uiText("frm_Manteniment_Thesaurus.EscullTaula"), 2, 2);
            listView_Taules->setFocus();
            return;
        }
        const bool existing = op1_Incloure_Existent->isChecked();
        if (existing && cmb_Thesaurus->currentIndex() < 0) {
            popup(uiText("frm_Manteniment_Thesaurus.EscullDesti"), 2, 2);
            cmb_Thesaurus->setFocus();
            return;
        }
        // The validity the list was filled with, not the words it shows.
        if (!tables.first()->data(2, Qt::UserRole).toBool()) {
            popup(uiText("frm_Manteniment_Thesaurus.TaulaNoValida"), 2, 2);
            listView_Taules->setFocus();
            return;
        }
        const QString table = tables.first()->text(0);
        // The answer preset is No, so that a hasty Enter imports nothing.
        if (box(uiText("frm_Manteniment_Thesaurus.ConfirmarImportacio") + QLatin1Char(' ') + table
                    + QStringLiteral(" ?"),
                MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::No)
            != MessageAnswer::Yes)
            return;
        const platform::WaitCursor wait;
        if (existing) {
            importInto(idOfKey(cmb_Thesaurus->currentData().toString()));
            return;
        }
        // All three names are required for a new thesaurus. This is checked after the
        // confirmation, before anything is written.
        if (txt_Nom_Thesaurus[0]->text().isEmpty() || txt_Nom_Thesaurus[1]->text().isEmpty()
            || txt_Nom_Thesaurus[2]->text().isEmpty()) {
            popup(uiText("frm_Manteniment_Thesaurus.tresObligatoris"), 2, 2);
            txt_Nom_Thesaurus[0]->setFocus();
            reloadThesaurusCombos();
            return;
        }
        // The new thesaurus and its keywords are stored together or not at all; what went wrong is
        // told once the transaction is over.
        bool created = false;
        // Both results are kept outside the block, whose end closes the transaction: a message box
        // inside it would hold the transaction open for as long as the user lets it wait.
        bool imported = false;
        {
            platform::Transaction transaction(mainConnection());
            const qint64 citation = thesaurus::CrearCitacioThesaurus(
                txt_Nom_Thesaurus[0]->text(), txt_Nom_Thesaurus[1]->text(), txt_Nom_Thesaurus[2]->text());
            // An ID below 1 means that no citation was made, and the import is then not tried.
            // When the import fails the commit is skipped, so the new thesaurus goes as well.
            created = citation >= 1;
            imported = created && thesaurus::ExecutarImportacio(table, citation);
            if (imported)
                transaction.commit();
        }
        if (!created) {
            box(uiText("frm_Manteniment_Thesaurus.errorCreantCitation"), MessageIcon::Warning);
            reloadThesaurusCombos();
            return;
        }
        // Shown after a failed import too, before its message; the text comes from the import that
        // has just run.
        txt_Debug->setPlainText(thesaurus::textDuplicats());
        if (!imported) {
            box(uiText("frm_Manteniment_Thesaurus.errorImportant"), MessageIcon::Warning);
            return;
        }
        // Offers the new thesaurus in both combos, which also clears what was chosen in them.
        reloadThesaurusCombos();
    });
}

// Imports the selected table into an existing thesaurus, wholly or not at all. A table must be
// selected, as the first one is taken unchecked; cmd_Importar_Click has made sure of that. The
// combos are not read again, since no thesaurus was added, and the destination stays chosen.
void frm_Manteniment_Thesaurus::importInto(qint64 desti)
{
    bool imported = false;
    {
        platform::Transaction transaction(mainConnection());
        imported = thesaurus::ExecutarImportacio(listView_Taules->selectedItems().first()->text(0), desti);
        if (imported)
            transaction.commit();
    }
    txt_Debug->setPlainText(thesaurus::textDuplicats());
    if (!imported)
        box(uiText("frm_Manteniment_Thesaurus.errorImportant"), MessageIcon::Warning);
}

void frm_Manteniment_Thesaurus::cmd_Ajuda_Click()
{
    trapErrors("frm_Manteniment_Thesaurus.cmd_Ajuda_Click()", [&] {
        // Without a help command set through setEnvironment the button does nothing.
        if (environment().showHelp)
            environment().showHelp(QStringLiteral("html/tesaurus.htm"));
    });
}

// The window stays open when editSettled answers false, so a keyword being edited is dealt with
// before leaving.
void frm_Manteniment_Thesaurus::cmd_Sortir_Click()
{
    if (editSettled())
        done(QDialog::Accepted);
}

// Empties the list and goes to Idle, which turns Add, Edit and Delete off. thesaurusActual and
// tipusActual still hold the former choice, so nothing may be stored until refresh() sets them
// again.
void frm_Manteniment_Thesaurus::cmb_Manteniment_KW_Click()
{
    // What Alta and Guardar store under is what the list shows: after a change, refresh first.
    while (listView_Keywords->topLevelItemCount() > 0)
        delete listView_Keywords->takeTopLevelItem(0);
    setKeywordState(KeywordState::Idle);
}

// Fills the list for the chosen thesaurus and type and enters Browsing. It answers false, with the
// list untouched, when either combo has no choice. An empty result still counts as success and as
// Browsing, so that the first keyword of a type can be added. The former rows are gone afterwards:
// no pointer to one may be kept across this call.
bool frm_Manteniment_Thesaurus::refresh()
{
    if (cmb_Manteniment_KW_Thesaurus->currentIndex() < 0 || cmb_Manteniment_KW_Tipus->currentIndex() < 0) {
        popup(uiText("frm_Manteniment_Thesaurus.escullCombos"), 2, 2);
        return false;
    }
    const qint64 citation = cmb_Manteniment_KW_Thesaurus->currentData().toLongLong();
    const qint16 type = qint16(cmb_Manteniment_KW_Tipus->currentData().toInt());
    {
        const platform::WaitCursor wait;
        thesaurus::CarregarLlistatKeywords(*listView_Keywords, citation, type);
    }
    // Set once the list has been filled, so that they name what it shows. Saving and deleting use
    // these and not the combos.
    tipusActual = type;
    thesaurusActual = citation;
    emptyKeywordBoxes();
    setKeywordState(KeywordState::Browsing);
    if (listView_Keywords->topLevelItemCount() > 0) {
        listView_Keywords->setFocus();
        // Called directly because filling the list need not change the current row, and the boxes
        // and buttons must match it in either case.
        listView_Keywords_Click();
    } else {
        popup(uiText("frm_Manteniment_Thesaurus.capTrobat"), 2, 2);
    }
    return true;
}

void frm_Manteniment_Thesaurus::cmd_Actualitzar_Llistat_KW_Click()
{
    trapErrors("frm_Manteniment_Thesaurus.cmd_Actualitzar_Llistat_KW_Click()", [&] { refresh(); });
}

// The single row that Edit and the boxes work with, though several may be selected; Delete goes
// through all selected rows itself. Null when none is selected.
QTreeWidgetItem *frm_Manteniment_Thesaurus::selectedKeyword() const
{
    // The highlighted row when it is selected, else the first selected one.
    if (const QModelIndex chosen = platform::chosenIndex(*listView_Keywords); chosen.isValid())
        return listView_Keywords->currentItem();
    for (int i = 0; i < listView_Keywords->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem *item = listView_Keywords->topLevelItem(i); item->isSelected())
            return item;
    }
    return nullptr;
}

void frm_Manteniment_Thesaurus::emptyKeywordBoxes()
{
    for (QLineEdit *box : txt_Nom_Keyword)
        box->clear();
}

void frm_Manteniment_Thesaurus::showRowTexts()
{
    // With no row chosen the boxes show nothing: never a row no longer chosen.
    const QTreeWidgetItem *row = selectedKeyword();
    for (int i = 0; i < 3; ++i)
        txt_Nom_Keyword[i]->setText(row ? row->text(i) : QString());
}

void frm_Manteniment_Thesaurus::listView_Keywords_Click()
{
    // The boxes being edited keep what is typed.
    if (!cmd_Guardar_Keyword->isEnabled())
        showRowTexts();
    // Needed after a change of selection even if the boxes stay as they are.
    enableKeywordCommands();
}

// Makes the row the only selected one and brings it into view. Null is accepted and changes
// nothing, so callers can pass the result of a search that found no row.
void frm_Manteniment_Thesaurus::highlightKeyword(QTreeWidgetItem *row)
{
    if (!row)
        return;
    listView_Keywords->setCurrentItem(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    listView_Keywords->scrollToItem(row);
    // A row that was already current and selected sends no signal, so the boxes are filled here as
    // well.
    showRowTexts();
}

void frm_Manteniment_Thesaurus::cmd_Alta_Click()
{
    // Add can be enabled with no choice in the combo: an import into a new thesaurus reads the
    // combos again but leaves the keyword list in Browsing.
    if (cmb_Manteniment_KW_Thesaurus->currentIndex() < 0 || cmb_Manteniment_KW_Tipus->currentIndex() < 0) {
        popup(uiText("frm_Manteniment_Thesaurus.escullCombos"), 2, 2);
        return;
    }
    // 1 stands for a new keyword, 2 for a change to the selected one; cmd_Guardar_Keyword_Click
    // chooses between storing and updating by it. The boxes are emptied before Editing is entered,
    // so that the copy taken there is of empty boxes.
    modeEdicioKW = 1;
    emptyKeywordBoxes();
    setKeywordState(KeywordState::Editing);
}

void frm_Manteniment_Thesaurus::cmd_Editar_Click()
{
    if (!selectedKeyword()) {
        popup(uiText("frm_Manteniment_Thesaurus.escullKeyword"), 2, 2);
        return;
    }
    modeEdicioKW = 2;
    // The boxes must show the row before the state changes, as that is when their starting texts
    // are recorded.
    showRowTexts();
    setKeywordState(KeywordState::Editing);
}

// Stores the new or changed keyword, then reads the list again and highlights it. Each early
// return leaves the state at Editing, and the save step given to holdEdit reads that as not saved.
void frm_Manteniment_Thesaurus::cmd_Guardar_Keyword_Click()
{
    if (refusedAsReadOnly(this, "frm_Manteniment_Thesaurus.cmd_Guardar_Keyword_Click()"))
        return;
    guardedWrite(this, "frm_Manteniment_Thesaurus.cmd_Guardar_Keyword_Click()", [&] {
        // Copied now because refresh() empties the boxes, and the texts are needed afterwards to
        // find a new keyword.
        const QString ca = txt_Nom_Keyword[0]->text();
        const QString es = txt_Nom_Keyword[1]->text();
        const QString en = txt_Nom_Keyword[2]->text();
        if (ca.isEmpty() || es.isEmpty() || en.isEmpty()) {
            popup(uiText("frm_Manteniment_Thesaurus.tresObligatoris"), 2, 2);
            return;
        }
        // A keyword that could not be stored stays in the boxes, to be saved again or cancelled.
        // A stored one is highlighted and shown once the list is read again.
        QString savedKey;
        if (modeEdicioKW == 1) {
            if (!thesaurus::bddInsert(thesaurusActual, ca, es, en, tipusActual)) {
                box(uiText("MB067"), MessageIcon::Warning);
                return;
            }
        } else if (const QTreeWidgetItem *row = selectedKeyword()) {
            // The key is kept rather than the row, which refresh() destroys. It stays empty for a
            // new keyword, and the search below tells the two cases apart by that.
            savedKey = row->data(0, Qt::UserRole).toString();
            const qint64 id = idOfKey(savedKey);
            // A save declined here is a Cancel of the save alone: the edit goes on with the text
            // as typed, and a leaving that asked for the save stays.
            if (thesaurus::KeywordUtilitzat(id, tipusActual)
                && box(uiText("frm_Manteniment_Thesaurus.AdvertirUtilitzat"), MessageIcon::Warning,
                       MessageButtons::YesNo, MessageAnswer::No)
                    != MessageAnswer::Yes)
                return;
            if (!thesaurus::bddUpdate(id, ca, es, en, tipusActual)) {
                box(uiText("MB089"), MessageIcon::Warning);
                return;
            }
        }
        // Must come before refresh(): while Save is enabled listView_Keywords_Click leaves the
        // boxes alone, and they would not follow the new list.
        setKeywordState(KeywordState::Browsing);
        refresh();
        QTreeWidgetItem *saved = nullptr;
        // Runs to the end without stopping at a match: if rows 3 and 9 both have the three texts
        // just added, row 9 is the new one. A changed keyword is found by its key, so its texts do
        // not matter.
        for (int i = 0; i < listView_Keywords->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = listView_Keywords->topLevelItem(i);
            // A new keyword is the last row with its texts (the list is in the order of storing).
            if (savedKey.isEmpty() ? row->text(0) == ca && row->text(1) == es && row->text(2) == en
                                   : row->data(0, Qt::UserRole).toString() == savedKey)
                saved = row;
        }
        highlightKeyword(saved);
        listView_Keywords->setFocus();
    });
}

// Escape during an edit ends the edit and not the window; the return keeps it from the base class.
// editSettled may already have saved or dropped the typed text, so Cancel is pressed only if the
// edit is still open, as when nothing was typed.
void frm_Manteniment_Thesaurus::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && cmd_Cancel_Keyword->isEnabled()) {
        event->accept();
        // A typed change is saved, dropped or kept as the user answers.
        if (editSettled() && m_keywordState == KeywordState::Editing)
            cmd_Cancel_Keyword->click();
        return;
    }
    DialogBase::keyPressEvent(event);
}

// Drops the typed texts and shows the selected row again, or empty boxes when there is none; after
// Add this brings back the row chosen before it.
void frm_Manteniment_Thesaurus::cmd_Cancel_Keyword_Click()
{
    emptyKeywordBoxes();
    showRowTexts();
    setKeywordState(KeywordState::Browsing);
    // Only after the change of state, which enables the list: a disabled widget does not take the
    // focus.
    listView_Keywords->setFocus();
}

// Sorts the selected rows into those in use and those that can go, refuses the former, asks about
// the rest and deletes them in one transaction. A row refused by bddDelete does not stop the
// others, but an exception leaves before the commit and nothing is deleted.
void frm_Manteniment_Thesaurus::cmd_Borrar_Click()
{
    if (refusedAsReadOnly(this, "frm_Manteniment_Thesaurus.cmd_Borrar_Click()"))
        return;
    guardedWrite(this, "frm_Manteniment_Thesaurus.cmd_Borrar_Click()", [&] {
        if (!selectedKeyword()) {
            popup(uiText("frm_Manteniment_Thesaurus.escullKeyword"), 2, 2);
            return;
        }
        // The rows the open editor's record or stored metasets use are refused in one box before
        // anything is asked, naming them in the interface language; the question names the rest.
        // One taken into use while the question waits is kept, and listed after the deletion.
        QStringList held;
        QStringList used;
        QList<const QTreeWidgetItem *> deletable;
        // The place of the first selected row, also when that row is refused. It decides what is
        // highlighted once the list has been read again.
        int firstPlace = -1;
        for (int i = 0; i < listView_Keywords->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = listView_Keywords->topLevelItem(i);
            if (!row->isSelected())
                continue;
            if (firstPlace < 0)
                firstPlace = i;
            // The open editor is asked first, so a keyword used both there and in stored records
            // is named once, with the editor as the reason.
            const qint64 id = idOfKey(row->data(0, Qt::UserRole).toString());
            if (thesaurus::KeywordUsatAlEditor(id))
                held << interfaceName(*row);
            else if (thesaurus::KeywordUtilitzat(id, tipusActual))
                used << interfaceName(*row);
            else
                deletable << row;
        }
        QStringList refusals;
        if (!held.isEmpty())
            refusals << namedRefusal("llista.usatAlEditor", "llista.usatsAlEditor", held);
        if (!used.isEmpty())
            refusals << namedRefusal("llista.usatPerRegistres", "llista.usatsPerRegistres", used);
        if (!refusals.isEmpty())
            box(refusals.join(QStringLiteral("\n\n")), MessageIcon::Warning);
        if (deletable.isEmpty())
            return;
        QString question = uiText("frm_Manteniment_Thesaurus.ConfirmarBorrat");
        for (qsizetype i = 0; i < std::min<qsizetype>(deletable.size(), kNamedRows); ++i)
            question += QStringLiteral("\n    ") + rowNames(*deletable.at(i));
        // The figure is the total, not the remainder: with 12 rows, ten are named and "(12)"
        // follows.
        if (deletable.size() > kNamedRows)
            question += QStringLiteral("\n    (%1)").arg(deletable.size());
        if (box(question, MessageIcon::Warning, MessageButtons::YesNo, MessageAnswer::No) != MessageAnswer::Yes)
            return;
        const platform::WaitCursor wait;
        // Collected as text, since the rows no longer exist when it is shown after refresh().
        QString kept;
        {
            platform::Transaction transaction(mainConnection());
            for (const QTreeWidgetItem *row : std::as_const(deletable)) {
                // One in use is kept, and listed.
                if (!thesaurus::bddDelete(idOfKey(row->data(0, Qt::UserRole).toString()), tipusActual))
                    kept += QStringLiteral("\n    ") + rowNames(*row);
                // Keeps the window painted during a long deletion; user input stays queued, so the
                // list cannot be refilled under the row pointers.
                processPendingEvents();
            }
            transaction.commit();
        }
        // Of 10 rows with places 4 and 6 deleted, 8 remain and place 4 is highlighted, the row
        // formerly at 5. With place 9 deleted, 9 remain and the last, 8, is taken.
        refresh();
        // The row now in the first deleted one's place, else the last, is highlighted and shown.
        if (const int rows = listView_Keywords->topLevelItemCount(); rows > 0)
            highlightKeyword(listView_Keywords->topLevelItem(std::min(firstPlace, rows - 1)));
        // Set even when empty, which clears the text of an earlier command.
        txt_Debug->setPlainText(kept);
        if (!kept.isEmpty())
            box(uiText("frm_Manteniment_Thesaurus.noBorrats"), MessageIcon::Warning);
    });
}

// Deletes the thesaurus chosen in the combo with a check for use before and after the question.
// With no choice nothing happens. Once it is gone the whole tab starts afresh, since the list and
// the remembered thesaurus may be those just deleted.
void frm_Manteniment_Thesaurus::cmd_BorrarTesurus_Click()
{
    if (refusedAsReadOnly(this, "frm_Manteniment_Thesaurus.cmd_BorrarTesaurus_Click()"))
        return;
    guardedWrite(this, "frm_Manteniment_Thesaurus.cmd_BorrarTesaurus_Click()", [&] {
        if (cmb_Manteniment_KW_Thesaurus->currentIndex() < 0)
            return;
        // Known before asking, and again after: the question may wait while the editor or another
        // program takes a keyword into use.
        const auto refused = [this] {
            // Read from the combo at each call. Use in the open editor is tested first and named
            // as the reason if both apply; the box is shown here, so the caller has only to
            // return.
            const qint64 chosen = cmb_Manteniment_KW_Thesaurus->currentData().toLongLong();
            const char *refusal = thesaurus::ThesaurusUsatAlEditor(chosen) ? "llista.usatAlEditor"
                : thesaurus::ThesaurusUtilitzat(chosen)                    ? "llista.usatPerRegistres"
                                                                           : nullptr;
            if (refusal)
                box(messageText(refusal).arg(cmb_Manteniment_KW_Thesaurus->currentText()), MessageIcon::Warning);
            return refusal != nullptr;
        };
        if (refused())
            return;
        if (box(uiText("frm_Manteniment_Thesaurus.ConfirmarBorratThesaurus"), MessageIcon::Warning,
                MessageButtons::YesNo, MessageAnswer::No)
            != MessageAnswer::Yes)
            return;
        if (refused())
            return;
        const platform::WaitCursor wait;
        bool deleted = false;
        {
            platform::Transaction transaction(mainConnection());
            deleted = thesaurus::BorrarThesaurus(cmb_Manteniment_KW_Thesaurus->currentData().toLongLong());
            // Without the commit, leaving the block undoes whatever BorrarThesaurus had removed
            // before it failed.
            if (deleted)
                transaction.commit();
        }
        if (!deleted) {
            // Rolled back: nothing of the thesaurus went.
            platform::dialogs().message(uiText("frm_Manteniment_Thesaurus.ImpossibleBorrar"),
                platform::MessageIcon::Warning, platform::MessageButtons::Ok, platform::MessageAnswer::Ok,
                QStringLiteral("Kelmo"));
            return;
        }
        reloadThesaurusCombos();
        {
            const QSignalBlocker blocker(cmb_Manteniment_KW_Tipus);
            thesaurus::CarregarComboCodelist(*cmb_Manteniment_KW_Tipus, *objecteArrelGlobals()->keywordTypeCode);
            cmb_Manteniment_KW_Tipus->setCurrentIndex(-1);
        }
        while (listView_Keywords->topLevelItemCount() > 0)
            delete listView_Keywords->takeTopLevelItem(0);
        emptyKeywordBoxes();
        // Add, Edit and Delete are off until a thesaurus and a type are chosen and the list is
        // read again, so nothing can be stored under the deleted thesaurus.
        setKeywordState(KeywordState::Idle);
        popup(uiText("frm_Manteniment_Thesaurus.ThesaurusBorratCorrectament"), 1, 2);
    });
}

} // namespace kelmo
