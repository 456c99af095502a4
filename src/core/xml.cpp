#include "xml.h"

#include "UnknownDate.h"
#include "platform/Text.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <utility>
#include <vector>

namespace kelmo::xml {

namespace {

void addWrapped(const Element &parent, const QString &tagName, const QString &innerTag, const QString &text)
{
    if (text.isEmpty())
        return;
    Element outer = newElement(parent, tagName);
    addTextElement(outer, innerTag, text);
    appendElement(parent, outer);
}

// The characters that stand for themselves in a URI: unreserved and reserved ones.
bool isUriCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
        || QStringView(u"-._~:/?#[]@!$&'()*+,;=").contains(QChar(c));
}

bool isHexDigit(QStringView text, qsizetype at)
{
    if (at >= text.size())
        return false;
    const char16_t c = text.at(at).unicode();
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// ALPHA *( ALPHA / DIGIT / "+" / "-" / "." )
bool isScheme(QStringView text)
{
    if (text.isEmpty() || !text.at(0).isLetter() || text.at(0).unicode() > 0x7F)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'+'
            || u == u'-' || u == u'.';
    });
}

void appendEncoded(QString &out, QStringView characters)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char byte : characters.toUtf8()) {
        const auto value = static_cast<unsigned char>(byte);
        out += QLatin1Char('%');
        out += QLatin1Char(hex[value >> 4]);
        out += QLatin1Char(hex[value & 0x0F]);
    }
}

void addUnknown(const Element &parent, const QString &tagName)
{
    Element element = addEmptyElement(parent, tagName);
    addAttribute(element, QStringLiteral("gco:nilReason"), QStringLiteral("unknown"));
}

// What becomes of one character of a link's authority beyond the rules of the whole reference.
enum class Treatment { Default, Encode, Drop };

// A port is any run of digits, leading zeros included ("000080" is port 80).
bool isPort(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The authority [begin, end) of the text is user part "@" host ":" port. The user part holds no
// "@" and no bracket; the host is a whole bracketed address or a name without brackets or colons;
// the port is a number. A colon whose port is empty goes; every colon of a host and port that are
// not so is encoded, which leaves them a host name that reads as it was written.
std::vector<Treatment> authorityTreatment(QStringView text, qsizetype begin, qsizetype end)
{
    std::vector<Treatment> treatment(std::size_t(std::max<qsizetype>(end - begin, 0)), Treatment::Default);
    if (end <= begin)
        return treatment;
    const auto set = [&](qsizetype at, Treatment value) { treatment[std::size_t(at - begin)] = value; };
    const QStringView authority = text.sliced(begin, end - begin);
    const qsizetype at = authority.lastIndexOf(u'@');
    for (qsizetype i = 0; i < at; ++i) {
        if (QStringView(u"@[]").contains(authority.at(i)))
            set(begin + i, Treatment::Encode);
    }
    const qsizetype host = at + 1;
    const QStringView hostPort = authority.sliced(host);
    // A bracketed address ends at its "]", after which only a port may follow.
    if (hostPort.startsWith(u'[')) {
        const qsizetype close = hostPort.indexOf(u']');
        if (close > 0) {
            const QStringView rest = hostPort.sliced(close + 1);
            if (rest.isEmpty() || rest == u":" || (rest.startsWith(u':') && isPort(rest.sliced(1)))) {
                if (rest == u":")
                    set(begin + host + close + 1, Treatment::Drop);
                return treatment;
            }
        }
    }
    for (qsizetype i = 0; i < hostPort.size(); ++i) {
        if (hostPort.at(i) == u'[' || hostPort.at(i) == u']')
            set(begin + host + i, Treatment::Encode);
    }
    const qsizetype colon = hostPort.indexOf(u':');
    if (colon < 0)
        return treatment;
    const QStringView port = hostPort.sliced(colon + 1);
    if (port.isEmpty()) {
        set(begin + host + colon, Treatment::Drop);
    } else if (!isPort(port)) {
        for (qsizetype i = colon; i < hostPort.size(); ++i) {
            if (hostPort.at(i) == u':')
                set(begin + host + i, Treatment::Encode);
        }
    }
    return treatment;
}

// gml:UomIdentifier: a symbol without colons or white space, or a URI that names its scheme or
// starts with "./", "../" or "#".
bool isUnitIdentifier(const QString &unit)
{
    static const QRegularExpression symbol(QStringLiteral("^[^: \\n\\r\\t]+$"));
    static const QRegularExpression uri(QStringLiteral("^([a-zA-Z][a-zA-Z0-9+.-]*:|\\.\\./|\\./|#)[^\\s]*$"));
    return symbol.match(unit).hasMatch() || (uri.match(unit).hasMatch() && platform::isAnyUri(unit));
}

} // namespace

