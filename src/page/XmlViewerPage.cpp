#include "XmlViewerPage.h"

#include "platform/FoundFile.h"
#include "platform/HeldFiles.h"
#include "platform/RuntimeError.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlmemory.h>
#include <libxml/xpath.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <malloc.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <utility>

namespace kelmo {

using platform::RuntimeError;

namespace {

const QString kXmlViewerPageSource = QStringLiteral("Kelmo.XmlViewer");
constexpr int kParseOptions = XML_PARSE_NONET;

struct DocFree {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;

void ignoreMessage(void *, const char *, ...) { }

// The name the parser's file reader opens for an address: a "file:" address with an empty host or
// "localhost" stripped to its path ("file:/" alone too), any other address as it is. Nothing for
// another scheme or host, which the program never reads.
std::optional<QByteArray> fileNameOf(const QByteArray &address)
{
    if (address.isEmpty())
        return std::nullopt;
    const auto startsWith = [&](const char *prefix) {
        return address.size() >= qsizetype(qstrlen(prefix))
            && qstrnicmp(address.constData(), prefix, qstrlen(prefix)) == 0;
    };
    if (startsWith("file://localhost/"))
        return address.mid(16);
    if (startsWith("file:///"))
        return address.mid(7);
    if (startsWith("file:/") && !startsWith("file://"))
        return address.mid(5);
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    if (scheme.match(QLatin1String(address)).hasMatch())
        return std::nullopt;
    return address;
}

// The bytes the library's own rule makes of an escaped address: "%" and two hexadecimal digits
// give that byte, anything else stays as it is.
QByteArray unescaped(const QByteArray &address)
{
    char *bytes = xmlURIUnescapeString(address.constData(), int(address.size()), nullptr);
    if (!bytes)
        return {};
    QByteArray result(bytes);
    xmlFree(bytes);
    return result;
}

struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int descriptor)
        : fd(descriptor)
    {
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// What the viewer reads of a document, a stylesheet or a file they name: their parsed trees are
// held whole.
constexpr qint64 kLargestDocument = qint64(64) << 20;

// A file the library reads: its descriptor and what is left of the size it was found with, which
// is read no further.
struct OpenedAddress {
    int fd;
    qint64 left;
};

// Opens for reading the plain file the bytes name, unless it is a database this program has open
// or a file SQLite keeps beside one: the file is first found by a descriptor that opens nothing of
// it, asked about by its identity, and only then opened, through that descriptor, so that the file
// asked about is the file read. Nothing when nothing stands there, or with `refused` set when the
// file is refused, larger than the viewer reads, or gives no size and reads more.
std::optional<OpenedAddress> openUnlessHeld(const QByteArray &name, bool &refused)
{
    refused = false;
    if (name.isEmpty() || name.contains('\0'))
        return std::nullopt;
    const FileDescriptor found(::open(name.constData(), O_PATH | O_CLOEXEC));
    struct stat info = {};
    if (found.fd < 0 || ::fstat(found.fd, &info) != 0)
        return std::nullopt;
    refused = !S_ISREG(info.st_mode) || info.st_size > kLargestDocument
        || platform::heldKindOf(platform::FileIdentity {info.st_dev, info.st_ino}) != platform::HeldKind::None;
    if (refused)
        return std::nullopt;
    const int fd = ::open(QByteArrayLiteral("/proc/self/fd/").append(QByteArray::number(found.fd)).constData(),
        O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    char probe[8]; // some files of /proc read only in entries of 8 bytes
    refused = info.st_size == 0 && ::pread(fd, probe, sizeof probe, 0) != 0;
    if (refused) {
        ::close(fd);
        return std::nullopt;
    }
    return OpenedAddress {fd, qint64(info.st_size)};
}

// The library's file reader, with every opening done here: an address is read as the reader reads
// it, the name as it is first and, when nothing stands there, with its escapes undone by the
// library's own rule (an escaped NUL, which would cut the name short, undoes nothing), and the
// bytes asked about are the bytes opened. Registered alone while a page is made, so that no other
// reader of the library (nor its network readers) opens anything.
int matchesEveryAddress(const char *)
{
    return 1;
}

void *openAddress(const char *address)
{
    const QByteArray given(address);
    QList<QByteArray> forms {given};
    if (!given.contains(QByteArrayLiteral("%00")))
        forms << unescaped(given);
    for (const QByteArray &form : std::as_const(forms)) {
        const std::optional<QByteArray> name = fileNameOf(form);
        if (!name)
            return nullptr;
        bool refused = false;
        const std::optional<OpenedAddress> opened = openUnlessHeld(*name, refused);
        if (refused)
            return nullptr;
        if (opened)
            return new OpenedAddress(*opened);
    }
    return nullptr;
}

int readAddress(void *context, char *buffer, int length)
{
    auto *opened = static_cast<OpenedAddress *>(context);
    const qint64 wanted = std::min<qint64>(length, opened->left);
    if (wanted <= 0)
        return 0;
    ssize_t n;
    do {
        n = ::read(opened->fd, buffer, size_t(wanted));
    } while (n < 0 && errno == EINTR);
    if (n > 0)
        opened->left -= n;
    return int(n);
}

int closeAddress(void *context)
{
    auto *opened = static_cast<OpenedAddress *>(context);
    const int closed = ::close(opened->fd);
    delete opened;
    return closed;
}

int readDevice(void *device, char *buffer, int length)
{
    const qint64 read = static_cast<QIODevice *>(device)->read(buffer, length);
    return read < 0 ? -1 : int(read);
}

int leaveDeviceOpen(void *)
{
    return 0;
}

// The document or stylesheet at the path, found once, and parsed from what was found, read in
// pieces no further than its size; nothing, with `refusal` set, when it is refused.
Doc parseFound(const QString &path, int options, platform::FileRefusal &refusal)
{
    const platform::FoundFile found(path);
    const std::unique_ptr<QIODevice> file = found.openToSize(kLargestDocument, &refusal);
    if (!file)
        return nullptr;
    return Doc(
        xmlReadIO(readDevice, leaveDeviceOpen, file.get(), QFile::encodeName(path).constData(), nullptr, options));
}

// For as long as it lives: no external entity or document comes from the network, whatever the
// parser options of the caller (a stylesheet's imports are parsed by the library's own), every file
// the libraries read (the document, the stylesheet, an import, an include, document(), a DTD, an
// entity) is opened by the reader above, and the libraries' messages stay off the terminal.
class Confinement {
public:
    Confinement()
        : m_loader(xmlGetExternalEntityLoader())
        , m_prefs(xsltNewSecurityPrefs())
        , m_defaultPrefs(xsltGetDefaultSecurityPrefs())
        , m_catalogs(xmlCatalogGetDefaults())
    {
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        xmlCleanupInputCallbacks();
        xmlRegisterInputCallbacks(matchesEveryAddress, openAddress, readAddress, closeAddress);
        // The loader reads the address it was given: no catalog turns it into another one.
        xmlCatalogSetDefaults(XML_CATA_ALLOW_NONE);
        for (xsltSecurityOption option : {XSLT_SECPREF_WRITE_FILE, XSLT_SECPREF_CREATE_DIRECTORY,
                 XSLT_SECPREF_READ_NETWORK, XSLT_SECPREF_WRITE_NETWORK})
            xsltSetSecurityPrefs(m_prefs, option, xsltSecurityForbid);
        // The defaults guard the stylesheet's own imports and includes while it is parsed.
        xsltSetDefaultSecurityPrefs(m_prefs);
        xmlSetGenericErrorFunc(nullptr, ignoreMessage);
        xsltSetGenericErrorFunc(nullptr, ignoreMessage);
    }
    ~Confinement()
    {
        xsltSetGenericErrorFunc(nullptr, nullptr);
        xmlSetGenericErrorFunc(nullptr, nullptr);
        xsltSetDefaultSecurityPrefs(m_defaultPrefs);
        xsltFreeSecurityPrefs(m_prefs);
        xmlCatalogSetDefaults(m_catalogs);
        xmlCleanupInputCallbacks();
        xmlRegisterDefaultInputCallbacks();
        xmlSetExternalEntityLoader(m_loader);
    }
    Confinement(const Confinement &) = delete;
    Confinement &operator=(const Confinement &) = delete;

    xsltSecurityPrefsPtr prefs() const { return m_prefs; }

private:
    xmlExternalEntityLoader m_loader;
    xsltSecurityPrefsPtr m_prefs;
    xsltSecurityPrefsPtr m_defaultPrefs;
    xmlCatalogAllow m_catalogs;
};

Doc parse(const QString &path, int options)
{
    // The name stays the base of the addresses the document gives.
    xmlResetLastError();
    platform::FileRefusal refusal = platform::FileRefusal::None;
    Doc doc = parseFound(path, options, refusal);
    if (refusal != platform::FileRefusal::None)
        throw XmlViewerPage::Refused(refusal, path);
    if (!doc) {
        const xmlError *error = xmlGetLastError();
        const QString reason
            = error && error->message ? QString::fromUtf8(error->message).trimmed() : QStringLiteral("not well-formed");
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, kXmlViewerPageSource,
            QStringLiteral("'%1' cannot be read as XML: %2").arg(path, reason));
    }
    return doc;
}

QString instructionOf(xmlDocPtr doc)
{
    for (xmlNodePtr node = doc->children; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE)
            break;
        if (node->type == XML_PI_NODE && xmlStrEqual(node->name, reinterpret_cast<const xmlChar *>("xml-stylesheet")))
            return QString::fromUtf8(reinterpret_cast<const char *>(node->content));
    }
    return {};
}

QString decode(const QByteArray &bytes, const xmlChar *encoding)
{
    const QByteArray name = encoding ? QByteArray(reinterpret_cast<const char *>(encoding)) : QByteArray("UTF-8");
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    return decoder.decode(bytes);
}

// The processor time the calling thread has used: a machine busy with other work slows a
// transformation without bringing it nearer its bound of time.
std::chrono::nanoseconds threadProcessorTime()
{
    struct timespec used = {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

// Counts what libxml2 and libxslt allocate while it lives, through the libraries' own memory hooks,
// and stops the transformation at the budget's memory or processor time. The program's one
// user-interface thread is the only one that uses the libraries.
class TransformMeter {
public:
    explicit TransformMeter(xsltTransformContextPtr context)
        : m_context(context)
        , m_deadline(threadProcessorTime() + kTransformBudget.time)
    {
        xmlGcMemGet(&m_free, &m_malloc, &m_mallocAtomic, &m_realloc, &m_strdup);
        s_current = this;
        xmlGcMemSetup(countedFree, countedMalloc, countedMalloc, countedRealloc, countedStrdup);
    }
    ~TransformMeter()
    {
        xmlGcMemSetup(m_free, m_malloc, m_mallocAtomic, m_realloc, m_strdup);
        s_current = nullptr;
    }
    TransformMeter(const TransformMeter &) = delete;
    TransformMeter &operator=(const TransformMeter &) = delete;

    // The bound the meter stopped the transformation at: its memory or its time; None when it did not.
    TransformBound passed() const { return m_passed; }

private:
    bool allows(qint64 more) const { return m_live + more <= 4 * kTransformBudget.memoryBytes; }
    void counted(qint64 bytes)
    {
        m_live += bytes;
        if (bytes <= 0)
            return;
        if (m_live > kTransformBudget.memoryBytes)
            stop(TransformBound::Memory);
        else if (++m_allocations % 1024 == 0 && threadProcessorTime() > m_deadline)
            stop(TransformBound::Time);
    }
    void stop(TransformBound bound)
    {
        if (m_passed == TransformBound::None)
            m_passed = bound;
        m_context->state = XSLT_STATE_STOPPED;
    }

    static void *countedMalloc(size_t size)
    {
        TransformMeter *meter = s_current;
        if (meter && !meter->allows(qint64(size))) {
            meter->stop(TransformBound::Memory);
            return nullptr;
        }
        void *block = std::malloc(size);
        if (block && meter)
            meter->counted(qint64(malloc_usable_size(block)));
        return block;
    }
    static void countedFree(void *block)
    {
        if (block && s_current)
            s_current->counted(-qint64(malloc_usable_size(block)));
        std::free(block);
    }
    static void *countedRealloc(void *block, size_t size)
    {
        TransformMeter *meter = s_current;
        const qint64 before = block ? qint64(malloc_usable_size(block)) : 0;
        if (meter && !meter->allows(qint64(size) - before)) {
            meter->stop(TransformBound::Memory);
            return nullptr;
        }
        void *moved = std::realloc(block, size);
        if (moved && meter)
            meter->counted(qint64(malloc_usable_size(moved)) - before);
        return moved;
    }
    static char *countedStrdup(const char *text)
    {
        const size_t size = std::strlen(text) + 1;
        auto *copy = static_cast<char *>(countedMalloc(size));
        if (copy)
            std::memcpy(copy, text, size);
        return copy;
    }

    static inline TransformMeter *s_current = nullptr;
    xsltTransformContextPtr m_context;
    std::chrono::nanoseconds m_deadline;
    qint64 m_live = 0;
    quint64 m_allocations = 0;
    TransformBound m_passed = TransformBound::None;
    xmlFreeFunc m_free = nullptr;
    xmlMallocFunc m_malloc = nullptr;
    xmlMallocFunc m_mallocAtomic = nullptr;
    xmlReallocFunc m_realloc = nullptr;
    xmlStrdupFunc m_strdup = nullptr;
};

// The page written, up to the budget's size; writing past it fails.
int writeBounded(void *context, const char *bytes, int length)
{
    auto *page = static_cast<QByteArray *>(context);
    if (page->size() + length > kTransformBudget.htmlBytes)
        return -1;
    page->append(bytes, length);
    return length;
}

int closeNothing(void *)
{
    return 0;
}

// What a transformation gave: the HTML, or a null text when the stylesheet cannot be parsed or the
// transformation fails (as it does when the stylesheet tries what the confinement forbids), with
// the bound of the budget it was stopped at.
struct Transformed {
    QString html;
    TransformBound bound = TransformBound::None;
};

// The HTML the stylesheet makes of the document, within the budget.
Transformed transform(xmlDocPtr doc, const QString &stylesheet, const Confinement &confinement)
{
    platform::FileRefusal refusal = platform::FileRefusal::None;
    Doc styleDoc = parseFound(stylesheet, kParseOptions, refusal);
    if (!styleDoc)
        return {};
    xsltStylesheetPtr style = xsltParseStylesheetDoc(styleDoc.get());
    if (!style)
        return {};
    styleDoc.release(); // the stylesheet owns it now
    std::unique_ptr<xsltStylesheet, void (*)(xsltStylesheetPtr)> styleOwner(style, xsltFreeStylesheet);
    std::unique_ptr<xsltTransformContext, void (*)(xsltTransformContextPtr)> context(
        xsltNewTransformContext(style, doc), xsltFreeTransformContext);
    if (!context)
        return {};
    xsltSetCtxtSecurityPrefs(confinement.prefs(), context.get());
    // Documents the stylesheet reads with document() get no entities loaded either.
    context->parserOptions = kParseOptions;
    context->maxTemplateDepth = kTransformBudget.templateDepth;
    context->maxTemplateVars = kTransformBudget.templateVariables;
    context->opLimit = kTransformBudget.instructions;
    if (context->xpathCtxt)
        context->xpathCtxt->opLimit = kTransformBudget.xpathSteps;
    Doc result;
    TransformBound bound = TransformBound::None;
    {
        const TransformMeter meter(context.get());
        result.reset(xsltApplyStylesheetUser(style, doc, nullptr, nullptr, nullptr, context.get()));
        bound = meter.passed();
    }
    // Past the meter's bounds, the libraries' own: their counts tell the instructions and the
    // expressions' steps; a transformation they stopped otherwise nested its templates too deep.
    if (bound == TransformBound::None) {
        if (context->opCount >= kTransformBudget.instructions)
            bound = TransformBound::Instructions;
        else if (context->xpathCtxt && context->xpathCtxt->opCount >= kTransformBudget.xpathSteps)
            bound = TransformBound::XPathSteps;
        else if (context->state == XSLT_STATE_STOPPED)
            bound = TransformBound::Templates;
    }
    if (!result || context->state != XSLT_STATE_OK || bound != TransformBound::None)
        return {QString(), bound};
    QByteArray bytes;
    xmlOutputBufferPtr output = xmlOutputBufferCreateIO(writeBounded, closeNothing, &bytes, nullptr);
    const bool written = output && xsltSaveResultTo(output, result.get(), style) >= 0;
    const bool closed = output && xmlOutputBufferClose(output) >= 0;
    if (!written || !closed)
        return {QString(), bytes.size() > 0 ? TransformBound::Page : TransformBound::None};
    const QString html = decode(bytes, style->encoding);
    return {html.isNull() ? QString(QLatin1String("")) : html, TransformBound::None};
}

QString indented(const QString &path)
{
    // Read again without the blank text between elements, so that the writer can indent.
    Doc doc = parse(path, kParseOptions | XML_PARSE_NOBLANKS);
    xmlChar *bytes = nullptr;
    int size = 0;
    // Written in the encoding the document declares, so that its declaration is shown as the file
    // has it. One that declares none is UTF-8, and its declaration is shown without an encoding.
    const char *encoding = doc->encoding ? reinterpret_cast<const char *>(doc->encoding) : "UTF-8";
    xmlDocDumpFormatMemoryEnc(doc.get(), &bytes, &size, encoding, 1);
    QString text = decode(QByteArray(reinterpret_cast<const char *>(bytes), size), doc->encoding);
    xmlFree(bytes);
    const QLatin1String added(" encoding=\"UTF-8\"");
    const qsizetype end = text.startsWith(QLatin1String("<?xml ")) ? text.indexOf(QLatin1String("?>")) : -1;
    if (!doc->encoding && end > 0 && QStringView(text).left(end).endsWith(added))
        text.remove(end - added.size(), added.size());
    return text;
}

} // namespace

QString XmlViewerPage::stylesheetOf(const QString &instruction, const QString &documentPath)
{
    static const QRegularExpression pseudoAttribute(QStringLiteral(R"((\w+)\s*=\s*(['"])(.*?)\2)"));
    QString type;
    QString href;
    for (auto match = pseudoAttribute.globalMatch(instruction); match.hasNext();) {
        const QRegularExpressionMatch each = match.next();
        if (each.captured(1) == QLatin1String("type"))
            type = each.captured(3).trimmed().toLower();
        else if (each.captured(1) == QLatin1String("href"))
            href = each.captured(3).trimmed();
    }
    if (href.isEmpty()
        || (!type.isEmpty() && !type.endsWith(QLatin1String("xsl")) && !type.endsWith(QLatin1String("xml"))))
        return {};
    // An address is read relative to the document, as a browser reads it; only a file address
    // leads to a stylesheet.
    const QUrl resolved = QUrl::fromLocalFile(QFileInfo(documentPath).absoluteFilePath()).resolved(QUrl(href));
    if (!resolved.isLocalFile())
        return {};
    const QString local = resolved.toLocalFile();
    return QFileInfo(local).isFile() ? local : QString();
}

XmlViewerPage XmlViewerPage::prepare(const QString &path)
{
    Confinement confinement;
    Doc doc = parse(path, kParseOptions);
    XmlViewerPage page;
    const QString stylesheet = stylesheetOf(instructionOf(doc.get()), path);
    if (!stylesheet.isEmpty()) {
        const Transformed made = transform(doc.get(), stylesheet, confinement);
        if (!made.html.isNull()) {
            page.text = made.html;
            page.html = true;
            page.stylesheet = stylesheet;
            return page;
        }
        if (made.bound != TransformBound::None) {
            page.stoppedStylesheet = stylesheet;
            page.stoppedBound = quint8(made.bound);
        }
    }
    page.text = indented(path);
    return page;
}

} // namespace kelmo
