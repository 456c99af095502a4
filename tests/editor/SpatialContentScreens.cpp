// Pictures of the spatial-representation and content tabs filled from a record: a grid, a vector
// representation with counts, a coverage description and a feature catalogue with nested
// attributes in an edit mode. The pictures are kept when KELMO_SCREENS names a folder; run under a display:
// KELMO_SCREENS=/tmp/screens QT_QPA_PLATFORM=xcb xvfb-run editor_tests --gtest_filter='SpatialContentScreens.*'
#include "EditorFixture.h"
#include "editor/binding/Content.h"
#include "editor/binding/EditorView.h"
#include "editor/binding/FeatureTree.h"
#include "editor/fields/CheckList.h"
#include "model/content/MD_ContentInformationC.h"
#include "model/quality/MD_SpatialRepresentationC.h"

#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// Adds picture taking to the editor fixture. With no folder set, each picture is still grabbed and
// checked, so the tabs are drawn in a plain test run too.
class SpatialContentScreens : public EditorTest {
protected:
    void save(const QString &name)
    {
        // Lets queued layout and paint events run first, so the grab shows the state the test has
        // just set.
        QCoreApplication::processEvents();
        // The grab covers the whole main window, which is why its size matters to the pictures.
        const QPixmap picture = MDI_Main::current()->grab();
        EXPECT_FALSE(picture.isNull()) << name.toStdString();
        if (!m_screens.isEmpty())
            picture.save(QDir(m_screens).filePath(name + QStringLiteral(".png")));
    }

    // An unset variable reads as an empty string, and that turns saving off.
    QString m_screens = qEnvironmentVariable("KELMO_SCREENS");
};

