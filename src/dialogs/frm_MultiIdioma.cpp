/*
 * Shows one multilingual text as rows that pair a language combo with a text box, and writes the
 * rows back when the user saves. Form_Inicialitza has to run between construction and exec: it
 * keeps the value and the caller's box, has fillRows load them, and then records what the rows
 * show as a baseline. Saving and leaving both compare the current rows with that baseline, so an
 * untouched dialog writes nothing and closes without a question. The combos are kept in step so
 * that a language taken by one row can't be chosen in another.
 */
#include "frm_MultiIdioma.h"

#include "core/RvLog.h"
#include "core/isoCodeList.h"
#include "core/isoVariablesGlobals.h"
#include "platform/RuntimeError.h"
#include "platform/widgets/PlainTextKept.h"
#include "platform/widgets/ProportionalLayout.h"
#include "platform/widgets/TypingLimit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSet>
#include <QSignalBlocker>
#include <QTextEdit>
#include <algorithm>

namespace kelmo {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::RuntimeError;

namespace {

// The design height is made for this many rows: 5 x 68 pixels below the top margin end at 348, and
// the buttons start at 412 - 8 - 26 = 378.
constexpr int kShownRows = 5;
// Design in pixels (15 twips each): 8640 x 6180 twips, rows of 68 pixels.
constexpr int kDesignWidth = 8640 / 15;
constexpr int kDesignHeight = 6180 / 15;
// 584 x 439 pixels, slightly more than the 576 x 412 of the design. ConfiguraLayout adds the
// height of any extra rows.
constexpr int kMinimumWidth = 8760 / 15;
constexpr int kMinimumHeight = 6585 / 15;
constexpr int kMargin = 8;
constexpr int kRowPitch = 68;
constexpr int kComboWidth = 140;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 26;

// The three editors are unrelated classes under Qt, so each needs its own cast. A null box or one
// of another type gives an empty text.
QString boxText(const QWidget *box)
{
    if (auto *line = qobject_cast<const QLineEdit *>(box))
        return line->text();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(box))
        return plain->toPlainText();
    if (auto *rich = qobject_cast<const QTextEdit *>(box))
        return rich->toPlainText();
    return {};
}

// The text of the box the dialog was opened for, as its owner takes it back: a text box that shows
// the text of the metaset language unchanged gives back that text, line ends included.
QString ownerText(const QWidget *box, const isoVersioIdiomatica &texts)
{
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(box))
        return platform::plainTextKeeping(*plain, texts.getTXT());
    return boxText(box);
}

// Accepts the same box types as boxText; a null box or one of another type is passed over
// silently.
void setBoxText(QWidget *box, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->setText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        platform::showText(*plain, text);
    else if (auto *rich = qobject_cast<QTextEdit *>(box))
        rich->setPlainText(text);
}

// The limit of the caller's box on what the user makes of its text; 0: none.
int boxMaxLength(const QWidget *box)
{
    // Only a line edit brings a limit with it. For a plain or rich text box the result is 0, and
    // InicialitzaTextBoxes then leaves the rows unlimited.
    if (auto *line = qobject_cast<const QLineEdit *>(box))
        return platform::typingLimit(*line);
    return 0;
}

QString indexed(const char *group, int index)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(group)).arg(index);
}

} // namespace

// The rows must exist before Form_Load, because ConfiguraLayout divides by their number and places
// their widgets. The value comes later, through Form_Inicialitza.
frm_MultiIdioma::frm_MultiIdioma(QWidget *owner)
    : DialogBase(
        owner, QStringLiteral("frm_MultiIdioma"), dialogs::WindowStyle::Sizeable)
    , bGravar(new QPushButton(this))
    , bSortir(new QPushButton(this))
{
    bGravar->setObjectName(QStringLiteral("bGravar"));
    bSortir->setObjectName(QStringLiteral("bSortir"));
    QFont bold = bSortir->font();
    bold.setBold(true);
    bSortir->setFont(bold);
    connect(bGravar, &QPushButton::clicked, this, &frm_MultiIdioma::bGravar_Click);
    connect(bSortir, &QPushButton::clicked, this, &frm_MultiIdioma::bSortir_Click);
    makeRows(kShownRows);
    Form_Load();
}

