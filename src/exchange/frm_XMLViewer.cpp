#include "frm_XMLViewer.h"

#include "PreparedPage.h"
#include "core/ErrorTrap.h"
#include "core/MessageTexts.h"
#include "page/PageResources.h"
#include "page/XmlViewerPage.h"
#include "platform/Dialogs.h"
#include "platform/FoundFile.h"
#include "platform/ProgramFolder.h"
#include "platform/RuntimeError.h"
#include "platform/UserSettings.h"
#include "platform/widgets/PageWidth.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>
#include <utility>

namespace kelmo {

namespace {

constexpr int kWidthTwips = 11910;
constexpr int kHeightTwips = 8625;

// Where the per-user settings keep the size of the window: "<width>x<height>", and "1" when it
// was maximised.
const QString kViewerSettingsSection = QStringLiteral("Finestres");
const QString kViewerSizeKey = QStringLiteral("frm_XMLViewer");
const QString kViewerMaximisedKey = QStringLiteral("frm_XMLViewer_maximitzat");

template<class Widget> Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

void makeBold(QWidget *widget)
{
    QFont font = widget->font();
    font.setBold(true);
    widget->setFont(font);
}

// "description|pattern" of the texts as a file dialog's filter: "description".
QString qtFilter(const QString &filter)
{
    return filter.section(QLatin1Char('|'), 0, 0).trimmed();
}

} // namespace

frm_XMLViewer::frm_XMLViewer(QWidget *owner)
    : DialogBase(owner, QStringLiteral("frm_XMLViewer"), dialogs::WindowStyle::Sizeable)
    , Label1(named(new QLabel(this), "Label1"))
    , txtXMLFile(named(new QLineEdit(this), "txtXMLFile"))
    , bFileChooser(named(new QToolButton(this), "bFileChooser"))
    , XMLViewer(named(new PageView(this), "XMLViewer"))
    , leftOutLine(named(new QLabel(this), "leftOutLine"))
    , bPrint(named(new QPushButton(this), "bPrint"))
    , bSortir(named(new QPushButton(this), "bSortir"))
    , m_preparer(new PagePreparer([this](PreparedPage page) { showPrepared(std::move(page)); }, this))
    , m_width(new platform::PageWidth(XMLViewer))
    , m_printPreparer(new PagePreparer({}, this))
{
    Label1->setTextFormat(Qt::PlainText);
    // The page reads no file itself: it is answered with what its preparation read for it.
    XMLViewer->setDocument(new platform::AnsweringDocument(nullptr, XMLViewer));
    // A picture may be asked for only as the page is painted: the line follows it.
    static_cast<platform::AnsweringDocument *>(XMLViewer->document())->setLeftOutHandler([this] { tellLeftOut(); });
    leftOutLine->setTextFormat(Qt::PlainText);
    leftOutLine->setWordWrap(true);
    leftOutLine->hide();
    txtXMLFile->setReadOnly(true);
    bFileChooser->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    // Links lead nowhere: the page is a view of one file.
    XMLViewer->setOpenLinks(false);
    XMLViewer->setOpenExternalLinks(false);
    XMLViewer->setFrameShape(QFrame::Box);
    XMLViewer->setLineWidth(2);
    for (QWidget *widget : std::initializer_list<QWidget *> {Label1, bPrint, bSortir})
        makeBold(widget);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(Label1);
    fileRow->addWidget(txtXMLFile, 1);
    fileRow->addWidget(bFileChooser);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bPrint);
    buttons->addWidget(bSortir);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(fileRow);
    layout->addWidget(XMLViewer, 1);
    layout->addWidget(leftOutLine);
    layout->addLayout(buttons);

    setDefaultButton(nullptr);
    setLeaveButton(bSortir);
    setDesignSize(kWidthTwips, kHeightTwips);
    restoreSize();
    connect(bFileChooser, &QToolButton::clicked, this, &frm_XMLViewer::bFileChooser_Click);
    connect(bPrint, &QPushButton::clicked, this, &frm_XMLViewer::bPrint_Click);
    connect(bSortir, &QPushButton::clicked, this, &frm_XMLViewer::bSortir_Click);
    Form_Load();
}

frm_XMLViewer::~frm_XMLViewer()
{
    rememberSize();
}

