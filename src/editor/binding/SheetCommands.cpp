#include "Commands.h"
#include "EditorView.h"
#include "Loader.h"
#include "Sheets.h"
#include "core/ErrorTrap.h"
#include "core/LanguageTexts.h"
#include "editor/frm_MD_Metadata.h"
#include "map/frm_map.h"
#include "model/record/md_metadata.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace kelmo {

using binding::need;
using binding::needArray;
using binding::questionAbout;

namespace {

// The captions of the Edit button in its view and edit looks.
const char *const kEditCaption = "frm_Manteniment_Thesaurus.cmd_Editar";
const char *const kCancelCaption = "frm_ExportacioXML.bCancel";

// What a save would store of the sheet, whatever the sheet's marks and identifier.
QByteArray storedForm(const MD_Full &sheet)
{
    const FullPtr copy = sheet.Clone();
    return storedFormOf(copy->globals, [&copy](platform::Database &) {
        copy->sqlINSERT(0);
        return QByteArray();
    });
}

bool confirmed(const QString &question)
{
    return platform::dialogs().message(
               question, platform::MessageIcon::Question, platform::MessageButtons::YesNo, platform::MessageAnswer::No)
        == platform::MessageAnswer::Yes;
}

// The bar of the progress frame. Redrawing it costs more than reading a sheet, so it is redrawn at
// a steady pace; the window's events, and with them the cancel button, run after every sheet.
class BarProgress final : public SheetLoadProgress {
public:
    explicit BarProgress(QProgressBar &bar)
        : m_bar(bar)
    {
        m_sinceDrawn.start();
    }

    void setValue(int value) override
    {
        // The last value is kept but not drawn: the frame is hidden as soon as the reading ends.
        if (value >= m_bar.maximum()) {
            m_bar.setUpdatesEnabled(false);
            m_bar.setValue(value);
            m_bar.setUpdatesEnabled(true);
            return;
        }
        if (m_sinceDrawn.elapsed() < kDrawEveryMs)
            return;
        m_bar.setValue(value);
        m_sinceDrawn.restart();
    }

    // The window's events run after the first sheet, and then at most once every few
    // milliseconds: a cancel is seen as soon, and a series of many sheets does not wait on the
    // event loop for each of them.
    void processEvents() override
    {
        if (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < kEventsEveryMs)
            return;
        QCoreApplication::processEvents();
        m_sinceEvents.start();
    }

private:
    static constexpr qint64 kDrawEveryMs = 50;
    static constexpr qint64 kEventsEveryMs = 10;
    QProgressBar &m_bar;
    QElapsedTimer m_sinceDrawn;
    QElapsedTimer m_sinceEvents;
};

// The detail's fields that the edit look enables, besides the labels and boxes of the arrays.
const char *const kDetailFields[] = {"txt_Full_Identificador", "txt_Full_Title", "bLang_Full_DescripcioFont",
    "txt_Full_DescripcioFont", "txt_Full_EscalaDeVol", "dtpick_Full_DataDeVol", "txt_Full_Edicio",
    "dtpick_Full_DataEdicio", "FrameColl(2)", "b_Fulls(3)"};

// Enables or disables the detail's fields, labels and save button.
void enableDetail(frm_MD_Metadata &editor, bool enabled)
{
    for (const char *name : kDetailFields)
        need(editor, QString::fromLatin1(name)).setEnabled(enabled);
    for (QLabel *label : needArray<QLabel>(editor, QStringLiteral("lbl_detallFull"), 7))
        label->setEnabled(enabled);
    for (QLabel *label : needArray<QLabel>(editor, QStringLiteral("Label_coord_full"), 4))
        label->setEnabled(enabled);
    for (QLineEdit *box : needArray<QLineEdit>(editor, QStringLiteral("txt_Full_BBox"), 4))
        box->setEnabled(enabled);
}

// What a bound box of the sheet that is not a number is told: the box named by the frame of the
// coordinates and its own label, and the refused text, as the editor's other numbers are told.
QString sheetBoundRefusal(frm_MD_Metadata &editor, const QLineEdit &box)
{
    // Box i (north, south, east, west) and the label beside it.
    constexpr int kLabelOfBox[] = {0, 3, 2, 1};
    const QList<QLineEdit *> boxes = needArray<QLineEdit>(editor, QStringLiteral("txt_Full_BBox"), 4);
    const qsizetype index = boxes.indexOf(const_cast<QLineEdit *>(&box));
    QString field = need<QGroupBox>(editor, QStringLiteral("FrameColl(2)")).title();
    if (index >= 0) {
        const QList<QLabel *> labels = needArray<QLabel>(editor, QStringLiteral("Label_coord_full"), 4);
        field += QStringLiteral(" (") + labels[kLabelOfBox[index]]->text() + QLatin1Char(')');
    }
    field.remove(QLatin1Char('&'));
    return field + QStringLiteral(": ") + uiText("NUMBERS_1").arg(box.text().trimmed());
}

} // namespace

