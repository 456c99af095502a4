#include "PreparedPage.h"

#include "core/MessageTexts.h"
#include "page/LongRuns.h"
#include "platform/HeldFiles.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QIODevice>
#include <QLocale>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kelmo {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer reserves terabytes of address space for its own bookkeeping, so that an
// address-space limit would stop the preparing program before it starts: there the window watches
// the process's resident memory instead, at twice the bound, since the sanitizer's quarantine keeps
// up to 256 MB of freed memory and pads every block.
constexpr bool kLimitAddressSpace = false;
constexpr qint64 kWatchedMemoryBytes = 2 * kPageBounds.memoryBytes;
#else
constexpr bool kLimitAddressSpace = true;
constexpr qint64 kWatchedMemoryBytes = 0;
#endif

// The processor time the process has used, its threads' together; nothing once it is gone.
std::optional<std::chrono::milliseconds> processorTimeOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The command's name, in parentheses, may hold blanks and parentheses itself: the fields are
    // counted from the last one, the user time the 14th field and the system time the 15th.
    const qsizetype named = line.lastIndexOf(')');
    if (named < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(named + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const qint64 ticks = fields[11].toLongLong() + fields[12].toLongLong();
    return std::chrono::milliseconds(ticks * 1000 / std::max(ticksPerSecond, 1L));
}

} // namespace

QString boundLine(PreparedPage::Bound bound, qint64 sizeBound)
{
    switch (bound) {
    case PreparedPage::Bound::None:
        return {};
    case PreparedPage::Bound::Deadline:
        return messageText("pagina.terminiPassat").arg(kPageBounds.deadline.count() / 1000);
    case PreparedPage::Bound::Clock:
        return messageText("pagina.rellotgePassat").arg(kPageBounds.clockBackstop.count() / 1000);
    case PreparedPage::Bound::HandingBack:
        return messageText("pagina.lliuramentPassat").arg(kPageBounds.handingBack.count() / 1000);
    case PreparedPage::Bound::Memory:
        return messageText("pagina.memoriaPassada").arg(kPageBounds.memoryBytes >> 20);
    case PreparedPage::Bound::Size:
        return messageText("pagina.massaGran").arg(sizeBound >> 20);
    case PreparedPage::Bound::Missing:
        return messageText("pagina.senseProgramaDePagines");
    case PreparedPage::Bound::Failed:
        return messageText("pagina.noPreparada");
    case PreparedPage::Bound::Cost:
        return messageText("pagina.massaCostosa").arg(QLocale().toString(kPageBounds.measuredCost.count() / 1000.0));
    }
    return {};
}

QString printedLine(const PrintedPages &sheets)
{
    switch (sheets.bound) {
    case PreparedPage::Bound::None:
        break;
    case PreparedPage::Bound::Deadline:
        return messageText("impressio.terminiPassat").arg(kPageBounds.deadline.count() / 1000);
    case PreparedPage::Bound::Clock:
        return messageText("impressio.rellotgePassat").arg(kPageBounds.clockBackstop.count() / 1000);
    case PreparedPage::Bound::HandingBack:
        return messageText("impressio.lliuramentPassat").arg(kPageBounds.handingBack.count() / 1000);
    case PreparedPage::Bound::Memory:
        return messageText("impressio.memoriaPassada").arg(kPageBounds.memoryBytes >> 20);
    case PreparedPage::Bound::Size:
        return messageText("impressio.massaGran").arg(kPageBounds.handedBackBytes >> 20);
    case PreparedPage::Bound::Failed:
    case PreparedPage::Bound::Cost:
        return messageText("impressio.noPreparada");
    case PreparedPage::Bound::Missing:
        return messageText("impressio.senseProgramaDePagines");
    }
    const QLocale locale;
    switch (sheets.unfit) {
    case PrintedPages::Unfit::None:
        break;
    case PrintedPages::Unfit::Resolution:
        return messageText("impressio.resolucioImpossible")
            .arg(sheets.resolution)
            .arg(kPrintBounds.lowestResolution)
            .arg(kPrintBounds.highestResolution);
    case PrintedPages::Unfit::Size:
        return messageText("impressio.midaImpossible")
            .arg(locale.toString(sheets.sheet.width() / sheets.resolution, 'g', 4),
                locale.toString(sheets.sheet.height() / sheets.resolution, 'g', 4),
                locale.toString(kPrintBounds.shortestSide), locale.toString(kPrintBounds.longestSide));
    }
    if (sheets.sheets.isEmpty())
        return messageText("impressio.capFull");
    if (sheets.cut)
        return messageText("impressio.retallada")
            .arg(kPrintBounds.sheets)
            .arg(kPrintBounds.bytes >> 20)
            .arg(sheets.sheets.size());
    return {};
}

