#include "frm_Importacio_Metadades.h"

#include "Funcions_Importacio_MetadadesMDB.h"
#include "Funcions_Importacio_MetadadesXML_shared.h"
#include "RecordParties.h"
#include "core/ErrorTrap.h"
#include "core/MessageTexts.h"
#include "core/RvLog.h"
#include "dialogs/WriteGuard.h"
#include "model/record/isoDatasetSummary.h"
#include "model/record/isoDatasetSummaryCollection.h"
#include "platform/Database.h"
#include "platform/DatabaseFile.h"
#include "platform/FolderFiles.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"
#include "platform/SourceReader.h"
#include "platform/UserSettings.h"
#include "platform/widgets/PlainTip.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

namespace kelmo {

namespace Import = Funcions_Importacio_MetadadesMDB;
using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

namespace {

QPushButton *button(QWidget *parent, const char *name, bool bold = false)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    if (bold) {
        QFont font = b->font();
        font.setBold(true);
        b->setFont(font);
    }
    return b;
}

QLabel *label(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The pointer shows an hourglass for as long as the scope runs.
class BusyPointer {
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
};

// Clears a flag when the scope ends, also through an exception.
class Running {
public:
    explicit Running(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~Running() { m_flag = false; }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    bool &m_flag;
};

constexpr int kKeyRole = Qt::UserRole;

// Where the per-user settings keep the folder the FGDC tab showed last.
const QString kImportSettingsSection = QStringLiteral("Importacio");
const QString kLastFgdcFolderKey = QStringLiteral("carpetaFGDC");

// A failure's text as a box shows it: a box has no tab stops worth the name, so each line that a
// tab opens (one broken validation rule) becomes an item of a list.
QString listed(QString failure)
{
    failure.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    failure.replace(QStringLiteral("\n\t"), QStringLiteral("\n  \u2022 "));
    return failure;
}

// The names of a list of what was or was not imported, at most twenty of them, each quoted on its
// own: a title holding a comma still reads as one.
QString namesOf(const QStringList &names)
{
    constexpr qsizetype kShown = 20;
    if (names.isEmpty())
        return messageText("imp.cap");
    QString text = quotedNames(names.mid(0, kShown));
    if (names.size() > kShown)
        text += QStringLiteral(", ...");
    return text;
}

// What a run stopped by a busy or read-only database tells: why, in the user's words, what was
// imported and what was not. The log keeps what the database said.
QString runStopped(const char *where, const platform::RuntimeError &error, const QStringList &imported,
    const QStringList &notImported)
{
    logErrors().append(QString::fromLatin1(where), error.source(), QString::number(error.number()),
        error.description(), false);
    return databaseRefusal(error, "imp.ocupada").value_or(messageText("imp.ocupada")) + QStringLiteral("\n\n")
        + messageText("imp.resum")
              .arg(imported.size())
              .arg(namesOf(imported))
              .arg(notImported.size())
              .arg(namesOf(notImported));
}

} // namespace

frm_Importacio_Metadades::frm_Importacio_Metadades(
    QWidget *owner, GlobalsPtr globals, std::shared_ptr<FgdcImporter> fgdc)
    : DialogBase(owner, QStringLiteral("frm_Importacio_Metadades"), dialogs::WindowStyle::Fixed)
    , m_globals(std::move(globals))
    , m_fgdc(std::move(fgdc))
{
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(buildDatabaseTab(), QString());
    SSTab1->addTab(buildFgdcTab(), QString());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);
    setDesignSize(11370, 8115);

    applyCaptions({{this, QStringLiteral("frm_ImportacioMD.mnu_ImportacioMD")},
        {cmd_Escollir_BDD, QStringLiteral("frm_ImportacioMD.escullBDD")},
        {lbl_metadades_disponibles, QStringLiteral("frm_ImportacioMD.lbl_metadades_disponibles")},
        {lbl_unitat, QStringLiteral("frm_ImportacioMD.lbl_unitat")},
        {lbl_arxius, QStringLiteral("frm_ImportacioMD.lbl_arxius")},
        {lbl_a_importar, QStringLiteral("frm_ImportacioMD.lbl_a_importar")},
        {cmd_Ajuda_mdb, QStringLiteral("frm_Manteniment_Thesaurus.cmd_Ajuda")},
        {cmd_ajuda_xml, QStringLiteral("frm_Manteniment_Thesaurus.cmd_Ajuda")},
        {cmd_selectAll_mdb, QStringLiteral("frm_Manteniment_Thesaurus.cmd_selectAll")},
        {cmd_importar_mdb, QStringLiteral("frm_Manteniment_Thesaurus.cmd_Importar")},
        {cmd_importar_xml, QStringLiteral("frm_Manteniment_Thesaurus.cmd_Importar")},
        {cmd_sortir_mdb, QStringLiteral("frm_Manteniment_Thesaurus.cmd_Sortir")},
        {cmd_sortir_xml, QStringLiteral("frm_Manteniment_Thesaurus.cmd_Sortir")}});
    SSTab1->setTabText(0, caption(QStringLiteral("frm_ImportacioMD.tab1")));
    SSTab1->setTabText(1, caption(QStringLiteral("frm_ImportacioMD.tab2")));
    listview_selectedFiles->setHeaderLabels({caption(QStringLiteral("frm_Manteniment_Thesaurus.taula"))});
    prepareDatasetColumns();

    // Without a usable mapping file the FGDC import stays off for the life of the window.
    bool fgdcReady = false;
    if (m_fgdc)
        trapErrors("frm_Importacio_Metadades.Form_Load()", [&] { fgdcReady = m_fgdc->CarregarImportINI(); });
    cmd_importar_xml->setEnabled(fgdcReady);
    setDefaultButton(nullptr);
    setLeaveButtons({cmd_sortir_mdb, cmd_sortir_xml});
    SSTab1->setCurrentIndex(0);
}

// The copy of the database chosen to import from goes with the window.
frm_Importacio_Metadades::~frm_Importacio_Metadades()
{
    Import::TancarBDD();
}

QWidget *frm_Importacio_Metadades::buildDatabaseTab()
{
    auto *tab = new QWidget;
    cmd_Escollir_BDD = button(tab, "cmd_Escollir_BDD");
    lbl_metadades_disponibles = label(tab, "lbl_metadades_disponibles");
    listViewDatasets = new QTreeWidget(tab);
    listViewDatasets->setObjectName(QStringLiteral("listViewDatasets"));
    listViewDatasets->setRootIsDecorated(false);
    listViewDatasets->setSelectionMode(QAbstractItemView::SingleSelection);
    listViewDatasets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listViewDatasets->setExpandsOnDoubleClick(false);
    cmd_Ajuda_mdb = button(tab, "cmd_Ajuda_mdb", true);
    cmd_selectAll_mdb = button(tab, "cmd_selectAll_mdb", true);
    cmd_importar_mdb = button(tab, "cmd_importar_mdb", true);
    cmd_sortir_mdb = button(tab, "cmd_sortir_mdb", true);

    auto *top = new QHBoxLayout;
    top->addWidget(cmd_Escollir_BDD);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cmd_Ajuda_mdb);
    bottom->addStretch();
    bottom->addWidget(cmd_selectAll_mdb);
    bottom->addWidget(cmd_importar_mdb);
    bottom->addWidget(cmd_sortir_mdb);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(top);
    layout->addWidget(lbl_metadades_disponibles);
    layout->addWidget(listViewDatasets, 1);
    layout->addLayout(bottom);