SheetEditor::SheetEditor(frm_MD_Metadata &editor)
    : QObject(&editor)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("sheetEditor"));
    connectControls();
}

SheetEditor &SheetEditor::of(frm_MD_Metadata &editor)
{
    if (auto *found = editor.findChild<SheetEditor *>(QStringLiteral("sheetEditor"), Qt::FindDirectChildrenOnly))
        return *found;
    return *new SheetEditor(editor);
}

void SheetEditor::connectControls()
{
    // As the window is designed: the detail shown but not editable, the progress frame hidden.
    enableDetail(m_editor, false);
    need(m_editor, QStringLiteral("FrameColl(3)")).hide();

    connect(&need<QPushButton>(m_editor, QStringLiteral("bt_CarregarFulls")), &QPushButton::clicked, this,
        [this] { bt_CarregarFulls_Click(); });
    connect(&need<QPushButton>(m_editor, QStringLiteral("bt_CarregarFullsCancel")), &QPushButton::clicked, this,
        [this] { bt_CarregarFullsCancel_Click(); });
    const QList<QPushButton *> buttons = needArray<QPushButton>(m_editor, QStringLiteral("b_Fulls"), 4);
    for (int index = 0; index < buttons.size(); ++index)
        connect(buttons[index], &QPushButton::clicked, this, [this, index] { b_Fulls_Click(index); });
    auto &list = need<QTreeWidget>(m_editor, QStringLiteral("lstview_Fulls"));
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.header()->setSectionsClickable(true);
    connect(&list, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_mode == Mode::Viewing)
            trapErrors("frm_MD_Metadata.lstview_Fulls_Click()", [this] { lstview_Fulls_Click(); });
    });
    connect(&list, &QTreeWidget::itemDoubleClicked, this, [this] { lstview_Fulls_DblClick(); });
    connect(
        list.header(), &QHeaderView::sectionClicked, this, [this](int column) { lstview_Fulls_ColumnClick(column); });
    connect(&need<QPushButton>(m_editor, QStringLiteral("b_Fulls_Conversor")), &QPushButton::clicked, this,
        [this] { b_Fulls_Conversor_Click(); });
    connect(&m_editor, &frm_MD_Metadata::metasetSaved, this, [this] { metasetSaved(); });
}

void SheetEditor::bt_CarregarFulls_Click()
{
    const MetadataPtr metaset = m_editor.context().dataset;
    const FullCollectionPtr sheets = metaset->FULLS;
    auto &button = need<QPushButton>(m_editor, QStringLiteral("bt_CarregarFulls"));
    auto &frame = need<QGroupBox>(m_editor, QStringLiteral("FrameColl(3)"));
    auto &bar = need<QProgressBar>(m_editor, QStringLiteral("progressBar_LoadingFulls"));
    auto &count = need<QLabel>(m_editor, QStringLiteral("lbl_loadingFulls(1)"));

    m_editor.setSheetLoadRunning(true);
    QString failure;
    const bool read = trapErrors(
        "frm_MD_Metadata.bt_CarregarFulls()",
        [&] {
            const int n = Funcions_Fulls::numFulls(m_editor);
            count.setText(QString::number(n));
            if (n > 0) {
                bar.setRange(n > 1 ? 1 : 0, n);
                bar.setValue(bar.minimum());
            }
            button.setEnabled(false);
            frame.show();
            BarProgress progress(bar);
            sheets->Load(metaset->fileIdentifier, 0, &progress);
        },
        false, &failure);
    // What a failed reading had read is dropped: the tab stays not loaded and a new reading starts
    // again from the first sheet.
    if (!read) {
        sheets->RemoveAll();
        sheets->FullsCarregats = false;
    }
    frame.hide();
    m_editor.setSheetLoadRunning(false);
    if (sheets->FullsCarregats) {
        Funcions_Fulls::activaFulls(m_editor, true);
        trapErrors("Loader.LoadTab()", [this] { Loader::LoadTab(7, m_editor); });
    } else {
        button.setEnabled(true);
    }
    if (!read)
        platform::dialogs().popup(uiText("frm_MD_Metadata.fullsNoCarregats") + QLatin1Char(' ') + failure, 3, 1, false);
}

