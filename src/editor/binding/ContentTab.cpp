/*
 * Carries the record's first content description to the controls of tab 5 and back. Loading gives
 * the content entry two candidates, coverageDesc_temp and featureCatalogueDesc_temp: the one of
 * the kind the record already holds is the record's own object, the other is new. ContentUpdate
 * makes the candidate of the checked option button the entry's subClasse, so it needs a load to
 * have set both first. The coverage side is read from its controls only at that update, while the
 * catalogue's types go to the feature tree at load.
 */
#include "Content.h"
#include "EditorView.h"
#include "FeatureTree.h"
#include "Loader.h"
#include "core/RvLog.h"
#include "editor/fields/Fillers.h"
#include "editor/fields/Numbers.h"
#include "editor/frm_MD_Metadata.h"
#include "model/content/MD_ContentInformationC.h"
#include "platform/widgets/PlainTextKept.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>

namespace kelmo {

namespace {

using binding::need;

const isoCodeListElement &language(frm_MD_Metadata &editor)
{
    return *editor.context().globals()->idiomaDelMetaset;
}

// Items count from 1, so Item(1) is also the entry just appended when the collection was empty.
// Load and update both come through here and so reach the same entry, which is how the candidates
// set by the one are found by the other.
MD_ContentInformation &firstContent(frm_MD_Metadata &editor)
{
    MD_ContentInformationC &all = *editor.context().dataset->contentInfo;
    if (all.Count() == 0)
        all.Add(std::make_shared<MD_ContentInformation>());
    return *all.Item(1);
}

// The new object gets the editor's globals through Inicialitzar before it is handed out, so no new
// candidate reaches the content entry without that step.
CoverageDescriptionPtr newCoverage(frm_MD_Metadata &editor)
{
    auto coverage = std::make_shared<MD_CoverageDescription>();
    coverage->Inicialitzar(editor.context().globals());
    return coverage;
}

FeatureCatalogueDescriptionPtr newCatalogue(frm_MD_Metadata &editor)
{
    auto catalogue = std::make_shared<MD_FeatureCatalogueDescription>();
    catalogue->Inicialitzar(editor.context().globals());
    return catalogue;
}

// Boxes 0, 1, 3 and 5 hold numbers and go through the fields functions; 2 and 4 hold codes taken
// over as plain text. kNumberBoxes has to name the same four number boxes, or a refusal would
// outlast a change to the catalogue side.
QLineEdit &imageBox(frm_MD_Metadata &editor, int index)
{
    return need<QLineEdit>(editor, QStringLiteral("txt_Content_ImageDesc(%1)").arg(index));
}

QCheckBox &imageFlag(frm_MD_Metadata &editor, int index)
{
    return need<QCheckBox>(editor, QStringLiteral("chk_Content_ImageDesc(%1)").arg(index));
}

// The five flags in the order of chk_Content_ImageDesc(0) to (4).
std::array<qint16 *, 5> flagsOf(MD_CoverageDescription &coverage)
{
    // These point into the coverage, so one list serves both showing and writing, and it must not
    // outlive the coverage. The position is the check box index: entry 3, film distortion, belongs
    // to chk_Content_ImageDesc(3).
    return {&coverage.triangulationIndicator, &coverage.radiometricCalibrationDataAvailability,
        &coverage.cameraCalibrationInformationAvilability, &coverage.filmDistortionInformationAvailability,
        &coverage.lensDistortionInformationAvailability};
}

// The boxes that hold numbers, and what the model keeps of them.
const QString kNumberBoxes[] = {QStringLiteral("txt_Content_ImageDesc(0)"), QStringLiteral("txt_Content_ImageDesc(1)"),
    QStringLiteral("txt_Content_ImageDesc(3)"), QStringLiteral("txt_Content_ImageDesc(5)")};

// Runs twice when the record holds a coverage: LoadContent first fills both lists with nothing
// chosen, whatever the kind, and showCoverage then fills them again with the record's codes.
void fillCombos(frm_MD_Metadata &editor, const CodeElementPtr &contentType, const CodeElementPtr &imagingCondition)
{
    const GlobalsPtr &globals = editor.context().globals();
    Inicialitzadors::InicialitzaCombo(need<QComboBox>(editor, QStringLiteral("cb_Content_ContentType")),
        *globals->coverageContentTypeCode, contentType, true, language(editor));
    Inicialitzadors::InicialitzaCombo(need<QComboBox>(editor, QStringLiteral("cb_Content_ImageDesc_ImageCond")),
        *globals->imagingConditionCode, imagingCondition, true, language(editor));
}

void showCoverage(frm_MD_Metadata &editor, MD_CoverageDescription &coverage)
{
    platform::givePlainText(need<QPlainTextEdit>(editor, QStringLiteral("txt_Content_AttributeDescription")),
        coverage.attributeDescription->getTXT());
    fields::showNumber(imageBox(editor, 0), coverage.illuminationElevationAngle);
    fields::showNumber(imageBox(editor, 1), coverage.illuminationAzimuthAngle);
    imageBox(editor, 2).setText(coverage.imageQualityCode);
    fields::showNumber(imageBox(editor, 3), coverage.cloudCoverPercentage);
    imageBox(editor, 4).setText(coverage.processingLevelCode);
    fields::showNumber(imageBox(editor, 5), coverage.compressionGenerationQuantity);
    const auto flags = flagsOf(coverage);
    for (int index = 0; index < int(flags.size()); ++index)
        imageFlag(editor, index).setChecked(*flags[index] != 0);
    fillCombos(editor, coverage.contentType, coverage.imagingCondition);
}

// Never gives null: when the combo yields no element of the list, an empty element takes its
// place, so writeCoverage stores no null code.
CodeElementPtr chosenElement(frm_MD_Metadata &editor, const QString &comboName, const isoCodeList &list)
{
    const CodeElementPtr element
        = Inicialitzadors::elementOfCombo(need<QComboBox>(editor, comboName), list, language(editor));
    return element ? element : std::make_shared<isoCodeListElement>();
}

// Writes straight into the object it is given. After loading a coverage that object is the
// record's own description, so there is no copy to fall back on once this has started.
void writeCoverage(frm_MD_Metadata &editor, MD_CoverageDescription &coverage)
{
    const GlobalsPtr &globals = editor.context().globals();
    const ConstantsControls &cc = *globals->CC;
    binding::takeMemo(
        need<QPlainTextEdit>(editor, QStringLiteral("txt_Content_AttributeDescription")), *coverage.attributeDescription);
    // The image values have one field of their own in the navigation tree.
    fields::readReal(editor, imageBox(editor, 0), cc.CT_CONTENT_IMAGE_DESCRIPTION, coverage.illuminationElevationAngle);
    fields::readReal(editor, imageBox(editor, 1), cc.CT_CONTENT_IMAGE_DESCRIPTION, coverage.illuminationAzimuthAngle);
    coverage.imageQualityCode = imageBox(editor, 2).text();
    fields::readReal(editor, imageBox(editor, 3), cc.CT_CONTENT_IMAGE_DESCRIPTION, coverage.cloudCoverPercentage);
    coverage.processingLevelCode = imageBox(editor, 4).text();
    // The bounds are those of qint16, -32768 to 32767, so a typed 40000 lies outside them.
    fields::readInteger(editor, imageBox(editor, 5), cc.CT_CONTENT_IMAGE_DESCRIPTION,
        std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), coverage.compressionGenerationQuantity);
    coverage.imagingCondition
        = chosenElement(editor, QStringLiteral("cb_Content_ImageDesc_ImageCond"), *globals->imagingConditionCode);
    const auto flags = flagsOf(coverage);
    for (int index = 0; index < int(flags.size()); ++index)
        *flags[index] = imageFlag(editor, index).isChecked() ? 1 : 0;
    coverage.contentType
        = chosenElement(editor, QStringLiteral("cb_Content_ContentType"), *globals->coverageContentTypeCode);
}

// Serves the record's own catalogue as well as a new one. The buttons are refreshed after the tree
// is loaded because their state follows the clicked node, which the load may have replaced.
void emptyTree(frm_MD_Metadata &editor, Feature_TypeCollection &types)
{
    Funcions_Features::LoadTreeFeatures(editor, types);
    featuresButtons_refreshState(editor);
}

} // namespace