    connect(cmd_Escollir_BDD, &QPushButton::clicked, this, [this] { cmd_Escollir_BDD_Click(); });
    connect(cmd_selectAll_mdb, &QPushButton::clicked, this, [this] { cmd_selectAll_mdb_Click(); });
    connect(cmd_importar_mdb, &QPushButton::clicked, this, [this] { cmd_importar_mdb_Click(); });
    connect(listViewDatasets, &QTreeWidget::itemDoubleClicked, this,
        [this](QTreeWidgetItem *item) { listViewDatasets_DblClick(item); });
    connect(cmd_Ajuda_mdb, &QPushButton::clicked, this, &frm_Importacio_Metadades::helpRequested);
    connect(cmd_sortir_mdb, &QPushButton::clicked, this, &QDialog::reject);
    return tab;
}

QWidget *frm_Importacio_Metadades::buildFgdcTab()
{
    auto *tab = new QWidget;
    lbl_unitat = label(tab, "lbl_unitat");
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    // The tree starts at the root of the file system, so that every folder can be reached.
    m_folders->setRootPath(QDir::rootPath());
    Dir1 = new QTreeView(tab);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setModel(m_folders);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        Dir1->hideColumn(column);
    Dir1->setHeaderHidden(true);
    lbl_unitat->setBuddy(Dir1);
    lbl_arxius = label(tab, "lbl_arxius");
    File1 = new QListWidget(tab);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cmd_Afegir = button(tab, "cmd_Afegir");
    cmd_Afegir->setText(QStringLiteral(">>"));
    cmd_Treure = button(tab, "cmd_Treure");
    cmd_Treure->setText(QStringLiteral("<<"));
    lbl_a_importar = label(tab, "lbl_a_importar");
    listview_selectedFiles = new QTreeWidget(tab);
    listview_selectedFiles->setObjectName(QStringLiteral("listview_selectedFiles"));
    listview_selectedFiles->setRootIsDecorated(false);
    listview_selectedFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // One column of paths under its own label: no header. A path too long for the list keeps its
    // file name in sight and shows in full over its row.
    listview_selectedFiles->setHeaderHidden(true);
    listview_selectedFiles->setTextElideMode(Qt::ElideMiddle);
    cmd_ajuda_xml = button(tab, "cmd_ajuda_xml", true);
    cmd_importar_xml = button(tab, "cmd_importar_xml", true);
    cmd_sortir_xml = button(tab, "cmd_sortir_xml", true);

    auto *files = new QVBoxLayout;
    files->addWidget(lbl_unitat);
    files->addWidget(Dir1, 1);
    files->addWidget(lbl_arxius);
    files->addWidget(File1, 1);
    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(cmd_Afegir);
    arrows->addWidget(cmd_Treure);
    arrows->addStretch();
    auto *queue = new QVBoxLayout;
    queue->addWidget(lbl_a_importar);
    queue->addWidget(listview_selectedFiles, 1);
    auto *lists = new QHBoxLayout;
    lists->addLayout(files, 1);
    lists->addLayout(arrows);
    lists->addLayout(queue, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cmd_ajuda_xml);
    bottom->addStretch();
    bottom->addWidget(cmd_importar_xml);
    bottom->addWidget(cmd_sortir_xml);
    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);

    connect(m_folders, &QFileSystemModel::directoryLoaded, this, &frm_Importacio_Metadades::folderLoaded);
    // Once the user scrolls the tree or clicks in it, the tree stays where the user put it.
    for (QScrollBar *bar : {Dir1->verticalScrollBar(), Dir1->horizontalScrollBar()})
        connect(bar, &QScrollBar::actionTriggered, this, [this] { m_keepChosenInSight = false; });
    connect(Dir1, &QTreeView::pressed, this, [this] { m_keepChosenInSight = false; });
    connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex &current) { mostrarCarpeta(m_folders->filePath(current)); });
    connect(File1, &QListWidget::itemDoubleClicked, this, [this] { cmd_Afegir_Click(); });
    connect(cmd_Afegir, &QPushButton::clicked, this, [this] { cmd_Afegir_Click(); });
    connect(cmd_Treure, &QPushButton::clicked, this, [this] { cmd_Treure_Click(); });
    connect(cmd_importar_xml, &QPushButton::clicked, this, [this] { cmd_importar_xml_Click(); });
    connect(cmd_ajuda_xml, &QPushButton::clicked, this, &frm_Importacio_Metadades::helpRequested);
    connect(cmd_sortir_xml, &QPushButton::clicked, this, &QDialog::reject);
    obrirCarpeta(carpetaInicial());
    return tab;
}

