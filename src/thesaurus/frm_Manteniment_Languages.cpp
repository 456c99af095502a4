#include "frm_Manteniment_Languages.h"

#include "DataLanguages.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/RootGlobals.h"
#include "dialogs/KeyFilters.h"
#include "dialogs/WriteGuard.h"
#include "platform/widgets/PlainTip.h"
#include "texts/ProgramTexts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace kelmo {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

namespace {

// Room left for the frame the window system has yet to put around a window not shown.
constexpr int kFrameAllowance = 16;

// The list's column of the names in the interface language, as the program's own texts choose it.
int nameColumnOfInterface()
{
    switch (texts::programLanguage(uiText("LANGID"))) {
    case texts::ProgramLanguage::Spanish:
        return 2;
    case texts::ProgramLanguage::English:
        return 3;
    case texts::ProgramLanguage::Catalan:
        break;
    }
    return 1;
}

// Exactly two letters, whether typed or pasted.
bool isLanguageCode(const QString &code)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z]{2}$"));
    return pattern.match(code).hasMatch();
}

} // namespace

frm_Manteniment_Languages::frm_Manteniment_Languages(QWidget *owner)
    : DialogBase(owner, QStringLiteral("frm_Manteniment_Languages"), dialogs::WindowStyle::Fixed)
    , lbl_idiomes_disponibles(new QLabel(this))
    , listView_languages(new QTreeWidget(this))
    , cmd_afegir(new QPushButton(this))
    , cmd_eliminar(new QPushButton(this))
    , frm_edicio(new QGroupBox(this))
    , lbl_codi(new QLabel(frm_edicio))
    , lbl_ca(new QLabel(frm_edicio))
    , lbl_es(new QLabel(frm_edicio))
    , lbl_en(new QLabel(frm_edicio))
    , txt_codi(new QLineEdit(frm_edicio))
    , txt_ca(new QLineEdit(frm_edicio))
    , txt_es(new QLineEdit(frm_edicio))
    , txt_en(new QLineEdit(frm_edicio))
    , cmd_ok(new QPushButton(frm_edicio))
    , cmd_Sortir(new QPushButton(this))
{
    const QList<QPair<QWidget *, const char *>> names {{lbl_idiomes_disponibles, "lbl_idiomes_disponibles"},
        {listView_languages, "listView_languages"}, {cmd_afegir, "cmd_afegir"}, {cmd_eliminar, "cmd_eliminar"},
        {frm_edicio, "frm_edicio"}, {lbl_codi, "lbl_codi"}, {lbl_ca, "lbl_ca"}, {lbl_es, "lbl_es"}, {lbl_en, "lbl_en"},
        {txt_codi, "txt_codi"}, {txt_ca, "txt_ca"}, {txt_es, "txt_es"}, {txt_en, "txt_en"}, {cmd_ok, "cmd_ok"},
        {cmd_Sortir, "cmd_Sortir"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));
    QFont bold = cmd_Sortir->font();
    bold.setBold(true);
    cmd_Sortir->setFont(bold);
    listView_languages->setRootIsDecorated(false);
    listView_languages->setSelectionMode(QAbstractItemView::SingleSelection);
    listView_languages->setAllColumnsShowFocus(true);
    dialogs::declareKeyFilter(txt_codi, dialogs::KeyFilter::Letter);

    auto *edit = new QGridLayout(frm_edicio);
    int row = 0;
    for (const auto &[label, box] : {std::pair {lbl_codi, txt_codi}, std::pair {lbl_ca, txt_ca},
             std::pair {lbl_es, txt_es}, std::pair {lbl_en, txt_en}}) {
        edit->addWidget(label, row, 0);
        edit->addWidget(box, row++, 1);
    }
    txt_codi->setMaximumWidth(60);
    edit->addWidget(cmd_ok, row, 1, Qt::AlignRight);

    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(cmd_afegir);
    listButtons->addWidget(cmd_eliminar);
    listButtons->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addWidget(lbl_idiomes_disponibles);
    left->addWidget(listView_languages, 1);
    left->addLayout(listButtons);
    auto *right = new QVBoxLayout;
    right->addWidget(frm_edicio);
    right->addStretch(1);
    right->addWidget(cmd_Sortir, 0, Qt::AlignRight);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addLayout(right, 2);

    // The row is chosen as the highlight reaches it, by the keyboard or the mouse; a click on the
    // row already highlighted chooses it too.
    const auto choose
        = trapped("frm_Manteniment_Languages.listView_languages_Click()", [this] { listView_languages_Click(); });
    connect(listView_languages->selectionModel(), &QItemSelectionModel::currentRowChanged, this, choose);
    connect(listView_languages->selectionModel(), &QItemSelectionModel::selectionChanged, this, choose);
    connect(listView_languages, &QTreeWidget::itemClicked, this, choose);
    connect(listView_languages->header(), &QHeaderView::sectionResized, this, [this] { tipCutCells(); });
    connect(cmd_afegir, &QPushButton::clicked, this,
        trapped("frm_Manteniment_Languages.cmd_afegir_Click()", [this] { cmd_afegir_Click(); }));
    connect(cmd_ok, &QPushButton::clicked, this, &frm_Manteniment_Languages::cmd_ok_Click);
    connect(cmd_eliminar, &QPushButton::clicked, this,
        trapped("frm_Manteniment_Languages.cmd_eliminar_Click()", [this] { cmd_eliminar_Click(); }));
    connect(cmd_Sortir, &QPushButton::clicked, this, &frm_Manteniment_Languages::cmd_Sortir_Click);
    connect(txt_codi, &QLineEdit::editingFinished, this, [this] { txt_codi->setText(txt_codi->text().toLower()); });
    setLeaveButton(cmd_Sortir);
    setDefaultButton(nullptr);
    holdEdit({.changed = [this] { return frm_edicio->isEnabled() && dialogs::formShown(*frm_edicio) != m_shownAtChoice; },
        .save = [this] { return store(); },
        .discard =
            [this] {
                showStored(rowOf(m_idIdioma));
                m_shownAtChoice = dialogs::formShown(*frm_edicio);
            },
        .name = [this] { return editedName(); }});
    Form_Load();
}

