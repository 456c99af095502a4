/*
 * Checks the helpers that write ISO metadata properties as XML, and the functions that turn links,
 * units and numbers into text for it. Most tests are tables of input and expected output run
 * through one loop. The helper tests append to a document root and compare what body() cuts out of
 * the serialised document. The link and unit tests also check results a second way, by parsing
 * them with libxml2 or decoding them back to the input.
 */
#include "core/xml.h"

#include "platform/XmlDocument.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <libxml/uri.h>

using namespace kelmo;
using platform::XmlDocument;
using platform::XmlElement;

namespace {

class XmlHelpersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // m_root is a handle into m_doc, so both are renewed together. The namespaces are declared
        // on the root so that the fragments under it need no declarations of their own, which
        // keeps the expected strings short.
        m_doc = XmlDocument();
        m_root = m_doc.createRoot(QStringLiteral("MD_Metadata"),
            {{QString(), QStringLiteral("http://www.isotc211.org/2005/gmd")},
                {QStringLiteral("gco"), QStringLiteral("http://www.isotc211.org/2005/gco")},
                {QStringLiteral("xlink"), QStringLiteral("http://www.w3.org/1999/xlink")}});
    }

    // The root's children written out, without the declarations of the root.
    QString body() const
    {
        // Searching from the root's name skips the closing bracket of an XML declaration before
        // it. A root without children is written as one self-closing tag, so there is no end tag
        // and the result is empty; that is how the cases that write nothing are recognised.
        const QString text = QString::fromUtf8(m_doc.toBytes("UTF-8", false));
        const qsizetype start = text.indexOf(QLatin1Char('>'), text.indexOf(QLatin1String("<MD_Metadata"))) + 1;
        const qsizetype end = text.lastIndexOf(QLatin1String("</MD_Metadata>"));
        return end < 0 ? QString() : text.mid(start, end - start);
    }

    XmlDocument m_doc;
    XmlElement m_root;
};

