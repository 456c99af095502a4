#include "frm_Seleccio_Datasets.h"

#include "MDI_Main.h"
#include "MetasetListModel.h"
#include "NewMetaset.h"
#include "Twips.h"
#include "core/ErrorTrap.h"
#include "core/GraphicOverviewFile.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/RvLog.h"
#include "core/TravellerObject.h"
#include "dialogs/WriteGuard.h"
#include "editor/frm_MD_Metadata.h"
#include "exchange/frm_ExportacioXML.h"
#include "frm_Metaset_Filter.h"
#include "model/identification/MD_BrowseGraphicCollection.h"
#include "model/record/MD_IdentificationCollection.h"
#include "model/record/SeriesSheetExport.h"
#include "model/record/iso19115.h"
#include "model/record/isoDatasetSummaryCollection.h"
#include "model/record/md_metadata.h"
#include "platform/CommandUnderWay.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/FoundFile.h"
#include "platform/HeldFiles.h"
#include "platform/RuntimeError.h"
#include "platform/UserSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace kelmo {

using app::px;
using platform::RuntimeError;

namespace {

const QString kWindowsSection = QStringLiteral("Finestres");
const QString kFillSource = QStringLiteral("frm_Seleccio_Datasets.CarregarLlistaDatasets()");

// The share of the list's width that each column takes at least; the title also takes what is left.
constexpr double kColumnShares[MetasetListModel::ColumnCount] = {0.58, 0.09, 0.16, 0.14};

QPushButton *frmSeleccioDatasetsMakeButton(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

bool isOpenInEditor(qint64 fileIdentifier)
{
    frm_MD_Metadata *editor = frm_MD_Metadata::current();
    return editor && editor->context().dataset && editor->context().dataset->fileIdentifier == fileIdentifier;
}

// True when the open editor's record, saved or not, shows the image as a graphic overview.
bool isShownInEditor(const QString &image)
{
    frm_MD_Metadata *editor = frm_MD_Metadata::current();
    if (!editor || !editor->context().dataset)
        return false;
    // By whatever name the record gives the file: a link to it, another folder's name for it.
    const QString wanted = QFileInfo(image).absoluteFilePath();
    for (const auto &identification : editor->context().dataset->identificationInfo->items()) {
        for (const auto &overview : identification->graphicOverview->items()) {
            const QString &named = overview->FileName;
            if (!named.isEmpty()
                && (QFileInfo(named).absoluteFilePath() == wanted || platform::isSameFile(named, image)))
                return true;
        }
    }
    return false;
}

} // namespace

frm_Seleccio_Datasets::frm_Seleccio_Datasets(QWidget *parent)
    : QMdiSubWindow(parent,
        Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint
            | Qt::WindowCloseButtonHint)
    , m_model(new MetasetListModel(this))
    , m_context(objecteArrel().globals)
{
    setObjectName(QStringLiteral("frm_Seleccio_Datasets"));
    // The user sizes the list to the screen; the size is kept per user for the next opening.
    setMinimumSize(px(10380) * 2 / 3, px(6600) * 2 / 3);
    resize(rememberedSize());
    // No system menu: it would offer to move the window.
    setSystemMenu(nullptr);

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("frm_Seleccio_Datasets_content"));
    QFont captionFont = content->font();
    captionFont.setPointSizeF(9.75);
    captionFont.setBold(true);

    Label1 = new QLabel(content);
    Label1->setObjectName(QStringLiteral("Label1"));
    lblLoadStatus = new QLabel(content);
    lblLoadStatus->setObjectName(QStringLiteral("lblLoadStatus"));
    lblLoadStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblNombre = new QLabel(content);
    lblNombre->setObjectName(QStringLiteral("lblNombre"));
    for (QLabel *label : {Label1, lblLoadStatus, lblNombre}) {
        label->setTextFormat(Qt::PlainText);
        label->setFont(captionFont);
    }
    makeListView(content);
    makeButtons(content, captionFont);
    layOut(content);
    setWidget(content);

