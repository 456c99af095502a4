/*
 * Moves keywords of one type between the stored thesauri and the record being edited.
 * Form_Inicialitza must choose the type before the window is shown; the first activation then
 * fills the thesaurus box, the list of the chosen thesaurus and the list of the record's own
 * keywords. Adding and removing work directly on the record's collection, so closing the window
 * has nothing left to write. The lists hold bare text: a line finds its keyword by position, line
 * n being item n + 1 of the collection, so lists and collections must keep the same order. After
 * thesaurus maintenance the record's keywords are first compared with what is stored, and then the
 * lists are filled again. New, edited and deleted thesaurus keywords are written through a
 * WriteGuard, and editing and deleting are limited to the user thesaurus.
 */
#include "frm_MD_Keywords.h"

#include "LanguageButton.h"
#include "WriteGuard.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/RvLog.h"
#include "core/TravellerObject.h"
#include "core/isoCodeList.h"
#include "frm_Edicio_Keyword.h"
#include "frm_MultiIdioma.h"
#include "model/citation/MD_Keywords.h"
#include "model/record/MD_Identification.h"
#include "model/record/MD_IdentificationCollection.h"
#include "model/record/iso19115.h"
#include "model/record/md_metadata.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/PlainTip.h"
#include "platform/widgets/WaitCursor.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace kelmo {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::RuntimeError;