TEST_F(XmlHelpersTest, ValueHelpersWriteThePropertyAndItsTypedValue)
{
    // An empty text, an invalid date or a missing number writes no property at all, while a blank,
    // a 0.0 and a false boolean count as values. Among the booleans 1 gives true, and -1 gives
    // false just like 0.
    const struct {
        const char *what;
        std::function<void(const XmlElement &)> write;
        QString expected;
    } cases[] = {
        {"character string",
            [](auto &p) { xml::addCharacterString(p, QStringLiteral("title"), QStringLiteral("Mapa")); },
            QStringLiteral("<title><gco:CharacterString>Mapa</gco:CharacterString></title>")},
        {"one blank is a value",
            [](auto &p) { xml::addCharacterString(p, QStringLiteral("title"), QStringLiteral(" ")); },
            QStringLiteral("<title><gco:CharacterString> </gco:CharacterString></title>")},
        {"empty text writes nothing", [](auto &p) { xml::addCharacterString(p, QStringLiteral("title"), QString()); },
            QString()},
        {"real with a decimal part", [](auto &p) { xml::addReal(p, QStringLiteral("x"), 1.5); },
            QStringLiteral("<x><gco:Real>1.5</gco:Real></x>")},
        {"real with thousands", [](auto &p) { xml::addReal(p, QStringLiteral("x"), 1234.5); },
            QStringLiteral("<x><gco:Real>1234.5</gco:Real></x>")},
        {"real zero is a value", [](auto &p) { xml::addReal(p, QStringLiteral("x"), 0.0); },
            QStringLiteral("<x><gco:Real>0</gco:Real></x>")},
        {"real not given", [](auto &p) { xml::addReal(p, QStringLiteral("x"), std::nullopt); }, QString()},
        {"boolean 1", [](auto &p) { xml::addBoolean(p, QStringLiteral("pass"), 1); },
            QStringLiteral("<pass><gco:Boolean>true</gco:Boolean></pass>")},
        {"boolean 0", [](auto &p) { xml::addBoolean(p, QStringLiteral("pass"), 0); },
            QStringLiteral("<pass><gco:Boolean>false</gco:Boolean></pass>")},
        {"boolean -1", [](auto &p) { xml::addBoolean(p, QStringLiteral("pass"), -1); },
            QStringLiteral("<pass><gco:Boolean>false</gco:Boolean></pass>")},
        {"date-time", [](auto &p) { xml::addDateTime(p, QStringLiteral("d"), QDate(2005, 1, 31)); },
            QStringLiteral("<d><gco:DateTime>2005-01-31T00:00:00-00:00</gco:DateTime></d>")},
        {"invalid date-time", [](auto &p) { xml::addDateTime(p, QStringLiteral("d"), QDate()); }, QString()},
        {"date", [](auto &p) { xml::addDate(p, QStringLiteral("d"), QDate(2005, 1, 31)); },
            QStringLiteral("<d><gco:Date>2005-01-31</gco:Date></d>")},
        {"invalid date", [](auto &p) { xml::addDate(p, QStringLiteral("d"), QDate()); }, QString()},
        // The unknown date is never written as the date 1900-01-01.
        {"unknown date", [](auto &p) { xml::addDate(p, QStringLiteral("d"), QDate(1900, 1, 1)); },
            QStringLiteral("<d gco:nilReason=\"unknown\"/>")},
        {"unknown date-time", [](auto &p) { xml::addDateTime(p, QStringLiteral("d"), QDate(1900, 1, 1)); },
            QStringLiteral("<d gco:nilReason=\"unknown\"/>")},
        {"typed value",
            [](auto &p) {
                xml::addTypedValue(p, QStringLiteral("n"), QStringLiteral("gco:Integer"), QStringLiteral("42"));
            },
            QStringLiteral("<n><gco:Integer>42</gco:Integer></n>")},
        {"URL", [](auto &p) { xml::addURL(p, QStringLiteral("linkage"), QStringLiteral("http://a/?b=1&c=2")); },
            QStringLiteral("<linkage><URL>http://a/?b=1&amp;c=2</URL></linkage>")},
        {"record", [](auto &p) { xml::addRecord(p, QStringLiteral("value"), QStringLiteral("5")); },
            QStringLiteral("<value><gco:Record>5</gco:Record></value>")},
        {"record type", [](auto &p) { xml::addRecordType(p, QStringLiteral("valueType"), QStringLiteral("m")); },
            QStringLiteral("<valueType><gco:RecordType>m</gco:RecordType></valueType>")},
        {"local name", [](auto &p) { xml::addLocalName(p, QStringLiteral("n"), QStringLiteral("x")); },
            QStringLiteral("<n><gco:LocalName>x</gco:LocalName></n>")},
        {"identifier",
            [](auto &p) {
                xml::addRSIdentifier(p, QStringLiteral("referenceSystemIdentifier"), QStringLiteral("EPSG:23031"));
            },
            QStringLiteral("<referenceSystemIdentifier><RS_Identifier><code><gco:CharacterString>EPSG:23031"
                           "</gco:CharacterString></code></RS_Identifier></referenceSystemIdentifier>")},
        {"empty identifier", [](auto &p) { xml::addRSIdentifier(p, QStringLiteral("r"), QString()); }, QString()},
        {"length with its unit", [](auto &p) { xml::addUomLength(p, QStringLiteral("u"), QStringLiteral("metres")); },
            QStringLiteral("<u><gco:UomLength xlink:href=\"%1\">metres</gco:UomLength></u>")
                .arg(QString::fromLatin1(xml::UnitsDictionary)
                         .toHtmlEscaped()
                         .replace(QLatin1String("&#39;"), QLatin1String("'")))},
        {"text element", [](auto &p) { xml::addTextElement(p, QStringLiteral("t"), QStringLiteral("v")); },
            QStringLiteral("<t>v</t>")},
        {"empty text element writes nothing", [](auto &p) { xml::addTextElement(p, QStringLiteral("t"), QString()); },
            QString()},
        {"empty element is always written", [](auto &p) { xml::addEmptyElement(p, QStringLiteral("t")); },
            QStringLiteral("<t/>")},
    };
    for (const auto &c : cases) {
        // gtest calls SetUp once per test, not once per case. Without this call the root would
        // still hold the elements of the cases before, and body() would return them all.
        SetUp();
        c.write(m_root);
        EXPECT_EQ(body(), c.expected) << c.what;
    }
}

TEST_F(XmlHelpersTest, NewElementIsNotAttachedAndHasNoTextWhenEmpty)
{
    // The root gains no child from this call: the element stays outside the tree until
    // appendElement. Having no text gives no text node, rather than an empty one.
    XmlElement element = xml::newElement(m_root, QStringLiteral("gco:CharacterString"));
    EXPECT_EQ(element.node()->children, nullptr);
    EXPECT_EQ(element.node()->parent, nullptr);
    EXPECT_TRUE(m_root.children().isEmpty());
    // The handle stays usable after the append. Setting codeList twice replaces the value, so b
    // remains and there is no second attribute.
    xml::appendElement(m_root, element);
    xml::addAttribute(element, QStringLiteral("codeList"), QStringLiteral("a"));
    xml::addAttribute(element, QStringLiteral("codeList"), QStringLiteral("b"));
    EXPECT_EQ(body(), QStringLiteral("<gco:CharacterString codeList=\"b\"/>"));
}