frm_MultiIdioma::~frm_MultiIdioma() = default;

// Adds only the rows missing up to count, so a second call keeps the existing ones, and a count
// below rowCount() adds none.
void frm_MultiIdioma::makeRows(int count)
{
    for (int r = rowCount(); r < count; ++r) {
        Row row {new QComboBox(this), new QPlainTextEdit(this),
            new QPushButton(caption(QStringLiteral("frm_MultiIdioma.esborrar")), this)};
        row.cb_Idioma->setObjectName(indexed("cb_Idioma", r));
        row.txt_Idioma->setObjectName(indexed("txt_Idioma", r));
        row.txt_Idioma->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        row.txt_Idioma->setTabChangesFocus(true);
        row.cmd_Borrar->setObjectName(indexed("cmd_Borrar", r));
        row.cmd_Borrar->setEnabled(false);
        // The first row holds the metaset language, which can't be taken away, so its button stays
        // hidden.
        row.cmd_Borrar->setVisible(r != 0);
        // The handlers capture the row's index, which stays right because rows are only appended.
        // This signal also fires when code changes the index, hence m_ready and the signal
        // blockers elsewhere.
        connect(row.cb_Idioma, &QComboBox::currentIndexChanged, this, [this, r] { cb_Idioma_Click(r); });
        connect(row.cmd_Borrar, &QPushButton::clicked, this, [this, r] { cmd_Borrar_Click(r); });
        connect(row.txt_Idioma, &QPlainTextEdit::textChanged, this, [this, r] { txt_Idioma_Change(r); });
        m_rows.append(row);
    }
    // No button is pressed by Enter: Enter is a line break in the texts.
    setDefaultButton(nullptr);
    setLeaveButton(bSortir);
    // Repeated on each call: widgets added later come after the two buttons in the tab chain, and
    // this moves the buttons behind the last row again.
    setTabOrder(m_rows.last().cmd_Borrar, bGravar);
    setTabOrder(bGravar, bSortir);
}

// Sizes the dialog in proportion to the owner's window. For a window of 1200 x 900 this gives 874
// x 655; for one 600 wide, the 437 computed is raised to the minimum of 584. ConfiguraLayout has
// to come first, since it sets that minimum.
void frm_MultiIdioma::Form_Load()
{
    ConfiguraLayout();
    QSize size(kMinimumWidth, kMinimumHeight);
    if (QWidget *owner = parentWidget()) {
        const QWidget *main = owner->window();
        size = QSize(int(main->width() * 8760.0 / 12015.0), int(main->height() * 6585.0 / 9045.0));
    }
    resize(size.expandedTo(minimumSize()));
    // A window that isn't shown yet gets its resize event only when it is shown, so the layout is
    // run directly.
    m_layout->relayout();
    applyCaptions({{this, QStringLiteral("frm_MultiIdioma")}, {bGravar, QStringLiteral("frm_MultiIdioma.bGravar")},
        {bSortir, QStringLiteral("frm_MultiIdioma.bSortir")}});
}