namespace {

const QString kSource = QStringLiteral("frm_MD_Keywords");

// The keyword's text in the interface language, the Catalan one where that is empty.
QString interfaceName(const isoKeyword &entry)
{
    // Upper case, so that the comparisons below do not depend on how the language text is written.
    const QString langid = uiText("LANGID").toUpper();
    // Italian shares the Spanish text, as the keyword has no Italian one. A code other than ES, IT
    // and EN reads the Catalan field. The reference points into the entry, so no text is copied
    // here.
    const QString &text = langid == QLatin1String("ES") || langid == QLatin1String("IT") ? entry.keyword_sp
        : langid == QLatin1String("EN")                                                  ? entry.keyword_en
                                                                                         : entry.keyword;
    return text.isEmpty() ? entry.keyword : text;
}
// The duplicate message names this many keywords, then says "etc...".
constexpr int kNamedDuplicates = 21;

// Lets labels and lists repaint in the middle of a long command. Clicks and keys stay queued until
// the command is over, so the user cannot start a second command inside the first.
void processPendingEvents()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The selected lines of a list in ascending order.
QList<int> selectedRows(const QListWidget &list)
{
    // The selection model gives the indexes in no promised order. The sort matters to
    // bRemoveKeyword_Click, which walks the rows from the last to the first, and to namedRows,
    // which names them as they stand in the list.
    QList<int> rows;
    for (const QModelIndex &index : list.selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The lines of the rows, one under another, the first kNamedDuplicates of them.
QString namedRows(const QListWidget &list, const QList<int> &rows)
{
    QString text;
    // With 21 rows all 21 are named and nothing follows; with 22 the loop reaches i = 21, writes
    // "etc..." and stops. The limit keeps a message box from outgrowing the screen when thousands
    // of rows are selected. The questions asked before a removal use the same limit.
    for (int i = 0; i < rows.size(); ++i) {
        if (i == kNamedDuplicates) {
            text += QStringLiteral("\netc...");
            break;
        }
        text += QStringLiteral("\n      -->") + list.item(rows[i])->text();
    }
    return text;
}

// Decides whether a thesaurus can be changed from here. The test is an exact match on the Catalan
// title, so it holds in whatever language the interface runs.
bool isUserThesaurus(const MD_Keyword_Citation &citation)
{
    return citation.titleCAT == QLatin1String(MD_Keyword_Citation::UserThesaurusTitle);
}

// Extended selection lets one command take many lines, which is why the commands read the selected
// rows and not the current item.
QListWidget *keywordList(QWidget *parent, const char *name)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Thesauri of tens of thousands of entries: every line has the same height, so the list
    // never measures them one by one.
    list->setUniformItemSizes(true);
    return list;
}

// Adds lines at the end of a list. A keyword longer than the list is wide shows its start: each
// line gives its whole text as its tip.
void addLines(QListWidget &list, const QStringList &lines)
{
    const int first = list.count();
    list.addItems(lines);
    for (int row = first; row < list.count(); ++row)
        list.item(row)->setToolTip(platform::plainTip(lines.at(row - first)));
}

// Replaces the lines of a list in one pass.
void setLines(QListWidget &list, const QStringList &lines)
{
    // Blocks the signals of the list widget itself. Its model is a separate object and still
    // reports to the view, so what is shown stays in step with the lines.
    const QSignalBlocker blocker(list);
    // Without this a thesaurus of many thousand lines could be painted in intermediate states;
    // switching updates on again repaints the finished list.
    list.setUpdatesEnabled(false);
    list.clear();
    addLines(list, lines);
    list.setUpdatesEnabled(true);
}

// One opener shared by all windows of this class. As a local static it is built on the first call,
// so it makes no difference whether the setter or a constructor gets here first.
std::function<void(QWidget *)> &thesaurusMaintenance()
{
    static std::function<void(QWidget *)> open;
    return open;
}

} // namespace

// Must be called before a window is built: the constructor enables the maintenance button
// according to whether an opener is set, and does not look again later.
void frm_MD_Keywords::setThesaurusMaintenance(std::function<void(QWidget *owner)> open)
{
    thesaurusMaintenance() = std::move(open);
}

// Members are initialised in the order the class declares them, whatever the order written here.
// frame_Nou_Keyword therefore has to be declared before the three widgets that take it as their
// parent.
frm_MD_Keywords::frm_MD_Keywords(QWidget *owner)
    : DialogBase(
        owner, QStringLiteral("frm_MD_Keywords"), dialogs::WindowStyle::Fixed)
    , Label3(new QLabel(this))
    , cb_Thesaurus(new QComboBox(this))
    , lblCaptionListKeywordsThesaurus(new QLabel(this))
    , lst_KeywordsGlobal(keywordList(this, "lst_KeywordsGlobal"))
    , bAddKeyword(new QPushButton(QStringLiteral(">>"), this))
    , bRemoveKeyword(new QPushButton(QStringLiteral("<<"), this))
    , Label1(new QLabel(this))
    , lst_KeywordsMetaset(keywordList(this, "lst_KeywordsMetaset"))
    , lblNumKeywords(new QLabel(this))
    , lblNumKeywordsMetaset(new QLabel(this))
    , bMantenimentThesaurus(new QPushButton(this))
    , bFinalitzar(new QPushButton(this))
    , bBaixaKeyword(new QPushButton(this))
    , frame_Nou_Keyword(new QGroupBox(this))
    , bLang_NouKeyword(new dialogs::LanguageButton(frame_Nou_Keyword, QStringLiteral("NouKeyword")))
    , txt_NouKeyword(new QLineEdit(frame_Nou_Keyword))
    , b_NouKeyword(new QPushButton(frame_Nou_Keyword))
{
    // The two keyword lists are absent because keywordList has already named them.
    const QList<QPair<QWidget *, const char *>> names {{Label3, "Label3"}, {cb_Thesaurus, "cb_Thesaurus"},
        {lblCaptionListKeywordsThesaurus, "lblCaptionListKeywordsThesaurus"}, {bAddKeyword, "bAddKeyword"},
        {bRemoveKeyword, "bRemoveKeyword"}, {Label1, "Label1"}, {lblNumKeywords, "lblNumKeywords"},
        {lblNumKeywordsMetaset, "lblNumKeywordsMetaset"}, {bMantenimentThesaurus, "bMantenimentThesaurus"},
        {bFinalitzar, "bFinalitzar"}, {bBaixaKeyword, "bBaixaKeyword"}, {frame_Nou_Keyword, "frame_Nou_Keyword"},
        {txt_NouKeyword, "txt_NouKeyword"}, {b_NouKeyword, "b_NouKeyword"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));

    QFont bold = font();
    bold.setBold(true);
    for (QWidget *each : {static_cast<QWidget *>(cb_Thesaurus), static_cast<QWidget *>(lst_KeywordsGlobal),
             static_cast<QWidget *>(lst_KeywordsMetaset), static_cast<QWidget *>(bAddKeyword),
             static_cast<QWidget *>(bRemoveKeyword), static_cast<QWidget *>(lblNumKeywords),
             static_cast<QWidget *>(lblNumKeywordsMetaset)})
        each->setFont(bold);
    QFont large = bold;
    // Enlarges in proportion to the user's font instead of fixing a size: the factor is about
    // 1.18, so a 9 point font gives about 10.6 points.
    large.setPointSizeF(bold.pointSizeF() * 9.75 / 8.25);
    for (QPushButton *each : {bMantenimentThesaurus, bFinalitzar, bBaixaKeyword})
        each->setFont(large);
    cb_Thesaurus->setEditable(false);

    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(bAddKeyword);
    middle->addWidget(bRemoveKeyword);
    middle->addStretch(1);
    bAddKeyword->setFixedWidth(44);
    bRemoveKeyword->setFixedWidth(44);

    // The list's caption names the type and the thesaurus: in some languages it takes two lines.
    lblCaptionListKeywordsThesaurus->setWordWrap(true);
    lblNumKeywordsMetaset->setWordWrap(true);
    // These labels show thesaurus names, type names and counts. As plain text, a "<" in a name is
    // shown as it is and not read as markup.
    for (QLabel *label : {lblCaptionListKeywordsThesaurus, lblNumKeywords, lblNumKeywordsMetaset})
        label->setTextFormat(Qt::PlainText);
    auto *grid = new QGridLayout;
    grid->addWidget(Label3, 0, 0, 1, 3);
    grid->addWidget(cb_Thesaurus, 1, 0, 1, 3);
    grid->addWidget(lblCaptionListKeywordsThesaurus, 2, 0);
    grid->addWidget(Label1, 2, 2);
    grid->addWidget(lst_KeywordsGlobal, 3, 0);
    grid->addLayout(middle, 3, 1);
    grid->addWidget(lst_KeywordsMetaset, 3, 2);
    grid->addWidget(lblNumKeywords, 4, 0);
    grid->addWidget(lblNumKeywordsMetaset, 4, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(3, 1);

    auto *newKeyword = new QHBoxLayout(frame_Nou_Keyword);
    newKeyword->addWidget(bLang_NouKeyword);
    newKeyword->addWidget(txt_NouKeyword, 1);
    newKeyword->addWidget(b_NouKeyword);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bMantenimentThesaurus);
    buttons->addStretch(1);
    buttons->addWidget(bBaixaKeyword);
    buttons->addWidget(bFinalitzar);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addWidget(frame_Nou_Keyword);
    layout->addLayout(buttons);

    // Never shown: their commands are kept for a later use of the user thesaurus.
    bBaixaKeyword->setVisible(false);
    frame_Nou_Keyword->setVisible(false);
    frame_Nou_Keyword->setEnabled(false);
    bMantenimentThesaurus->setEnabled(bool(thesaurusMaintenance()));

    // Also fires when the box is cleared or its first item is added. Code that refills the box
    // therefore blocks its signals and calls cb_Thesaurus_Click once itself.
    connect(cb_Thesaurus, &QComboBox::currentIndexChanged, this, [this] { cb_Thesaurus_Click(); });
    connect(bAddKeyword, &QPushButton::clicked, this, &frm_MD_Keywords::bAddKeyword_Click);
    // A double click runs the same command as the button. The item it passes is dropped, since the
    // command works on the selected rows.
    connect(lst_KeywordsGlobal, &QListWidget::itemDoubleClicked, this, [this] { bAddKeyword_Click(); });
    connect(bRemoveKeyword, &QPushButton::clicked, this, &frm_MD_Keywords::bRemoveKeyword_Click);
    connect(lst_KeywordsMetaset, &QListWidget::itemDoubleClicked, this, [this] { bRemoveKeyword_Click(); });
    connect(bMantenimentThesaurus, &QPushButton::clicked, this, &frm_MD_Keywords::bMantenimentThesaurus_Click);
    connect(bFinalitzar, &QPushButton::clicked, this, &frm_MD_Keywords::bFinalitzar_Click);
    connect(bBaixaKeyword, &QPushButton::clicked, this, &frm_MD_Keywords::bBaixaKeyword_Click);
    connect(b_NouKeyword, &QPushButton::clicked, this, &frm_MD_Keywords::b_NouKeyword_Click);
    connect(bLang_NouKeyword, &QToolButton::clicked, this, &frm_MD_Keywords::bLang_NouKeyword_Click);
    setDefaultButton(nullptr);
    setLeaveButton(bFinalitzar);
    setDesignSize(8520, 7425);
    // Comes last because it writes captions and tips into the widgets built above.
    Form_Load();
}

void frm_MD_Keywords::Form_Load()
{
    primeraActivacio = true;
    applyCaptions(
        {{this, QStringLiteral("frm_MD_Keywords.caption")}, {Label3, QStringLiteral("frm_MD_Keywords.Label3")},
            {lblCaptionListKeywordsThesaurus, QStringLiteral("frm_MD_Keywords.lblCaptionListKeywordsThesaurus")},
            {frame_Nou_Keyword, QStringLiteral("frm_MD_Keywords.frame_Nou_Keyword")},
            {Label1, QStringLiteral("frm_MD_Keywords.Label1")},
            {bBaixaKeyword, QStringLiteral("frm_MD_Keywords.bBaixaKeyword")},
            {bFinalitzar, QStringLiteral("frm_MD_Keywords.bFinalitzar")},
            {b_NouKeyword, QStringLiteral("frm_MD_Keywords.b_NouKeyword")},
            {bMantenimentThesaurus, QStringLiteral("mdiMain.mnu_manteniment_Kw")}});
    lst_KeywordsGlobal->setToolTip(uiText("frm_MD_Keywords.lst_KeywordsGlobal_ToolTip"));
    // The globals may still be missing here; the connection then counts as not secondary.
    const GlobalsPtr &globals = objecteArrel().globals;
    const bool secondary = globals && globals->connexioSecundaria;
    enableWriting(b_NouKeyword, true, secondary);
    enableWriting(bBaixaKeyword, true, secondary);
}

// Has to run before the window is activated: without a type, activated() raises an error instead
// of filling the lists. typeIndex counts from 0 and the code list from 1, so index 0 is Item(1).
void frm_MD_Keywords::Form_Inicialitza(int typeIndex)
{
    trapErrors("frm_MD_Keywords.Form_Inicialitza()", [&] {
        tipusKeyword = objecteArrel().globals->keywordTypeCode->Item(typeIndex + 1);
        // A fresh set of texts, so that the new keyword starts without translations typed earlier.
        nouKeywordTXT = std::make_shared<isoVersioIdiomatica>();
        nouKeywordTXT->Inicialitzar(objecteArrel().globals);
    });
}

// Gives the record's own collection, not a copy, so what a caller adds or removes is changed in
// the record at once. The callers ask for it again in each command and do not keep the reference.
// A missing record, a missing type and a type without a list are raised as errors, which the
// callers' traps report.
isoKeywordCollection &frm_MD_Keywords::metasetKeywords() const
{
    const std::shared_ptr<md_metadata> &record = objecteArrel().dataset;
    if (!record || !tipusKeyword)
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, kSource,
            QStringLiteral("No record is being edited or no keyword type was given"));
    // Keywords belong to the first identification of the record; others it may have are not
    // touched.
    const KeywordCollectionPtr list
        = record->identificationInfo->Item(1)->descriptiveKeywords->llistaDelTipus(tipusKeyword->id);
    if (!list)
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, kSource,
            QStringLiteral("%1 is not a keyword type").arg(tipusKeyword->id));
    return *list;
}