void frm_Manteniment_Languages::Form_Load()
{
    try {
        setWindowTitle(uiText("mdiMain.mnu_EdicioIdiomes").remove(QLatin1Char('&')));
        applyCaptions({{lbl_idiomes_disponibles, QStringLiteral("frm_Language.lbl_idiomes_disponibles")},
            {cmd_afegir, QStringLiteral("frm_Language.cmd_afegir")},
            {cmd_eliminar, QStringLiteral("frm_Language.cmd_eliminar")},
            {frm_edicio, QStringLiteral("frm_Language.frm_edicio")},
            {lbl_codi, QStringLiteral("frm_Language.lbl_codi")}, {lbl_ca, QStringLiteral("frm_Language.lbl_ca")},
            {lbl_es, QStringLiteral("frm_Language.lbl_es")}, {lbl_en, QStringLiteral("frm_Language.lbl_en")},
            {cmd_ok, QStringLiteral("frm_Language.cmd_ok")}, {cmd_Sortir, QStringLiteral("frm_Language.cmd_Sortir")}});
        edicioDadesActiu(false);
        CarregarLlistaIdiomes();
    } catch (const std::exception &e) {
        // A window whose languages could not be read does not open on an empty list: the refusal
        // leaves the constructor, for the command that opens the window to tell in its words.
        if (isDatabaseRefusal(e))
            throw;
        logTrappedError(QStringLiteral("frm_Manteniment_Languages.Form_Load()"));
    } catch (...) {
        logTrappedError(QStringLiteral("frm_Manteniment_Languages.Form_Load()"));
    }
}

void frm_Manteniment_Languages::edicioDadesActiu(bool habilitat)
{
    for (QWidget *each : std::initializer_list<QWidget *> {
             frm_edicio, txt_ca, txt_es, txt_en, lbl_ca, lbl_es, lbl_en, cmd_ok, lbl_codi, txt_codi})
        each->setEnabled(habilitat);
    // Deleting needs a language chosen.
    cmd_eliminar->setEnabled(!m_idIdioma.isEmpty());
}