// Sets the option buttons together with the frames, so the side on view is the one ContentUpdate
// will keep. In Qt setChecked emits no clicked signal, so the click handler, which calls this
// function, is not started again from here.
void Funcions_Content::activaTipusContingut(int flag, frm_MD_Metadata &editor)
{
    const bool catalogue = flag != 0;
    need<QRadioButton>(editor, QStringLiteral("optBut_Dist_ContentType(0)")).setChecked(!catalogue);
    need<QRadioButton>(editor, QStringLiteral("optBut_Dist_ContentType(1)")).setChecked(catalogue);
    need(editor, QStringLiteral("frame_Cont_ContentType(0)")).setVisible(!catalogue);
    need(editor, QStringLiteral("frame_Cont_ContentType(1)")).setVisible(catalogue);
}

void Loader::LoadContent(frm_MD_Metadata &editor)
{
    MD_ContentInformation &content = firstContent(editor);
    fillCombos(editor, nullptr, nullptr);
    if (!content.subClasse) {
        // With no description yet, the catalogue side is offered. Both candidates are new, and
        // subClasse stays null until ContentUpdate picks one.
        Funcions_Content::activaTipusContingut(1, editor);
        content.coverageDesc_temp = newCoverage(editor);
        content.featureCatalogueDesc_temp = newCatalogue(editor);
        emptyTree(editor, *content.featureCatalogueDesc_temp->featureTypes);
    } else if (auto coverage = std::dynamic_pointer_cast<MD_CoverageDescription>(content.subClasse)) {
        // The record's own coverage becomes the candidate, so what the tab does not show of it is
        // kept through an update.
        content.coverageDesc_temp = coverage;
        content.featureCatalogueDesc_temp = newCatalogue(editor);
        Funcions_Content::activaTipusContingut(0, editor);
        showCoverage(editor, *coverage);
        emptyTree(editor, *content.featureCatalogueDesc_temp->featureTypes);
    } else if (auto catalogue = std::dynamic_pointer_cast<MD_FeatureCatalogueDescription>(content.subClasse)) {
        content.featureCatalogueDesc_temp = catalogue;
        content.coverageDesc_temp = newCoverage(editor);
        Funcions_Content::activaTipusContingut(1, editor);
        // The tree is emptied first, so that a second load on one window shows each type once.
        emptyTree(editor, *catalogue->featureTypes);
    } else {
        // A kind this tab cannot show: the record stays as it is, and the tab shows what it showed.
        logErrors().append(QStringLiteral("Funcions_Content: unsupported kind (%1)").arg(content.subClasse->getType()),
            QString(), QStringLiteral("0"), QString(), false);
    }
}

void Funcions_Content::ContentUpdate(frm_MD_Metadata &editor)
{
    MD_ContentInformation &content = firstContent(editor);
    const bool coverageChosen = need<QRadioButton>(editor, QStringLiteral("optBut_Dist_ContentType(0)")).isChecked();
    // Neither option: the load met a kind it cannot show, which stays as it is.
    if (!coverageChosen && !need<QRadioButton>(editor, QStringLiteral("optBut_Dist_ContentType(1)")).isChecked())
        return;
    if (coverageChosen) {
        writeCoverage(editor, *content.coverageDesc_temp);
        // After loading a coverage, subClasse already is this candidate and the assignment changes
        // nothing. It matters when the user has switched from the catalogue side.
        content.subClasse = content.coverageDesc_temp;
        return;
    }
    // The coverage side is not kept: what was refused there is no longer the record's concern.
    for (const QString &box : kNumberBoxes)
        editor.typedRefusals.accept(box);
    // The coverage candidate stays in coverageDesc_temp, so choosing the other option before a
    // later update brings it back.
    content.subClasse = content.featureCatalogueDesc_temp;
}

} // namespace kelmo