TEST_F(SpatialContentScreens, FilledTabs)
{
    // QPixmap::save does not create folders, so the path is made once before the first picture.
    if (!m_screens.isEmpty())
        QDir().mkpath(m_screens);
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    MDI_Main::current()->resize(1280, 860);
    const GlobalsPtr &globals = editor->context().globals();
    // A reference to the record the editor holds: changing it does not redraw a tab, hence the
    // forced reloads below.
    md_metadata &record = *editor->context().dataset;

    auto grid = std::make_shared<MD_GridSpatialRepresentation>();
    grid->Inicialitzar(globals);
    grid->numberOfDimensions = 2;
    grid->cellGeometry = globals->cellGeometryCode->getbyId(2);
    grid->transformationParameterAvailability = 1;
    // Two axes, to agree with the numberOfDimensions of 2 set above.
    for (int name : {1, 2}) {
        auto dimension = std::make_shared<MD_Dimension>();
        dimension->dimensionName = globals->dimensionNameTypeCode->getbyId(name);
        grid->axisDimensionProperties->Add(dimension);
    }
    auto vector = std::make_shared<MD_VectorSpatialRepresentation>();
    vector->Inicialitzar(globals);
    vector->topologyLevel = globals->topologyLevelCode->getbyId(3);
    // Pairs of type id and count: type 2 occurs 1250 times, type 5 occurs 84 times.
    for (const auto &[type, count] : {std::pair {2, 1250}, std::pair {5, 84}}) {
        auto entry = std::make_shared<MD_GeometricObjects>();
        entry->geometricObjectType = globals->geometricObjectTypeCode->getbyId(type);
        entry->geometricObjectCount = count;
        vector->geometricObjects->Add(entry);
    }
    auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
    // Both kinds are cast to the base pointer because the elements of the braced list must share
    // one type.
    for (const auto &[name, kind] :
        {std::pair {QStringLiteral("3-grid"), std::shared_ptr<SpatialRepresentationKind>(grid)},
            std::pair {QStringLiteral("3-vector"), std::shared_ptr<SpatialRepresentationKind>(vector)}}) {
        record.spatialRepresentationInfo->RemoveAll();
        auto representation = std::make_shared<MD_SpatialRepresentation>();
        record.spatialRepresentationInfo->Add(representation);
        representation->subClasse = kind;
        // Marking the tab stale asks for a reload on the next visit. QTabWidget signals only a
        // change of index, and in the second round tab 3 is already current, so the detour over
        // tab 0 is needed.
        editor->estatTabs[3] = frm_MD_Metadata::Stale;
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(3);
        // Rows count from 0, so row 1 is type id 2 and the count box shows 1250.
        if (kind == vector)
            binding::need<fields::CheckList>(*editor, QStringLiteral("checkedList_SR_GeometricObjects"))
                .setHighlighted(1);
        save(name);
    }

    auto coverage = std::make_shared<MD_CoverageDescription>();
    coverage->Inicialitzar(globals);
    coverage->attributeDescription->setTXT(QStringLiteral("Reflectància a la superfície, en tant per u."));
    coverage->contentType = globals->coverageContentTypeCode->getbyId(1);
    coverage->illuminationElevationAngle = 41.5;
    coverage->illuminationAzimuthAngle = 152.25;
    coverage->cloudCoverPercentage = 0;
    coverage->imageQualityCode = QStringLiteral("A");
    coverage->processingLevelCode = QStringLiteral("L1C");
    coverage->compressionGenerationQuantity = 1;
    coverage->radiometricCalibrationDataAvailability = 1;
    auto catalogue = std::make_shared<MD_FeatureCatalogueDescription>();
    catalogue->Inicialitzar(globals);
    // Builds an attribute without attaching it; the caller decides whether it goes under a feature
    // type or under another attribute.
    const auto attribute = [&](const QString &name, const QString &valueType) {
        auto a = std::make_shared<Feature_Attribute>();
        a->Inicialitzar(globals);
        a->setMemberName(name);
        a->setValueType(valueType);
        a->setDefinition(QStringLiteral("Definició de ") + name);
        return a;
    };
    auto roads = std::make_shared<Feature_Type>();
    roads->setTypeName(QStringLiteral("Carreteres"));
    roads->setDefinition(QStringLiteral("Vies per a vehicles"));
    catalogue->featureTypes->Add(roads);
    roads->getFeatureAttributes()->Add(attribute(QStringLiteral("amplada"), QStringLiteral("Real")));
    // Kept in a variable because it receives two nested attributes, giving the tree a third level:
    // Carreteres, paviment, then material and estat.
    auto surface = attribute(QStringLiteral("paviment"), QStringLiteral("Text"));
    roads->getFeatureAttributes()->Add(surface);
    surface->getCharacterizedby()->Add(attribute(QStringLiteral("material"), QStringLiteral("Text")));
    surface->getCharacterizedby()->Add(attribute(QStringLiteral("estat"), QStringLiteral("Integer")));
    // A type with neither definition nor attributes, so the tree also has a top-level node without
    // children.
    auto rivers = std::make_shared<Feature_Type>();
    rivers->setTypeName(QStringLiteral("Rius"));
    catalogue->featureTypes->Add(rivers);
    for (const auto &[name, description] :
        {std::pair {QStringLiteral("5-coverage"), std::shared_ptr<ContentDescription>(coverage)},
            std::pair {QStringLiteral("5-catalogue"), std::shared_ptr<ContentDescription>(catalogue)}}) {
        record.contentInfo->RemoveAll();
        auto content = std::make_shared<MD_ContentInformation>();
        record.contentInfo->Add(content);
        content->subClasse = description;
        // Tab 5 is reloaded by the same stale mark and detour as tab 3.
        editor->estatTabs[5] = frm_MD_Metadata::Stale;
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(5);
        save(name);
        if (description == coverage) {
            // The image description beside the attribute description, the editor maximised too.
            MDI_Main::current()->showMaximized();
            editor->showMaximized();
            save(name + QStringLiteral("-max"));
            editor->showNormal();
            MDI_Main::current()->showNormal();
            // The catalogue's picture comes in the next round and must have the same size as the
            // others.
            MDI_Main::current()->resize(1280, 860);
        }
    }
    // This relies on the catalogue being the last pair of the loop: its features are what the tree
    // holds now.
    auto *tree = editor->control<QTreeWidget>(QStringLiteral("treeFeatures"));
    // The recursive match is needed because paviment lies below Carreteres, not at the top level.
    const auto surfaceNode = tree->findItems(QStringLiteral("paviment"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(surfaceNode.isEmpty());
    // No mouse click takes place, so the clicked node and the current item are set by hand. The
    // buttons are refreshed after that, because click() does nothing on a disabled button.
    Funcions_Features::setClickedFeatureNode(*editor, surfaceNode.first());
    tree->setCurrentItem(surfaceNode.first());
    featuresButtons_refreshState(*editor);
    // Brings up the edit mode that the last picture shows.
    editor->control<QPushButton>(QStringLiteral("b_features(2)"))->click();
    save(QStringLiteral("5-catalogue-editing"));
    editor->control<QPushButton>(QStringLiteral("b_features(1)"))->click();
}

} // namespace