void frm_XMLViewer::restoreSize()
{
    const QStringList stored
        = platform::UserSettings::get(kViewerSettingsSection, kViewerSizeKey).split(QLatin1Char('x'));
    bool wide = false;
    bool high = false;
    QSize size = stored.size() == 2 ? QSize(stored[0].toInt(&wide), stored[1].toInt(&high)) : QSize();
    if (wide && high) {
        size = size.expandedTo(minimumSizeHint());
        if (const QScreen *screen = this->screen())
            size = size.boundedTo(screen->availableSize());
        resize(size);
    }
    m_normalSize = this->size();
    if (platform::UserSettings::get(kViewerSettingsSection, kViewerMaximisedKey) == QLatin1String("1"))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void frm_XMLViewer::rememberSize() const
{
    try {
        platform::UserSettings::set(kViewerSettingsSection, kViewerSizeKey,
            QStringLiteral("%1x%2").arg(m_normalSize.width()).arg(m_normalSize.height()));
        platform::UserSettings::set(
            kViewerSettingsSection, kViewerMaximisedKey, isMaximized() ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const platform::RuntimeError &) {
        // A size that cannot be kept only means the next viewer opens at its usual size.
    }
}

void frm_XMLViewer::resizeEvent(QResizeEvent *event)
{
    DialogBase::resizeEvent(event);
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        m_normalSize = event->size();
}

void frm_XMLViewer::Form_Load()
{
    m_primeraActivacio = true;
    applyCaptions({{this, QStringLiteral("frm_XMLViewer.caption")}, {Label1, QStringLiteral("frm_XMLViewer.Label1")},
        {bPrint, QStringLiteral("frm_XMLViewer.bImprimir")}, {bSortir, QStringLiteral("frm_XMLViewer.bSortir")}});
    blank();
}

void frm_XMLViewer::Form_Inicialitza(const QString &directori)
{
    m_directoriInicial = directori;
}

void frm_XMLViewer::blank()
{
    m_preparer->stop();
    stopPrinting();
    m_printable = {};
    m_chosen.clear();
    unsetCursor();
    m_shown.clear();
    m_transformLeftOut.clear();
    XMLViewer->clear();
    tellLeftOut();
    txtXMLFile->setText(caption(QStringLiteral("frm_XMLViewer.txtXMLFile")));
}

void frm_XMLViewer::showEvent(QShowEvent *event)
{
    DialogBase::showEvent(event);
    trapErrors("frm_XMLViewer.Form_Activate()", [&] {
        blank();
        if (m_primeraActivacio) {
            m_primeraActivacio = false;
            // Once the window is on screen, the file dialog opens over it.
            QTimer::singleShot(0, this, [this] {
                if (isVisible())
                    bFileChooser_Click();
            });
        }
    });
}

void frm_XMLViewer::bFileChooser_Click()
{
    // A cancelled or failed choice ends the command without a word; the page stays as it was.
    try {
        if (m_directoriInicial.isEmpty())
            m_directoriInicial = platform::programFolder();
        const QString chosen = platform::dialogs().openFile(caption(QStringLiteral("frm_XMLViewer.comDialog_XMLTitle")),
            m_directoriInicial, qtFilter(caption(QStringLiteral("frm_XMLViewer.comDialog_XMLFilter"))));
        // The chooser opens as the viewer appears, before a window manager may have made the
        // viewer the active window; closed, it would hand the keys back to the window it took as
        // its owner. The viewer takes them back, so that Esc closes it.
        if (isVisible()) {
            raise();
            activateWindow();
        }
        if (chosen.isEmpty())
            return;
        trapErrors("frm_XMLViewer.bFileChooser_Click()", [&] { mostrar(chosen); });
    } catch (...) {
    }
}

void frm_XMLViewer::hideEvent(QHideEvent *event)
{
    // A window closed while its page is prepared, or laid out for print, stops that at once.
    m_preparer->stop();
    stopPrinting();
    m_chosen.clear();
    unsetCursor();
    DialogBase::hideEvent(event);
}

bool frm_XMLViewer::preparing() const
{
    return m_preparer->preparing();
}

bool frm_XMLViewer::printing() const
{
    return m_printPreparer->preparing();
}

void frm_XMLViewer::mostrar(const QString &path)
{
    m_preparer->stop();
    stopPrinting();
    m_printable = {};
    const QString absolute = QFileInfo(path).absoluteFilePath();
    XMLViewer->clear();
    m_transformLeftOut.clear();
    m_shown.clear();
    tellLeftOut();
    txtXMLFile->setText(QDir::toNativeSeparators(absolute));
    txtXMLFile->setCursorPosition(0);
    m_chosen = absolute;
    // A document refused as it is found (a file of the open database among them) is refused here,
    // in its words, and never handed to the preparation.
    if (!platform::FoundFile(absolute).allowed()) {
        PreparedPage refused;
        try {
            const XmlViewerPage page = XmlViewerPage::render(absolute);
            refused.text = page.text;
            refused.html = page.html;
        } catch (const std::exception &e) {
            refused.text = QString::fromUtf8(e.what());
        }
        showPrepared(std::move(refused));
        return;
    }
    setCursor(Qt::WaitCursor);
    m_preparer->prepareDocument(absolute, pageFormOf(*XMLViewer));
}

void frm_XMLViewer::showPrepared(PreparedPage page)
{
    unsetCursor();
    const QString absolute = std::exchange(m_chosen, QString());
    auto *document = static_cast<platform::AnsweringDocument *>(XMLViewer->document());
    XMLViewer->clear();
    document->setBaseUrl(QUrl::fromLocalFile(absolute));
    if (page.passed()) {
        m_transformLeftOut = page.stoppedStylesheet.isEmpty()
            ? QString()
            : XmlViewerPage::stoppedLine(page.stoppedBound, page.stoppedStylesheet);
    } else {
        // The beginning of the document, read here no further than the part shown.
        QByteArray first;
        if (const std::unique_ptr<QFile> file = platform::FoundFile(absolute).open())
            first = file->read(kPageBounds.partBytes);
        m_transformLeftOut = boundLine(page.bound, kPageBounds.handedBackBytes);
        page = PreparedPage();
        page.text = measuredPart(partOfPage(first), *XMLViewer);
    }
    m_printable = page;
    document->answerFrom(std::move(page.answers), page.picturesLeftOut, page.styleSheetsLeftOut, page.boundsMet);
    // Laid out in the view's steps, as its preparation measured it: a large document laid out whole
    // at once would hold the window for all of it. The line says at once what the page left out, as
    // its preparation counted it.
    m_width->show(
        [&] {
            if (page.html)
                XMLViewer->setHtml(page.text);
            else
                XMLViewer->setPlainText(page.text);
        },
        page.layoutCost);
    tellLeftOut();
    m_shown = absolute;
}

namespace {

// The line that tells what the page named and left out: each kind counted in its singular or plural,
// a kind left out of none not named, and only the bounds of the budget that were met. Empty when
// nothing was left out.
QString resourcesLeftOutLine(const platform::AnsweringDocument &page)
{
    const int pictures = page.picturesLeftOut();
    const int sheets = page.styleSheetsLeftOut();
    if (pictures <= 0 && sheets <= 0)
        return {};
    QStringList kinds;
    if (pictures > 0)
        kinds << (pictures == 1 ? messageText("visor.unaImatge") : messageText("visor.imatges").arg(pictures));
    if (sheets > 0)
        kinds << (sheets == 1 ? messageText("visor.unFull") : messageText("visor.fulls").arg(sheets));
    constexpr platform::PageBudget budget = platform::kPageBudget;
    const platform::AnsweringDocument::BoundsMet met = page.boundsMet();
    QStringList bounds;
    if (met.bytes)
        bounds << messageText("visor.limitArxius").arg(budget.bytes >> 20);
    if (met.styleSheetBytes)
        bounds << messageText("visor.limitFulls").arg(budget.styleSheetBytes >> 20);
    if (met.pixels)
        bounds << messageText("visor.limitPixels").arg(budget.pixels / 1'000'000);
    return messageText(pictures + sheets == 1 ? "visor.recursDeixat" : "visor.recursosDeixats")
        .arg(kinds.join(messageText("visor.i")), bounds.join(messageText("visor.o")));
}

} // namespace

void frm_XMLViewer::tellLeftOut()
{
    const auto *page = static_cast<const platform::AnsweringDocument *>(XMLViewer->document());
    QString line = m_transformLeftOut;
    if (line.isEmpty())
        line = resourcesLeftOutLine(*page);
    if (line == leftOutLine->text() && leftOutLine->isHidden() == line.isEmpty())
        return;
    leftOutLine->setText(line);
    leftOutLine->setVisible(!line.isEmpty());
}

bool frm_XMLViewer::obrirVistaPrevia(QPrinter &printer)
{
    QPrintPreviewDialog preview(&printer, this);
    preview.setObjectName(QStringLiteral("printPreview"));
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) { playSheets(*target); });
    nested(preview);
    return true;
}

