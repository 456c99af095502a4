/*
 * Checks the XML document that a metaset record exports: its prolog, the namespaces and children
 * of its root, the text of its identifier and the ids of its elements. The tests set the shared
 * export state first (comment, languages, id counter), call getXMLDocument() and then walk the
 * result. The helpers go down to libxml2 nodes where the wrapper's view of elements is not enough.
 */
#include "ExportFixture.h"
#include "model/record/ExportSettings.h"

#include <QSet>
#include <libxml/tree.h>

namespace kelmo::test {

namespace {

class DocumentTest : public ExportTest { };

QStringList childNames(const platform::XmlElement &element)
{
    QStringList names;
    for (const platform::XmlElement &child : element.children())
        names << child.name();
    return names;
}

// The nodes before the root, as "comment:<text>" or "pi:<target> <data>".
QStringList prolog(const platform::XmlDocument &document)
{
    QStringList nodes;
    // libxml2 does not keep the XML declaration as a node, so the list starts with the first
    // comment. The walk ends at the root element.
    for (xmlNodePtr node = document.doc()->children; node && node->type != XML_ELEMENT_NODE; node = node->next) {
        const QString content = QString::fromUtf8(reinterpret_cast<const char *>(node->content));
        if (node->type == XML_COMMENT_NODE)
            nodes << QStringLiteral("comment:") + content;
        else
            nodes << QStringLiteral("pi:") + QString::fromUtf8(reinterpret_cast<const char *>(node->name))
                    + QLatin1Char(' ') + content;
    }
    return nodes;
}

// Walks a node, its later siblings and their descendants in document order, with an element's id
// ahead of those inside it. The test on ids relies on that order.
void collectIds(xmlNodePtr node, QStringList &ids)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
            // libxml2 keeps the prefix apart from the attribute's name, so a prefixed id such as
            // gml:id is collected too.
            if (xmlStrEqual(attr->name, reinterpret_cast<const xmlChar *>("id")))
                ids << QString::fromUtf8(reinterpret_cast<const char *>(attr->children->content));
        }
        collectIds(node->children, ids);
    }
}

TEST_F(DocumentTest, EmptyRecordHasTheWholePrologAndOnlyTheChildrenAlwaysWritten)
{
    comentariXML() = QStringLiteral("Institut");
    md_metadata record;
    record.Inicialitzar(m_globals);
    record.fileIdentifier = 100007;
    // The two languages differ on purpose: the language element must show the export language, es,
    // and not the metaset's own.
    m_globals->idiomaDelMetaset = language(QStringLiteral("ca"))->Clone();
    m_globals->idiomaExportacio = language(QStringLiteral("es"));

    const platform::XmlDocument document
        = record.getXMLDocument(QStringLiteral("l'estil.xsl"), QString(), QStringLiteral("ISO-8859-1"));
    const QByteArray bytes = document.toBytes();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- Kelmo Ver. "));
    // The prolog is read from the bytes parsed again, so the test sees what a reader of the saved
    // file would see.
    const QStringList nodes = prolog(platform::XmlDocument::parse(bytes));
    ASSERT_EQ(nodes.size(), 3);
    EXPECT_EQ(nodes[0],
        QStringLiteral("comment: Kelmo Ver. %1.%2.%3 Institut")
            .arg(KELMO_VERSION_MAJOR)
            .arg(KELMO_VERSION_MINOR)
            .arg(KELMO_VERSION_PATCH));
    EXPECT_TRUE(nodes[1].startsWith(QLatin1String("comment: Date: "))) << nodes[1].toStdString();
    // The href stands in double quotes, so the apostrophe of the file name can stay as it is.
    EXPECT_EQ(nodes[2], QStringLiteral("pi:xml-stylesheet type='text/xsl' href=\"l'estil.xsl\""));

    const platform::XmlElement root = document.root();
    EXPECT_STREQ(reinterpret_cast<const char *>(root.node()->ns->href), iso19139::Gmd);
    QStringList declared;
    for (xmlNsPtr ns = root.node()->nsDef; ns; ns = ns->next)
        declared << (ns->prefix ? QString::fromUtf8(reinterpret_cast<const char *>(ns->prefix)) : QString());
    // The order counts, and the empty text is the default namespace.
    EXPECT_EQ(declared, (QStringList {QString(), "xsi", "gco", "gml", "gmd", "xlink", "gts"}));
    // Two pairs, each a namespace followed by the place of its schema.
    EXPECT_EQ(root.attribute(QStringLiteral("xsi:schemaLocation")).split(QLatin1Char(' ')).size(), 4);
    EXPECT_EQ(root.attribute(QStringLiteral("id")), QStringLiteral("ID0001"));
    EXPECT_EQ(childNames(root), (QStringList {"fileIdentifier", "language", "contact", "identificationInfo"}));
    EXPECT_EQ(root.firstChild().text().trimmed(), QStringLiteral("100007"));
    EXPECT_EQ(root.firstChild(QStringLiteral("language")).text().trimmed(), QStringLiteral("es"));
    EXPECT_TRUE(root.firstChild(QStringLiteral("identificationInfo")).children().isEmpty());

    comentariXML().clear();
    // Without a stylesheet the processing instruction disappears and two comments remain. The
    // first ends with the space that would come before the installation's comment.
    const QStringList plain = prolog(record.getXMLDocument(QString(), QStringLiteral("100007_ca"), {}));
    ASSERT_EQ(plain.size(), 2);
    EXPECT_TRUE(plain[0].endsWith(QLatin1Char(' ')));
}

TEST_F(DocumentTest, FileIdentifierTextFollowsTheInstallationGuid)
{
    auto record = newRecord();
    record->fileIdentifier = 100003;
    const platform::XmlDocument document = record->getXMLDocument({}, QStringLiteral("100003_full2_ca"), {});
    // A name passed in takes the place of the bare number, after the GUID and an underscore; the
    // empty record above, exported without a name, shows just 100007.
    EXPECT_EQ(document.root().firstChild().text().trimmed(), kGuid + QStringLiteral("_100003_full2_ca"));
}

TEST_F(DocumentTest, IdsNeverRepeatPastTheFourDigitOnes)
{
    auto record = newRecord();
    record->identificationInfo->Add(std::make_shared<MD_Identification>());
    m_globals->resetXMLId();
    // Draws 9998 ids, so the document begins at 9999 and crosses from four digits to five at its
    // second id.
    for (int i = 1; i < 9999; ++i)
        m_globals->getXMLId();
    const platform::XmlDocument document = record->getXMLDocument({}, {}, {});
    QStringList ids;
    collectIds(document.root().node(), ids);
    EXPECT_EQ(ids.mid(0, 3), (QStringList {"ID9999", "ID10000", "ID10001"}));
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
}

} // namespace

} // namespace kelmo::test
