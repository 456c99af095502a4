#include "XmlViewerPage.h"

#include "core/MessageTexts.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>
#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/xmlIO.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <memory>
#include <optional>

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

// The files the parser's file reader may open for an address, as it reads one: the address as it
// is and, when nothing stands there, with its percent-escapes undone; a "file:" address with an
// empty host or "localhost" stripped to its path (one reader also takes a "file:/" prefix alone,
// another opens such an address as a relative name). Nothing when the address names another host
// or scheme, which the program never reads.
std::optional<QStringList> localFilesOf(const QByteArray &address)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    QStringList files;
    const QByteArray unescaped = QByteArray::fromPercentEncoding(address);
    for (const QByteArray &form : {address, unescaped}) {
        const QString text = QFile::decodeName(form);
        const QRegularExpressionMatch match = scheme.match(text);
        if (!match.hasMatch()) {
            files << text;
            continue;
        }
        if (match.captured(1).compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        const QStringView rest = QStringView(text).mid(5);
        if (rest.startsWith(QLatin1String("//"))) {
            const qsizetype slash = rest.indexOf(QLatin1Char('/'), 2);
            const QStringView host = rest.mid(2, slash < 0 ? -1 : slash - 2);
            if (slash < 0 || !(host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0))
                return std::nullopt;
            files << rest.mid(slash).toString();
        } else {
            files << rest.toString();
        }
        files << text;
    }
    files.removeDuplicates();
    return files;
}

// No address the stylesheet or the document names (an import, an include, document(), a DTD, an
// entity) is read from the network or another host, and no file is opened that is a database this
// program has open or a file SQLite keeps beside one: opening it beside SQLite would drop the
// program's locks.
xmlParserInputPtr noNetNorOpenDatabase(const char *url, const char *id, xmlParserCtxtPtr context)
{
    if (url) {
        const std::optional<QStringList> files = localFilesOf(QByteArray(url));
        if (!files)
            return nullptr;
        for (const QString &file : *files) {
            if (platform::Database::isOpenDatabaseFile(file))
                return nullptr;
        }
    }
    return xmlNoNetExternalEntityLoader(url, id, context);
}

// For as long as it lives: no external entity or document comes from the network, whatever the
// parser options of the caller (a stylesheet's imports are parsed by the library's own), and the
// libraries' messages stay off the terminal.
class Confinement {
public:
    Confinement()
        : m_loader(xmlGetExternalEntityLoader())
        , m_prefs(xsltNewSecurityPrefs())
        , m_defaultPrefs(xsltGetDefaultSecurityPrefs())
        , m_catalogs(xmlCatalogGetDefaults())
    {
        xmlSetExternalEntityLoader(noNetNorOpenDatabase);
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
    if (const QString refusal = openDatabaseFileRefusal(path); !refusal.isEmpty())
        throw RuntimeError(platform::ErrorNumber::InvalidArgument, kXmlViewerPageSource, refusal);
    xmlResetLastError();
    Doc doc(xmlReadFile(QFile::encodeName(path).constData(), nullptr, options));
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
    if (platform::Database::isOpenDatabaseFile(stylesheet))
        return {};
    Doc styleDoc(xmlReadFile(QFile::encodeName(stylesheet).constData(), nullptr, kParseOptions));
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