// Builds the layout anew from the current rows, so it must run again whenever makeRows has added
// some. Eight rows make the design 3 x 68 = 204 pixels taller, which keeps the gap between the
// last row and the buttons.
void frm_MultiIdioma::ConfiguraLayout()
{
    const int n = rowCount();
    const int extra = (n - kShownRows) * kRowPitch;
    const QSize design(kDesignWidth, kDesignHeight + extra);
    m_layout = std::make_unique<platform::ProportionalLayout>(this, design);
    // The rows split the extra height equally. With five rows the share is 0.2, so row 3 passes
    // 0.6 for its top and 0.2 for its text box's height, while the buttons pass 1.0 to stay at the
    // bottom right.
    const double share = 1.0 / n;
    const int textLeft = kMargin + kComboWidth + kMargin;
    for (int r = 0; r < n; ++r) {
        const Row &row = m_rows[r];
        const int y = kMargin + r * kRowPitch;
        m_layout->add(row.txt_Idioma, QRect(textLeft, y, design.width() - textLeft - kMargin, kRowPitch - 6), 0,
            share * r, 1.0, share);
        m_layout->add(row.cb_Idioma, QRect(kMargin, y, kComboWidth, 24), 0, share * r, 0, 0);
        m_layout->add(row.cmd_Borrar, QRect(kMargin, y + 28, kButtonWidth, kButtonHeight), 0, share * r, 0, 0);
    }
    const int buttonsTop = design.height() - kMargin - kButtonHeight;
    const int sortirLeft = design.width() - kMargin - kButtonWidth;
    m_layout->add(bSortir, QRect(sortirLeft, buttonsTop, kButtonWidth, kButtonHeight), 1.0, 1.0, 0, 0);
    m_layout->add(
        bGravar, QRect(sortirLeft - kMargin - kButtonWidth, buttonsTop, kButtonWidth, kButtonHeight), 1.0, 1.0, 0, 0);
    // Shrinking below the design snaps back: the design plus a margin is the smallest size.
    setMinimumSize(kMinimumWidth, kMinimumHeight + extra);
}

// Runs a handler and ends a RuntimeError here, with an entry in the error log under the given
// name. Exceptions of other types pass through to the caller.
template<class Handler> void frm_MultiIdioma::trap(const char *literal, Handler run)
{
    try {
        run();
    } catch (const RuntimeError &e) {
        logErrors().append(
            QString::fromLatin1(literal), e.source(), QString::number(e.number()), e.description(), mostrarErrors());
    }
}

void frm_MultiIdioma::Form_Inicialitza(QWidget *txtbox, VersioIdiomaticaPtr vi, bool editable)
{
    trap("frm_MultiIdioma.Form_Inicialitza()", [&] {
        // fillRows dereferences the globals and the language list without testing them again. A
        // missing metaset language is allowed and gives an empty code for row 0.
        if (!vi || !vi->globals || !vi->globals->languageCode)
            throw RuntimeError(platform::ErrorNumber::InvalidArgument, QStringLiteral("frm_MultiIdioma"),
                QStringLiteral("The multilingual text was not initialised"));
        // While this is false, cb_Idioma_Click ignores the index changes that filling the combos
        // and removing their entries cause.
        m_ready = false;
        m_vi = std::move(vi);
        m_txtbox = txtbox;
        m_editable = editable;
        fillRows(editable);
        m_ready = true;
        // Read from the boxes and not from the value, so that both sides of the later comparison
        // have gone through the same widgets.
        m_given = shownVersions();
    });
}

// Every row's box takes what the caller's box takes: each version is limited as its box limits
// the text, by the same rule. Called once, by fillRows, on every row, before the rows are given their
// texts.
void frm_MultiIdioma::InicialitzaTextBoxes()
{
    // The caller's box sets the limit for all rows, whatever their language.
    const int limit = boxMaxLength(m_txtbox);
    if (limit <= 0)
        return;
    for (const Row &row : std::as_const(m_rows))
        platform::limitTyping(*row.txt_Idioma, limit, &dialogs::limitTip);
}