void frm_Importacio_Metadades::prepareDatasetColumns()
{
    listViewDatasets->clear();
    listViewDatasets->setColumnCount(4);
    listViewDatasets->setHeaderLabels(
        {caption(QStringLiteral("listview.titol")), caption(QStringLiteral("listview.tipus")),
            caption(QStringLiteral("listview.dataCreacio")), caption(QStringLiteral("listview.fid"))});
    const double widths[] = {0.58, 0.09, 0.16, 0.14};
    const int total = width() - 40;
    for (int column = 0; column < 4; ++column) {
        listViewDatasets->setColumnWidth(column, int(total * widths[column]));
        if (column > 0)
            listViewDatasets->headerItem()->setTextAlignment(column, Qt::AlignCenter);
    }
}

void frm_Importacio_Metadades::escollirBDD(const QString &path)
{
    const BusyPointer busy;
    // The wait for the source is this window's own.
    const platform::SourceReadingAsker asker(this);
    Import::ConnectarBDD(path, m_globals->conn.get());
    prepareDatasetColumns();
    seleccioTots = false;
    const auto summaries = Import::CarregarLlistaDatasets(m_globals);
    // Each level named as the metaset list names it.
    const QHash<int, QString> levels = isoDatasetSummaryCollection::levelTexts(*m_globals);
    for (const isoDatasetSummary &summary : summaries->items()) {
        auto *row = new QTreeWidgetItem(listViewDatasets);
        row->setData(0, kKeyRole, QString::number(summary.fileIdentifier) + QLatin1Char('K'));
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Unchecked);
        row->setText(0, summary.title);
        row->setText(1, summary.levelText(levels));
        // A cell cut short shows its whole text as its tip.
        row->setToolTip(0, platform::plainTip(summary.title));
        row->setToolTip(1, platform::plainTip(row->text(1)));
        // Dates in the interface's short form, as the metaset list shows them.
        const QDate stamp = QDate::fromString(summary.data.left(10), Qt::ISODate);
        row->setText(2, stamp.isValid() ? QLocale().toString(stamp, QLocale::ShortFormat) : summary.data);
        row->setText(3, QString::number(summary.fileIdentifier));
        for (int column = 1; column < 4; ++column)
            row->setTextAlignment(column, Qt::AlignCenter);
    }
    listViewDatasets->setFocus();
}