    // Keys reach the window before the control that has the focus.
    for (QWidget *child : content->findChildren<QWidget *>())
        child->installEventFilter(this);
    content->installEventFilter(this);
}

void frm_Seleccio_Datasets::makeListView(QWidget *content)
{
    listViewDatasets = new QTreeView(content);
    listViewDatasets->setObjectName(QStringLiteral("listViewDatasets"));
    listViewDatasets->setModel(m_model);
    listViewDatasets->setRootIsDecorated(false);
    listViewDatasets->setItemsExpandable(false);
    listViewDatasets->setUniformRowHeights(true);
    listViewDatasets->setAllColumnsShowFocus(true);
    listViewDatasets->setAlternatingRowColors(true);
    listViewDatasets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listViewDatasets->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listViewDatasets->setSelectionBehavior(QAbstractItemView::SelectRows);
    QHeaderView *header = listViewDatasets->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(m_sortColumn, Qt::AscendingOrder);
    connect(header, &QHeaderView::sectionClicked, this, &frm_Seleccio_Datasets::listViewDatasets_ColumnClick);
    connect(listViewDatasets, &QAbstractItemView::doubleClicked, this, [this] {
        if (bMostrar->isEnabled())
            bMostrar->click();
    });
}

void frm_Seleccio_Datasets::makeButtons(QWidget *content, const QFont &font)
{
    bNouDataset = frmSeleccioDatasetsMakeButton(content, "bNouDataset");
    bDropMetaSet = frmSeleccioDatasetsMakeButton(content, "bDropMetaSet");
    bMostrar = frmSeleccioDatasetsMakeButton(content, "bMostrar");
    bDuplicar = frmSeleccioDatasetsMakeButton(content, "bDuplicar");
    bExportarXML = frmSeleccioDatasetsMakeButton(content, "bExportarXML");
    bFiltrar = frmSeleccioDatasetsMakeButton(content, "bFiltrar");
    bMostrarTots = frmSeleccioDatasetsMakeButton(content, "bMostrarTots");
    bCancelar = frmSeleccioDatasetsMakeButton(content, "bCancelar");
    for (QPushButton *button :
        {bNouDataset, bDropMetaSet, bMostrar, bDuplicar, bExportarXML, bFiltrar, bMostrarTots, bCancelar})
        button->setFont(font);

    // A command that waits or asks keeps the list, and the windows that hold it, until it returned,
    // however the list or the main window is closed meanwhile.
    connect(
        bNouDataset, &QPushButton::clicked, this, platform::asCommand(this, &frm_Seleccio_Datasets::bNouDataset_Click));
    connect(bMostrar, &QPushButton::clicked, this, platform::asCommand(this, &frm_Seleccio_Datasets::bMostrar_Click));
    connect(bExportarXML, &QPushButton::clicked, this,
        platform::asCommand(this, &frm_Seleccio_Datasets::bExportarXML_Click));
    connect(bDuplicar, &QPushButton::clicked, this, platform::asCommand(this, &frm_Seleccio_Datasets::bDuplicar_Click));
    connect(bDropMetaSet, &QPushButton::clicked, this,
        platform::asCommand(this, &frm_Seleccio_Datasets::bDropMetaSet_Click));
    connect(bFiltrar, &QPushButton::clicked, this, platform::asCommand(this, &frm_Seleccio_Datasets::bFiltrar_Click));
    connect(bMostrarTots, &QPushButton::clicked, this,
        platform::asCommand(this, &frm_Seleccio_Datasets::bMostrarTots_Click));
    connect(bCancelar, &QPushButton::clicked, this, platform::asCommand(this, &frm_Seleccio_Datasets::bCancelar_Click));
}