void frm_MultiIdioma::fillRows(bool editable)
{
    const isoVariablesGlobals &g = *m_vi->globals;
    const QString metasetCode = g.idiomaDelMetaset ? g.idiomaDelMetaset->definition : QString();
    QStringList others; // the other languages with a text, in list order
    for (const CodeElementPtr &language : g.languageCode->items()) {
        const QString &code = language->definition;
        if (code != metasetCode && m_vi->campIdiomatic.Exists(code) && !m_vi->campIdiomatic.Item(code)->str.isEmpty())
            others << code;
    }
    const int languages = int(g.languageCode->items().size());
    // One row for the metaset language, one for each other language with a text, and a free one if
    // a language is left to choose. With nine languages and six other texts this is 1 + 6 + 1 = 8;
    // with eight other texts it is 9, without a free row.
    const int needed = 1 + int(others.size()) + (1 + int(others.size()) < languages ? 1 : 0);
    if (needed > rowCount()) {
        makeRows(needed);
        const QSize grown = size() + QSize(0, (needed - kShownRows) * kRowPitch);
        // The old layout knows only the first rows. It is replaced before the resize, which also
        // needs the new minimum size.
        ConfiguraLayout();
        resize(grown.expandedTo(minimumSize()));
        m_layout->relayout();
    }

    InicialitzaTextBoxes();
    QSet<QString> placed {metasetCode};
    fillCombo(0, metasetCode);
    m_rows[0].cb_Idioma->setEnabled(false);
    platform::showText(*m_rows[0].txt_Idioma, ownerText(m_txtbox, *m_vi));
    for (int r = 1; r < rowCount(); ++r) {
        const QString code = r <= others.size() ? others[r - 1] : QString();
        fillCombo(r, code);
        // A language that already has a text is fixed; only the combos of free rows are open to a
        // choice.
        m_rows[r].cb_Idioma->setEnabled(code.isEmpty());
        platform::showText(*m_rows[r].txt_Idioma, code.isEmpty() ? QString() : m_vi->campIdiomatic.Item(code)->str);
        placed.insert(code);
    }
    // Takes the languages in use out of the other combos. With languages A, B, C and D, metaset
    // language A and a text in B, row 1 keeps B, C and D, and the free rows keep C and D, each
    // after the blank entry.
    for (int r = 1; r < rowCount(); ++r) {
        QComboBox *cb = m_rows[r].cb_Idioma;
        // Goes backwards so that a removal doesn't shift the entries still to be visited, and
        // stops before the blank entry at 0.
        for (int i = cb->count() - 1; i > 0; --i) {
            if (i != cb->currentIndex() && placed.contains(cb->itemData(i).toString()))
                cb->removeItem(i);
        }
    }
    for (int r = 0; r < rowCount(); ++r) {
        m_rows[r].txt_Idioma->setReadOnly(!editable);
        // Free combos are closed too when the text is only shown. The combos of fixed rows are
        // skipped, as they must not be opened again.
        if (r > 0 && m_rows[r].cb_Idioma->isEnabled())
            m_rows[r].cb_Idioma->setEnabled(editable);
        m_rows[r].cmd_Borrar->setEnabled(false);
    }
    bGravar->setEnabled(editable);
}

void frm_MultiIdioma::fillCombo(int row, const QString &selectedCode)
{
    QComboBox *cb = m_rows[row].cb_Idioma;
    const isoVariablesGlobals &g = *m_vi->globals;
    // clear, addItem and setCurrentIndex would otherwise each be able to report a choice the user
    // never made.
    const QSignalBlocker quiet(cb);
    cb->clear();
    cb->addItem(QString());
    for (const CodeElementPtr &language : g.languageCode->items())
        cb->addItem(
            g.idiomaDelMetaset ? language->getName(*g.idiomaDelMetaset) : language->name_ca, language->definition);
    // A code that isn't in the list gives -1, which becomes 0 below, so the row shows the blank
    // entry.
    const int found = selectedCode.isEmpty() ? 0 : cb->findData(selectedCode);
    cb->setCurrentIndex(std::max(found, 0));
}