void frm_Manteniment_Languages::CarregarLlistaIdiomes()
{
    const QScopedValueRollback<bool> filling(m_filling, true);
    listView_languages->clear();
    listView_languages->setHeaderLabels({uiText("frm_Language.lbl_codi"), uiText("frm_Language.lbl_ca"),
        uiText("frm_Language.lbl_es"), uiText("frm_Language.lbl_en")});
    sizeColumns();
    for (const DataLanguages::Language &language : DataLanguages::list()) {
        auto *item = new QTreeWidgetItem(listView_languages, {language.code, language.ca, language.es, language.en});
        item->setData(0, Qt::UserRole, QStringLiteral("%1K").arg(language.id));
    }
    // The list highlights the language being edited; with none chosen, no row is highlighted until
    // the user chooses one, as the edit area shows none.
    if (QTreeWidgetItem *shown = rowOf(m_idIdioma)) {
        listView_languages->setCurrentItem(shown);
    } else {
        listView_languages->setCurrentItem(nullptr);
        listView_languages->clearSelection();
    }
    // The list is wide enough for every name whole, as far as the screen leaves room: beyond that
    // the names are cut, each whole in its tip.
    int names = 0;
    for (int c = 0; c < 4; ++c)
        names += columnNeeds(c);
    names += 2 * listView_languages->frameWidth()
        + listView_languages->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, listView_languages);
    listView_languages->setMinimumWidth(widestList(names));
    // The window grows with the list, at its first filling and whenever a longer name is saved.
    setDesignSize(9600, 5400);
    sizeColumns();
}

int frm_Manteniment_Languages::widestList(int names)
{
    listView_languages->setMinimumWidth(names);
    if (QLayout *controls = layout()) {
        controls->invalidate();
        controls->activate();
    }
    const QScreen *on = screen();
    if (!on)
        return names;
    const int border = isVisible() ? frameGeometry().width() - geometry().width() : kFrameAllowance;
    const int over = minimumSizeHint().width() - (on->availableGeometry().width() - border);
    return over > 0 ? std::max(names - over, listView_languages->minimumSizeHint().width()) : names;
}

QTreeWidgetItem *frm_Manteniment_Languages::rowOf(const QString &id) const
{
    if (id.isEmpty())
        return nullptr;
    const QString key = id + QLatin1Char('K');
    for (int row = 0; row < listView_languages->topLevelItemCount(); ++row) {
        if (listView_languages->topLevelItem(row)->data(0, Qt::UserRole).toString() == key)
            return listView_languages->topLevelItem(row);
    }
    return nullptr;
}

int frm_Manteniment_Languages::columnNeeds(int column) const
{
    const int now = listView_languages->columnWidth(column);
    listView_languages->resizeColumnToContents(column);
    const int needed
        = std::max(listView_languages->header()->sectionSizeHint(column), listView_languages->columnWidth(column));
    listView_languages->setColumnWidth(column, now);
    return needed;
}

void frm_Manteniment_Languages::sizeColumns()
{
    // The code's column is a tenth of the list, or as wide as its header in the interface language;
    // the three names share the rest, each column as wide as its longest name at least. What a
    // column needs beyond its share is taken from the columns with room to spare, so that the last
    // one still ends within the list; where the names cannot all be whole, the longest are cut.
    const int width = listView_languages->viewport()->width();
    int needs[4];
    int widths[4];
    for (int c = 0; c < 4; ++c)
        needs[c] = columnNeeds(c);
    widths[0] = std::max(int(width * 0.1), needs[0]);
    int rest = std::max(0, width - widths[0]);
    if (needs[1] + needs[2] + needs[3] > rest) {
        // Not every name fits whole: the shorter keep theirs whole and the longer share what is left.
        int order[3] = {1, 2, 3};
        std::sort(std::begin(order), std::end(order), [&](int a, int b) { return needs[a] < needs[b]; });
        int left = 3;
        for (int c : order) {
            widths[c] = std::min(needs[c], rest / left--);
            rest -= widths[c];
        }
    } else {
        for (int c = 1; c < 4; ++c)
            widths[c] = std::max(rest / 3, needs[c]);
        int excess = widths[0] + widths[1] + widths[2] + widths[3] - width;
        while (excess > 0) {
            int roomiest = 0;
            for (int c = 1; c < 4; ++c) {
                if (widths[c] - needs[c] > widths[roomiest] - needs[roomiest])
                    roomiest = c;
            }
            const int spare = std::min(excess, widths[roomiest] - needs[roomiest]);
            if (spare <= 0)
                break;
            widths[roomiest] -= spare;
            excess -= spare;
        }
    }
    for (int c = 0; c < 4; ++c)
        listView_languages->setColumnWidth(c, widths[c]);
    tipCutCells();
}