// The language keywords are listed in, which is the record's and not the interface's. The record's
// own globals come before the application's. The empty element is static so that the returned
// reference outlives the call when no language is known.
const isoCodeListElement &frm_MD_Keywords::metasetLanguage() const
{
    static const isoCodeListElement none;
    const std::shared_ptr<md_metadata> &record = objecteArrel().dataset;
    const GlobalsPtr &globals = record && record->globals ? record->globals : objecteArrel().globals;
    return globals && globals->idiomaDelMetaset ? *globals->idiomaDelMetaset : none;
}

void frm_MD_Keywords::activated()
{
    if (!primeraActivacio)
        return;
    // A box shown while the lists fill activates the window again: it must not start over.
    primeraActivacio = false;
    // The trap returns false when the fill failed. The flag is then set back below, so the next
    // activation of the window tries again instead of leaving half-filled lists for good.
    const bool filled = trapErrors("frm_MD_Keywords.Form_Activate()", [&] {
        lblNumKeywords->setText(uiText("frm_MD_Keywords.lblNumKeywords_A"));
        const platform::WaitCursor wait;
        // Shows the text just set before the reading starts, which may take long.
        processPendingEvents();
        if (!tipusKeyword)
            throw RuntimeError(platform::ErrorNumber::InvalidArgument, kSource, QStringLiteral("No keyword type"));
        lblCaptionListKeywordsThesaurus->setText(uiText("frm_MD_Keywords.lblCaptionListKeywordsThesaurus_A")
            + tipusKeyword->getName(interfaceLanguageElement()) + uiText("frm_MD_Keywords.lblCaptionListKeywordsThesaurus_B"));
        CarregaLlistesKeywords();
    });
    if (!filled) {
        lblNumKeywordsMetaset->setText(uiText("frm_MD_Keywords.lblNumKeywordsMetaset_E"));
        primeraActivacio = true;
    }
}