QString frm_MultiIdioma::rowCode(int row) const
{
    const QComboBox *cb = m_rows[row].cb_Idioma;
    // Entry 0 is the blank one and -1 means no entry, so both count as no language.
    return cb->currentIndex() > 0 ? cb->currentData().toString() : QString();
}

void frm_MultiIdioma::activated()
{
    QPlainTextEdit *first = m_rows[0].txt_Idioma;
    if (first->isEnabled())
        first->setFocus();
}

// Reserves the chosen language for this row by removing it from the other combos. Going back to
// the blank entry changes nothing here; cmd_Borrar_Click does that work itself.
void frm_MultiIdioma::cb_Idioma_Click(int row)
{
    if (!m_ready)
        return;
    const QString code = rowCode(row);
    if (code.isEmpty())
        return;
    for (int r = 0; r < rowCount(); ++r) {
        if (r == row)
            continue;
        QComboBox *cb = m_rows[r].cb_Idioma;
        // Removing an entry above the selected one shifts the index of that combo, which would
        // otherwise run this handler for a row the user didn't touch.
        const QSignalBlocker quiet(cb);
        const int at = cb->findData(code);
        if (at > 0)
            cb->removeItem(at);
    }
    // Locked after the choice: a second choice in the same combo would leave the first language
    // missing from the other rows. The row's button is the way to release it.
    m_rows[row].cb_Idioma->setEnabled(false);
    m_rows[row].cmd_Borrar->setEnabled(true);
}

// Gives the row's language back to the other combos, at the end of their lists. The row's text
// stays in its box, where a new language can be chosen for it.
void frm_MultiIdioma::cmd_Borrar_Click(int row)
{
    QComboBox *own = m_rows[row].cb_Idioma;
    // Code and name are read before the combo is set to blank, since they come from its current
    // entry.
    const QString code = rowCode(row);
    const QString name = own->currentText();
    if (!code.isEmpty()) {
        for (int r = 0; r < rowCount(); ++r) {
            if (r == row)
                continue;
            QComboBox *cb = m_rows[r].cb_Idioma;
            const QSignalBlocker quiet(cb);
            cb->addItem(name, code);
        }
    }
    own->setEnabled(true);
    // This runs cb_Idioma_Click, which returns at once because the row has no code now.
    own->setCurrentIndex(0);
    m_rows[row].cmd_Borrar->setEnabled(false);
}

// The limit is the row's box's own (InicialitzaTextBoxes), so a key reads nothing of the text here,
// and whether anything changed is found by comparing the rows with what was given (changed()).
void frm_MultiIdioma::txt_Idioma_Change(int) { }

QList<QPair<QString, QString>> frm_MultiIdioma::shownVersions() const
{
    // A language chosen for no text yet gives nothing back: only rows holding a text count, and the
    // first row always, so that emptying it counts.
    QList<QPair<QString, QString>> versions;
    for (int r = 0; r < rowCount(); ++r) {
        // A text without a language is listed under an empty code, so typing in a free row counts
        // as a change.
        const QString text = platform::textOf(*m_rows[r].txt_Idioma);
        if (r == 0 || !text.isEmpty())
            versions.append({rowCode(r), text});
    }
    // Sorting by code makes the result independent of which row a language stands in.
    std::sort(versions.begin(), versions.end());
    return versions;
}

bool frm_MultiIdioma::changed() const
{
    return shownVersions() != m_given;
}

// Refuses a text in another language while the metaset language has none. An entirely empty dialog
// passes, which lets the user clear the value.
bool frm_MultiIdioma::ValidaVersionsIdiomatiques()
{
    auto text = [this](int r) { return m_rows[r].txt_Idioma->toPlainText(); };
    if (text(0).isEmpty()) {
        for (int r = 1; r < rowCount(); ++r) {
            if (!rowCode(r).isEmpty() && !text(r).isEmpty()) {
                popup(caption(QStringLiteral("MB201")), 2, 2);
                m_rows[0].txt_Idioma->setFocus();
                return false;
            }
        }
    }
    // Asks about each text that has no language, because writeBack skips such a row and the text
    // is lost. Any answer but yes keeps the dialog open.
    for (int r = 1; r < rowCount(); ++r) {
        if (rowCode(r).isEmpty() && !text(r).isEmpty()
            && box(caption(QStringLiteral("MB202")), MessageIcon::Information, MessageButtons::YesNo,
                   MessageAnswer::Yes)
                != MessageAnswer::Yes)
            return false;
    }
    return true;
}