// Links as records hold them: each written as a URI reference that libxml2's check of xs:anyURI
// (the schemas' type of gmd:URL) takes, escapes kept and nothing encoded twice.
TEST(XmlLinkTest, EveryLinkIsWrittenAsAUriReference)
{
    // What a URI may not hold is encoded as its UTF-8 bytes, so ò becomes %C3%B2. A percent sign
    // stays only before two hex digits: in 100%/a%20b%2 the first and last become %25 and the %20
    // is kept. The first # starts the fragment and a later one becomes %23. A colon survives where
    // a scheme can stand before it, as in C:, but a scheme cannot start with a digit, so 12:30
    // becomes 12%3A30.
    const struct {
        const char *link;
        const char *written;
    } cases[] = {
        {"http://example.org/mapa.zip?x=1&y=2#part", "http://example.org/mapa.zip?x=1&y=2#part"},
        {"<URL:http://example.org/a b.html>", "http://example.org/a%20b.html"},
        {" <url: ftp://example.org/dades/> ", "ftp://example.org/dades/"},
        {"<http://example.org/>", "http://example.org/"},
        {"  http://example.org/x  ", "http://example.org/x"},
        {"http://example.org/sòls \"1:5000\" <v2>", "http://example.org/s%C3%B2ls%20%221:5000%22%20%3Cv2%3E"},
        {"http://example.org/{a}|b\\c^`", "http://example.org/%7Ba%7D%7Cb%5Cc%5E%60"},
        {"http://example.org/100%/a%20b%2", "http://example.org/100%25/a%20b%252"},
        {"http://example.org/a#b#c", "http://example.org/a#b%23c"},
        {"http://[2001:db8::1]:80/x[1]", "http://[2001:db8::1]:80/x%5B1%5D"},
        {"12:30 mapa.pdf", "12%3A30%20mapa.pdf"},
        {"C:\\dades\\mapa.shp", "C:%5Cdades%5Cmapa.shp"},
        {"www.example.org/\U0001F5FA\tx", "www.example.org/%F0%9F%97%BA%09x"},
        {"http://example.org/\uFFFE", "http://example.org/%EF%BF%BE"},
        {"http://localhost:port/wms", "http://localhost%3Aport/wms"},
        {"http://x.org:8O80/", "http://x.org%3A8O80/"},
        {"http://x.org:80:90/", "http://x.org%3A80%3A90/"},
        {"http://x.org:123456/", "http://x.org:123456/"},
        {"http://example.org:000080/", "http://example.org:000080/"},
        {"http://[::1]:0000443/x", "http://[::1]:0000443/x"},
        {"http://x.org:/", "http://x.org/"},
        {"http://[::1]:/", "http://[::1]/"},
        {"http://a@b@x.org/", "http://a%40b@x.org/"},
        {"http://u[1]:p@x.org:8080/", "http://u%5B1%5D:p@x.org:8080/"},
        {"http://[::1/", "http://%5B%3A%3A1/"},
        {"http://[::1]x/", "http://%5B%3A%3A1%5Dx/"},
        {"<http://x.org/a", "http://x.org/a"},
        {"URL:http://x.org/a>", "http://x.org/a"},
    };
    for (const auto &c : cases) {
        // In the host part, brackets are kept only around a whole IPv6 address, and of two @ signs
        // the first becomes %40 because the last one ends the user part. A colon before something
        // that is not a number, such as 8O80 with its letter O, is encoded, while a colon with no
        // port after it is dropped. A port of 123456 is still kept.
        const QString written = xml::uriReference(QString::fromUtf8(c.link));
        EXPECT_EQ(written, QString::fromUtf8(c.written)) << c.link;
        // libxml2 judges here, independently of the expected strings above. The byte array lives
        // to the end of this statement, long enough for the parse, and xmlFreeURI accepts the null
        // that a failed parse returns.
        xmlURIPtr uri = xmlParseURI(written.toUtf8().constData());
        EXPECT_NE(uri, nullptr) << c.written;
        xmlFreeURI(uri);
    }
    // A port too large for a reader to hold leaves a link no reader takes as it is: it is written
    // with everything but unreserved characters and slashes encoded, and decodes to the link.
    for (const char *link : {"http://example.org:99999999999/a b", "http://[::1]:2147483648/"}) {
        // 2147483648 is one more than the largest signed 32-bit integer. With the colon after the
        // scheme encoded as well, the result reads as a relative path, so no port is left for a
        // reader to refuse.
        const QString written = xml::uriReference(QString::fromUtf8(link));
        EXPECT_TRUE(platform::isAnyUri(written)) << link;
        EXPECT_FALSE(written.contains(QLatin1Char(':'))) << link;
        EXPECT_EQ(QUrl::fromPercentEncoding(written.toUtf8()), QString::fromUtf8(link));
    }
    // A lone surrogate, as a typed text may hold one, is U+FFFD.
    EXPECT_EQ(xml::uriReference(QStringLiteral("a") + QChar(0xD800)), QStringLiteral("a%EF%BF%BD"));
    EXPECT_EQ(xml::uriReference(QStringLiteral("<URL:>")), QString());
}