void frm_XMLViewer::bPrint_Click()
{
    trapErrors("frm_XMLViewer.bPrint_Click()", [&] {
        if (!hasDocument()) {
            popup(caption(QStringLiteral("frm_XMLViewer.printNoFile")), 2, 2);
            return;
        }
        if (printing())
            return;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!printer->isValid()) {
            popup(caption(QStringLiteral("frm_XMLViewer.printNoPots")), 2, 2);
            return;
        }
        const QSizeF sheet = printer->pageLayout().paintRect(QPageLayout::Point).size();
        const QUrl base = XMLViewer->document()->baseUrl();
        m_printer = std::move(printer);
        // A page laid out quickly is laid out for print here, as quickly; any other where the
        // layout can be stopped, the window answering meanwhile.
        if (m_width->followsWidth()) {
            // A copy of the page shown, which answers what it names as the page does.
            const std::unique_ptr<QTextDocument> copy(XMLViewer->document()->clone(XMLViewer->document()));
            return printSheets(layOutForPrint(*copy, sheet));
        }
        setCursor(Qt::WaitCursor);
        m_printPreparer->preparePrint(m_printable, sheet, base, [this](PrintedPages sheets) {
            unsetCursor();
            trapErrors("frm_XMLViewer.bPrint_Click()", [&] { printSheets(std::move(sheets)); });
        });
    });
}