void SheetEditor::bt_CarregarFullsCancel_Click()
{
    m_editor.context().dataset->FULLS->CancelarCarrega = true;
}

void SheetEditor::b_Fulls_Click(int index)
{
    switch (index) {
    case 0:
        b_Full_NouFull_Click();
        break;
    case 1:
        b_Full_BorraFull_Click();
        break;
    case 2:
        b_Full_EditaFull_Click();
        break;
    case 3:
        b_Full_GravaFull_Click();
        break;
    default:
        break;
    }
}

QTreeWidgetItem *SheetEditor::selectedRow() const
{
    return need<QTreeWidget>(m_editor, QStringLiteral("lstview_Fulls")).selectedItems().value(0);
}

void SheetEditor::setSaveCaption(bool creating)
{
    need<QPushButton>(m_editor, QStringLiteral("b_Fulls(3)"))
        .setText(uiText(creating ? "b_Full_GravaFull_Alta" : "b_Full_GravaFull"));
}

void SheetEditor::lstview_Fulls_Click()
{
    // With no sheet chosen the detail shows none.
    QTreeWidgetItem *row = selectedRow();
    Funcions_Fulls::refrescaFullDetall(row ? Funcions_Fulls::sheetOfRow(m_editor, row).get() : nullptr, m_editor);
    Funcions_Fulls::enableSheetCommands(m_editor);
}

void SheetEditor::b_Full_NouFull_Click()
{
    trapErrors("frm_MD_Metadata.b_Full_NouFull_Click()", [this] {
        Funcions_Fulls::refrescaFullDetall(nullptr, m_editor);
        estatControlsFrameDetallFull(true);
        setSaveCaption(true);
        need(m_editor, QStringLiteral("txt_Full_Identificador")).setFocus();
        need<QGroupBox>(m_editor, QStringLiteral("FrameColl(1)")).setTitle(uiText("frame_Full_DetallFull_B"));
        m_working = std::make_shared<MD_Full>();
        m_working->Inicialitzar(m_editor.context().globals());
        m_working->isCreated = true;
        m_original.reset();
        m_mode = Mode::Creating;
    });
}

void SheetEditor::b_Full_EditaFull_Click()
{
    const bool done = trapErrors("frm_MD_Metadata.b_Full_EditaFull_Click()", [this] {
        if (m_mode == Mode::Creating) {
            if (confirmed(uiText("MB054")))
                cancelCreation();
            return;
        }
        QTreeWidgetItem *row = selectedRow();
        const FullPtr sheet = row ? Funcions_Fulls::sheetOfRow(m_editor, row) : nullptr;
        if (!sheet)
            return;
        if (m_mode == Mode::Viewing)
            startEditing(sheet);
        else if (confirmed(questionAbout(uiText("MB053"), sheet->titol)))
            cancelEditing(sheet);
    });
    if (!done)
        setSaveCaption(false);
}

