#include "PreparedPage.h"

#include "core/MessageTexts.h"
#include "platform/HeldFiles.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFontMetricsF>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QStringDecoder>
#include <QTextFrame>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace kelmo {

namespace {

constexpr quint32 kPageMagic = 0x4b504731; // "KPG1"

// What an answer is, as handed back.
enum class AnswerKind : qint8 { Picture, SameAs, Text, Bytes };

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

void writePicture(QDataStream &out, const QImage &picture)
{
    out << qint32(picture.width()) << qint32(picture.height()) << qint32(picture.format()) << picture.colorTable()
        << qint64(picture.sizeInBytes());
    out.writeRawData(reinterpret_cast<const char *>(picture.constBits()), int(picture.sizeInBytes()));
}

std::optional<QImage> readPicture(QDataStream &in)
{
    qint32 width = 0;
    qint32 height = 0;
    qint32 format = 0;
    QList<QRgb> colours;
    qint64 size = 0;
    in >> width >> height >> format >> colours >> size;
    if (in.status() != QDataStream::Ok || format <= QImage::Format_Invalid || format >= QImage::NImageFormats)
        return std::nullopt;
    QImage picture(width, height, QImage::Format(format));
    if (picture.isNull() || picture.sizeInBytes() != size)
        return std::nullopt;
    if (!colours.isEmpty())
        picture.setColorTable(colours);
    if (in.readRawData(reinterpret_cast<char *>(picture.bits()), int(size)) != size)
        return std::nullopt;
    return picture;
}

} // namespace

bool writePreparedPage(QIODevice &device, const PreparedPage &page)
{
    QDataStream out(&device);
    out.setVersion(QDataStream::Qt_6_0);
    out << kPageMagic << page.html << page.text << page.stoppedStylesheet << page.stoppedBound
        << qint32(page.picturesLeftOut) << qint32(page.styleSheetsLeftOut) << page.boundsMet.bytes
        << page.boundsMet.styleSheetBytes << page.boundsMet.pixels << qint32(page.answers.size());
    // Two addresses of one file were answered with one picture: it is handed back once.
    QHash<qint64, qint32> picturesWritten;
    qint32 index = 0;
    for (auto answer = page.answers.cbegin(); answer != page.answers.cend(); ++answer, ++index) {
        out << qint32(answer.key().first) << answer.key().second;
        const QVariant &value = answer.value();
        if (value.typeId() == QMetaType::QImage) {
            const QImage picture = value.value<QImage>();
            if (const auto written = picturesWritten.constFind(picture.cacheKey()); written != picturesWritten.cend()) {
                out << AnswerKind::SameAs << *written;
                continue;
            }
            picturesWritten.insert(picture.cacheKey(), index);
            out << AnswerKind::Picture;
            writePicture(out, picture);
        } else if (value.typeId() == QMetaType::QString) {
            out << AnswerKind::Text << value.toString();
        } else {
            out << AnswerKind::Bytes << value.toByteArray();
        }
    }
    return out.status() == QDataStream::Ok;
}

std::optional<PreparedPage> readPreparedPage(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    PreparedPage page;
    qint32 picturesLeftOut = 0;
    qint32 styleSheetsLeftOut = 0;
    qint32 count = 0;
    in >> magic >> page.html >> page.text >> page.stoppedStylesheet >> page.stoppedBound >> picturesLeftOut
        >> styleSheetsLeftOut >> page.boundsMet.bytes >> page.boundsMet.styleSheetBytes >> page.boundsMet.pixels
        >> count;
    if (in.status() != QDataStream::Ok || magic != kPageMagic || count < 0)
        return std::nullopt;
    page.picturesLeftOut = picturesLeftOut;
    page.styleSheetsLeftOut = styleSheetsLeftOut;
    QList<QVariant> read;
    for (qint32 i = 0; i < count; ++i) {
        qint32 type = 0;
        QUrl address;
        AnswerKind kind = AnswerKind::Bytes;
        in >> type >> address >> kind;
        QVariant value;
        switch (kind) {
        case AnswerKind::Picture: {
            const std::optional<QImage> picture = readPicture(in);
            if (!picture)
                return std::nullopt;
            value = *picture;
            break;
        }
        case AnswerKind::SameAs: {
            qint32 same = -1;
            in >> same;
            if (same < 0 || same >= read.size())
                return std::nullopt;
            value = read[same];
            break;
        }
        case AnswerKind::Text: {
            QString text;
            in >> text;
            value = text;
            break;
        }
        case AnswerKind::Bytes: {
            QByteArray data;
            in >> data;
            value = data;
            break;
        }
        }
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        read.append(value);
        page.answers.insert(std::pair(int(type), address), value);
    }
    return page;
}