// The import and the export take a link's address by this one rule.
TEST(XmlLinkTest, TheOldWrapperComesOffWholeOrInPart)
{
    // Only the address is taken out here; nothing is encoded. The wrapper is recognised in upper
    // or lower case and with blanks around its parts. A closing bracket goes when an opening part
    // was removed at the front, so the case that starts with URL: and ends with a bracket loses
    // it, while the one ending in /<a> has no such part and keeps it.
    const struct {
        const char *link;
        const char *address;
    } cases[] = {
        {"<URL:http://example.org/a>", "http://example.org/a"},
        {" < url: http://example.org/a > ", "http://example.org/a"},
        {"URL:http://example.org/a", "http://example.org/a"},
        {"<http://example.org/a>", "http://example.org/a"},
        {"<URL:http://example.org/a", "http://example.org/a"},
        {"URL:http://example.org/a>", "http://example.org/a"},
        {"http://example.org/<a>", "http://example.org/<a>"},
        {"<URL:>", ""},
        {"<>", ""},
        {" ", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(xml::linkAddress(QString::fromUtf8(c.link)), QString::fromUtf8(c.address)) << c.link;
}

// Units kept as written where the schemas' unit identifier takes them, else with what it refuses
// encoded so that the unit reads back whole.
TEST(XmlUnitTest, UnitsAreWrittenAsUnitIdentifiers)
{
    // A unit that is acceptable after trimming is kept, even a lone %. Otherwise the whole unit is
    // encoded, percent signs included: "%20 a" becomes %2520%20a, because a bare %20 would later
    // be decoded to a blank the unit never had. One blank in a urn unit is enough to turn its
    // colons into %3A, although they stay in a urn without one.
    const struct {
        const char *unit;
        const char *written;
    } cases[] = {
        {"m", "m"},
        {" m ", "m"},
        {"%", "%"},
        {"m a.s.l.", "m%20a.s.l."},
        {"1:1000", "1%3A1000"},
        {"graus\tdecimals\r\n", "graus%09decimals"},
        {"% a", "%25%20a"},
        {"%20 a", "%2520%20a"},
        {"urn:ogc:def:uom:EPSG::9001", "urn:ogc:def:uom:EPSG::9001"},
        {"http://www.opengis.net/def/uom/UCUM/0/m", "http://www.opengis.net/def/uom/UCUM/0/m"},
        {"urn:ogc:def:uom:a b", "urn%3Aogc%3Adef%3Auom%3Aa%20b"},
        {"  ", ""},
    };
    for (const auto &c : cases) {
        const QString unit = QString::fromUtf8(c.unit);
        const QString written = xml::unitIdentifier(unit);
        EXPECT_EQ(written, QString::fromUtf8(c.written)) << c.unit;
        // Decoding is no test for a unit kept as written, since a % in it may stand for itself.
        if (written != unit.trimmed()) {
            EXPECT_EQ(QUrl::fromPercentEncoding(written.toUtf8()), unit.trimmed()) << c.unit;
        }
    }
}

TEST(XmlNumberTest, NumbersAreWrittenFromTheirValue)
{
    // 0.1 has no exact binary form; the expected text is the shortest that reads back as the same
    // value, without stray digits.
    EXPECT_EQ(xml::numberText(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(xml::numberText(-3.25), QStringLiteral("-3.25"));
    EXPECT_EQ(xml::numberText(2.0), QStringLiteral("2"));
    // Eight significant digits: a format limited to six, the printf default, would round this.
    EXPECT_EQ(xml::numberText(1234567.5), QStringLiteral("1234567.5"));
    EXPECT_EQ(xml::numberText(500000), QStringLiteral("500000")) << "no exponent for ordinary magnitudes";
    EXPECT_EQ(xml::numberText(0.0001), QStringLiteral("0.0001"));
}

} // namespace