Element newElement(const Element &parent, const QString &tagName, const QString &text)
{
    Element element = parent.createElement(tagName);
    if (!text.isEmpty())
        element.addText(text);
    return element;
}

void addTextElement(const Element &parent, const QString &tagName, const QString &value)
{
    if (value.isEmpty())
        return;
    appendElement(parent, newElement(parent, tagName, value));
}

Element addEmptyElement(const Element &parent, const QString &tagName)
{
    Element element = newElement(parent, tagName);
    appendElement(parent, element);
    return element;
}

void addAttribute(Element element, const QString &name, const QString &value)
{
    element.setAttribute(name, value);
}

void appendElement(Element parent, const Element &child)
{
    parent.appendChild(child);
}

void addCharacterString(const Element &parent, const QString &tagName, const QString &text)
{
    addWrapped(parent, tagName, QStringLiteral("gco:CharacterString"), text);
}

void addRecord(const Element &parent, const QString &tagName, const QString &text)
{
    addWrapped(parent, tagName, QStringLiteral("gco:Record"), text);
}

void addRecordType(const Element &parent, const QString &tagName, const QString &text)
{
    addWrapped(parent, tagName, QStringLiteral("gco:RecordType"), text);
}

void addURL(const Element &parent, const QString &tagName, const QString &text)
{
    addWrapped(parent, tagName, QStringLiteral("URL"), uriReference(text));
}

void addDate(const Element &parent, const QString &tagName, const QDate &date)
{
    if (!date.isValid())
        return;
    if (isUnknownDate(date)) {
        addUnknown(parent, tagName);
        return;
    }
    addWrapped(parent, tagName, QStringLiteral("gco:Date"), date.toString(QStringLiteral("yyyy-MM-dd")));
}