void frm_MD_Keywords::emptyThesaurus()
{
    {
        const QSignalBlocker blocker(cb_Thesaurus);
        cb_Thesaurus->clear();
    }
    // Emptying the list also empties its selection. bAddKeyword_Click then stops at its test for
    // selected rows and does not reach thesaurusActual, which is null from here on.
    setLines(*lst_KeywordsGlobal, {});
    thesaurusActual.reset();
}

// Fills both sides, on the first activation and again after maintenance. It selects the first
// thesaurus, so a choice made before maintenance is not kept.
void frm_MD_Keywords::CarregaLlistesKeywords()
{
    llistaThesaurus = objecteArrel().getKeywordCitations(tipusKeyword->id, objecteArrel().globals->conn);
    if (llistaThesaurus->Count() > 0) {
        {
            // Clearing the box and adding the first item would each run cb_Thesaurus_Click, before
            // the box is complete.
            const QSignalBlocker blocker(cb_Thesaurus);
            cb_Thesaurus->clear();
            for (const KeywordCitationPtr &citation : llistaThesaurus->items())
                cb_Thesaurus->addItem(citation->getDescription());
            cb_Thesaurus->setCurrentIndex(0);
        }
        // Called by hand, because the change of index was made with the signals blocked.
        cb_Thesaurus_Click();
    } else if (!primeraActivacio && thesaurusActual) {
        // After maintenance left no thesaurus of the type: nothing of the old lists can be added.
        emptyThesaurus();
        lblNumKeywords->setText(thesaurusCount(0));
    }
    lblNumKeywordsMetaset->setText(uiText("frm_MD_Keywords.lblNumKeywordsMetaset_C"));
    processPendingEvents();
    fillMetasetList();
    setMetasetCount("frm_MD_Keywords.lblNumKeywordsMetaset_D");
}

// Writes the lines in the order of the collection, on which bRemoveKeyword_Click depends to find
// the keyword of a line. Keywords with equal text are still told apart, since the position
// decides.
void frm_MD_Keywords::fillMetasetList()
{
    const isoCodeListElement &language = metasetLanguage();
    QStringList lines;
    for (const KeywordPtr &keyword : metasetKeywords().items())
        lines << keyword->getKeyword(language);
    setLines(*lst_KeywordsMetaset, lines);
}

void frm_MD_Keywords::setMetasetCount(const char *key)
{
    // The count comes from the lines shown, so the list has to be filled before this is called.
    // One keyword has a wording of its own; 0, 2 and more use the text of the key.
    const int count = lst_KeywordsMetaset->count();
    lblNumKeywordsMetaset->setText(
        QString::number(count) + uiText(count == 1 ? "frm_MD_Keywords.unaParaulaMetadada" : key));
}