PageForm pageFormOf(const QTextEdit &view)
{
    const QTextDocument &document = *view.document();
    PageForm form;
    form.font = document.defaultFont();
    form.margin = document.documentMargin();
    form.styleSheet = document.defaultStyleSheet();
    form.option = document.defaultTextOption();
    form.designMetrics = document.useDesignMetrics();
    form.indentWidth = document.indentWidth();
    const QScrollBar &bar = *view.verticalScrollBar();
    const bool barKept = view.verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    // The viewport's width without the scroll bar, whether or not the page shown before had it.
    const int barWidth = bar.sizeHint().width();
    const int width = view.viewport()->width() + (!barKept && bar.isVisibleTo(&view) ? barWidth : 0);
    form.screen = QSize(std::max(width, 100), std::max(view.viewport()->height(), 100));
    form.width = form.screen.width();
    // A view that wraps at a width it is given (PageWidth) is given the viewport's, and keeps it when
    // its scroll bar appears; one that wraps at its own width lays the page out again, narrower.
    if (view.lineWrapMode() == QTextEdit::WidgetWidth && !barKept
        && view.verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        form.narrower = std::max(form.width - barWidth, 1);
    return form;
}

QString measuredPart(const QString &part, const QTextEdit &view)
{
    return fittingPart(part, pageFormOf(view), asThisBuildPays(kPageBounds.partCost));
}

QMimeData *PageView::createMimeDataFromSelection() const
{
    const std::unique_ptr<QMimeData> selected(QTextBrowser::createMimeDataFromSelection());
    auto *copied = new QMimeData;
    copied->setText(withoutRunBreaks(selected->text()));
    if (selected->hasHtml())
        copied->setData(QStringLiteral("text/html"), withoutRunBreaks(selected->html()).toUtf8());
    return copied;
}

PagePreparer::PagePreparer(Done done, QObject *parent, const PageBounds &bounds)
    : QObject(parent)
    , m_done(std::move(done))
    , m_bounds(bounds)
    , m_program(programPath())
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this,
        [this] { finish(m_handingBack ? PreparedPage::Bound::HandingBack : PreparedPage::Bound::Clock); });
    m_workWatch.setSingleShot(true);
    connect(&m_workWatch, &QTimer::timeout, this, &PagePreparer::watchWork);
    m_memoryWatch.setInterval(20);
    connect(&m_memoryWatch, &QTimer::timeout, this, &PagePreparer::watchMemory);
}

PagePreparer::~PagePreparer()
{
    stop();
}

bool PagePreparer::preparing() const
{
    return !m_process.isNull();
}

QString PagePreparer::programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/kelmo-page");
}

namespace {

// What the preparing program reads first: the files of the databases this program holds, which it
// refuses as this program does, and the HTML it prepares, if any.
QByteArray preparingInput(const QString &html, const PageForm &form)
{
    QByteArray input;
    QDataStream out(&input, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << platform::describeHeldFiles() << html << form;
    return input;
}

} // namespace

void PagePreparer::prepareDocument(const QString &path, const PageForm &form)
{
    m_printed = {};
    start({QStringLiteral("document"), path}, preparingInput({}, form));
}

void PagePreparer::prepareHtml(const QString &html, const PageForm &form)
{
    m_printed = {};
    start({QStringLiteral("html")}, preparingInput(html, form));
}

void PagePreparer::preparePrint(const PreparedPage &page, QSizeF sheetPoints, const QUrl &base, Printed printed)
{
    QByteArray input;
    QBuffer buffer(&input);
    buffer.open(QIODevice::WriteOnly);
    writePreparedPage(buffer, page);
    m_printed = std::move(printed);
    start({QStringLiteral("print"), QString::number(sheetPoints.width()), QString::number(sheetPoints.height()),
              base.toString(QUrl::FullyEncoded)},
        input);
}

void PagePreparer::stop()
{
    m_deadline.stop();
    m_workWatch.stop();
    m_memoryWatch.stop();
    m_output.clear();
    m_handingBack = false;
    m_overHandedBack = false;
    if (QProcess *process = m_process) {
        m_process.clear();
        process->disconnect(this);
        // Killed at once, and its end, which a kill makes immediate, taken; the process object, which
        // may be telling of that end just now, goes once it is told.
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
        process->deleteLater();
    }
}

void PagePreparer::start(const QStringList &arguments, const QByteArray &input)
{
    stop();
    auto *process = new QProcess(this);
    m_process = process;
    process->setProgram(m_program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    process->setChildProcessModifier([] {
        // Only what may be called between fork and exec: the process ends with the program that
        // started it, and its memory is bounded.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (kLimitAddressSpace) {
            const struct rlimit limit = {rlim_t(kPageBounds.memoryBytes), rlim_t(kPageBounds.memoryBytes)};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        // Should the window be stopped in a debugger, the process still ends.
        const struct rlimit seconds = {rlim_t(30), rlim_t(30)};
        ::setrlimit(RLIMIT_CPU, &seconds);
    });
    connect(process, &QProcess::readyReadStandardOutput, this, &PagePreparer::readOutput);
    connect(process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        readOutput();
        if (m_overHandedBack)
            return finish(PreparedPage::Bound::Size);
        if (status == QProcess::NormalExit && code == 0)
            return finish(PreparedPage::Bound::None);
        if (status == QProcess::NormalExit && code == kPreparingTooCostly)
            return finish(PreparedPage::Bound::Cost);
        finish(status == QProcess::NormalExit && code == kPreparingOutOfMemory ? PreparedPage::Bound::Memory
                                                                               : PreparedPage::Bound::Failed);
    });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(PreparedPage::Bound::Missing);
    });
    m_deadline.start(m_bounds.clockBackstop);
    if (kWatchedMemoryBytes > 0)
        m_memoryWatch.start();
    process->start(QIODevice::ReadWrite);
    if (!m_process)
        return; // it failed to start, and was told so
    m_deadlineNow = m_bounds.deadline;
    m_slowdown.reset();
    m_workWatch.start(m_bounds.deadline);
    process->write(input);
    process->closeWriteChannel();
}

