/*
 * Shows the dialog that exports metasets as XML files and packages, and runs the export inside it.
 * Form_Inicialitza must follow construction: it measures the window and takes the identifiers to
 * export. A run goes from bExport_Click through beginRun, which checks the folders and opens a
 * file batch, to exportOne for each metaset and finishRun, which commits the batch and tells the
 * outcome. Problems gather in m_report, whose growth also tells the callers whether a metaset
 * failed. The work happens on the interface's own thread, so processEvents lets clicks in during a
 * run and m_running guards against those that must wait.
 */
#include "frm_ExportacioXML.h"

#include "core/ErrorTrap.h"
#include "core/Folders.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/RvCustomizer.h"
#include "core/RvLog.h"
#include "model/record/SeriesSheetExport.h"
#include "model/record/iso19115.h"
#include "platform/Dialogs.h"
#include "platform/FileBatch.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"

#include <QApplication>
#include <QColor>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace kelmo {

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

namespace {

// A twip is 1/1440 inch, so at 96 dots an inch a pixel takes 15 of them. The divisions by it are
// whole-number ones and drop the remainder.
constexpr int kTwipsPerPixel = 15;
// The design, in twips: the client width, the outer heights without and with the sheet list, the
// title bar and borders those heights include, and the move up when the sheet list shows.
constexpr int kWidth = 5865;
constexpr int kCompactOuter = 4100;
constexpr int kExpandedOuter = 7260;
// Taken off an outer height to get the client height that setFixedSize expects: (4100 - 420) / 15
// gives 245 pixels for the compact window.
constexpr int kTitleAndBorders = 420;
constexpr int kMove = 1500;

// The settings group that holds the three paths, XMLPATH, ZIPPATH and XSLPATH.
const QString kGroup = QStringLiteral("XML");
// The status line's colours: a run going or gone well, and one in which something was not exported.
const QColor kWorking(0, 0, 192);
const QColor kProblem(192, 0, 0);

// An empty text would come back as "/", the root folder; folderOf therefore fills in a blank field
// before it calls this.
QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QToolButton *pictureButton(QWidget *parent, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setAutoRaise(false);
    return button;
}

QLineEdit *field(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Gives back the widget in its own type, so that one expression can create it, name it and assign
// it to its member.
template<class Widget> Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The hourglass for as long as the object lives, whichever way the scope ends.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, and each one set needs exactly one restore; a copy
    // would restore twice.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

// The order matters: layOut places the widgets makeControls created, and the captions are set last
// but still before Form_Inicialitza measures the window.
frm_ExportacioXML::frm_ExportacioXML(QWidget *owner)
    : DialogBase(
        owner, QStringLiteral("frm_ExportacioXML"), dialogs::WindowStyle::Fixed)
{
    makeControls();
    layOut();
    setDefaultButton(bExport);
    // While it exports, Esc cancels the run as the Cancel button shown in place of Close does.
    setLeaveButtons({bCancel, bSortir});
    Form_Load();
}

void frm_ExportacioXML::makeControls()
{
    Label1 = named(new QLabel(this), "Label1");
    txt_XML_Directory = field(this, "txt_XML_Directory");
    bCanviDirDesti = pictureButton(this, "bCanviDirDesti");
    Label3 = named(new QLabel(this), "Label3");
    txt_ZIP_Directory = field(this, "txt_ZIP_Directory");
    bCanviDirZIP = pictureButton(this, "bCanviDirZIP");
    Label2 = named(new QLabel(this), "Label2");
    txt_XSL_Template = field(this, "txt_XSL_Template");
    bCanviXSL = pictureButton(this, "bCanviXSL");
    bCanviXSL->setIcon(style()->standardIcon(QStyle::SP_FileIcon));

    frameProgress = named(new QGroupBox(this), "frameProgress");
    lblStatus = named(new QLabel(frameProgress), "lblStatus");
    lblPercent = named(new QLabel(frameProgress), "lblPercent");
    lblPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblStatus->setTextFormat(Qt::PlainText);
    lblPercent->setTextFormat(Qt::PlainText);
    // The last line says what went and what did not, longer in some languages than the window is
    // wide: it wraps, and the window grows to show it whole (showStatus).
    lblStatus->setWordWrap(true);
    QFont bold = lblStatus->font();
    bold.setBold(true);
    QPalette blue = lblStatus->palette();
    blue.setColor(QPalette::WindowText, kWorking);
    for (QLabel *label : {lblStatus, lblPercent}) {
        label->setFont(bold);
        label->setPalette(blue);
    }
    for (QLabel *label : {Label1, Label2, Label3, lblStatus, lblPercent})
        label->setTextFormat(Qt::PlainText);
    progBarExport = named(new QProgressBar(frameProgress), "progBarExport");
    // The percentage stands in lblPercent instead, where the writer can also put a label of its
    // own through setValue.
    progBarExport->setTextVisible(false);
    // The maximum is at least 1 wherever the range is set, because Qt shows a bar that goes from 0
    // to 0 as a busy indicator.
    progBarExport->setRange(0, 1);
    progBarExport->setValue(0);

    FrameExportacioSeries = named(new QGroupBox(this), "FrameExportacioSeries");
    Option1 = named(new QRadioButton(FrameExportacioSeries), "Option1");
    Option2 = named(new QRadioButton(FrameExportacioSeries), "Option2");
    // Ticked before the signals are connected below, so that Option1_Click does not run and shift
    // a window that was never moved up.
    Option1->setChecked(true);

    bExport = named(new QPushButton(this), "bExport");
    bCancel = named(new QPushButton(this), "bCancel");
    bSortir = named(new QPushButton(this), "bSortir");
    // Cancel and Export take turns: setRunning shows one and hides the other.
    bCancel->setVisible(false);
    bCancel->setEnabled(false);

    FrameEscullFulls = named(new QGroupBox(this), "FrameEscullFulls");
    listViewFulls = named(new QTreeWidget(FrameEscullFulls), "listViewFulls");
    listViewFulls->setColumnCount(2);
    listViewFulls->setHeaderLabels({QStringLiteral("ID"), text("frm_ExportacioXML.titol")});
    listViewFulls->setHeaderHidden(true);
    listViewFulls->setRootIsDecorated(false);
    listViewFulls->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listViewFulls->setSelectionBehavior(QAbstractItemView::SelectRows);
    listViewFulls->setAllColumnsShowFocus(true);
    listViewFulls->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    listViewFulls->header()->setStretchLastSection(true);

    connect(bCanviDirDesti, &QToolButton::clicked, this, &frm_ExportacioXML::bCanviDirDesti_Click);
    connect(bCanviDirZIP, &QToolButton::clicked, this, &frm_ExportacioXML::bCanviDirZIP_Click);
    connect(bCanviXSL, &QToolButton::clicked, this, &frm_ExportacioXML::bCanviXSL_Click);
    // A change of choice makes both buttons emit toggled, one going off and one going on; only the
    // one going on acts, so the window moves once.
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option1_Click();
    });
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Option2_Click();
    });
    connect(bExport, &QPushButton::clicked, this, &frm_ExportacioXML::bExport_Click);
    connect(bCancel, &QPushButton::clicked, this, &frm_ExportacioXML::bCancel_Click);
    connect(bSortir, &QPushButton::clicked, this, &frm_ExportacioXML::bSortir_Click);
}