void frm_Importacio_Metadades::cmd_Escollir_BDD_Click()
{
    if (enImportacio)
        return;
    trapErrors("frm_Importacio_Metadades.cmd_Escollir_BDD_Click()", [&] {
        const QString path = platform::dialogs().openFile(
            caption(QStringLiteral("frm_ImportacioMD.escullBDD")).remove(QLatin1Char('&')), platform::programFolder(),
            caption(QStringLiteral("mdiMain.filtreBDD")) + QStringLiteral(";;")
                + caption(QStringLiteral("mdiMain.filtreTotsElsFitxers")));
        if (path.isEmpty())
            return;
        try {
            escollirBDD(path);
        } catch (const platform::RuntimeError &e) {
            // A reading the user cancelled leaves the window as it was.
            if (e.number() == platform::ErrorNumber::SourceReaderCancelled)
                return;
            // Rows of a source that is no longer open could not be imported.
            prepareDatasetColumns();
            box(e.description(), MessageIcon::Warning);
        }
    });
}

void frm_Importacio_Metadades::cmd_selectAll_mdb_Click()
{
    seleccioTots = !seleccioTots;
    for (int i = 0; i < listViewDatasets->topLevelItemCount(); ++i)
        listViewDatasets->topLevelItem(i)->setCheckState(0, seleccioTots ? Qt::Checked : Qt::Unchecked);
}

