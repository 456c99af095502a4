/*
 * Checks the navigation tree's text in each of its four languages and the parser that turns it
 * into a document. The parameterised tests run once for each row of kTrees, while the others
 * compare the languages with one another or look at single nodes. parsedNodes parses a text and
 * flattens it in document order, so two trees can be compared position by position; shape leaves
 * out the translated names, so only the common structure counts. The last test covers the failure
 * report and the state of the document after it.
 */
#include "editor/NavigationTree.h"

#include "core/ConstantsControls.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

using namespace kelmo;
using platform::XmlDocument;
using platform::XmlElement;

namespace {

// What differs from one language to the next; the numbers that hold for all four stand in the
// tests themselves.
struct TreeCase {
    const char *name;
    TreeLanguage language;
    // Counted as QString::size() counts, in UTF-16 code units, whatever encoding the declaration
    // names.
    int length;
    const char *root;
    const char *encoding;
    // An XML name cannot hold an apostrophe, so a hyphen takes its place, as in "l-arxiu". This is
    // the number of nodes with such a name.
    int hyphenatedNames;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// TreeCase; without it a failure would print the struct's bytes.
void PrintTo(const TreeCase &value, std::ostream *out)
{
    *out << value.name;
}

const TreeCase kTrees[] = {
    {"Catalan", TreeLanguage::Catalan, 7106, "Metadades", "UTF-16", 21},
    {"Spanish", TreeLanguage::Spanish, 7265, "Metadatos", "UTF-16", 0},
    {"Italian", TreeLanguage::Italian, 7039, "Metadati", "UTF-16", 13},
    {"English", TreeLanguage::English, 6693, "Metadata", "ISO-8859-1", 0},
};

// Every element below the root, in document order.
void collect(const XmlElement &parent, QList<XmlElement> &nodes)
{
    // A node goes in before its children, so equal positions in two lists mean equal places in the
    // trees.
    for (const XmlElement &child : parent.children()) {
        nodes.append(child);
        collect(child, nodes);
    }
}

// The node as the four texts share it: id, attributes and the ids on the way up from it.
QString shape(const XmlElement &node)
{
    QString text = node.attribute(QStringLiteral("id")) + QLatin1Char('|') + node.attribute(QStringLiteral("img"))
        + QLatin1Char('|') + node.attribute(QStringLiteral("tabId")) + QLatin1Char('|')
        + node.attribute(QStringLiteral("isRadio")) + QLatin1Char('|') + node.attribute(QStringLiteral("isField"));
    // The root has no id, so the climb ends below it: a section directly under the root gets no
    // '<' part at all.
    for (XmlElement up = node.parent(); !up.isNull() && up.hasAttribute(QStringLiteral("id")); up = up.parent())
        text += QLatin1Char('<') + up.attribute(QStringLiteral("id"));
    return text;
}

QList<XmlElement> parsedNodes(TreeLanguage language, XmlDocument &document)
{
    const auto failure = parseNavigationTree(navigationTreeText(language), document);
    EXPECT_FALSE(failure.has_value()) << (failure ? failure->reason.toStdString() : std::string());
    QList<XmlElement> nodes;
    // After a failed parse there is no root and the list stays empty, so a caller's check of its
    // size fails too.
    if (!document.root().isNull())
        collect(document.root(), nodes);
    return nodes;
}

class NavigationTreeText : public ::testing::TestWithParam<TreeCase> { };

TEST_P(NavigationTreeText, HasItsLengthRootAndEncodingOnOneLine)
{
    const TreeCase &tree = GetParam();
    const QString text = navigationTreeText(tree.language);
    EXPECT_EQ(text.size(), tree.length);
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    // The closing "><" also demands that the first node follows the root's tag with nothing in
    // between.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?><%2 img=\"img_mon\"><")
                                    .arg(QLatin1String(tree.encoding), QLatin1String(tree.root))));
    EXPECT_FALSE(text.contains(QStringLiteral("> <")));
}

TEST_P(NavigationTreeText, ParsesIntoTheSectionsOptionsAndFields)
{
    const TreeCase &tree = GetParam();
    XmlDocument document;
    const QList<XmlElement> nodes = parsedNodes(tree.language, document);
    ASSERT_EQ(nodes.size(), 108);
    EXPECT_EQ(document.root().name(), QLatin1String(tree.root));

    int sections = 0, options = 0, fields = 0, empty = 0, hyphenated = 0;
    QSet<QString> ids;
    for (const XmlElement &node : nodes) {
        const QString img = node.attribute(QStringLiteral("img"));
        const bool isTab = node.hasAttribute(QStringLiteral("tabId"));
        const bool isRadio = node.hasAttribute(QStringLiteral("isRadio"));
        const bool isField = node.hasAttribute(QStringLiteral("isField"));
        // Each node carries exactly one of the three marks, which is why the counts below add up
        // to the whole: 17 + 8 + 83 = 108.
        EXPECT_EQ(int(isTab) + int(isRadio) + int(isField), 1) << node.name().toStdString();
        // A true condition adds 1. The image is part of it, so a node with the wrong image lowers
        // the count instead of passing unseen.
        sections += isTab && img == QLatin1String("img_tab");
        options += isRadio && img == QLatin1String("img_rb") && node.attribute(QStringLiteral("isRadio")) == "true";
        fields += isField && img == QLatin1String("img_ok") && node.attribute(QStringLiteral("isField")) == "true";
        empty += node.children().isEmpty();
        hyphenated += node.name().contains(QLatin1Char('-'));
        if (isField) {
            EXPECT_TRUE(node.children().isEmpty()) << node.name().toStdString();
        }
        ids.insert(node.attribute(QStringLiteral("id")));
    }
    EXPECT_EQ(sections, 17);
    EXPECT_EQ(options, 8);
    EXPECT_EQ(fields, 83);
    // The 83 fields have no children, so 4 of the 87 empty nodes are sections or options.
    EXPECT_EQ(empty, 87);
    // As many different ids as nodes: none is used twice.
    EXPECT_EQ(ids.size(), 108);
    EXPECT_EQ(hyphenated, tree.hyphenatedNames);
}

