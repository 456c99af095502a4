/*
 * Checks that documents built through XmlDocument and XmlElement serialise and parse back
 * unchanged, and that bad input is refused with a usable message. The building tests start with
 * createRoot, because elements are created from an existing element and stay outside the tree
 * until appendChild. The parsing tests feed literal bytes to XmlDocument::parse and inspect the
 * RuntimeError it throws. The tests share only the constant namespace list, so they can run in any
 * order.
 */
#include "platform/XmlDocument.h"

#include "platform/RuntimeError.h"

#include <gtest/gtest.h>

using namespace kelmo::platform;

namespace {

// Prefix and URI pairs handed to createRoot. The empty prefix makes its URI the default namespace,
// so an unprefixed name such as MD_Metadata resolves to gmd.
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
    // Set after appendChild on purpose: the wrapper must still refer to the node that is now in
    // the tree.
    value.setAttribute(QStringLiteral("xlink:href"), QStringLiteral("x\"y"));

    const XmlDocument reread = XmlDocument::parse(doc.toBytes("UTF-8", false));
    // The raw libxml2 node is needed to compare the namespace URI; the prefix alone would not
    // prove that it was bound to the right one.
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

// Run under the sanitizers, this catches a leak or a use after free.
TEST(XmlDocumentTest, ElementsNeverAttachedAreFreedWithTheDocument)
{
    XmlDocument doc;
    XmlElement root = doc.createRoot(QStringLiteral("MD_Metadata"), kNamespaces);
    // A writer stopped half-way: its element, with a child, a text and an attribute, is never
    // attached.
    const auto writer = [&root] {
        XmlElement section = root.createElement(QStringLiteral("identificationInfo"));
        XmlElement value = section.createElement(QStringLiteral("gco:CharacterString"));
        // U+0001 is not a legal XML 1.0 character, so it is dropped and counted. This is the
        // single character droppedCharacters reports further down.
        value.addText(QStringLiteral("half written\u0001"));
        value.setAttribute(QStringLiteral("id"), QStringLiteral("id1"));
        // The value now belongs to section, which itself stays detached, so freeing section must
        // free the value once and not a second time on its own.
        section.appendChild(value);
        throw RuntimeError(1, QStringLiteral("test"), QStringLiteral("stopped"));
    };
    EXPECT_THROW(writer(), RuntimeError);
    root.appendChild(root.createElement(QStringLiteral("contact")));
    root.createElement(QStringLiteral("leftOut"));

    // The move has to carry the detached elements and the dropped character count along with the
    // tree, since everything below works on the new object.
    XmlDocument moved = std::move(doc);
    EXPECT_EQ(moved.droppedCharacters(), 1);
    EXPECT_EQ(moved.toBytes("UTF-8", false).count("<"), 4); // the declaration, the root open and closed, contact
    // A root made again frees the old tree with what was attached to it.
    XmlElement again = moved.createRoot(QStringLiteral("MD_Metadata"), kNamespaces);
    // Left detached until the test ends, so the destructor also has a loose element to free after
    // the root was replaced.
    again.createElement(QStringLiteral("leftOut"));
}

TEST(XmlDocumentTest, IsoLatin1OutputWritesOtherCharactersAsReferences)
{
    XmlDocument doc;
    XmlElement root = doc.createRoot(QStringLiteral("MD_Metadata"), kNamespaces);
    root.addText(QStringLiteral("Lleida \u20AC à"));
    const QByteArray bytes = doc.toBytes();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    // The euro sign, U+20AC, has no place in ISO-8859-1 and becomes its decimal reference, 8364.
    // The accented letter does, and is written as the single byte E0.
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

TEST(XmlDocumentTest, ParseErrorQuotesAtMostTheFirst200CharactersOfTheLine)
{
    struct Case {
        const char *what;
        QByteArray line; // the second line, where the error is
        QString quoted;
    };
    // After the three bytes of <b>, a cut at 200 bytes would leave 197 bytes of accents, splitting
    // the 99th letter. Counting characters keeps 197 whole letters.
    const QByteArray accents = QString(300, QChar(0xE0)).toUtf8(); // two bytes each
    // The limit falls between the second and third cases: 3 + 193 + 4 characters make exactly 200
    // and stay whole, while the longer line keeps 3 + 197 and gains an ellipsis. The first case
    // also shows that leading spaces are left out.
    const Case cases[] = {
        {"short line, quoted whole", "  <b>text</c>", QStringLiteral("<b>text</c>")},
        {"200 characters, quoted whole", "<b>" + QByteArray(193, 'x') + "</c>",
            QStringLiteral("<b>") + QString(193, QLatin1Char('x')) + QStringLiteral("</c>")},
        {"a long line, cut", "<b>" + QByteArray(100000, 'x') + "</c>",
            QStringLiteral("<b>") + QString(197, QLatin1Char('x')) + QStringLiteral("\u2026")},
        {"cut between characters, never inside one", "<b>" + accents + "</c>",
            QStringLiteral("<b>") + QString(197, QChar(0xE0)) + QStringLiteral("\u2026")},
    };
    for (const Case &c : cases) {
        try {
            XmlDocument::parse("<a>\n" + c.line + "\n</a>");
            // Unlike FAIL, this does not return from the test, so the remaining cases still run.
            ADD_FAILURE() << c.what;
        } catch (const RuntimeError &e) {
            EXPECT_TRUE(e.description().endsWith(QStringLiteral("(line 2: %1)").arg(c.quoted)))
                << c.what << ": " << e.description().left(400).toStdString();
        }
    }
    // The line is found after lines longer than any piece the file is read in.
    try {
        XmlDocument::parse("<a>" + QByteArray(200000, 'x') + "\n" + QByteArray(100000, 'y') + "\n<b>text</c>\n</a>");
        ADD_FAILURE();
    } catch (const RuntimeError &e) {
        EXPECT_TRUE(e.description().endsWith(QLatin1String("(line 3: <b>text</c>)"))) << e.what();
    }
}

TEST(XmlDocumentTest, DocumentsThatDeclareEntitiesAreRefused)
{
    // The declaration itself is what gets refused, so one case never refers to its entity and
    // another declares only a parameter entity.
    const struct {
        const char *what;
        QByteArray xml;
    } refused[] = {
        {"internal entity", "<!DOCTYPE a [<!ENTITY e \"text\">]><a>&e;&e;</a>"},
        {"declared but not used", "<!DOCTYPE a [<!ENTITY e \"text\">]><a/>"},
        {"nested entities", "<!DOCTYPE a [<!ENTITY e \"ee\"><!ENTITY f \"&e;&e;&e;\">]><a t=\"&f;\">&f;</a>"},
        {"external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><a>&e;</a>"},
        {"parameter entity", "<!DOCTYPE a [<!ENTITY % p \"\">]><a/>"},
    };
    for (const auto &c : refused) {
        try {
            XmlDocument::parse(c.xml);
            ADD_FAILURE() << c.what;
        } catch (const RuntimeError &e) {
            EXPECT_TRUE(e.description().contains(QLatin1String("declares entities"))) << c.what;
            EXPECT_EQ(e.number(), ErrorNumber::XmlEntitiesRefused) << c.what;
        }
    }
    // A document type that names a DTD elsewhere, as many records do, is read; the DTD is not.
    const XmlDocument named
        = XmlDocument::parse("<!DOCTYPE a SYSTEM \"http://example.org/a.dtd\"><a>&amp;&#233;</a>");
    // The predefined &amp; and the numeric reference 233, which is E9 in hexadecimal, need no
    // declaration and so still resolve.
    EXPECT_EQ(named.root().text(), QStringLiteral("&\u00E9"));
}

} // namespace