QString frm_MD_Keywords::thesaurusCount(qsizetype count)
{
    return QString::number(count)
        + uiText(count == 1 ? "frm_MD_Keywords.unaParaulaTesaurus" : "frm_MD_Keywords.lblNumKeywords_B");
}

// Box and llistaThesaurus are filled in the same order, so box index 0 is Item(1). With nothing
// chosen the index is -1 and this would ask for item 0, which is why cb_Thesaurus_Click tests the
// index first.
KeywordCitationPtr frm_MD_Keywords::chosenThesaurus() const
{
    return llistaThesaurus->Item(cb_Thesaurus->currentIndex() + 1);
}

void frm_MD_Keywords::cb_Thesaurus_Click()
{
    trapErrors("frm_MD_Keywords.cb_Thesaurus_Click()", [&] {
        const platform::WaitCursor wait;
        processPendingEvents();
        // Leaves only the lambda; it covers an emptied box, whose index is -1.
        if (cb_Thesaurus->currentIndex() < 0)
            return;
        thesaurusActual = chosenThesaurus();
        const bool user = isUserThesaurus(*thesaurusActual);
        // A new keyword can be typed only for the user thesaurus, so its controls follow the
        // chosen one.
        for (QWidget *each : {static_cast<QWidget *>(frame_Nou_Keyword), static_cast<QWidget *>(bLang_NouKeyword),
                 static_cast<QWidget *>(txt_NouKeyword), static_cast<QWidget *>(b_NouKeyword)})
            each->setEnabled(user);
        if (user)
            txt_NouKeyword->clear();
        processPendingEvents();
        RefrescaLlistaKeywords(*thesaurusActual, *tipusKeyword);
        processPendingEvents();
    });
}

// Has a trap of its own, so a failed read ends here with its own text in the count label and does
// not stop the caller, which may still have the record's list to fill.
void frm_MD_Keywords::RefrescaLlistaKeywords(const MD_Keyword_Citation &citation, const isoCodeListElement &type)
{
    const bool read = trapErrors("frm_MD_Keywords.RefrescaLlistaKeywords()", [&] {
        // Emptied before the read: if the read fails, no lines of the previous thesaurus remain
        // under the name of the new one.
        setLines(*lst_KeywordsGlobal, {});
        // The last argument asks for a new read of the thesaurus, so keywords stored a moment ago
        // appear.
        const std::shared_ptr<isoKeywordCollection> list = objecteArrel().getKeywords(citation, type.id, true);
        const isoCodeListElement &language = metasetLanguage();
        QStringList lines;
        lines.reserve(list->Count());
        for (const KeywordPtr &keyword : list->items())
            lines << keyword->getKeyword(language);
        setLines(*lst_KeywordsGlobal, lines);
        lblNumKeywords->setText(thesaurusCount(list->Count()));
    });
    if (!read)
        lblNumKeywords->setText(uiText("frm_MD_Keywords.lblNumKeywords_C"));
}

// Rows and duplicates live outside the trap because the warning about duplicates is shown after
// it. By then the wait cursor is gone and the buttons work again.
void frm_MD_Keywords::bAddKeyword_Click()
{
    const QList<int> rows = selectedRows(*lst_KeywordsGlobal);
    int duplicates = 0;
    QString duplicateText;
    trapErrors("frm_MD_Keywords.bAddKeyword_Click()", [&] {
        if (rows.isEmpty()) {
            popup(uiText("MB075"), 2, 2);
            return;
        }
        bAddKeyword->setEnabled(false);
        bRemoveKeyword->setEnabled(false);
        // The destructor enables the buttons again on every way out of the lambda, an exception
        // included.
        struct Restore {
            frm_MD_Keywords *self;
            ~Restore()
            {
                self->bAddKeyword->setEnabled(true);
                self->bRemoveKeyword->setEnabled(true);
            }
        } restore {this};
        const platform::WaitCursor wait;
        isoKeywordCollection &metaset = metasetKeywords();
        // Asks with false, unlike the fill of the list, so no new read is forced for a thesaurus
        // already listed. The rows are positions in that list, so the entries must come in the
        // same order.
        const std::shared_ptr<isoKeywordCollection> entries
            = objecteArrel().getKeywords(*thesaurusActual, tipusKeyword->id, false);
        const isoCodeListElement &language = metasetLanguage();
        QStringList added;
        QList<int> duplicateRows;
        for (int row : rows) {
            const KeywordPtr entry = entries->Item(row + 1);
            // The id decides, not the text: two thesauri may hold the same word, and both can be
            // in the record. Since added keywords count at once, an id met twice in one selection
            // is a duplicate the second time.
            if (!metaset.getbyId(entry->id)) {
                metaset.Add(entry);
                added << entry->getKeyword(language);
                continue;
            }
            duplicateRows << row;
            ++duplicates;
        }
        duplicateText = namedRows(*lst_KeywordsGlobal, duplicateRows);
        if (!added.isEmpty()) {
            // Appended in the order they were added to the collection, so line and item positions
            // still agree without filling the whole list again.
            addLines(*lst_KeywordsMetaset, added);
            setMetasetCount("frm_MD_Keywords.lblNumKeywordsMetaset_A");
        }
    });
    if (duplicates < 1)
        return;
    trapErrors("frm_MD_Keywords.bAddKeyword_Click()", [&] {
        // With 5 rows chosen and 2 already present, the plural texts MB068 and MB071 are used, and
        // MB073 because 2 is less than 5. If all 5 were present, MB074 ends the message instead.
        const bool several = duplicates > 1;
        box(uiText(several ? "MB068" : "MB069") + duplicateText + QLatin1Char('\n') + uiText("MB070")
                + uiText(several ? "MB071" : "MB072") + uiText("MB090")
                + uiText(duplicates < rows.size() ? "MB073" : "MB074"),
            MessageIcon::Warning);
    });
}