void frm_MultiIdioma::writeBack()
{
    // Has to come before the texts are cleared below, because ownerText reads the metaset text
    // from the value. The caller's box is set only when its text differs.
    const QString first = platform::textOf(*m_rows[0].txt_Idioma);
    if (first != ownerText(m_txtbox, *m_vi))
        setBoxText(m_txtbox, first);
    isoStringKeyedCollection &texts = m_vi->campIdiomatic;
    for (int r = 0; r < rowCount(); ++r) {
        const QString code = rowCode(r);
        if (!code.isEmpty() && !texts.Exists(code))
            texts.Add(std::make_shared<isoString>(), code);
    }
    // The collection counts from 1. Emptying all entries first removes the texts of languages
    // released or no longer shown; the entries themselves remain.
    for (int i = 1; i <= texts.Count(); ++i)
        texts.Item(i)->str.clear();
    for (int r = 0; r < rowCount(); ++r) {
        const QString code = rowCode(r);
        if (!code.isEmpty())
            m_vi->setTXT(platform::textOf(*m_rows[r].txt_Idioma), code);
    }
}

void frm_MultiIdioma::bGravar_Click()
{
    trap("frm_Multiidioma.bGravar_Click()", [this] {
        // Validation comes before the comparison, so it also applies when nothing was changed.
        // Returning here leaves the dialog open.
        if (!m_vi || !m_editable || !ValidaVersionsIdiomatiques())
            return;
        if (changed())
            writeBack();
        accept();
    });
}

void frm_MultiIdioma::bSortir_Click()
{
    trap("frm_Multiidioma.bSortir_Click()", [this] {
        // The question comes only for an editable text that differs from the baseline, and its
        // preset answer is no, which stays in the dialog.
        if (m_editable && changed()
            && box(caption(QStringLiteral("MB115")), MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::No)
                != MessageAnswer::Yes)
            return;
        reject();
    });
}

void frm_MultiIdioma::closeBoxClicked()
{
    bSortir_Click();
}

void frm_MultiIdioma::resizeEvent(QResizeEvent *event)
{
    DialogBase::resizeEvent(event);
    // A resize can arrive before ConfiguraLayout has created the layout, and a minimised window
    // has no useful size to lay out.
    if (!isMinimized() && m_layout)
        m_layout->relayout();
}

void Inicialitzadors::avisaSenseIdiomaDeMetadada()
{
    platform::dialogs().message(
        dialogs::DialogBase::caption(QStringLiteral("frm_MultiIdioma.senseIdioma")), MessageIcon::Warning);
}

void Inicialitzadors::obrirMultiIdioma(QWidget *txtbox, VersioIdiomaticaPtr vi, bool editable)
{
    // A null value or one without globals ends up here as no language, so it gets the same warning
    // and the dialog isn't created.
    const CodeElementPtr language = vi && vi->globals ? vi->globals->idiomaDelMetaset : nullptr;
    if (!language || language->id == -1) {
        avisaSenseIdiomaDeMetadada();
        return;
    }
    // The dialog lives only for this call and holds a plain pointer to txtbox, so the box has to
    // exist until exec returns.
    frm_MultiIdioma dialog(txtbox ? txtbox->window() : nullptr);
    dialog.Form_Inicialitza(txtbox, std::move(vi), editable);
    dialog.exec();
}

} // namespace kelmo