// The heading above the list; below it one row of buttons, Show all under Filter, Close at the right.
void frm_Seleccio_Datasets::layOut(QWidget *content)
{
    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addStretch(1);
    top->addWidget(lblLoadStatus);

    auto *filters = new QVBoxLayout;
    filters->setSpacing(2);
    filters->addWidget(bFiltrar);
    filters->addWidget(bMostrarTots);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton *button : {bNouDataset, bDropMetaSet, bMostrar, bDuplicar, bExportarXML})
        buttons->addWidget(button, 0, Qt::AlignTop);
    buttons->addLayout(filters);
    buttons->addStretch(1);
    buttons->addWidget(bCancelar, 0, Qt::AlignBottom);

    // The list takes what the window gains; the count stands under it, the buttons at the bottom.
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(listViewDatasets, 1);
    layout->addWidget(lblNombre);
    layout->addLayout(buttons);
}

void frm_Seleccio_Datasets::Form_Load()
{
    // A list that cannot load is always told, whatever the show-errors setting.
    trapErrors(
        "frm_Seleccio_Datasets.Form_load()",
        [&] {
            if (MDI_Main *main = MDI_Main::current())
                main->formConsultaCarregat = true;
            CarregarTextos();
            loadAllSummaries();
            m_filtered = false;
            CarregarLlistaDatasets();
            // New, Delete and Duplicate write the database, which a secondary connection does not.
            for (QPushButton *button : {bNouDataset, bDropMetaSet, bDuplicar})
                enableWriting(button, true, objecteArrel().globals->connexioSecundaria);
        },
        true);
}

void frm_Seleccio_Datasets::CarregarTextos()
{
    setWindowTitle(uiText("frm_Seleccio_Datasets"));
    Label1->setText(uiText("frm_Seleccio_Datasets.Label1"));
    bDropMetaSet->setText(uiText("frm_Seleccio_Datasets.bDropMetaSet"));
    bNouDataset->setText(uiText("frm_Seleccio_Datasets.bNouDataset"));
    bMostrar->setText(uiText("frm_Seleccio_Datasets.bMostrar"));
    bExportarXML->setText(uiText("frm_Seleccio_Datasets.bExportarXML"));
    bFiltrar->setText(uiText("frm_Seleccio_Datasets.bFiltrar"));
    bCancelar->setText(uiText("frm_Seleccio_Datasets.bCancelar"));
    bDuplicar->setText(uiText("frm_Seleccio_Datasets.bDuplicar"));
    bMostrarTots->setText(uiText("frm_Seleccio_Datasets.bMostrarTots"));
}

void frm_Seleccio_Datasets::loadAllSummaries()
{
    const GlobalsPtr &globals = objecteArrel().globals;
    if (!globals->conn)
        throw RuntimeError(platform::ErrorNumber::DatabaseFailure, QStringLiteral("frm_Seleccio_Datasets"),
            QStringLiteral("No database is open"));
    // The database's lock is taken before the list shown is let go: a lock another program keeps
    // past the wait leaves the list, and the rows chosen in it, as they were.
    const platform::ReadTransaction read(*globals->conn);
    globals->conn->scalar(QStringLiteral("SELECT 1 FROM MD_METADATA LIMIT 1"));
    // The list shown is let go before the new one is read, so that only one is held at a time.
    m_model->setSummaries(nullptr);
    globals->sum.reset();
    auto summaries = std::make_shared<isoDatasetSummaryCollection>();
    summaries->Inicialitzar(globals);
    globals->sum = summaries;
    m_listReadFrom = globals->conn;
    m_listReadAt = globals->conn->dataVersion();
    summaries->Load(*globals->conn);
}

bool frm_Seleccio_Datasets::stillStored(qint64 fileIdentifier, const QString &title)
{
    if (objecteArrel().ExisteixMetaset(fileIdentifier))
        return true;
    platform::dialogs().message(messageText("llista.jaNoHiEs").arg(title), platform::MessageIcon::Warning);
    showAsStored();
    return false;
}