// The three folders, each a caption over its field and chooser; the progress frame; the series
// options beside the commands; below them the sheet list, seen only when the window grows.
void frm_ExportacioXML::layOut()
{
    auto *folders = new QGridLayout;
    folders->setHorizontalSpacing(4);
    folders->setVerticalSpacing(2);
    int row = 0;
    for (auto [label, edit, chooser] : {std::tuple {Label1, txt_XML_Directory, bCanviDirDesti},
             std::tuple {Label3, txt_ZIP_Directory, bCanviDirZIP}, std::tuple {Label2, txt_XSL_Template, bCanviXSL}}) {
        // Each folder takes two grid rows: the first caption is in row 0, its field and chooser in
        // row 1, and the next caption in row 2.
        folders->addWidget(label, row++, 0, 1, 2);
        folders->addWidget(edit, row, 0);
        folders->addWidget(chooser, row++, 1);
    }

    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(lblStatus, 1);
    statusRow->addWidget(lblPercent);
    auto *progress = new QVBoxLayout(frameProgress);
    progress->setContentsMargins(6, 4, 6, 6);
    progress->setSpacing(2);
    progress->addLayout(statusRow);
    progress->addWidget(progBarExport);

    auto *options = new QHBoxLayout(FrameExportacioSeries);
    options->setContentsMargins(6, 2, 6, 4);
    options->addWidget(Option1);
    options->addWidget(Option2);
    options->addStretch(1);

    auto *commands = new QVBoxLayout;
    commands->setSpacing(4);
    commands->addWidget(bExport);
    commands->addWidget(bCancel);
    commands->addWidget(bSortir);
    commands->addStretch(1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(FrameExportacioSeries, 1);
    bottom->addLayout(commands);

    auto *sheets = new QVBoxLayout(FrameEscullFulls);
    sheets->setContentsMargins(6, 4, 6, 6);
    sheets->addWidget(listViewFulls);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(folders);
    layout->addWidget(frameProgress);
    layout->addLayout(bottom);
    // The sheet list alone has a stretch, so it takes the height that setCompact(false) adds.
    layout->addWidget(FrameEscullFulls, 1);
    FrameEscullFulls->setVisible(false);
}

QString frm_ExportacioXML::text(const char *key) const
{
    return caption(QString::fromLatin1(key));
}

// Runs within the constructor, so that the heights Form_Inicialitza measures later already count
// the captions in the interface language.
void frm_ExportacioXML::Form_Load()
{
    applyCaptions({{this, QStringLiteral("frm_ExportacioXML")}, {Label1, QStringLiteral("frm_ExportacioXML.Label1")},
        {Label2, QStringLiteral("frm_ExportacioXML.Label2")}, {Label3, QStringLiteral("frm_ExportacioXML.Label3")},
        {bExport, QStringLiteral("frm_ExportacioXML.bExport")}, {bSortir, QStringLiteral("frm_ExportacioXML.bSortir")},
        {Option1, QStringLiteral("frm_ExportacioXML.Option1")}, {Option2, QStringLiteral("frm_ExportacioXML.Option2")},
        {bCancel, QStringLiteral("frm_ExportacioXML.bCancel")}});
    FrameExportacioSeries->setTitle(text("frm_ExportacioXML.FrameExportacioSeries"));
    FrameEscullFulls->setTitle(text("frm_ExportacioXML.FrameEscullFulls"));
}

// Title bar and borders are in both outer heights and cancel out: (7260 - 4100) / 15 adds 210
// pixels, so a compact height of 245 gives 455.
int frm_ExportacioXML::expandedHeight() const
{
    return m_compactHeight + (kExpandedOuter - kCompactOuter) / kTwipsPerPixel;
}

// 1500 / 15 makes 100 pixels, which Option2_Click takes from the window's y and Option1_Click
// gives back.
int frm_ExportacioXML::sheetListMove()
{
    return kMove / kTwipsPerPixel;
}

// Fixes the window's size with or without the sheet list. The list is shown or hidden first,
// because a hidden widget does not count in the minimum height the layout gives next. The window's
// position is left to the callers.
void frm_ExportacioXML::setCompact(bool compact)
{
    FrameEscullFulls->setVisible(!compact);
    // The design gives 5865 / 15 = 391 pixels; longer captions can ask for more.
    const int width = qMax(kWidth / kTwipsPerPixel, minimumSizeHint().width());
    // The design's height, or more while the status line takes more lines than the design allows.
    const int needed = layout()->totalMinimumHeightForWidth(width);
    setFixedSize(width, qMax(compact ? m_compactHeight : expandedHeight(), needed));
}

// Sets the line and fits the window to it, keeping the sheet list as it is. While m_compactHeight
// is still 0, before Form_Inicialitza, there is no size to fit and only text and colour change.
void frm_ExportacioXML::showStatus(const QString &line, const QColor &colour)
{
    lblStatus->setText(line);
    setStatusColour(colour);
    if (m_compactHeight > 0) {
        layout()->activate();
        setCompact(!FrameEscullFulls->isVisible());
    }
}

void frm_ExportacioXML::Form_Inicialitza(const QList<qint64> &fileIdentifiers)
{
    trapErrors("frm_ExportacioXML.Form_Inicialitza()", [&] {
        // The sheet list is still hidden from layOut, so the minimum measured here is that of the
        // compact window, and it becomes the base of both heights.
        layout()->activate();
        m_compactHeight
            = qMax((kCompactOuter - kTitleAndBorders) / kTwipsPerPixel, layout()->totalMinimumSize().height());
        setCompact(true);
        // The series options serve a single series only.
        const bool oneSeries = fileIdentifiers.size() == 1
            && SeriesSheetExport::esSerie(objecteArrel().globals, fileIdentifiers.constFirst());
        // For several metasets, none, or one that is not a series, Option1 stays ticked out of
        // reach, and bExport_Click takes the way of ExportacioNormal.
        for (QWidget *widget :
            std::initializer_list<QWidget *> {FrameExportacioSeries, FrameEscullFulls, Option1, Option2})
            widget->setEnabled(oneSeries);
        m_fileIdentifiers = fileIdentifiers;

        // A folder the user chose stays even while it is missing: the export offers to make it.
        txt_XML_Directory->setText(withSlash(exportFolder(QStringLiteral("XMLPATH"))));
        txt_ZIP_Directory->setText(withSlash(exportFolder(QStringLiteral("ZIPPATH"))));
        txt_XSL_Template->setText(configuracio().getClau(kGroup, QStringLiteral("XSLPATH")));
    });
}

// An empty answer leaves the field as it was. The choice stands only in the field until finishRun
// stores it after a run without problems. The literal is the name under which trapErrors handles a
// failure of the command.
void frm_ExportacioXML::chooseFolder(const char *literal, const char *titleKey, QLineEdit *edit)
{
    trapErrors(literal, [&] {
        const QString chosen = platform::dialogs().chooseFolder(text(titleKey), edit->text());
        if (!chosen.isEmpty())
            edit->setText(withSlash(chosen));
    });
}

void frm_ExportacioXML::bCanviDirDesti_Click()
{
    chooseFolder("frm_ExportacioXML.bCanviDirDesti_Click()", "frm_ExportacioXML.selecDirectori", txt_XML_Directory);
}

void frm_ExportacioXML::bCanviDirZIP_Click()
{
    chooseFolder("frm_ExportacioXML.bCanviDirZIP()", "frm_ExportacioXML.selecDirectoriZIP", txt_ZIP_Directory);
}

void frm_ExportacioXML::bCanviXSL_Click()
{
    // A failure here ends the command without a word, as a cancelled choice does.
    try {
        const QString current = txt_XSL_Template->text();
        // An empty field names no folder to start in, so the program's own folder is used.
        const QString start = current.isEmpty() ? platform::programFolder() : QFileInfo(current).absolutePath();
        const QString chosen
            = platform::dialogs().openFile(text("frm_ExportacioXML.selecPlantilla"), start, messageText("filtre.xslt"));
        if (!chosen.isEmpty())
            txt_XSL_Template->setText(QFileInfo(chosen).absoluteFilePath());
    } catch (...) {
    }
}

// Undoes what Option2_Click did to the window: from y = 200 it goes back to 300. The sheet list
// keeps its items and ticks while hidden, but bExport_Click does not look at them then.
void frm_ExportacioXML::Option1_Click()
{
    trapErrors("frm_ExportacioXML.Option1_Click()", [&] {
        setCompact(true);
        move(x(), y() + sheetListMove());
    });
}

// Grows the window, moves it up to make room below, and fills the list. The list is read anew each
// time, so earlier ticks are lost.
void frm_ExportacioXML::Option2_Click()
{
    trapErrors("frm_ExportacioXML.Option2_Click()", [&] {
        setCompact(false);
        move(x(), y() - sheetListMove());
        WaitCursor wait;
        // Lets the enlarged window and the hourglass be painted before the sheets are read, which
        // blocks the interface.
        QCoreApplication::processEvents();
        if (m_fileIdentifiers.isEmpty())
            return;
        const qint64 series = m_fileIdentifiers.constFirst();
        CarregarLlistaFulls(series);
        // A series another program deleted has no sheets to choose: that is said, not left empty.
        if (listViewFulls->topLevelItemCount() == 0 && !objecteArrel().ExisteixMetaset(series)) {
            m_foundGone = true;
            // The runs' own report is borrowed for this single line: emptied before, so that the
            // box shows nothing of an earlier run, and emptied after, so that nothing of it stays.
            m_report.clear();
            addReportLine(series, messageText("exportacio.jaNoHiEs"));
            box(text("frm_ExportacioXML.problemExportant") + QLatin1Char('\n') + m_report, MessageIcon::Warning);
            m_report.clear();
        }
    });
}

void frm_ExportacioXML::CarregarLlistaFulls(qint64 fileIdentifier)
{
    listViewFulls->clear();
    // A sheet list that cannot be read stays as far as it got, without a word.
    try {
        for (const SeriesSheetExport::FullLlistat &full :
            SeriesSheetExport::llistaFulls(objecteArrel().globals, fileIdentifier)) {
            // Column 0 is more than display: bExport_Click turns its text back into the sheet's
            // identifier, so it must stay a plain number.
            auto *item = new QTreeWidgetItem(listViewFulls, {QString::number(full.id), full.titol});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // Qt draws a check box only for an item that has a check state, so the unticked state
            // has to be set as well.
            item->setCheckState(0, Qt::Unchecked);
        }
    } catch (...) {
    }
}

// m_running is what bExport_Click, bSortir_Click and closeBoxClicked ask. Disabling the buttons is
// not enough, since the window's close box can still be clicked during a run.
void frm_ExportacioXML::setRunning(bool running)
{
    m_running = running;
    for (QWidget *chooser : std::initializer_list<QWidget *> {bCanviDirDesti, bCanviXSL, bCanviDirZIP, bSortir})
        chooser->setEnabled(!running);
    bExport->setEnabled(!running);
    bExport->setVisible(!running);
    bCancel->setEnabled(running);
    bCancel->setVisible(running);
}

void frm_ExportacioXML::bExport_Click()
{
    // The run handles events as it goes, so a second call could arrive in the middle of the first
    // and would replace its file batch.
    if (m_running)
        return;
    CancelButtonClicked = false;
    setRunning(true);
    // finishRun gives up m_files through commitRun, so a batch still there after this block
    // belongs to a run that broke off before its end.
    trapErrors("frm_ExportacioXML.bExport_Click()", [&] {
        if (Option2->isChecked()) {
            QList<qint64> ticked;
            for (int i = 0; i < listViewFulls->topLevelItemCount(); ++i) {
                const QTreeWidgetItem *item = listViewFulls->topLevelItem(i);
                if (item->checkState(0) == Qt::Checked)
                    ticked.append(item->text(0).toLongLong());
            }
            // With no sheet ticked there is nothing to export, and nothing to say.
            if (!ticked.isEmpty())
                ExportacioSeleccioFulls(ticked);
        } else {
            ExportacioNormal();
        }
    });
    // A run ended by an error still puts in place what it wrote.
    if (m_files)
        commitRun();
    // Comes last, so that the window cannot be left before the files have been dealt with.
    setRunning(false);
}

QString frm_ExportacioXML::folderOf(QLineEdit *edit) const
{
    // A field with nothing but blanks gets the default folder for its kind. It is written into the
    // field, so that the user sees where the files go and finishRun stores the same folder.
    if (edit->text().trimmed().isEmpty())
        edit->setText(withSlash(
            defaultExportFolder(edit == txt_ZIP_Directory ? QStringLiteral("ZIPPATH") : QStringLiteral("XMLPATH"))));
    return withSlash(edit->text());
}

// Settles the paths of the run in m_pathXML, m_pathZIP and m_pathXSL; false means that the run
// must not begin. An empty template is accepted as it is. For one that is not a file the user is
// asked, and a yes goes on with none, which finishRun then stores as the new setting.
bool frm_ExportacioXML::prepareFolders()
{
    m_pathXML = folderOf(txt_XML_Directory);
    m_pathZIP = folderOf(txt_ZIP_Directory);
    m_pathXSL = txt_XSL_Template->text();
    // Both folders are checked, and a missing one offered to be made, once before the run: what
    // stands in the way is told once, and no document is written without a place for its package.
    if (!okFolder(m_pathXML, true) || !okFolder(m_pathZIP, true))
        return false;
    if (!m_pathXSL.isEmpty() && !QFileInfo(m_pathXSL).isFile()) {
        const QString question = text("frm_ExportacioXML.errorPlantilla1") + QStringLiteral(" '") + m_pathXSL
            + QStringLiteral("' ") + text("frm_ExportacioXML.errorPlantilla2") + QLatin1Char('\n')
            + text("frm_ExportacioXML.errorPlantilla3");
        if (box(question, MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes) != MessageAnswer::Yes)
            return false;
        m_pathXSL.clear();
        txt_XSL_Template->clear();
    }
    return true;
}

void frm_ExportacioXML::setStatusColour(const QColor &colour)
{
    QPalette colours = lblStatus->palette();
    colours.setColor(QPalette::WindowText, colour);
    lblStatus->setPalette(colours);
}

// The maximum is the number of steps of the bar, attempted the number of metasets, which the
// refusal line needs. On false no batch was made, so bExport_Click finds nothing to commit.
bool frm_ExportacioXML::beginRun(qsizetype maximum, qsizetype attempted)
{
    // Nothing of an earlier run stays on the line: each run says what it did.
    showStatus(QString(), kWorking);
    progBarExport->setRange(0, int(qMax<qsizetype>(maximum, 1)));
    progBarExport->setValue(0);
    lblPercent->setText(QStringLiteral("0 %"));
    processEvents();
    if (!prepareFolders()) {
        showStatus(messageText("exportacio.noComencada").arg(attempted), kProblem);
        lblPercent->clear();
        return false;
    }
    m_report.clear();
    // An export killed part-way left its unfinished files hidden in the folders.
    platform::FileBatch::removeLeftovers(txt_XML_Directory->text());
    // The fields can be read here because prepareFolders has already put the default folder in a
    // blank one.
    platform::FileBatch::removeLeftovers(txt_ZIP_Directory->text());
    m_files = std::make_unique<platform::FileBatch>();
    m_exported.clear();
    processEvents();
    return true;
}

void frm_ExportacioXML::PosarValorsProgressVar(qsizetype i, qsizetype count)
{
    if (count <= 0 || i > progBarExport->maximum())
        return;
    progBarExport->setValue(int(i));
    // For 3 metasets the steps read 33, 67 and 100. In the default rounding mode a half goes to
    // the even number: 1 of 8 is 12.5 and shows 12, 3 of 8 is 37.5 and shows 38.
    const double percent = std::nearbyint(100.0 / double(count) * double(i));
    lblPercent->setText(QString::number(percent, 'f', 0) + QStringLiteral(" %"));
}

void frm_ExportacioXML::ExportacioNormal()
{
    if (m_fileIdentifiers.isEmpty()) {
        box(text("frm_ExportacioXML.resAExportar"), MessageIcon::Information);
        return;
    }
    WaitCursor wait;
    const qsizetype n = m_fileIdentifiers.size();
    // A single series shows its sheets on the bar, as the writer goes; several metasets show
    // themselves.
    const qsizetype sheets
        = n == 1 ? SeriesSheetExport::numFullsSerie(objecteArrel().globals, m_fileIdentifiers.constFirst()) : 0;
    // Decides whether setMaximum and setValue obey the writer. With several metasets they ignore
    // it, or each metaset would start the bar again.
    m_writerDrivesBar = n == 1;
    if (!beginRun(n == 1 ? sheets : n, n))
        return;
    qsizetype exported = 0;
    for (qsizetype i = 1; i <= n; ++i) {
        lblStatus->setText(text("frm_ExportacioXML.exportant") + QLatin1Char(' ') + QString::number(i)
            + QLatin1Char(' ') + text("frm_ExportacioXML.de") + QLatin1Char(' ') + QString::number(n)
            + QStringLiteral("..."));
        processEvents();
        // exportOne returns nothing; a metaset counts as exported when the report is no longer
        // after the call than before it.
        const qsizetype before = m_report.size();
        exportOne(m_fileIdentifiers.at(i - 1), {});
        if (m_report.size() == before)
            ++exported;
        // Only a single series with sheets leaves the bar to the writer alone; otherwise it moves
        // one step for each metaset, failed ones included.
        if (!(n == 1 && sheets > 0))
            PosarValorsProgressVar(i, n);
    }
    if (!finishRun(exported, n, true)) {
        progBarExport->setValue(0);
        lblPercent->clear();
    }
}

// However many sheets are ticked, this is one metaset: the bar counts sheets, while the status
// line and the result count 1.
void frm_ExportacioXML::ExportacioSeleccioFulls(const QList<qint64> &idsFulls)
{
    if (m_fileIdentifiers.isEmpty()) {
        box(text("frm_ExportacioXML.resAExportar"), MessageIcon::Information);
        return;
    }
    WaitCursor wait;
    m_writerDrivesBar = true;
    if (!beginRun(idsFulls.size(), 1))
        return;
    lblStatus->clear();
    processEvents();
    exportOne(m_fileIdentifiers.constFirst(), idsFulls);
    // beginRun emptied the report, so an empty one here means that exportOne met no problem.
    finishRun(m_report.isEmpty() ? 1 : 0, 1, false);
}

// Writes one metaset into the batch and reports any other outcome than success. An empty sheet
// list stands for the whole metaset, which is why bExport_Click does not come here when no sheet
// is ticked.
void frm_ExportacioXML::exportOne(qint64 fileIdentifier, const QList<qint64> &sheets)
{
    // After a confirmed cancel no further metaset starts.
    if (CancelButtonClicked) {
        // Each metaset left over gets its own line and so counts as not exported: with 5 of them
        // and a cancel during the second, the last three are reported here.
        addReportLine(fileIdentifier, text("frm_ExportacioXML.errorNoExportada"));
        return;
    }
    iso19115 &root = objecteArrel();
    if (sheets.isEmpty() && root.EsSerieSenseFulls(fileIdentifier)) {
        addReportLine(fileIdentifier, text("frm_ExportacioXML.errorNoFulls"), "!]");
        return;
    }
    // Fresh copies for each metaset keep m_pathXML and m_pathZIP as prepareFolders set them,
    // whatever the call does to its arguments.
    QString pathXML = m_pathXML;
    QString pathZIP = m_pathZIP;
    ExportProgress::restart(); // failed until the writer tells otherwise
    root.ExportarXML(fileIdentifier, pathXML, m_pathXSL, pathZIP, sheets, this, m_files.get());
    switch (ExportProgress::result()) {
    case ExportResult::Exported:
        // The files are written but not yet in place; the batch's generation at this moment lets
        // commitRun ask later whether they got there.
        m_exported.append({fileIdentifier, m_files->generation()});
        break;
    case ExportResult::Cancelled:
        addReportLine(fileIdentifier, text("frm_ExportacioXML.errorCancellada"));
        break;
    case ExportResult::PackageFailed:
        addReportLine(fileIdentifier, refusal().isEmpty() ? text("frm_ExportacioXML.errorZIP") : refusal());
        break;
    case ExportResult::Failed:
        addReportLine(fileIdentifier, refusal().isEmpty() ? text("frm_ExportacioXML.errorDesconegut") : refusal());
        break;
    case ExportResult::Gone:
        m_foundGone = true;
        addReportLine(fileIdentifier, messageText("exportacio.jaNoHiEs"));
        break;
    }
}

// Every problem of a metaset must pass through here, because the counts rest on the report's
// growth. The leading line break, after the one the box adds, leaves a blank line between heading
// and list.
void frm_ExportacioXML::addReportLine(qint64 fileIdentifier, const QString &problem, const char *closing)
{
    m_report += QStringLiteral("\nFID = ") + QString::number(fileIdentifier) + QStringLiteral(" -[") + problem
        + QString::fromLatin1(closing);
}

// Defined here, where FileBatch is a complete type, as destroying the batch that m_files owns
// requires.
frm_ExportacioXML::~frm_ExportacioXML() = default;

// Puts the batch's files in place and returns how many metasets noted as exported did not get
// there. A failed commit is logged and the check still runs, since some generations may have been
// committed before it failed.
qsizetype frm_ExportacioXML::commitRun()
{
    try {
        m_files->commit();
    } catch (const platform::RuntimeError &e) {
        logErrors().append(QStringLiteral("frm_ExportacioXML.bExport_Click()"), e.source(),
            QString::number(e.number()), e.description(), mostrarErrors());
    }
    qsizetype lost = 0;
    for (const auto &[fileIdentifier, generation] : std::as_const(m_exported)) {
        if (!m_files->committed(generation)) {
            addReportLine(fileIdentifier, text("frm_ExportacioXML.errorDesconegut"));
            ++lost;
        }
    }
    // Letting the batch go also keeps bExport_Click from committing it a second time.
    m_files.reset();
    m_exported.clear();
    return lost;
}

bool frm_ExportacioXML::finishRun(qsizetype exported, qsizetype attempted, bool fillBar)
{
    // With 5 attempted, 4 written and 1 lost in the commit, 3 count as exported and 2 as not. The
    // commit has to come before the status line and the test of the report, as it can add lines to
    // it.
    exported -= commitRun();
    // The last line says what went and what did not, in the warning's colour when something did not.
    const qsizetype notExported = attempted - exported;
    if (notExported == 0)
        showStatus(messageText("exportacio.totExportat").arg(exported), kWorking);
    else
        showStatus(messageText("exportacio.noTotExportat").arg(exported).arg(notExported), kProblem);
    processEvents();
    if (!m_report.isEmpty()) {
        box(text("frm_ExportacioXML.problemExportant") + QLatin1Char('\n') + m_report, MessageIcon::Warning);
        return false;
    }
    RvCustomizer &settings = configuracio();
    // The paths are remembered only after a run without problems, since a report has returned
    // above.
    settings.setClau(kGroup, QStringLiteral("XSLPATH"), m_pathXSL);
    settings.setClau(kGroup, QStringLiteral("XMLPATH"), txt_XML_Directory->text());
    settings.setClau(kGroup, QStringLiteral("ZIPPATH"), txt_ZIP_Directory->text());
    if (fillBar)
        progBarExport->setValue(progBarExport->maximum());
    const QString said = exported == 1
        ? text("frm_ExportacioXML.metadadaExportada")
        : QString::number(exported) + QLatin1Char(' ') + text("frm_ExportacioXML.metadadesExportades");
    box(said + QLatin1Char(' ') + text("frm_ExportacioXML.correctament"), MessageIcon::Information);
    return true;
}

// Only raises a flag, which exportOne reads before each metaset. The run still ends through
// finishRun, so metasets already exported are put in place. bExport_Click lowers the flag for the
// next run.
void frm_ExportacioXML::bCancel_Click()
{
    trapErrors("frm_ExportacioXML.bCancel_Click()", [&] {
        if (box(text("frm_ExportacioXML.cancelMSGBOX"), MessageIcon::Warning, MessageButtons::YesNo, MessageAnswer::No)
            == MessageAnswer::Yes)
            CancelButtonClicked = true;
    });
}

// Closing during a run would end the dialog while exportOne is still at work further down the call
// stack. Here the dialog ends as accepted, by the close box as rejected.
void frm_ExportacioXML::bSortir_Click()
{
    if (!m_running)
        done(QDialog::Accepted);
}

void frm_ExportacioXML::closeBoxClicked()
{
    if (!m_running)
        done(QDialog::Rejected);
}

// The writer reports through this and setValue, as exportOne hands it the form.
void frm_ExportacioXML::setMaximum(int maximum)
{
    if (m_writerDrivesBar)
        progBarExport->setRange(0, qMax(maximum, 1));
}

void frm_ExportacioXML::setValue(int value, const QString &label)
{
    if (!m_writerDrivesBar)
        return;
    progBarExport->setValue(value);
    lblPercent->setText(label);
}

// Paints the progress and lets a click on Cancel arrive. Any handler can run inside this call, so
// one that would disturb a run has to ask m_running first.
void frm_ExportacioXML::processEvents()
{
    QCoreApplication::processEvents();
}

} // namespace kelmo