void frm_Manteniment_Languages::tipCutCells()
{
    const QAbstractItemModel *model = listView_languages->model();
    for (int row = 0; row < listView_languages->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = listView_languages->topLevelItem(row);
        for (int c = 0; c < 4; ++c) {
            const bool cut = listView_languages->sizeHintForIndex(model->index(row, c)).width()
                > listView_languages->columnWidth(c);
            item->setToolTip(c, cut ? platform::plainTip(item->text(c)) : QString());
        }
    }
}

void frm_Manteniment_Languages::activated()
{
    // The list has its width only once the window is laid out.
    sizeColumns();
}

void frm_Manteniment_Languages::listView_languages_Click()
{
    if (m_filling)
        return;
    const QString chosen = highlightedId();
    // Between the current row moving and the highlight following it (or the other way round) the
    // list holds a highlight off the current row: the choice is made once both agree.
    if (chosen.isEmpty() && listView_languages->selectionModel()->hasSelection())
        return;
    // The language chosen again, or no row chosen while a new one is typed, changes nothing.
    if (chosen == m_idIdioma)
        return;
    // A change typed and not stored is saved, dropped or kept as the user answers; kept, the row
    // being edited stays highlighted and nothing else is chosen.
    if (!editSettled()) {
        highlightEdited();
        return;
    }
    chooseLanguage(chosen);
}

QString frm_Manteniment_Languages::highlightedId() const
{
    const QItemSelectionModel *selection = listView_languages->selectionModel();
    const QModelIndex current = selection->currentIndex();
    if (!current.isValid() || !selection->isRowSelected(current.row(), current.parent()))
        return {};
    const QTreeWidgetItem *item = listView_languages->topLevelItem(current.row());
    return item ? item->data(0, Qt::UserRole).toString().remove(QLatin1Char('K')) : QString();
}

void frm_Manteniment_Languages::chooseLanguage(const QString &id)
{
    const QTreeWidgetItem *row = rowOf(id);
    m_idIdioma = row ? id : QString();
    // A save on the way here filled the list again: the row chosen is highlighted again.
    if (highlightedId() != m_idIdioma)
        highlightEdited();
    // With no row chosen (a click under the rows, a Ctrl+click on the chosen row), nothing of
    // another row stays shown for a command to act on.
    showStored(row);
    edicioDadesActiu(row != nullptr);
    m_shownAtChoice = dialogs::formShown(*frm_edicio);
}

void frm_Manteniment_Languages::highlightEdited()
{
    const QScopedValueRollback<bool> filling(m_filling, true);
    if (QTreeWidgetItem *row = rowOf(m_idIdioma)) {
        listView_languages->setCurrentItem(row);
    } else {
        listView_languages->setCurrentItem(nullptr);
        listView_languages->clearSelection();
    }
}

void frm_Manteniment_Languages::showStored(const QTreeWidgetItem *row)
{
    const QList<QLineEdit *> boxes {txt_codi, txt_ca, txt_es, txt_en};
    for (int c = 0; c < 4; ++c)
        boxes[c]->setText(row ? row->text(c) : QString());
}

QString frm_Manteniment_Languages::editedName() const
{
    if (const QTreeWidgetItem *row = rowOf(m_idIdioma))
        return row->text(nameColumnOfInterface());
    const QList<QLineEdit *> names {txt_ca, txt_es, txt_en};
    const QString typed = names[nameColumnOfInterface() - 1]->text();
    return typed.isEmpty() ? txt_codi->text() : typed;
}

void frm_Manteniment_Languages::cmd_afegir_Click()
{
    if (!editSettled())
        return;
    m_idIdioma.clear();
    highlightEdited();
    showStored(nullptr);
    edicioDadesActiu(true);
    m_shownAtChoice = dialogs::formShown(*frm_edicio);
}

void frm_Manteniment_Languages::cmd_ok_Click()
{
    store();
}

