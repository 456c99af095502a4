#include "XmlDocument.h"

#include "Database.h"
#include "DatabaseFile.h"
#include "FoundFile.h"
#include "RuntimeError.h"
#include "Text.h"

#include <QBuffer>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <memory>
#include <libxml/globals.h>
#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemastypes.h>
#include <utility>
#include <vector>

namespace kelmo::platform {

namespace {

const QString kSource = QStringLiteral("Kelmo.Xml");
constexpr long XmlError = 0x80004005L;

const xmlChar *utf8(const QByteArray &bytes)
{
    return reinterpret_cast<const xmlChar *>(bytes.constData());
}

QString fromXml(const xmlChar *text)
{
    return text ? wholeFromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

struct QualifiedName {
    QByteArray prefix; // empty when none
    QByteArray local;
};

QualifiedName split(const QString &qualifiedName)
{
    const QByteArray bytes = qualifiedName.toUtf8();
    const qsizetype colon = bytes.indexOf(':');
    if (colon < 0)
        return {{}, bytes};
    return {bytes.left(colon), bytes.mid(colon + 1)};
}

xmlNsPtr findNamespace(xmlNodePtr context, const QByteArray &prefix, const QString &qualifiedName)
{
    const xmlChar *wanted = prefix.isEmpty() ? nullptr : utf8(prefix);
    xmlNsPtr ns = xmlSearchNs(context->doc, context, wanted);
    // An element not yet attached takes the declarations of the root, where it will end up.
    xmlNodePtr root = xmlDocGetRootElement(context->doc);
    if (!ns && root && root != context)
        ns = xmlSearchNs(context->doc, root, wanted);
    if (!ns && !prefix.isEmpty())
        throw RuntimeError(
            XmlError, kSource, QStringLiteral("The namespace prefix of '%1' is not declared").arg(qualifiedName));
    return ns;
}

// Finds an attribute by qualified name on a node.
xmlAttrPtr findAttribute(xmlNodePtr node, const QString &qualifiedName)
{
    const QualifiedName name = split(qualifiedName);
    for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
        const QByteArray attrPrefix = attr->ns && attr->ns->prefix
            ? QByteArray(reinterpret_cast<const char *>(attr->ns->prefix))
            : QByteArray();
        if (attrPrefix == name.prefix && xmlStrEqual(attr->name, utf8(name.local)))
            return attr;
    }
    return nullptr;
}

// What a document made here keeps beside its tree, in the document's _private: the characters
// its texts lost, and every element made for it, so that one never attached (a writer that
// stopped half-way on an error, or an element a writer chose to leave out) is freed with the
// document. Documents that libxml2 made elsewhere carry none.
struct DocumentState {
    qsizetype dropped = 0;
    std::vector<xmlNodePtr> created;
};

DocumentState *stateOf(xmlDocPtr doc)
{
    return doc ? static_cast<DocumentState *>(doc->_private) : nullptr;
}

xmlDocPtr withState(xmlDocPtr doc)
{
    if (doc && !doc->_private)
        doc->_private = new DocumentState;
    return doc;
}

// Forgets the elements made for the document that lie in the tree below top, which is about to be
// freed with them.
void forgetBelow(xmlDocPtr doc, xmlNodePtr top)
{
    DocumentState *state = stateOf(doc);
    if (!state)
        return;
    std::erase_if(state->created, [top](xmlNodePtr node) {
        for (; node; node = node->parent) {
            if (node == top)
                return true;
        }
        return false;
    });
}

// Frees the document with the elements made for it that were never attached. The loose ones are
// all found before any is freed: freeing one frees what was attached below it.
void freeDocument(xmlDocPtr doc)
{
    if (!doc)
        return;
    if (DocumentState *state = stateOf(doc)) {
        std::vector<xmlNodePtr> loose;
        for (xmlNodePtr node : state->created) {
            if (!node->parent)
                loose.push_back(node);
        }
        for (xmlNodePtr node : loose)
            xmlFreeNode(node);
        delete state;
        doc->_private = nullptr;
    }
    xmlFreeDoc(doc);
}

// The UTF-8 bytes of a text for libxml2: every text, attribute value, comment and instruction of a
// document is written through here, without the characters no XML document can hold (xmlText),
// which would make it no XML at all. Those left out are counted on the document
// (XmlDocument::droppedCharacters). libxml2 keeps a text as a C string, so a NUL would also have
// ended it there and lost the rest.
QByteArray xmlTextBytes(xmlDocPtr doc, const QString &text)
{
    qsizetype removed = 0;
    const QByteArray bytes = xmlText(text, &removed).toUtf8();
    if (removed > 0) {
        if (DocumentState *state = stateOf(doc))
            state->dropped += removed;
    }
    return bytes;
}

} // namespace

XmlElement XmlElement::createElement(const QString &qualifiedName) const
{
    const QualifiedName name = split(qualifiedName);
    xmlNsPtr ns = findNamespace(m_node, name.prefix, qualifiedName);
    xmlNodePtr node = xmlNewDocNode(m_node->doc, ns, utf8(name.local), nullptr);
    if (DocumentState *state = stateOf(m_node->doc))
        state->created.push_back(node);
    return XmlElement(node);
}

void XmlElement::appendChild(const XmlElement &child)
{
    xmlAddChild(m_node, child.m_node);
}

QString XmlElement::name() const
{
    if (m_node->ns && m_node->ns->prefix)
        return fromXml(m_node->ns->prefix) + QLatin1Char(':') + fromXml(m_node->name);
    return fromXml(m_node->name);
}

QString XmlElement::text() const
{
    xmlChar *content = xmlNodeGetContent(m_node);
    const QString result = fromXml(content);
    xmlFree(content);
    return result;
}

void XmlElement::addText(const QString &text)
{
    const QByteArray bytes = xmlTextBytes(m_node->doc, text);
    xmlAddChild(m_node, xmlNewDocTextLen(m_node->doc, utf8(bytes), int(bytes.size())));
}

QString XmlElement::attribute(const QString &qualifiedName) const
{
    xmlAttrPtr attr = findAttribute(m_node, qualifiedName);
    if (!attr)
        return {};
    xmlChar *value = xmlNodeListGetString(m_node->doc, attr->children, 1);
    const QString result = fromXml(value);
    xmlFree(value);
    return result;
}

bool XmlElement::hasAttribute(const QString &qualifiedName) const
{
    return findAttribute(m_node, qualifiedName) != nullptr;
}

void XmlElement::setAttribute(const QString &qualifiedName, const QString &value)
{
    const QualifiedName name = split(qualifiedName);
    const QByteArray bytes = xmlTextBytes(m_node->doc, value);
    if (name.prefix.isEmpty()) {
        xmlSetProp(m_node, utf8(name.local), utf8(bytes));
        return;
    }
    xmlNsPtr ns = findNamespace(m_node, name.prefix, qualifiedName);
    xmlSetNsProp(m_node, ns, utf8(name.local), utf8(bytes));
}

QList<XmlElement> XmlElement::children() const
{
    QList<XmlElement> result;
    for (xmlNodePtr child = m_node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            result.append(XmlElement(child));
    }
    return result;
}

XmlElement XmlElement::firstChild(const QString &qualifiedName) const
{
    for (const XmlElement &child : children()) {
        if (qualifiedName.isEmpty() || child.name() == qualifiedName)
            return child;
    }
    return {};
}

XmlElement XmlElement::parent() const
{
    if (m_node->parent && m_node->parent->type == XML_ELEMENT_NODE)
        return XmlElement(m_node->parent);
    return {};
}

XmlDocument::XmlDocument()
    : m_doc(withState(xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0"))))
{
}

XmlDocument::~XmlDocument()
{
    freeDocument(m_doc);
}

XmlDocument::XmlDocument(XmlDocument &&other) noexcept
    : m_doc(std::exchange(other.m_doc, nullptr))
{
}

XmlDocument &XmlDocument::operator=(XmlDocument &&other) noexcept
{
    if (this != &other) {
        freeDocument(m_doc);
        m_doc = std::exchange(other.m_doc, nullptr);
    }
    return *this;
}

XmlElement XmlDocument::createRoot(const QString &qualifiedName, const QList<QPair<QString, QString>> &namespaces)
{
    const QualifiedName name = split(qualifiedName);
    xmlNodePtr root = xmlNewDocNode(m_doc, nullptr, utf8(name.local), nullptr);
    // libxml2 hands back the replaced root unlinked; nothing else owns it.
    if (xmlNodePtr replaced = xmlDocSetRootElement(m_doc, root)) {
        forgetBelow(m_doc, replaced);
        xmlFreeNode(replaced);
    }
    for (const auto &[prefix, uri] : namespaces) {
        const QByteArray p = prefix.toUtf8();
        xmlNewNs(root, utf8(uri.toUtf8()), prefix.isEmpty() ? nullptr : utf8(p));
    }
    xmlSetNs(root, findNamespace(root, name.prefix, qualifiedName));
    return XmlElement(root);
}

XmlElement XmlDocument::root() const
{
    return XmlElement(xmlDocGetRootElement(m_doc));
}

void XmlDocument::appendComment(const QString &text)
{
    const QByteArray bytes = xmlTextBytes(m_doc, text);
    xmlAddChild(reinterpret_cast<xmlNodePtr>(m_doc), xmlNewDocComment(m_doc, utf8(bytes)));
}

void XmlDocument::appendInstruction(const QString &target, const QString &data)
{
    const QByteArray name = xmlTextBytes(m_doc, target);
    const QByteArray bytes = xmlTextBytes(m_doc, data);
    xmlAddChild(reinterpret_cast<xmlNodePtr>(m_doc), xmlNewDocPI(m_doc, utf8(name), utf8(bytes)));
}

QString XmlDocument::writable(const QString &text)
{
    qsizetype removed = 0;
    const QString kept = xmlText(text, &removed);
    stateOf(m_doc)->dropped += removed;
    return kept;
}

qsizetype XmlDocument::droppedCharacters()
{
    return std::exchange(stateOf(m_doc)->dropped, 0);
}

namespace xmlinput {

// At most this many characters of a line are quoted in a parse error: a file may hold a line of
// many megabytes, which no message box can lay out.
constexpr qsizetype kQuotedCharacters = 200;
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Moves the device to the start of a line (1 for the first). False past the last line.
bool seekLine(QIODevice &device, int line)
{
    if (!device.seek(0))
        return false;
    char chunk[1 << 16];
    for (int current = 1; current < line;) {
        const qint64 read = device.read(chunk, sizeof chunk);
        if (read <= 0)
            return false;
        const char *position = chunk;
        const char *end = chunk + read;
        while (current < line) {
            const auto *newline = static_cast<const char *>(std::memchr(position, '\n', size_t(end - position)));
            if (!newline)
                break;
            position = newline + 1;
            ++current;
        }
        if (current == line)
            return device.seek(device.pos() - (end - position));
    }
    return true;
}

// The start of a line of the source, without its leading blanks, cut after kQuotedCharacters
// characters; empty past the last line. Reads only the line's first bytes.
QString quotedLine(QIODevice &source, int line)
{
    if (line < 1 || !seekLine(source, line))
        return {};
    QByteArray start = source.read(4096);
    if (const qsizetype newline = start.indexOf('\n'); newline >= 0)
        start.truncate(newline);
    qsizetype blanks = 0;
    while (blanks < start.size() && (start[blanks] == ' ' || start[blanks] == '\t'))
        ++blanks;
    // A character takes at most four bytes in UTF-8; one more tells whether the line goes on.
    const qsizetype length = std::min<qsizetype>(start.size() - blanks, 4 * (kQuotedCharacters + 1));
    const QString text = QString::fromUtf8(start.constData() + blanks, length).trimmed();
    const QStringView quoted = QStringView(text).left(kQuotedCharacters);
    if (quoted.size() < text.size() || length < start.size() - blanks || start.size() == 4096)
        return quoted.toString() + QStringLiteral("\u2026");
    return text;
}

qsizetype hashSize(void *table)
{
    return table ? xmlHashSize(static_cast<xmlHashTablePtr>(table)) : 0;
}

// Entities of the document's own declarations: reading a node's text expands them, so that a
// file of a few kilobytes can stand for gigabytes of text.
bool declaresEntities(xmlDocPtr doc)
{
    for (xmlDtdPtr dtd : {doc->intSubset, doc->extSubset}) {
        if (dtd && (hashSize(dtd->entities) > 0 || hashSize(dtd->pentities) > 0))
            return true;
    }
    return false;
}

// The first error of a parse: the one that stopped it. The parser may report more after it (the
// end of a document it no longer reads), which say less.
struct FirstError {
    QString message;
    int line = 0;
    bool seen = false;
};

void keepFirstError(void *context, xmlErrorPtr error)
{
    auto *first = static_cast<FirstError *>(context);
    if (first->seen || !error || error->level < XML_ERR_ERROR)
        return;
    first->seen = true;
    first->message = error->message ? QString::fromUtf8(error->message).trimmed() : QString();
    first->line = error->line;
}

// Gathers the errors of one parse in place of the parser's own printing, for as long as it lives.
class ErrorCatcher {
public:
    ErrorCatcher()
        : m_handler(xmlStructuredError)
        , m_context(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(&first, keepFirstError);
    }
    ~ErrorCatcher() { xmlSetStructuredErrorFunc(m_context, m_handler); }
    ErrorCatcher(const ErrorCatcher &) = delete;
    ErrorCatcher &operator=(const ErrorCatcher &) = delete;

    FirstError first;

private:
    xmlStructuredErrorFunc m_handler;
    void *m_context;
};

int readDevice(void *device, char *buffer, int length)
{
    const qint64 read = static_cast<QIODevice *>(device)->read(buffer, length);
    return read < 0 ? -1 : int(read);
}

int leaveDeviceOpen(void *)
{
    return 0;
}

} // namespace xmlinput

XmlDocument XmlDocument::parse(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return parse(buffer);
}

XmlDocument XmlDocument::parseFile(const QString &path)
{
    // Found once and read through what was found.
    const FoundFile found(path);
    if (found.held() != HeldKind::None || found.refusal() == FileRefusal::HoldsNul)
        throw RuntimeError(ErrorNumber::OpenDatabaseFile, kSource,
            QStringLiteral(
                "'%1' is the database the program has open or one of its working files; it is not read as XML")
                .arg(path));
    return parseFile(found, path);
}

XmlDocument XmlDocument::parseFile(const FoundFile &found, const QString &path)
{
    FileRefusal why = FileRefusal::None;
    const std::unique_ptr<QIODevice> file = found.openToSize(kLargestFile, &why);
    if (!file)
        throw RuntimeError(XmlError, kSource,
            QStringLiteral("'%1' cannot be read as a file (refusal %2, system error %3)")
                .arg(path)
                .arg(int(why))
                .arg(found.error()));
    return parse(*file);
}

XmlDocument XmlDocument::parse(QIODevice &source)
{
    xmlinput::ErrorCatcher errors;
    // Read in pieces, not all at once: the parser then also refuses a text node of more than ten
    // million characters, as it does not when it is handed the whole file in memory.
    xmlDocPtr doc
        = xmlReadIO(xmlinput::readDevice, xmlinput::leaveDeviceOpen, &source, nullptr, nullptr, xmlinput::kParseOptions);
    if (!doc) {
        const xmlinput::FirstError &error = errors.first;
        const QString reason = error.message.isEmpty() ? QStringLiteral("unreadable XML") : error.message;
        const int line = error.line;
        const QString quoted = xmlinput::quotedLine(source, line);
        // A file cut short fails past its last line, where there is no text to quote.
        const QString where = quoted.isEmpty() ? QStringLiteral("line %1").arg(line)
                                               : QStringLiteral("line %1: %2").arg(line).arg(quoted);
        throw RuntimeError(XmlError, kSource, QStringLiteral("%1 (%2)").arg(reason, where));
    }
    XmlDocument result;
    freeDocument(result.m_doc);
    result.m_doc = withState(doc);
    if (xmlinput::declaresEntities(doc))
        throw RuntimeError(ErrorNumber::XmlEntitiesRefused, kSource,
            QStringLiteral("The document declares entities (<!ENTITY ...>), which are refused: a few of them "
                           "can make a small file stand for gigabytes of text"));
    return result;
}

QByteArray XmlDocument::toBytes(const char *encoding, bool indent) const
{
    xmlChar *buffer = nullptr;
    int size = 0;
    const int oldIndent = xmlIndentTreeOutput;
    xmlIndentTreeOutput = indent ? 1 : 0;
    xmlDocDumpFormatMemoryEnc(m_doc, &buffer, &size, encoding, indent ? 1 : 0);
    xmlIndentTreeOutput = oldIndent;
    QByteArray result(reinterpret_cast<const char *>(buffer), size);
    xmlFree(buffer);
    return result;
}

bool isAnyUri(const QString &text)
{
    const xmlSchemaTypePtr type = xmlSchemaGetBuiltInType(XML_SCHEMAS_ANYURI);
    const QByteArray bytes = text.toUtf8();
    return type && xmlSchemaValidatePredefinedType(type, utf8(bytes), nullptr) == 0;
}

} // namespace kelmo::platform