bool frm_Seleccio_Datasets::selectionStillStored(const QList<int> &rows, const QList<qint64> &fileIdentifiers)
{
    // Nothing was committed to the file by another connection since the list was read: every
    // metaset it shows is still stored, and none need be looked for.
    const std::shared_ptr<platform::Database> &connection = objecteArrel().globals->conn;
    if (connection && m_listReadFrom.lock() == connection && connection->dataVersion() == m_listReadAt)
        return true;
    const QList<qint64> goneKeys = objecteArrel().metasetsNoLongerStored(fileIdentifiers);
    if (goneKeys.isEmpty())
        return true;
    QStringList gone;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (std::binary_search(goneKeys.cbegin(), goneKeys.cend(), fileIdentifiers.at(i)))
            gone << m_model->index(rows.at(i), MetasetListModel::Title).data().toString();
    }
    const QString told = gone.size() == 1 ? messageText("llista.jaNoHiEs").arg(gone.constFirst())
                                          : messageText("llista.jaNoHiSon").arg(gone.join(QLatin1Char('\n')));
    platform::dialogs().message(told, platform::MessageIcon::Warning);
    showAsStored();
    return false;
}

void frm_Seleccio_Datasets::showAsStored()
{
    loadAllSummaries();
    m_filtered = false;
    CarregarLlistaDatasets();
}

void frm_Seleccio_Datasets::CarregarLlistaDatasets()
{
    try {
        m_model->setHeaders({uiText("listview.titol"), uiText("listview.tipus"), uiText("listview.dataCreacio"),
            uiText("listview.fid")});
        m_model->setLevelTexts(isoDatasetSummaryCollection::levelTexts(*m_context.globals()));
        // The model shows the summaries themselves, in the order the query gave them; it sorts
        // them only when that is not the list's order.
        const QList<qint64> leftOut = m_model->setSummaries(objecteArrel().globals->sum);
        m_model->sort(m_sortColumn, m_sortOrder);
        const QFontMetrics metrics = listViewDatasets->fontMetrics();
        const int cellMargins
            = 2 * (listViewDatasets->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, listViewDatasets) + 1)
            + 2;
        m_widestType = 0;
        for (const QString &type : m_model->typesShown())
            m_widestType = qMax(m_widestType, metrics.horizontalAdvance(type) + cellMargins);
        setColumnWidths();
        showCount();
        if (!leftOut.isEmpty()) {
            QStringList identifiers;
            for (const qint64 fileIdentifier : leftOut)
                identifiers << QString::number(fileIdentifier);
            logErrors().append(kFillSource, QStringLiteral("Kelmo"), QStringLiteral("457"),
                QStringLiteral("Metasets listed once although they have several summaries; further summaries "
                               "left out for the file identifiers %1")
                    .arg(identifiers.join(QStringLiteral(", "))),
                false);
        }
    } catch (const RuntimeError &e) {
        throw RuntimeError(e.number(), kFillSource, e.description());
    }
}

void frm_Seleccio_Datasets::showCount()
{
    QString count
        = uiText("frm_Seleccio_Datasets.nombreMetadades") + QLatin1Char(' ') + QString::number(m_model->rowCount());
    if (m_filtered)
        count += QLatin1Char(' ') + uiText("frm_Seleccio_Datasets.filtreActiu");
    lblNombre->setText(count);
}

void frm_Seleccio_Datasets::setColumnWidths()
{
    const int width = listViewDatasets->width() - 2 * listViewDatasets->frameWidth()
        - listViewDatasets->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, listViewDatasets);
    QHeaderView *header = listViewDatasets->header();
    // A column is never narrower than its header, whose text differs by language, and the type's
    // never narrower than the types it shows; the title takes what the others leave, the last few
    // pixels included.
    int others = 0;
    for (int column = MetasetListModel::Type; column < MetasetListModel::ColumnCount; ++column) {
        int size = qMax(int(width * kColumnShares[column]), header->sectionSizeHint(column));
        if (column == MetasetListModel::Type)
            size = qMax(size, m_widestType);
        header->resizeSection(column, size);
        others += size;
    }
    header->resizeSection(
        MetasetListModel::Title, qMax(int(width * kColumnShares[MetasetListModel::Title]) / 2, width - others));
}

qsizetype frm_Seleccio_Datasets::ComptaSeleccionats() const
{
    return chosenRows().size();
}