void SheetEditor::cancelCreation()
{
    m_working.reset();
    m_mode = Mode::Viewing;
    auto &list = need<QTreeWidget>(m_editor, QStringLiteral("lstview_Fulls"));
    list.setEnabled(true);
    list.setFocus();
    // The detail shows again the sheet chosen in the list, or nothing when none is.
    if (QTreeWidgetItem *row = selectedRow()) {
        list.scrollToItem(row);
        lstview_Fulls_Click();
    } else {
        Funcions_Fulls::refrescaFullDetall(nullptr, m_editor);
    }
    setSaveCaption(false);
    estatControlsFrameDetallFull(false);
}

void SheetEditor::startEditing(const FullPtr &sheet)
{
    // The edit works on a copy; the collection's sheet changes only with a valid save.
    m_original = sheet;
    m_working = sheet->Clone();
    Funcions_Fulls::refrescaFullDetall(m_working.get(), m_editor);
    estatControlsFrameDetallFull(true);
    need(m_editor, QStringLiteral("txt_Full_Identificador")).setFocus();
    m_mode = Mode::Editing;
}

void SheetEditor::cancelEditing(const FullPtr &sheet)
{
    m_working.reset();
    m_original.reset();
    m_mode = Mode::Viewing;
    Funcions_Fulls::refrescaFullDetall(sheet.get(), m_editor);
    estatControlsFrameDetallFull(false);
}

void SheetEditor::b_Full_GravaFull_Click()
{
    trapErrors("frm_MD_Metadata.b_Full_GravaFull_Click()", [this] {
        if (!m_working)
            return;
        QLineEdit *refused = Funcions_Fulls::updateFull(*m_working, m_editor);
        if (refused) {
            // A bound that is not a number is told as such, not as a bound that is missing.
            platform::dialogs().popup(sheetBoundRefusal(m_editor, *refused), 2, 1, false);
            platform::dialogs().popup(uiText("MB055"), 2, 1, false);
            refused->setFocus();
            return;
        }
        // The sheet's rules speak for themselves in pop-ups; the box's rule must not also land in
        // the metaset's own list of failed rules.
        isoVariablesGlobals &globals = *m_editor.context().globals();
        TreeNodesPtr metasetNodes = std::move(globals.TreeNodes);
        globals.TreeNodes = std::make_shared<isoTreeNodeCollection>();
        bool valid = false;
        try {
            valid = m_working->Validar();
        } catch (...) {
            globals.TreeNodes = std::move(metasetNodes);
            throw;
        }
        globals.TreeNodes = std::move(metasetNodes);
        if (!valid) {
            platform::dialogs().popup(uiText("MB055"), 2, 1, false);
            need(m_editor, QStringLiteral("txt_Full_Identificador")).setFocus();
            return;
        }
        makeIdentifierUnique();
        // A stored sheet saved as it was is no change of the metaset.
        if (m_mode != Mode::Creating && m_original && storedForm(*m_working) == storedForm(*m_original)) {
            const FullPtr original = m_original;
            cancelEditing(original);
            setSaveCaption(false);
            return;
        }
        if (m_mode == Mode::Creating) {
            m_working->isCreated = true;
            m_editor.context().dataset->FULLS->Add(m_working);
            // The new sheet's row is highlighted, as the detail shows that sheet.
            need<QTreeWidget>(m_editor, QStringLiteral("lstview_Fulls"))
                .setCurrentItem(
                    Funcions_Fulls::addSheetRow(m_editor, m_working), 0, QItemSelectionModel::ClearAndSelect);
        } else if (m_original) {
            Funcions_Fulls::copia(*m_working, *m_original);
            m_original->isModified = true;
            if (QTreeWidgetItem *row = selectedRow())
                row->setText(0, m_original->titol);
        }
        m_working.reset();
        m_original.reset();
        m_mode = Mode::Viewing;
        m_editor.context().metasetModificat = true;
        estatControlsFrameDetallFull(false);
        setSaveCaption(false);
    });
}