void frm_XMLViewer::stopPrinting()
{
    if (printing())
        unsetCursor();
    m_printPreparer->stop();
    m_printer.reset();
    m_sheets = {};
}

void frm_XMLViewer::printSheets(PrintedPages sheets)
{
    std::unique_ptr<QPrinter> printer = std::move(m_printer);
    if (!printer)
        return;
    const QString line = printedLine(sheets);
    if (!line.isEmpty())
        box(line, sheets.sheets.isEmpty() ? platform::MessageIcon::Warning : platform::MessageIcon::Information);
    if (sheets.sheets.isEmpty())
        return;
    m_sheets = std::move(sheets);
    bool previewed = false;
    try {
        previewed = obrirVistaPrevia(*printer);
    } catch (...) {
    }
    // Without a preview the page goes to the printer as it is set up.
    if (!previewed)
        playSheets(*printer);
    m_sheets = {};
}

void frm_XMLViewer::playSheets(QPrinter &printer) const
{
    // The printer takes the resolution the sheets were painted at, so that their text, drawn at the
    // size its font has on the printer, scales with the rest of the sheet; at the printer's own, the
    // text would be scaled to it twice and drawn past the sheet's edge.
    printer.setResolution(m_sheets.resolution);
    QPainter painter(&printer);
    if (!painter.isActive())
        return;
    // Each sheet fills the printable part of a page of the printer as it is set up now, which the
    // preview may have changed since the sheets were laid out.
    const qreal scale = std::min(printer.width() / m_sheets.sheet.width(), printer.height() / m_sheets.sheet.height());
    for (qsizetype index = 0; index < m_sheets.sheets.size(); ++index) {
        if (index > 0)
            printer.newPage();
        QPicture sheet;
        QDataStream in(m_sheets.sheets[index]);
        in.setVersion(QDataStream::Qt_6_0);
        in >> sheet;
        painter.save();
        painter.scale(scale, scale);
        painter.drawPicture(0, 0, sheet);
        painter.restore();
    }
}

void frm_XMLViewer::bSortir_Click()
{
    done(QDialog::Accepted);
}

} // namespace kelmo