INSTANTIATE_TEST_SUITE_P(Languages, NavigationTreeText, ::testing::ValuesIn(kTrees),
    [](const ::testing::TestParamInfo<TreeCase> &info) { return std::string(info.param.name); });

TEST(NavigationTree, TheFourTextsHoldTheSameNodesAsTheFieldConstants)
{
    XmlDocument english;
    const QList<XmlElement> reference = parsedNodes(TreeLanguage::English, english);
    for (TreeLanguage language : {TreeLanguage::Catalan, TreeLanguage::Spanish, TreeLanguage::Italian}) {
        XmlDocument document;
        const QList<XmlElement> nodes = parsedNodes(language, document);
        // Stops the test on unequal sizes, as the loop uses one index for both lists.
        ASSERT_EQ(nodes.size(), reference.size());
        for (qsizetype i = 0; i < nodes.size(); ++i)
            EXPECT_EQ(shape(nodes[i]), shape(reference[i]));
    }

    // Every identifier of the editor's fields names one node.
    const ConstantsControls cc;
    const QSet<QString> constants {cc.CT_MET, cc.CT_MET_HIERARCHY, cc.CT_IDENT_CREDIT, cc.CT_QUALITY_FONT_CITATION,
        cc.CT_SPATIAL_REPRESENTATION_GRID_AXIS_PROPERTIES, cc.CT_REFERENCE_SYSTEM, cc.CT_CONTENT_FEATURE_CATALOG,
        cc.CT_DISTRIBUTION_FILEDECOMPRESIONTECHNIQUE, cc.CT_FULLS};
    QSet<QString> ids;
    for (const XmlElement &node : reference)
        ids.insert(node.attribute(QStringLiteral("id")));
    // Asks whether the ids include the whole set of constants; further ids in the tree do no harm.
    EXPECT_TRUE(ids.contains(constants));
}

TEST(NavigationTree, SectionsNumberThePagesOfTheirTabControl)
{
    XmlDocument document;
    parsedNodes(TreeLanguage::Catalan, document);
    // Joins the tab numbers of the direct children in document order, passing over options and
    // fields. Comparing the joined text checks numbers, order and gaps at once.
    const auto tabIds = [](const XmlElement &parent) {
        QStringList result;
        for (const XmlElement &child : parent.children()) {
            if (child.hasAttribute(QStringLiteral("tabId")))
                result << child.attribute(QStringLiteral("tabId"));
        }
        return result.join(QLatin1Char(','));
    };
    const XmlElement root = document.root();
    EXPECT_EQ(tabIds(root), QStringLiteral("0,1,2,3,4,5,6,7"));
    const QList<XmlElement> top = root.children();
    EXPECT_EQ(top[0].attribute(QStringLiteral("id")), QStringLiteral("i1000"));
    // The numbers start again at 0 below each section, since they count pages within the parent's
    // own tab control.
    EXPECT_EQ(tabIds(top[0]), QStringLiteral("0,1,2"));
    EXPECT_EQ(top[1].attribute(QStringLiteral("id")), QStringLiteral("i2000"));
    EXPECT_EQ(tabIds(top[1]), QStringLiteral("0,1,2,3,4,5"));
    // The deepest field: root, metadata entity, its constraints, the legal option, access.
    EXPECT_EQ(top[0]
                  .firstChild(QStringLiteral("Restriccions_de_les_metadades"))
                  .firstChild(QStringLiteral("Restriccions_legals"))
                  .firstChild()
                  .attribute(QStringLiteral("id")),
        QStringLiteral("i1151"));
}

TEST(NavigationTree, NamesKeepTheirAccentsAndApostropheMarks)
{
    // Looks a node up by its id, which is the same in the four languages. An unknown id gives an
    // empty string, which matches none of the expected names.
    const auto byId = [](TreeLanguage language, const char *id) {
        XmlDocument document;
        for (const XmlElement &node : parsedNodes(language, document)) {
            if (node.attribute(QStringLiteral("id")) == QLatin1String(id))
                return node.name();
        }
        return QString();
    };
    EXPECT_EQ(byId(TreeLanguage::Spanish, "i7014"), QStringLiteral("Técnica_de_descompresión_del_archivo"));
    EXPECT_EQ(byId(TreeLanguage::Spanish, "i1001"), QStringLiteral("Nivel_jerárquico"));
    EXPECT_EQ(byId(TreeLanguage::Catalan, "i7014"), QStringLiteral("Tècnica_de_descompressió_de_l-arxiu"));
}

TEST(NavigationTree, AFaultyTextGivesTheParserReasonLineAndSourceAndAnEmptyDocument)
{
    XmlDocument document;
    // Fills the document first, so that the empty root at the end shows that a failed parse clears
    // what was there.
    ASSERT_FALSE(parseNavigationTree(navigationTreeText(TreeLanguage::English), document));
    ASSERT_FALSE(document.root().isNull());

    const QString broken = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<Metadata img=\"img_mon\">\n"
                                          "<Metadada id=\"i1000\" img=\"img_tab\" tabId=\"0\">\n</Metadata>");
    const auto failure = parseNavigationTree(broken, document);
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->reason.isEmpty());
    EXPECT_EQ(failure->line, 4);
    EXPECT_EQ(failure->sourceText, QStringLiteral("</Metadata>"));
    EXPECT_TRUE(document.root().isNull());
}

} // namespace