void frm_MD_Keywords::bRemoveKeyword_Click()
{
    trapErrors("frm_MD_Keywords.bRemoveKeyword_Click()", [&] {
        const QList<int> rows = selectedRows(*lst_KeywordsMetaset);
        const int n = int(rows.size());
        if (n < 1) {
            popup(uiText("MB087"), 2, 2);
            return;
        }
        // The question names the keywords it removes.
        QString question
            = uiText("MB083") + (n == 1 ? uiText("MB084") : uiText("MB085") + QString::number(n) + uiText("MB086"));
        question += namedRows(*lst_KeywordsMetaset, rows);
        // No is the default answer, so Enter pressed by habit removes nothing.
        if (box(question, MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::No) != MessageAnswer::Yes)
            return;
        const platform::WaitCursor wait;
        // The lines are the list in its order: a line is its keyword, whatever its text.
        isoKeywordCollection &metaset = metasetKeywords();
        // From the last row to the first, because a removal moves the later items down by one. For
        // rows 1 and 4 it removes item 5 and then item 2; in the other order, item 5 would by then
        // be a different keyword.
        for (auto row = rows.crbegin(); row != rows.crend(); ++row)
            metaset.Remove(*row + 1);
        // Filled again from the collection, so the lines match what is left of it.
        fillMetasetList();
        setMetasetCount("frm_MD_Keywords.lblNumKeywordsMetaset_B");
    });
}

void frm_MD_Keywords::bMantenimentThesaurus_Click()
{
    trapErrors(
        "frm_MD_Keywords.bMantenimentThesaurus_Click()",
        [&] {
            // The window's own failures are its own; whatever happened there, the lists are
            // brought into line with the thesauri as stored.
            if (thesaurusMaintenance())
                thesaurusMaintenance()(this);
            const platform::WaitCursor wait;
            processPendingEvents();
            // Has to come before the lists are filled: it drops or updates the record's keywords,
            // and CarregaLlistesKeywords then shows the result.
            ResincronitzaKeywordsMetaset();
            setLines(*lst_KeywordsMetaset, {});
            CarregaLlistesKeywords();
        },
        false);
}

void frm_MD_Keywords::bFinalitzar_Click()
{
    // Nothing to store or undo here: additions and removals were made in the record as they were
    // asked for.
    done(QDialog::Accepted);
}

// Copies into the existing object, so whoever shares that keyword sees the new texts. type_id is
// left alone; the stored entry was looked up under that same type.
void frm_MD_Keywords::CopiaKeyword(isoKeyword &desti, const isoKeyword &origen)
{
    desti.id = origen.id;
    desti.CITATION_ID = origen.CITATION_ID;
    desti.keyword = origen.keyword;
    desti.keyword_en = origen.keyword_en;
    desti.keyword_sp = origen.keyword_sp;
}

// Brings the record's keywords of this type into line with the stored thesauri. A keyword whose
// thesaurus or entry is gone is removed, and one still stored takes over the stored texts.
void frm_MD_Keywords::ResincronitzaKeywordsMetaset()
{
    const platform::WaitCursor wait;
    isoKeywordCollection &metaset = metasetKeywords();
    const KeywordCitationListPtr thesauri
        = objecteArrel().getKeywordCitations(tipusKeyword->id, objecteArrel().globals->conn);
    // last holds the thesaurus of the previous lookup that succeeded. For keywords of thesauri 3,
    // 3, 5 it is 0, 3, 3, so the read is forced for the first and the third and not for the
    // second.
    qint64 last = 0;
    KeywordCitationPtr found;
    int i = 1;
    // Count is asked again each time because the loop removes items. After Remove(i) the next
    // keyword has moved into position i, so i advances only when a keyword stays. If item 2 of 4
    // goes, the former item 3 is examined next, again as item 2.
    while (i <= metaset.Count()) {
        const KeywordPtr keyword = metaset.Item(i);
        // A keyword an imported record brings is in no thesaurus until the record is saved.
        if (keyword->id < 0) {
            ++i;
            continue;
        }
        if (found)
            last = found->id;
        found = thesauri->getbyId(keyword->CITATION_ID);
        if (!found) {
            metaset.Remove(i);
            continue;
        }
        // Each thesaurus is read once per run of its keywords.
        const KeywordPtr entry
            = objecteArrel().getKeywords(*found, keyword->type_id, last != found->id)->getbyId(keyword->id);
        if (!entry) {
            metaset.Remove(i);
            continue;
        }
        // When both pointers are the same object, it already has the stored texts and there is
        // nothing to copy.
        if (entry != keyword)
            CopiaKeyword(*keyword, *entry);
        ++i;
    }
    setMetasetCount("frm_MD_Keywords.lblNumKeywordsMetaset_B");
}