bool frm_Manteniment_Languages::store()
{
    bool stored = false;
    trapErrors("frm_Manteniment_Languages.cmd_ok_Click()", [&] {
        const QString code = txt_codi->text().toLower();
        txt_codi->setText(code);
        const qint64 id = m_idIdioma.toLongLong();
        QString refusal;
        if (code.isEmpty() || txt_ca->text().isEmpty() || txt_es->text().isEmpty() || txt_en->text().isEmpty())
            refusal = uiText("frm_Language.faltanDatos");
        else if (!isLanguageCode(code))
            refusal = uiText("frm_Language.codiIncorrecte");
        else if (DataLanguages::isMetadataLanguageCode(code))
            refusal = uiText("frm_Language.jaExisteix");
        else if (id != 0)
            refusal = inUseRefusal(id, "llista.canviUsatAlEditor", "llista.canviUsatPerRegistres");
        if (refusal.isEmpty() && DataLanguages::catalanNameTaken(txt_ca->text(), id))
            refusal = uiText("frm_Language.nomRepetit");
        if (!refusal.isEmpty()) {
            box(refusal, MessageIcon::Warning);
            return;
        }
        // A refused save keeps the boxes as typed; the log keeps what the database said.
        WriteGuard guard(this);
        guard.setErrorBox(false);
        const bool saved = guard.run("frm_Manteniment_Languages.guardar()", [&] {
            const qint64 stored = DataLanguages::save(id, code, txt_ca->text(), txt_es->text(), txt_en->text());
            // Only a stored row is the language being edited from now on.
            m_idIdioma = QString::number(stored);
        });
        if (!saved) {
            if (!guard.refused())
                box(uiText("frm_Language.errorGuardant") + QLatin1Char('\n') + messageText("bdd.motiuAlRegistre"),
                    MessageIcon::Warning);
            return;
        }
        CarregarLlistaIdiomes();
        edicioDadesActiu(true);
        m_shownAtChoice = dialogs::formShown(*frm_edicio);
        stored = true;
    });
    return stored;
}

void frm_Manteniment_Languages::cmd_eliminar_Click()
{
    if (m_idIdioma.isEmpty())
        return;
    if (refusedAsReadOnly(this, "frm_Manteniment_Languages.cmd_eliminar_Click()"))
        return;
    const QTreeWidgetItem *row = rowOf(m_idIdioma);
    const QString name = row ? row->text(nameColumnOfInterface()) : QString();
    const QString code = row ? row->text(0) : txt_codi->text();
    const qint64 id = m_idIdioma.toLongLong();
    // A refusal known now is told without asking first; the question may have waited while
    // another window took the language into use, so it is checked again after it.
    const auto refused = [&] {
        const QString refusal = inUseRefusal(id, "llista.usatAlEditor", "llista.usatPerRegistres");
        if (!refusal.isEmpty())
            box(refusal, MessageIcon::Warning);
        return !refusal.isEmpty();
    };
    if (refused())
        return;
    if (box(uiText("frm_Language.eliminar").arg(name, code), MessageIcon::Question, MessageButtons::YesNo,
            MessageAnswer::No)
        != MessageAnswer::Yes)
        return;
    if (refused())
        return;
    WriteGuard guard(this);
    guard.setErrorBox(false);
    if (!guard.run("frm_Manteniment_Languages.eliminar()", [&] { DataLanguages::remove(id); })) {
        if (!guard.refused())
            box(uiText("frm_Language.errorEliminant") + QLatin1Char('\n') + messageText("bdd.motiuAlRegistre"),
                MessageIcon::Warning);
        return;
    }
    m_idIdioma.clear();
    CarregarLlistaIdiomes();
    // Nothing deleted stays shown for a save to store again: no row is chosen or highlighted, and
    // the boxes are empty and closed until a row is chosen or Add is pressed.
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        listView_languages->setCurrentItem(nullptr);
        listView_languages->clearSelection();
    }
    showStored(nullptr);
    edicioDadesActiu(false);
    m_shownAtChoice = dialogs::formShown(*frm_edicio);
}

QString frm_Manteniment_Languages::inUseRefusal(qint64 id, const char *byEditor, const char *byRecords) const
{
    // The refusal names the language as stored, in the interface language.
    const QTreeWidgetItem *row = rowOf(QString::number(id));
    const QString name = row ? row->text(nameColumnOfInterface()) : QString();
    if (DataLanguages::heldByEditor(id))
        return messageText(byEditor).arg(name);
    if (DataLanguages::inUse(id))
        return messageText(byRecords).arg(name);
    return {};
}

void frm_Manteniment_Languages::cmd_Sortir_Click()
{
    // Close and Esc, like the close box, settle a change not stored first.
    if (editSettled())
        done(QDialog::Accepted);
}

void frm_Manteniment_Languages::done(int result)
{
    trapErrors(
        "frm_Manteniment_Languages.Form_Unload()", [&] { DataLanguages::reloadLanguageLists(objecteArrelGlobals()); });
    DialogBase::done(result);
}

} // namespace kelmo