void frm_Importacio_Metadades::listViewDatasets_DblClick(QTreeWidgetItem *item)
{
    if (!item)
        item = listViewDatasets->currentItem();
    if (item)
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

std::optional<bool> frm_Importacio_Metadades::askReplace(qint64 fileIdentifier)
{
    const QString text = messageText("imp.identificador").arg(fileIdentifier) + QLatin1Char('\n')
        + caption(QStringLiteral("frm_ImportacioMD.substituirMD"));
    // Both Yes and No write; Cancel, and Esc with it, is the way out that writes nothing. Enter
    // answers No, which keeps the metaset that exists: only a choice of the user's replaces it.
    switch (box(text, MessageIcon::Question, MessageButtons::YesNoCancel, MessageAnswer::No)) {
    case MessageAnswer::Yes:
        return true;
    case MessageAnswer::No:
        return false;
    default:
        return std::nullopt;
    }
}

void frm_Importacio_Metadades::cmd_importar_mdb_Click()
{
    if (enImportacio)
        return;
    const char *where = "frm_Importacio_Metadades.cmd_importar_mdb_Click()";
    // Nothing is asked (replace, edit) of an import that could store nothing.
    if (m_globals->conn && refusedAsReadOnly(this, where, m_globals->conn->path()))
        return;
    QStringList failures;
    QStringList imported;
    std::optional<QString> stopped;
    bool cancelled = false;
    // A wait for another computer's lock shows the wait window once; a database that stays busy
    // stops the run, which then says what was imported and what was not.
    WriteGuard guard(this);
    const bool finished = guard.run(where, [&] {
        const Running running(enImportacio);
        const BusyPointer busy;
        const DirectoryMatches directory;
        QList<QTreeWidgetItem *> checked;
        for (int i = 0; i < listViewDatasets->topLevelItemCount(); ++i) {
            if (listViewDatasets->topLevelItem(i)->checkState(0) == Qt::Checked)
                checked << listViewDatasets->topLevelItem(i);
        }
        for (qsizetype i = 0; i < checked.size(); ++i) {
            QTreeWidgetItem *row = checked[i];
            const QString key = row->data(0, kKeyRole).toString();
            const qint64 fileIdentifier = key.left(key.size() - 1).toLongLong();
            const QString name = QStringLiteral("%1 (%2)").arg(row->text(0)).arg(fileIdentifier);
            Import::ImportResult result;
            try {
                result = Import::ImportFromBDD(
                    m_globals, fileIdentifier, [this](qint64 taken) { return askReplace(taken); });
            } catch (const platform::RuntimeError &e) {
                if (!isDatabaseRefusal(e))
                    throw;
                QStringList rest;
                for (qsizetype j = i; j < checked.size(); ++j)
                    rest << checked[j]->text(0);
                stopped = runStopped(where, e, imported, rest);
                return;
            }
            // Cancel at the question ends the run: the rest is not imported either.
            if (result.cancelled) {
                cancelled = true;
                return;
            }
            if (result.imported) {
                imported << row->text(0);
                m_importedAny = true;
            } else {
                failures << name + QStringLiteral(": ") + result.reason;
            }
        }
    });
    if (stopped) {
        box(*stopped, MessageIcon::Warning);
        return;
    }
    if (!finished || (cancelled && imported.isEmpty() && failures.isEmpty()))
        return;
    if (failures.isEmpty()) {
        box(caption(QStringLiteral("frm_ImportacioMD.importacioFinalitzada")), MessageIcon::Information);
        return;
    }
    box(caption(QStringLiteral("frm_ImportacioMD.importacioFinalitzada")) + QStringLiteral("\n\n")
            + caption(QStringLiteral("frm_ImportacioMD.noImportades")) + QStringLiteral(" ")
            + QString::number(failures.size()) + QLatin1Char('\n') + failures.join(QLatin1Char('\n')),
        MessageIcon::Warning);
}

QString frm_Importacio_Metadades::carpetaInicial()
{
    // The last folder shown, or the nearest folder above it that is still there; at first the
    // home folder.
    QString folder = QDir::cleanPath(platform::UserSettings::get(kImportSettingsSection, kLastFgdcFolderKey));
    if (!QDir::isAbsolutePath(folder))
        return QDir::homePath();
    while (!QFileInfo(folder).isDir()) {
        const QString above = QFileInfo(folder).path();
        if (above == folder)
            return QDir::homePath();
        folder = above;
    }
    return folder;
}

void frm_Importacio_Metadades::obrirCarpeta(const QString &folder)
{
    const QModelIndex index = m_folders->index(folder);
    if (!index.isValid()) {
        mostrarCarpeta(folder);
        return;
    }
    // Choosing the folder in the tree shows its files; the tree opens down to it.
    Dir1->setCurrentIndex(index);
    Dir1->scrollTo(index, QAbstractItemView::PositionAtCenter);
    m_keepChosenInSight = true;
}

void frm_Importacio_Metadades::folderLoaded(const QString &loaded)
{
    // The folders above the chosen one are read in the background and each moves it down the
    // tree as it comes in: the tree keeps it in sight until the user scrolls, clicks or chooses
    // another.
    const QModelIndex current = Dir1->currentIndex();
    if (!current.isValid() || !m_keepChosenInSight)
        return;
    const QString chosen = m_folders->filePath(current);
    const QString above = loaded.endsWith(QLatin1Char('/')) ? loaded : loaded + QLatin1Char('/');
    if (chosen == loaded || chosen.startsWith(above))
        Dir1->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

void frm_Importacio_Metadades::showEvent(QShowEvent *event)
{
    DialogBase::showEvent(event);
    if (Dir1->currentIndex().isValid() && m_keepChosenInSight)
        Dir1->scrollTo(Dir1->currentIndex(), QAbstractItemView::PositionAtCenter);
}

void frm_Importacio_Metadades::mostrarCarpeta(const QString &folder)
{
    m_folder = folder;
    try {
        platform::UserSettings::set(kImportSettingsSection, kLastFgdcFolderKey, folder);
    } catch (const platform::RuntimeError &) {
        // Not kept, the next import starts in the home folder again; this one goes on.
    }
    File1->clear();
    // Listed by the system's bytes: a name that is not valid text cannot be shown or opened again,
    // and is said rather than left out.
    const platform::FolderFiles files = platform::filesOf(folder, QStringLiteral(".xml"));
    for (const QString &name : files.names) {
        auto *item = new QListWidgetItem(name, File1);
        item->setData(kKeyRole, QDir(folder).filePath(name));
    }
    if (files.unnamed.isEmpty())
        return;
    QStringList unnamed;
    for (const QByteArray &name : files.unnamed)
        unnamed << QString::fromUtf8(name);
    box(messageText("imp.nomsNoSonText").arg(QDir::toNativeSeparators(folder), unnamed.join(QLatin1Char('\n'))),
        MessageIcon::Warning);
}

void frm_Importacio_Metadades::afegirFitxers(const QStringList &paths)
{
    QSet<QString> queued;
    for (int i = 0; i < listview_selectedFiles->topLevelItemCount(); ++i)
        queued.insert(listview_selectedFiles->topLevelItem(i)->data(0, kKeyRole).toString());
    for (const QString &path : paths) {
        if (queued.contains(path))
            continue;
        queued.insert(path);
        auto *row = new QTreeWidgetItem(listview_selectedFiles, {path});
        row->setData(0, kKeyRole, path);
        row->setToolTip(0, platform::plainTip(path));
    }
}

void frm_Importacio_Metadades::cmd_Afegir_Click()
{
    if (enImportacio)
        return;
    QStringList paths;
    for (int i = 0; i < File1->count(); ++i) {
        if (File1->item(i)->isSelected())
            paths << File1->item(i)->data(kKeyRole).toString();
    }
    afegirFitxers(paths);
}

void frm_Importacio_Metadades::cmd_Treure_Click()
{
    if (enImportacio)
        return;
    qDeleteAll(listview_selectedFiles->selectedItems());
}

void frm_Importacio_Metadades::cmd_importar_xml_Click()
{
    if (enImportacio || !m_fgdc)
        return;
    const char *where = "frm_Importacio_Metadades.cmd_importar_xml_Click()";
    // Nothing is asked (replace, edit) of an import that could store nothing.
    if (m_globals->conn && refusedAsReadOnly(this, where, m_globals->conn->path()))
        return;
    bool errors = false;
    QStringList imported;
    QList<QTreeWidgetItem *> importedRows;
    std::optional<QString> stopped;
    WriteGuard guard(this);
    const bool finished = guard.run(where, [&] {
        const Running running(enImportacio);
        const BusyPointer busy;
        // The directory entries and thesauri the files share are read once for the whole run.
        const DirectoryMatches directory;
        const Funcions_Importacio_MetadadesXML_shared::KeywordMatches keywords;
        const int count = listview_selectedFiles->topLevelItemCount();
        for (int i = 0; i < count; ++i) {
            const QString path = listview_selectedFiles->topLevelItem(i)->text(0);
            QString failure;
            try {
                failure = m_fgdc->ImportarXML(path);
            } catch (const platform::RuntimeError &e) {
                if (e.number() == FgdcImporter::ErrorEditorRequested) {
                    m_editorRequested = true;
                    return;
                }
                if (!isDatabaseRefusal(e))
                    throw;
                QStringList rest;
                for (int j = i; j < count; ++j)
                    rest << QFileInfo(listview_selectedFiles->topLevelItem(j)->text(0)).fileName();
                stopped = runStopped(where, e, imported, rest);
                return;
            }
            if (failure.isEmpty()) {
                imported << QFileInfo(path).fileName();
                importedRows << listview_selectedFiles->topLevelItem(i);
                m_importedAny = true;
                continue;
            }
            errors = true;
            guard.closeWait();
            box(QLatin1Char(' ') + path + QStringLiteral("\n\n") + listed(failure), MessageIcon::Warning);
        }
    });
    // The queue keeps only the files not imported, so that importing again stores none twice.
    qDeleteAll(importedRows);
    if (m_editorRequested) {
        accept();
        return;
    }
    if (stopped) {
        box(*stopped, MessageIcon::Warning);
        return;
    }
    if (!finished)
        return;
    if (errors)
        popup(caption(QStringLiteral("frm_ImportacioMD.importacioFinalitzadaAmbErrors")), 0, 1);
    else
        popup(caption(QStringLiteral("frm_ImportacioMD.importacioFinalitzada")), 0, 2);
}

} // namespace kelmo