// Reads the thesaurus again and gives the keyword at a list row counted from 0. The result is null
// when the thesaurus is empty or the read fails, so callers must test it. A database refusal is
// thrown on to the caller instead.
KeywordPtr frm_MD_Keywords::getKeyword(
    const MD_Keyword_Citation &citation, const isoCodeListElement &type, int position)
{
    KeywordPtr entry;
    try {
        const std::shared_ptr<isoKeywordCollection> list = objecteArrel().getKeywords(citation, type.id, true);
        if (list->Count() > 0)
            entry = list->Item(position + 1);
    } catch (...) {
        // Another program's lock stops the command that asked, which tells it once: the keyword is
        // not gone.
        try {
            // Raises the caught exception again only to sort it by type. A refusal leaves the
            // function from the inner handler; other exceptions, also those not derived from
            // std::exception, go on to the log below.
            throw;
        } catch (const std::exception &e) {
            if (isDatabaseRefusal(e))
                throw;
        } catch (...) {
        }
        // Still inside the outer handler, so the exception caught there is the current one while
        // it is logged.
        logTrappedError(QStringLiteral("frm_MD_Keywords.getKeyword()"));
        lblNumKeywords->setText(uiText("frm_MD_Keywords.lblNumKeywords_D"));
    }
    return entry;
}

void frm_MD_Keywords::EditarKeyword()
{
    trapErrors("frm_MD_Keywords.EditarKeyword()", [&] {
        // The keyword chosen is the one row selected.
        const QList<int> chosen = selectedRows(*lst_KeywordsGlobal);
        if (chosen.size() != 1)
            return;
        const int line = chosen.constFirst();
        thesaurusActual = chosenThesaurus();
        // Keywords of the other thesauri can be opened too, but the dialog is told they are not
        // editable.
        const bool editable = isUserThesaurus(*thesaurusActual);
        // A keyword that could never be stored again is not opened for editing.
        if (editable && refusedAsReadOnly(this, "frm_MD_Keywords.EditarKeyword()"))
            return;
        const KeywordPtr entry = getKeyword(*thesaurusActual, *tipusKeyword, line);
        if (!entry) {
            box(messageText("paraulaClau.jaNoHiEs"), MessageIcon::Warning);
            logErrors().append(QStringLiteral("frm_MD_Keywords.EditarKeyword() -> Fatal: no es troba la paraula clau a "
                                              "la col·lecció"),
                kSource, QString(), QString(), false);
            return;
        }
        auto texts = std::make_shared<isoVersioIdiomatica>();
        texts->Inicialitzar(objecteArrel().globals);
        texts->setTXT(entry->keyword, QStringLiteral("ca"));
        texts->setTXT(entry->keyword_sp, QStringLiteral("es"));
        texts->setTXT(entry->keyword_en, QStringLiteral("en"));
        TravellerObject holder;
        // The holder carries the texts into the dialog and back. If it is empty afterwards,
        // nothing is written.
        holder.setObject(texts);
        frm_Edicio_Keyword dialog(this);
        dialog.Form_Inicialitza(&holder, editable);
        nested(dialog);
        if (!holder.isSomething())
            return;
        // A copy of the whole keyword, taken before the new texts go in, so the object can be put
        // back if they are not stored.
        const isoKeyword before = *entry;
        entry->keyword = texts->campIdiomatic.Item(QStringLiteral("ca"))->str;
        entry->keyword_sp = texts->campIdiomatic.Item(QStringLiteral("es"))->str;
        entry->keyword_en = texts->campIdiomatic.Item(QStringLiteral("en"))->str;
        bool changed = false;
        WriteGuard guard(this);
        // Two results are needed: run tells whether the write went through, changed whether
        // Modificar reports a change. Success is announced only when both are true.
        const bool written = guard.run("frm_MD_Keywords.EditarKeyword()", [&] { changed = entry->Modificar(); });
        if (written && changed) {
            popup(uiText("MB088"), 2, 2);
            return;
        }
        // The lists keep showing the keyword as it is stored.
        *entry = before;
        // After a refusal the general failure message is left out.
        if (!guard.refused())
            popup(uiText("MB089"), 2, 1);
    });
}