void addDateTime(const Element &parent, const QString &tagName, const QDate &date)
{
    if (!date.isValid())
        return;
    if (isUnknownDate(date)) {
        addUnknown(parent, tagName);
        return;
    }
    addWrapped(parent, tagName, QStringLiteral("gco:DateTime"),
        date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00-00:00"));
}

void addReal(const Element &parent, const QString &tagName, std::optional<double> value)
{
    if (!value)
        return;
    addWrapped(parent, tagName, QStringLiteral("gco:Real"), numberText(*value));
}

void addBoolean(const Element &parent, const QString &tagName, int value)
{
    addWrapped(
        parent, tagName, QStringLiteral("gco:Boolean"), value == 1 ? QStringLiteral("true") : QStringLiteral("false"));
}

void addTypedValue(const Element &parent, const QString &tagName, const QString &innerTag, const QString &text)
{
    addWrapped(parent, tagName, innerTag, text);
}

void addUomLength(const Element &parent, const QString &tagName, const QString &text)
{
    if (text.isEmpty())
        return;
    Element outer = newElement(parent, tagName);
    Element inner = newElement(outer, QStringLiteral("gco:UomLength"));
    addAttribute(inner, QStringLiteral("xlink:href"), QString::fromLatin1(UnitsDictionary));
    inner.addText(text);
    appendElement(outer, inner);
    appendElement(parent, outer);
}

void addRSIdentifier(const Element &parent, const QString &tagName, const QString &code)
{
    if (code.isEmpty())
        return;
    Element outer = newElement(parent, tagName);
    Element identifier = newElement(outer, QStringLiteral("RS_Identifier"));
    addCharacterString(identifier, QStringLiteral("code"), code);
    appendElement(outer, identifier);
    appendElement(parent, outer);
}

void addLocalName(const Element &parent, const QString &tagName, const QString &text)
{
    addWrapped(parent, tagName, QStringLiteral("gco:LocalName"), text);
}

QString linkAddress(const QString &link)
{
    // No address begins with "<", so one there is the wrapper's, even when its end was lost; a ">"
    // at the end is the wrapper's only after its beginning.
    QStringView address = QStringView(link).trimmed();
    bool wrapped = false;
    if (address.startsWith(u'<')) {
        address = address.sliced(1).trimmed();
        wrapped = true;
    }
    if (address.startsWith(u"URL:", Qt::CaseInsensitive)) {
        address = address.sliced(4).trimmed();
        wrapped = true;
    }
    if (wrapped && address.endsWith(u'>'))
        address = address.chopped(1).trimmed();
    return address.toString();
}

QString uriReference(const QString &link)
{
    const QString address = platform::withoutLoneSurrogates(linkAddress(link));
    const QStringView text(address);
    // The first segment ends at the first "/", "?" or "#"; a colon in it ends the scheme, when
    // what stands before it is one.
    qsizetype firstEnd = 0;
    while (firstEnd < text.size() && !QStringView(u"/?#").contains(text.at(firstEnd)))
        ++firstEnd;
    const qsizetype colon = text.left(firstEnd).indexOf(u':');
    const bool scheme = colon > 0 && isScheme(text.left(colon));
    // The authority follows "//" at the start of what comes after the scheme.
    const qsizetype afterScheme = scheme ? colon + 1 : 0;
    qsizetype authorityEnd = afterScheme;
    if (text.sliced(afterScheme).startsWith(u"//")) {
        authorityEnd = afterScheme + 2;
        while (authorityEnd < text.size() && !QStringView(u"/?#").contains(text.at(authorityEnd)))
            ++authorityEnd;
    }
    const std::vector<Treatment> authority = authorityTreatment(text, afterScheme + 2, authorityEnd);

    QString out;
    out.reserve(text.size());
    bool fragment = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size()) {
            appendEncoded(out, text.sliced(i, 2));
            ++i;
            continue;
        }
        bool kept = isUriCharacter(c);
        if (c == u'%')
            kept = isHexDigit(text, i + 1) && isHexDigit(text, i + 2);
        else if (c == u'#')
            kept = !std::exchange(fragment, true);
        else if (c == u'[' || c == u']')
            kept = i >= afterScheme + 2 && i < authorityEnd;
        else if (c == u':' && i < firstEnd && !scheme)
            kept = false;
        if (i >= afterScheme + 2 && i < authorityEnd) {
            const Treatment treatment = authority[std::size_t(i - afterScheme - 2)];
            if (treatment == Treatment::Drop)
                continue;
            if (treatment == Treatment::Encode)
                kept = false;
        }
        if (kept)
            out += QChar(c);
        else
            appendEncoded(out, text.sliced(i, 1));
    }
    // What the rules above keep that a reader still refuses (a port too large for it to hold,
    // "http://example.org:99999999999/") is written as a reference of unreserved characters,
    // slashes and escapes alone, which every reader takes and which decodes to the link as given.
    if (!platform::isAnyUri(out)) {
        QString plain;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            const bool unreserved = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                || QStringView(u"-._~/").contains(QChar(c));
            if (unreserved) {
                plain += QChar(c);
            } else {
                const qsizetype length = QChar::isHighSurrogate(c) && i + 1 < text.size() ? 2 : 1;
                appendEncoded(plain, text.sliced(i, length));
                i += length - 1;
            }
        }
        return plain;
    }
    return out;
}

QString unitIdentifier(const QString &unit)
{
    const QString written = unit.trimmed();
    if (written.isEmpty() || isUnitIdentifier(written))
        return written;
    QString out;
    out.reserve(written.size() + 8);
    for (qsizetype i = 0; i < written.size(); ++i) {
        const QChar c = written.at(i);
        if (QStringView(u"%: \t\n\r").contains(c))
            appendEncoded(out, QStringView(written).sliced(i, 1));
        else
            out += c;
    }
    return out;
}

QString numberText(double value)
{
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

} // namespace kelmo::xml