QList<int> frm_Seleccio_Datasets::chosenRows() const
{
    // Read from the selection's ranges: a list of a million rows chosen whole is one range, where a
    // list of its indexes would be a million of them.
    QList<int> rows;
    const int lastColumn = m_model->columnCount() - 1;
    for (const QItemSelectionRange &range : listViewDatasets->selectionModel()->selection()) {
        if (range.parent().isValid() || range.left() > 0 || range.right() < lastColumn)
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    if (!std::is_sorted(rows.cbegin(), rows.cend()))
        std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QList<qint64> frm_Seleccio_Datasets::selectedFileIdentifiers() const
{
    const QList<int> rows = chosenRows();
    QList<qint64> identifiers;
    identifiers.reserve(rows.size());
    for (const int row : rows)
        identifiers.append(m_model->fileIdentifierAt(row));
    return identifiers;
}

void frm_Seleccio_Datasets::listViewDatasets_ColumnClick(int column)
{
    if (column < 0 || column >= MetasetListModel::ColumnCount)
        return;
    // A second click on the sort column reverses the order; another column sorts ascending.
    m_sortOrder
        = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortColumn = column;
    m_model->sort(column, m_sortOrder);
    listViewDatasets->header()->setSortIndicator(column, m_sortOrder);
}

void frm_Seleccio_Datasets::run(const char *literal, const std::function<void()> &command)
{
    // A busy or read-only database is told in words: nothing was changed and the user may try
    // again.
    if (!guardedWrite(this, literal, command))
        lblLoadStatus->clear();
}

void frm_Seleccio_Datasets::bNouDataset_Click()
{
    trapErrors("bNouDataset_Click()", [this] {
        QMdiArea *area = mdiArea();
        app::NouMetaset(this, area, this);
    });
}

void frm_Seleccio_Datasets::bMostrar_Click()
{
    const qsizetype chosen = ComptaSeleccionats();
    if (chosen != 1) {
        trapErrors("bMostrar_Click()", [chosen] {
            if (chosen > 1)
                platform::dialogs().popup(uiText("MB125"), 2, 2, false);
            else
                platform::dialogs().popup(uiText("MB135"), 2, 1, false);
        });
        return;
    }
    const bool shown = trapErrors("bMostrar_Click()", [this] {
        const qint64 fileIdentifier = selectedFileIdentifiers().value(0);
        const QModelIndex row = listViewDatasets->selectionModel()->selectedRows().value(0);
        const QString title = row.siblingAtColumn(0).data().toString();
        if (!stillStored(fileIdentifier, title))
            return;
        lblLoadStatus->setText(uiText("frm_Seleccio_Datasets.carregant"));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
        auto context = std::make_unique<EditContext>(objecteArrel().globals);
        try {
            context->Load(fileIdentifier);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        lblLoadStatus->setText(messageText("llista.carregada"));
        QApplication::restoreOverrideCursor();
        // The open editor asks first whether to leave what was edited: kept, it keeps the list too.
        if (!frm_MD_Metadata::closeCurrent()) {
            lblLoadStatus->clear();
            return;
        }
        QMdiArea *area = mdiArea();
        close();
        QCoreApplication::processEvents();
        frm_MD_Metadata::ObrirMetasetEditor(area, std::move(context), title);
    });
    if (!shown)
        lblLoadStatus->clear();
}

void frm_Seleccio_Datasets::bMostrarTots_Click()
{
    run("bMostrarTots_Click()", [this] {
        loadAllSummaries();
        m_filtered = false;
        CarregarLlistaDatasets();
    });
}

void frm_Seleccio_Datasets::chooseFilterLanguage()
{
    const GlobalsPtr &globals = m_context.globals();
    const CodeListPtr &languages = globals->languageCode;
    if (!languages)
        return;
    const QString code = uiText("LANGID").toLower();
    for (const CodeElementPtr &language : languages->items()) {
        if (language->definition == code) {
            globals->idiomaDelMetaset = language;
            return;
        }
    }
    if (CodeElementPtr first = languages->getbyId(1))
        globals->idiomaDelMetaset = first;
    else if (CodeElementPtr third = languages->getbyId(3))
        globals->idiomaDelMetaset = third;
}

void frm_Seleccio_Datasets::bFiltrar_Click()
{
    run("frm_Seleccio_Datasets.bFiltrar_Click()", [this] {
        // The dialogs opened from the filter show multilingual texts in the interface language.
        chooseFilterLanguage();
        auto traveller = std::make_shared<TravellerObject>();
        {
            frm_Metaset_Filter filter(this, m_context.globals());
            filter.Form_Inicialitza(traveller);
            filter.exec();
        }
        QCoreApplication::processEvents();
        if (!traveller->isSomething())
            return;
        if (auto found = traveller->getObject<isoDatasetSummaryCollection>()) {
            objecteArrel().globals->sum = found;
            m_filtered = true;
            CarregarLlistaDatasets();
        }
    });
}

void frm_Seleccio_Datasets::bExportarXML_Click()
{
    run("bExportarXML_Click()", [this] {
        const QList<int> rows = chosenRows();
        if (rows.isEmpty()) {
            if (m_model->rowCount() > 0)
                platform::dialogs().popup(uiText("MB124"), 2, 2, false);
            else
                platform::dialogs().popup(uiText("MB123"), 2, 1, false);
            return;
        }
        QList<qint64> chosen;
        chosen.reserve(rows.size());
        for (const int row : rows)
            chosen.append(m_model->fileIdentifierAt(row));
        // A metaset another program deleted is told before the export window opens.
        if (!selectionStillStored(rows, chosen))
            return;
        frm_ExportacioXML exportacio(this);
        exportacio.Form_Inicialitza(chosen);
        exportacio.exec();
        // One deleted while the export window was open was found by the export and told in its
        // report: the list shows the metasets as stored.
        if (exportacio.foundGone())
            showAsStored();
    });
}

namespace {

// The hourglass and a status text for as long as a command runs, whichever way it ends.
class Busy {
public:
    Busy(QLabel *status, const QString &text)
        : m_status(status)
    {
        m_status->setTextFormat(Qt::PlainText);
        m_status->setText(text);
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
    }
    ~Busy()
    {
        m_status->clear();
        QGuiApplication::restoreOverrideCursor();
    }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;

private:
    QLabel *m_status;
};

// The copy's graphic overview: its own image in the images folder, named by the identifier the
// copy is stored under, copied beside its final name before the copy is stored and put in place
// only once the copy is committed.
class OverviewOfCopy {
public:
    ~OverviewOfCopy()
    {
        if (!m_temporary.isEmpty())
            QFile::remove(m_temporary);
    }

    void prepare(md_metadata &copia, qint64 fileIdentifier)
    {
        if (copia.identificationInfo->Count() == 0)
            return;
        const auto &overviews = copia.identificationInfo->Item(1)->graphicOverview;
        if (overviews->Count() == 0 || overviews->Item(1)->FileName.isEmpty())
            return;
        // The database, or a file SQLite keeps beside it, is never opened as an image inside the
        // copy's transaction: the copy keeps the name as it is.
        // Found once, and copied through what was found.
        const platform::FoundFile found(overviews->Item(1)->FileName);
        if (found.namesHeldFile()) {
            logErrors().append(QStringLiteral("bDuplicar_Click()"), QStringLiteral("Kelmo"), QStringLiteral("0"),
                QStringLiteral("The graphic overview '%1' is a file of the database the program has open; it is not "
                               "copied")
                    .arg(overviews->Item(1)->FileName),
                false);
            return;
        }
        // An image that is gone leaves the copy with the source's file name.
        const QString temporary = GraphicOverviewFile::copiaFitxerTemporal(found, overviews->Item(1)->FileName);
        if (temporary.isEmpty() || !QFileInfo(temporary).isFile())
            return;
        m_temporary = temporary;
        m_fileIdentifier = QString::number(fileIdentifier);
        overviews->Item(1)->FileName
            = QDir(GraphicOverviewFile::carpetaImatges()).filePath(m_fileIdentifier + QStringLiteral(".jpg"));
    }

    // After the commit: the image under its name, or a logged warning.
    void place()
    {
        if (m_temporary.isEmpty())
            return;
        if (GraphicOverviewFile::renombraFitxerTemporal(m_temporary, m_fileIdentifier).isEmpty())
            logErrors().append(QStringLiteral("bDuplicar_Click()"), QStringLiteral("Kelmo"), QStringLiteral("75"),
                QStringLiteral("The copy %1 is stored but its image could not be put in the images folder")
                    .arg(m_fileIdentifier),
                false);
        m_temporary.clear();
    }

private:
    QString m_temporary;
    QString m_fileIdentifier;
};

} // namespace

void frm_Seleccio_Datasets::bDuplicar_Click()
{
    if (refusedAsReadOnly(this, "bDuplicar_Click()"))
        return;
    run("bDuplicar_Click()", [this] {
        const qsizetype chosen = ComptaSeleccionats();
        if (chosen != 1) {
            if (chosen > 1)
                platform::dialogs().popup(uiText("frm_Seleccio_Datasets.selecUn"), 2, 2, false);
            else
                platform::dialogs().popup(uiText("MB135"), 2, 1, false);
            return;
        }
        const qint64 fileIdentifier = selectedFileIdentifiers().constFirst();
        const QString title = listViewDatasets->selectionModel()
                                  ->selectedRows()
                                  .constFirst()
                                  .siblingAtColumn(MetasetListModel::Title)
                                  .data()
                                  .toString();
        if (!stillStored(fileIdentifier, title))
            return;
        iso19115 &root = objecteArrel();
        {
            Busy busy(lblLoadStatus, uiText("frm_Seleccio_Datasets.carregant"));
            bool ambFulls = false;
            if (SeriesSheetExport::esSerie(root.globals, fileIdentifier)) {
                // Both Yes and No make a copy; Cancel, and Esc with it, makes none. The question
                // names the metaset it is about.
                const platform::MessageAnswer answer = platform::dialogs().message(
                    title + QLatin1Char('\n') + uiText("frm_Seleccio_Datasets.duplicarfulls"),
                    platform::MessageIcon::Question, platform::MessageButtons::YesNoCancel,
                    platform::MessageAnswer::No);
                if (answer == platform::MessageAnswer::Cancel)
                    return;
                ambFulls = answer == platform::MessageAnswer::Yes;
            }
            OverviewOfCopy overview;
            root.CopiarMetaset(fileIdentifier, ambFulls,
                [&overview](md_metadata &copia, qint64 target) { overview.prepare(copia, target); });
            overview.place();
        }
        platform::dialogs().popup(uiText("frm_Seleccio_Datasets.duplicacioConcluida"), 2, 2, false);
        bMostrarTots_Click();
    });
}

void frm_Seleccio_Datasets::bDropMetaSet_Click()
{
    if (refusedAsReadOnly(this, "frm_Seleccio_Datasets.bDropMetaSet_Click()"))
        return;
    run("frm_Seleccio_Datasets.bDropMetaSet_Click()", [this] {
        const QModelIndexList selected = listViewDatasets->selectionModel()->selectedRows();
        if (selected.size() != 1) {
            platform::dialogs().popup(uiText(selected.isEmpty() ? "MB122" : "MB116"), 2, 1, false);
            return;
        }
        const QString title = selected.constFirst().siblingAtColumn(MetasetListModel::Title).data().toString();
        const qint64 fileIdentifier = selectedFileIdentifiers().constFirst();
        // The metaset the editor holds stays until the editor lets it go: its save would find it gone.
        if (isOpenInEditor(fileIdentifier)) {
            platform::dialogs().message(messageText("llista.obertAlEditor").arg(title), platform::MessageIcon::Warning);
            return;
        }
        if (!stillStored(fileIdentifier, title))
            return;
        if (platform::dialogs().message(uiText("MB117") + QStringLiteral(" \n") + title + QLatin1Char('?'),
                platform::MessageIcon::Question, platform::MessageButtons::YesNo, platform::MessageAnswer::No)
            != platform::MessageAnswer::Yes)
            return;
        iso19115 &root = objecteArrel();
        {
            Busy busy(lblLoadStatus, uiText("frm_Seleccio_Datasets.eliminant"));
            root.BorrarMetaset(fileIdentifier);
            // Every metaset is listed again: a filter in force is dropped.
            loadAllSummaries();
            m_filtered = false;
            CarregarLlistaDatasets();
        }
        QCoreApplication::processEvents();
        // A copy that kept this metaset's image name still shows that image, as may the record the
        // editor holds.
        const QString image = QDir(GraphicOverviewFile::carpetaImatges())
                                  .filePath(QString::number(fileIdentifier) + QStringLiteral(".jpg"));
        if (!root.imatgeReferenciada(image) && !isShownInEditor(image))
            GraphicOverviewFile::esborraFitxerGrafic(QString::number(fileIdentifier));
        platform::dialogs().popup(uiText("MB119"), 2, 2, false);
    });
}

void frm_Seleccio_Datasets::bCancelar_Click()
{
    close();
}

bool frm_Seleccio_Datasets::Form_KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held
        = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (key == Qt::Key_Escape) {
        bCancelar_Click();
        return true;
    }
    if (key == Qt::Key_X && held == Qt::ShiftModifier) {
        if (bExportarXML->isEnabled())
            bExportarXML->click();
        return true;
    }
    return false;
}

bool frm_Seleccio_Datasets::eventFilter(QObject *watched, QEvent *event)
{
    // The columns keep their shares of the list's width whatever size the window takes.
    if (watched == listViewDatasets && event->type() == QEvent::Resize)
        setColumnWidths();
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        bool handled = true;
        if (trapErrors(
                "frm_Seleccio_Datasets.Form_KeyDown()", [&] { handled = Form_KeyDown(key->key(), key->modifiers()); })
            && !handled)
            return QMdiSubWindow::eventFilter(watched, event);
        return true;
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void frm_Seleccio_Datasets::closeEvent(QCloseEvent *event)
{
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    rememberSize();
    Q_EMIT windowClosed();
}

void frm_Seleccio_Datasets::resizeEvent(QResizeEvent *event)
{
    QMdiSubWindow::resizeEvent(event);
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        m_normalSize = size();
}

QSize frm_Seleccio_Datasets::rememberedSize()
{
    const QSize designed(px(10380), px(6600));
    const QStringList stored
        = platform::UserSettings::get(kWindowsSection, QStringLiteral("frm_Seleccio_Datasets")).split(QLatin1Char('x'));
    bool wide = false;
    bool high = false;
    const QSize size = stored.size() == 2 ? QSize(stored[0].toInt(&wide), stored[1].toInt(&high)) : QSize();
    return wide && high ? size.expandedTo(QSize(designed.width() * 2 / 3, designed.height() * 2 / 3)) : designed;
}

void frm_Seleccio_Datasets::rememberSize() const
{
    // A maximised list keeps the size it had before, for the next opening.
    const QSize size = m_normalSize.isValid() ? m_normalSize : this->size();
    platform::UserSettings::set(kWindowsSection, QStringLiteral("frm_Seleccio_Datasets"),
        QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
}

void frm_Seleccio_Datasets::mousePressEvent(QMouseEvent *event)
{
    // The window stays where the main window puts it: a drag that starts on the title bar, away
    // from the borders that resize it, does not move it.
    const int border = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, this) + 4;
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const QPoint at = event->position().toPoint();
    m_dragFromTitle
        = !isMaximized() && at.y() > border && at.y() < title && at.x() > border && at.x() < width() - border;
    QMdiSubWindow::mousePressEvent(event);
}

void frm_Seleccio_Datasets::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragFromTitle && event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QMdiSubWindow::mouseMoveEvent(event);
}

} // namespace kelmo