void frm_MD_Keywords::b_NouKeyword_Click()
{
    trapErrors("frm_MD_Keywords.b_NouKeyword_Click()", [&] {
        if (txt_NouKeyword->text().isEmpty()) {
            popup(uiText("MB066"), 2, 2);
            return;
        }
        nouKeywordTXT->setTXT(txt_NouKeyword->text());
        auto entry = std::make_shared<isoKeyword>();
        entry->Inicialitzar(objecteArrel().globals);
        // The three language texts are taken from the set that the language dialog also fills, so
        // translations given there are stored along with the typed text.
        entry->keyword = nouKeywordTXT->campIdiomatic.Item(QStringLiteral("ca"))->str;
        entry->keyword_en = nouKeywordTXT->campIdiomatic.Item(QStringLiteral("en"))->str;
        entry->keyword_sp = nouKeywordTXT->campIdiomatic.Item(QStringLiteral("es"))->str;
        // A refused keyword stays in the box, to be added again.
        bool added = false;
        WriteGuard guard(this);
        // False covers a refusal and a failed write; Alta returning false is handled separately
        // below. Each of these returns before the box is cleared.
        if (!guard.run("frm_MD_Keywords.b_NouKeyword_Click()", [&] { added = entry->Alta(*tipusKeyword); })) {
            if (!guard.refused())
                popup(uiText("MB067"), 2, 1);
            return;
        }
        if (!added) {
            popup(uiText("MB067"), 2, 1);
            return;
        }
        // New texts for the next keyword, which would otherwise inherit the translations of this
        // one.
        nouKeywordTXT = std::make_shared<isoVersioIdiomatica>();
        nouKeywordTXT->Inicialitzar(objecteArrel().globals);
        txt_NouKeyword->clear();
        // Reads the thesaurus again, so the new keyword appears at its stored position and the
        // rows keep matching the entries.
        cb_Thesaurus_Click();
    });
}

void frm_MD_Keywords::bLang_NouKeyword_Click()
{
    trapErrors("frm_MD_Keywords.bLang_NouKeyword_Click()",
        [&] { Inicialitzadors::obrirMultiIdioma(txt_NouKeyword, nouKeywordTXT, true); });
    // Does nothing once the lists are filled; after a failed fill it tries again.
    activated();
}

// Deletes one keyword of the user thesaurus. The checks run from cheap to costly, and the question
// comes only after the keyword was found and no stored metaset uses it. An exception in any step
// ends in the single message at the end.
void frm_MD_Keywords::bBaixaKeyword_Click()
{
    QString failure;
    const bool finished = trapErrors(
        "frm_MD_Keywords.bBaixaKeyword_Click()",
        [&] {
            thesaurusActual = chosenThesaurus();
            if (!isUserThesaurus(*thesaurusActual)) {
                popup(uiText("MB081"), 2, 2);
                return;
            }
            const int selected = int(lst_KeywordsGlobal->selectedItems().size());
            if (selected != 1) {
                // The count is not 1 here, so less than 2 means nothing is selected (MB080), and 2
                // or more gives MB079.
                popup(uiText(selected < 2 ? "MB080" : "MB079"), 2, 2);
                return;
            }
            if (refusedAsReadOnly(this, "frm_MD_Keywords.bBaixaKeyword_Click()"))
                return;
            const int line = selectedRows(*lst_KeywordsGlobal).constFirst();
            // Read as the delete writes: another program's lock is told in words, and nothing is
            // asked.
            KeywordPtr entry;
            qint64 uses = 0;
            WriteGuard reading(this);
            reading.setErrorBox(false);
            const bool read = reading.run("frm_MD_Keywords.bBaixaKeyword_Click()", [&] {
                entry = getKeyword(*thesaurusActual, *tipusKeyword, line);
                if (entry)
                    uses = entry->usos();
            });
            if (reading.refused())
                return;
            // Thrown inside the trap, so it makes finished false and leads to the failure message
            // below.
            if (!read || !entry)
                throw RuntimeError(
                    platform::ErrorNumber::InvalidArgument, kSource, QStringLiteral("No keyword chosen"));
            // A keyword stored metasets use is refused before anything is asked, named in the
            // interface language.
            if (uses > 0) {
                box(messageText("llista.usatPerRegistres").arg(interfaceName(*entry)), MessageIcon::Warning);
                return;
            }
            if (box(uiText("MB076") + namedRows(*lst_KeywordsGlobal, {line}), MessageIcon::Question,
                    MessageButtons::YesNo, MessageAnswer::No)
                != MessageAnswer::Yes)
                return;
            bool deleted = false;
            WriteGuard guard(this);
            guard.setErrorBox(false);
            if (!guard.run("frm_MD_Keywords.bBaixaKeyword_Click()", [&] { deleted = entry->Baixa(); })) {
                if (!guard.refused())
                    popup(uiText("MB082"), 2, 1);
                return;
            }
            if (!deleted) {
                popup(uiText("MB078"), 2, 1);
                return;
            }
            // takeItem hands the item over to the caller, so it must be deleted here; this also
            // removes the line from the list.
            delete lst_KeywordsGlobal->takeItem(line);
            processPendingEvents();
            isoKeywordCollection &metaset = metasetKeywords();
            // The record being edited may hold the keyword without being counted among the stored
            // uses, so it is taken out there as well.
            if (metaset.getbyId(entry->id)) {
                // The id is passed as text, whereas removals by position pass a number.
                metaset.Remove(QString::number(entry->id));
                fillMetasetList();
            }
            popup(uiText("MB077"), 2, 2);
        },
        false);
    if (!finished)
        popup(uiText("MB082"), 2, 1);
}

} // namespace kelmo
