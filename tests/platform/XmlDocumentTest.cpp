#include "platform/XmlDocument.h"

#include "platform/RuntimeError.h"

#include <gtest/gtest.h>

using namespace kelmo::platform;

namespace {

const QList<QPair<QString, QString>> kNamespaces {
    {QString(), QStringLiteral("http://www.isotc211.org/2005/gmd")},
    {QStringLiteral("gco"), QStringLiteral("http://www.isotc211.org/2005/gco")},
    {QStringLiteral("xlink"), QStringLiteral("http://www.w3.org/1999/xlink")},
};

TEST(XmlDocumentTest, QualifiedNamesResolveToTheNamespacesOfTheRoot)
{
    XmlDocument doc;
    XmlElement root = doc.createRoot(QStringLiteral("MD_Metadata"), kNamespaces);
    XmlElement value = root.createElement(QStringLiteral("gco:CharacterString"));
    value.addText(QStringLiteral("a & b < c"));
    root.appendChild(value);
    value.setAttribute(QStringLiteral("xlink:href"), QStringLiteral("x\"y"));

    const XmlDocument reread = XmlDocument::parse(doc.toBytes("UTF-8", false));
    const xmlNodePtr node = reread.root().firstChild().node();
    EXPECT_STREQ(reinterpret_cast<const char *>(node->ns->href), "http://www.isotc211.org/2005/gco");
    EXPECT_EQ(reread.root().firstChild().text(), QStringLiteral("a & b < c"));
    EXPECT_EQ(reread.root().firstChild().attribute(QStringLiteral("xlink:href")), QStringLiteral("x\"y"));
    EXPECT_STREQ(reinterpret_cast<const char *>(reread.root().node()->ns->href), "http://www.isotc211.org/2005/gmd");
}

TEST(XmlDocumentTest, UndeclaredPrefixIsRefused)
{
    XmlDocument doc;
    XmlElement root = doc.createRoot(QStringLiteral("MD_Metadata"), kNamespaces);
    EXPECT_THROW(root.createElement(QStringLiteral("gml:TimePeriod")), RuntimeError);
}

TEST(XmlDocumentTest, IsoLatin1OutputWritesOtherCharactersAsReferences)
{
    XmlDocument doc;
    XmlElement root = doc.createRoot(QStringLiteral("MD_Metadata"), kNamespaces);
    root.addText(QStringLiteral("Lleida \u20AC à"));
    const QByteArray bytes = doc.toBytes();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    EXPECT_TRUE(bytes.contains("Lleida &#8364; \xe0"));
}

TEST(XmlDocumentTest, ParseErrorTellsReasonLineAndSource)
{
    try {
        XmlDocument::parse("<a>\n<b>text</c>\n</a>");
        FAIL();
    } catch (const RuntimeError &e) {
        EXPECT_TRUE(e.description().contains(QLatin1String("line 2"))) << e.what();
        EXPECT_TRUE(e.description().contains(QLatin1String("<b>text</c>"))) << e.what();
    }
    // A file cut short fails past its last line: the line, and no empty quotation.
    try {
        XmlDocument::parse("<a><b>text</b>\n");
        FAIL();
    } catch (const RuntimeError &e) {
        EXPECT_TRUE(e.description().endsWith(QLatin1String(" (line 2)"))) << e.what();
    }
}

} // namespace
