#include "XmlViewerPage.h"

#include "core/MessageTexts.h"
#include "platform/Database.h"
#include "platform/FoundFile.h"
#include "platform/HeldFiles.h"
#include "platform/RuntimeError.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/xmlIO.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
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

// Opens for reading the plain file the bytes name, unless it is a database this program has open
// or a file SQLite keeps beside one: the file is first found by a descriptor that opens nothing of
// it, asked about by its identity, and only then opened, through that descriptor, so that the file
// asked about is the file read. -1 when nothing stands there, or with `refused` set when the file is
// refused.
int openUnlessHeld(const QByteArray &name, bool &refused)
{
    refused = false;
    if (name.isEmpty() || name.contains('\0'))
        return -1;
    const FileDescriptor found(::open(name.constData(), O_PATH | O_CLOEXEC));
    struct stat info = {};
    if (found.fd < 0 || ::fstat(found.fd, &info) != 0)
        return -1;
    refused = !S_ISREG(info.st_mode)
        || platform::heldKindOf(platform::FileIdentity {info.st_dev, info.st_ino}) != platform::HeldKind::None;
    if (refused)
        return -1;
    return ::open(QByteArrayLiteral("/proc/self/fd/").append(QByteArray::number(found.fd)).constData(),
        O_RDONLY | O_CLOEXEC | O_NOCTTY);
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
        const int fd = openUnlessHeld(*name, refused);
        if (refused)
            return nullptr;
        if (fd >= 0)
            return reinterpret_cast<void *>(std::intptr_t(fd) + 1);
    }
    return nullptr;
}

int readAddress(void *context, char *buffer, int length)
{
    const int fd = int(reinterpret_cast<std::intptr_t>(context) - 1);
    ssize_t n;
    do {
        n = ::read(fd, buffer, size_t(length));
    } while (n < 0 && errno == EINTR);
    return int(n);
}

int closeAddress(void *context)
{
    return ::close(int(reinterpret_cast<std::intptr_t>(context) - 1));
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
    // Found once, refused in words, and read through what was found; the name stays the base of
    // the addresses the document gives.
    const platform::FoundFile found(path);
    if (const QString refusal = foundFileRefusal(found, path); !refusal.isEmpty())
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, kXmlViewerPageSource, refusal);
    const FileDescriptor opened(found.openDescriptor());
    if (opened.fd < 0)
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, kXmlViewerPageSource,
            messageText("fitxer.noEsPotObrir").arg(path));
    xmlResetLastError();
    Doc doc(xmlReadFd(opened.fd, QFile::encodeName(path).constData(), nullptr, options));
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

// The HTML the stylesheet makes of the document; a null text when it cannot be parsed or the
// transformation stops (as it does when the stylesheet tries what the confinement forbids).
QString transform(xmlDocPtr doc, const QString &stylesheet, const Confinement &confinement)
{
    const platform::FoundFile found(stylesheet);
    const FileDescriptor opened(found.openDescriptor());
    if (opened.fd < 0)
        return {};
    Doc styleDoc(xmlReadFd(opened.fd, QFile::encodeName(stylesheet).constData(), nullptr, kParseOptions));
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
    Doc result(xsltApplyStylesheetUser(style, doc, nullptr, nullptr, nullptr, context.get()));
    if (!result || context->state != XSLT_STATE_OK)
        return {};
    xmlChar *bytes = nullptr;
    int size = 0;
    if (xsltSaveResultToString(&bytes, &size, result.get(), style) != 0)
        return {};
    const QString html = decode(QByteArray(reinterpret_cast<const char *>(bytes), size), style->encoding);
    xmlFree(bytes);
    return html.isNull() ? QString(QLatin1String("")) : html;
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

XmlViewerPage XmlViewerPage::render(const QString &path)
{
    Confinement confinement;
    Doc doc = parse(path, kParseOptions);
    XmlViewerPage page;
    const QString stylesheet = stylesheetOf(instructionOf(doc.get()), path);
    if (!stylesheet.isEmpty()) {
        const QString html = transform(doc.get(), stylesheet, confinement);
        if (!html.isNull()) {
            page.text = html;
            page.html = true;
            page.stylesheet = stylesheet;
            return page;
        }
    }
    page.text = indented(path);
    return page;
}

} // namespace kelmo