namespace {

constexpr quint32 kPrintMagic = 0x4b505031; // "KPP1"

// The sheet's number at its foot, right-aligned to the text, as a text document prints it.
void numberSheet(QPainter &painter, const QTextDocument &document, const QRectF &sheet, QSizeF margins, int number)
{
    painter.setClipping(false);
    painter.setFont(document.defaultFont());
    const QFontMetricsF metrics(document.defaultFont(), painter.device());
    const QString text = QString::number(number);
    painter.drawText(
        QPointF(sheet.right() - margins.width() - metrics.horizontalAdvance(text),
            sheet.bottom() - margins.height() + metrics.ascent() + 5 * painter.device()->logicalDpiY() / 72.0),
        text);
}

} // namespace

PrintedPages layOutForPrint(const PreparedPage &page, QSizeF sheetPoints, const QUrl &base)
{
    platform::AnsweringDocument document(nullptr);
    document.setBaseUrl(base);
    document.answerFrom(page.answers, page.picturesLeftOut, page.styleSheetsLeftOut, page.boundsMet);
    if (page.html)
        document.setHtml(page.text);
    else
        document.setPlainText(page.text);
    return layOutForPrint(document, sheetPoints);
}

PrintedPages layOutForPrint(QTextDocument &document, QSizeF sheetPoints)
{
    PrintedPages printed;
    // Laid out in the units of the pictures it is painted on, which the window scales to the printer.
    const QPicture units;
    printed.sheet
        = QSizeF(sheetPoints.width() * units.logicalDpiX() / 72.0, sheetPoints.height() * units.logicalDpiY() / 72.0);
    const QSizeF margins(2 / 2.54 * units.logicalDpiX(), 2 / 2.54 * units.logicalDpiY());
    if (document.isEmpty() || printed.sheet.isEmpty())
        return printed;
    QTextFrameFormat frame = document.rootFrame()->frameFormat();
    frame.setLeftMargin(margins.width());
    frame.setRightMargin(margins.width());
    frame.setTopMargin(margins.height());
    frame.setBottomMargin(margins.height());
    document.rootFrame()->setFrameFormat(frame);
    document.setPageSize(printed.sheet);
    const int count = document.pageCount(); // laid out whole
    qint64 bytes = 0;
    for (int index = 0; index < count; ++index) {
        if (index == kPrintBounds.sheets) {
            printed.cut = true;
            break;
        }
        QPicture sheet;
        {
            QPainter painter(&sheet);
            const QRectF view(QPointF(0, index * printed.sheet.height()), printed.sheet);
            painter.translate(0, -view.top());
            painter.setClipRect(view);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = view;
            // Black on the paper, whatever the desktop's colours.
            context.palette.setColor(QPalette::Text, Qt::black);
            document.documentLayout()->draw(&painter, context);
            numberSheet(painter, document, view, margins, index + 1);
        }
        QByteArray written;
        QDataStream out(&written, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << sheet;
        bytes += written.size();
        if (bytes > kPrintBounds.bytes) {
            printed.cut = true;
            break;
        }
        printed.sheets.append(written);
    }
    return printed;
}

bool writePrintedPages(QIODevice &device, const PrintedPages &pages)
{
    QDataStream out(&device);
    out.setVersion(QDataStream::Qt_6_0);
    out << kPrintMagic << pages.sheet << pages.cut << qint32(pages.sheets.size());
    for (const QByteArray &sheet : pages.sheets)
        out << sheet;
    return out.status() == QDataStream::Ok;
}

std::optional<PrintedPages> readPrintedPages(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 count = 0;
    PrintedPages pages;
    in >> magic >> pages.sheet >> pages.cut >> count;
    if (in.status() != QDataStream::Ok || magic != kPrintMagic || count < 0 || count > kPrintBounds.sheets)
        return std::nullopt;
    for (qint32 i = 0; i < count; ++i) {
        QByteArray sheet;
        in >> sheet;
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        pages.sheets.append(sheet);
    }
    return pages;
}

platform::FoundFile pageFileOf(const QUrl &address)
{
    if (!address.isLocalFile()
        || !(address.host().isEmpty() || address.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0))
        return platform::FoundFile(QByteArray());
    return platform::FoundFile(QByteArray::fromPercentEncoding(address.path(QUrl::FullyEncoded).toLatin1()));
}

QString partOfPage(const QByteArray &firstBytes)
{
    const QByteArray bytes = firstBytes.left(kPageBounds.partBytes);
    QString text;
    {
        QXmlStreamReader reader(bytes);
        QXmlStreamWriter writer(&text);
        writer.setAutoFormatting(true);
        writer.setAutoFormattingIndent(2);
        while (!reader.atEnd() && text.size() < kPageBounds.partCharacters) {
            reader.readNext();
            if (reader.hasError())
                break;
            // The declaration, when the document gives one, as the indented document has it.
            if (reader.tokenType() == QXmlStreamReader::StartDocument) {
                if (!reader.documentVersion().isEmpty())
                    writer.writeStartDocument(reader.documentVersion().toString());
                continue;
            }
            writer.writeCurrentToken(reader);
        }
        // A part that is not XML to where it is cut (a server's HTML page, say) is shown as it came.
        if (reader.hasError() && reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            text.clear();
        // The writer begins each element after the first with a new line, the first too when no
        // declaration went before.
        if (text.startsWith(QLatin1Char('\n')))
            text.remove(0, 1);
    }
    if (text.isEmpty()) {
        QStringDecoder decoder(QStringConverter::encodingForHtml(bytes).value_or(QStringConverter::Utf8));
        text = decoder.decode(bytes);
    }
    text.truncate(kPageBounds.partCharacters);
    return text;
}

QString boundLine(PreparedPage::Bound bound, qint64 sizeBound)
{
    switch (bound) {
    case PreparedPage::Bound::None:
        return {};
    case PreparedPage::Bound::Deadline:
        return messageText("pagina.terminiPassat").arg(kPageBounds.deadline.count() / 1000);
    case PreparedPage::Bound::Memory:
        return messageText("pagina.memoriaPassada").arg(kPageBounds.memoryBytes >> 20);
    case PreparedPage::Bound::Size:
        return messageText("pagina.massaGran").arg(sizeBound >> 20);
    case PreparedPage::Bound::Failed:
        return messageText("pagina.noPreparada");
    }
    return {};
}

PagePreparer::PagePreparer(Done done, QObject *parent)
    : QObject(parent)
    , m_done(std::move(done))
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { finish(PreparedPage::Bound::Deadline); });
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
QByteArray preparingInput(const QString &html)
{
    QByteArray input;
    QDataStream out(&input, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << platform::describeHeldFiles() << html;
    return input;
}

} // namespace

void PagePreparer::prepareDocument(const QString &path, int width)
{
    m_printed = {};
    start({QStringLiteral("document"), QString::number(width), path}, preparingInput({}));
}

void PagePreparer::prepareHtml(const QString &html, int width)
{
    m_printed = {};
    start({QStringLiteral("html"), QString::number(width)}, preparingInput(html));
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
    m_memoryWatch.stop();
    m_output.clear();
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
    process->setProgram(programPath());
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
        finish(status == QProcess::NormalExit && code == kPreparingOutOfMemory ? PreparedPage::Bound::Memory
                                                                               : PreparedPage::Bound::Failed);
    });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(PreparedPage::Bound::Failed);
    });
    m_deadline.start(kPageBounds.deadline);
    if (kWatchedMemoryBytes > 0)
        m_memoryWatch.start();
    process->start(QIODevice::ReadWrite);
    if (!m_process)
        return; // it failed to start, and was told so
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
    if (m_output.isEmpty() && !more.isEmpty())
        m_deadline.start(kPageBounds.handingBack);
    if (m_output.size() + more.size() > kPageBounds.handedBackBytes) {
        m_overHandedBack = true;
        m_output.clear();
        m_process->kill();
        return;
    }
    m_output += more;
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