void SheetEditor::makeIdentifierUnique()
{
    const QString typed = m_working->identificadorFull;
    const auto heldByAnother = [this](const QString &identifier) {
        for (const FullPtr &sheet : m_editor.context().dataset->FULLS->items()) {
            if (sheet != m_original && sheet->identificadorFull == identifier)
                return true;
        }
        return false;
    };
    if (!heldByAnother(typed))
        return;
    QString given;
    for (int k = 1;; ++k) {
        given = QStringLiteral("%1(%2)").arg(typed).arg(k);
        if (!heldByAnother(given))
            break;
    }
    m_working->identificadorFull = given;
    need<QLineEdit>(m_editor, QStringLiteral("txt_Full_Identificador")).setText(given);
    platform::dialogs().popup(
        uiText("frm_MD_Metadata.fullIdentificadorCanviat") + QLatin1Char(' ') + given, 3, 2, false);
}

void SheetEditor::b_Full_BorraFull_Click()
{
    trapErrors("frm_MD_Metadata.b_Full_BorraFull_Click()", [this] {
        QTreeWidgetItem *row = selectedRow();
        const FullPtr sheet = row ? Funcions_Fulls::sheetOfRow(m_editor, row) : nullptr;
        if (!sheet)
            return;
        if (!confirmed(uiText("MB056") + sheet->titol + QLatin1Char('?')))
            return;
        sheet->isDeleted = true;
        m_editor.context().metasetModificat = true;
        delete row;
        auto &list = need<QTreeWidget>(m_editor, QStringLiteral("lstview_Fulls"));
        list.setEnabled(true);
        list.setFocus();
        // The neighbour the list moved to is highlighted and shown; with no sheet left, nothing is.
        if (QTreeWidgetItem *next = list.currentItem()) {
            list.setCurrentItem(next, 0, QItemSelectionModel::ClearAndSelect);
            list.scrollToItem(next);
            lstview_Fulls_Click();
        } else {
            list.clearSelection();
            Funcions_Fulls::refrescaFullDetall(nullptr, m_editor);
        }
    });
}

void SheetEditor::lstview_Fulls_ColumnClick(int column)
{
    // Once sorting is on, the header sorts by itself (a further click turns the order round) and
    // rows added later take their place.
    auto &list = need<QTreeWidget>(m_editor, QStringLiteral("lstview_Fulls"));
    if (list.isSortingEnabled())
        return;
    list.header()->setSortIndicator(column, Qt::AscendingOrder);
    list.setSortingEnabled(true);
}

void SheetEditor::b_Fulls_Conversor_Click()
{
    trapErrors("frm_MD_Metadata.b_Fulls_Conversor()", [this] {
        const QList<QLineEdit *> boxes = needArray<QLineEdit>(m_editor, QStringLiteral("txt_Full_BBox"), 4);
        map::frm_map &map = map::frm_map::Form(&m_editor);
        map.Form_Inicialitza(boxes[0], boxes[1], boxes[2], boxes[3]);
        map.show();
    });
}

void SheetEditor::estatControlsFrameDetallFull(bool enabled)
{
    enableDetail(m_editor, enabled);
    need(m_editor, QStringLiteral("lstview_Fulls")).setEnabled(!enabled);
    for (QPushButton *button : needArray<QPushButton>(m_editor, QStringLiteral("b_Fulls"), 2))
        button->setEnabled(!enabled);
    auto &tabs = need<QTabWidget>(m_editor, QStringLiteral("tabMD"));
    for (int tab = 0; tab < 7; ++tab)
        tabs.setTabEnabled(tab, !enabled);
    auto &editButton = need<QPushButton>(m_editor, QStringLiteral("b_Fulls(2)"));
    // The sheet's Cancel asks itself whether to drop the edit: Esc asks nothing more.
    m_editor.setPanelEdit(enabled ? &editButton : nullptr, true);
    editButton.setEnabled(true);
    editButton.setText(uiText(enabled ? kCancelCaption : kEditCaption));
    if (!enabled)
        Funcions_Fulls::enableSheetCommands(m_editor);
}

void SheetEditor::metasetSaved()
{
    // The save dropped the deleted sheets from the collection; the list follows it.
    if (m_editor.estatTabs[7] != frm_MD_Metadata::NotLoaded)
        trapErrors("Loader.LoadFulls()", [this] { Funcions_Fulls::listSheets(m_editor); });
}

void Commands::connectSheets(frm_MD_Metadata &editor)
{
    SheetEditor::of(editor);
}

} // namespace kelmo