void PagePreparer::readOutput()
{
    if (!m_process)
        return;
    const QByteArray more = m_process->readAllStandardOutput();
    if (m_overHandedBack)
        return;
    // The program writes only once the page passed; what is left is handing it back.
    if (!m_handingBack && !more.isEmpty()) {
        m_handingBack = true;
        m_workWatch.stop();
        m_deadline.start(m_bounds.handingBack);
    }
    if (m_output.size() + more.size() > m_bounds.handedBackBytes) {
        m_overHandedBack = true;
        m_output.clear();
        m_process->kill();
        return;
    }
    m_output += more;
}

void PagePreparer::watchWork()
{
    if (!m_process || m_handingBack)
        return;
    const std::optional<std::chrono::milliseconds> used = processorTimeOf(m_process->processId());
    if (!used)
        return; // ended: its end is told
    if (*used >= m_deadlineNow) {
        // Other programs that slow the machine down stretch the work's processor time (the memory it
        // meets first above all): the deadline is stretched once by as much as they slow a layout now,
        // at most twice, so that a page stopped there still comes well before the clock's backstop.
        if (m_deadlineNow > m_bounds.deadline || *used >= 2 * m_bounds.deadline)
            return finish(PreparedPage::Bound::Deadline);
        if (!m_slowdown) {
            // Measured on a thread of the pool, never the window's: it takes a fifth of a second of
            // processor time and more, and the memory of a page's layout. The preparation goes on
            // meanwhile, within twice its deadline.
            m_slowdown = std::make_shared<std::atomic<double>>(-1.0);
            QThreadPool::globalInstance()->start([slowdown = m_slowdown] { slowdown->store(slowdownNow()); });
        }
        const double slowdown = m_slowdown->load();
        if (slowdown >= 0) {
            m_deadlineNow
                = std::chrono::duration_cast<std::chrono::milliseconds>(m_bounds.deadline * std::min(slowdown, 2.0));
            if (*used >= m_deadlineNow)
                return finish(PreparedPage::Bound::Deadline);
        }
    }
    // The process cannot use more processor time than the clock gives it, but for its threads: it is
    // looked at again once the rest of its time could be used, or sooner (while the slowdown is
    // measured, every 10 ms).
    m_workWatch.start(std::clamp(m_deadlineNow - *used, std::chrono::milliseconds(10), std::chrono::milliseconds(250)));
}

void PagePreparer::watchMemory()
{
    if (!m_process || m_process->processId() <= 0)
        return;
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process->processId()));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")
            && line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024 > kWatchedMemoryBytes) {
            finish(PreparedPage::Bound::Memory);
            return;
        }
    }
}

void PagePreparer::finish(PreparedPage::Bound bound)
{
    if (!m_process)
        return;
    if (m_printed)
        return finishPrint(bound);
    finishPage(bound);
}

void PagePreparer::finishPage(PreparedPage::Bound bound)
{
    PreparedPage page;
    if (bound == PreparedPage::Bound::None) {
        std::optional<PreparedPage> read = readPreparedPage(m_output);
        if (read)
            page = std::move(*read);
        else
            bound = PreparedPage::Bound::Failed;
    }
    page.bound = bound;
    stop();
    if (m_done)
        m_done(std::move(page));
}

void PagePreparer::finishPrint(PreparedPage::Bound bound)
{
    PrintedPages pages;
    if (bound == PreparedPage::Bound::None) {
        std::optional<PrintedPages> read = readPrintedPages(m_output);
        if (read)
            pages = std::move(*read);
        else
            bound = PreparedPage::Bound::Failed;
    }
    pages.bound = bound;
    const Printed printed = std::exchange(m_printed, {});
    stop();
    printed(std::move(pages));
}

} // namespace kelmo
