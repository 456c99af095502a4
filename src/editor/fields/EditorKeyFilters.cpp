#include "EditorKeyFilters.h"

#include "dialogs/KeyFilters.h"
#include "editor/binding/EditorView.h"
#include "editor/frm_MD_Metadata.h"

#include <QAbstractButton>
#include <QPointer>

namespace kelmo::fields {

using dialogs::KeyFilter;
using dialogs::Minus;

namespace {

struct BoxFilter {
    const char *box;
    KeyFilter filter;
    Minus minus;
};

// The boxes and what they hold; txt_extent(2), txt_RS_Proj(7) and txt_Content_ImageDesc(2) and
// (4) hold units and codes and are left out.
constexpr BoxFilter kBoxFilters[] = {
    {"txt_Id_N", KeyFilter::Decimal, Minus::Allowed}, // bounding box, decimal degrees
    {"txt_Id_S", KeyFilter::Decimal, Minus::Allowed}, {"txt_Id_E", KeyFilter::Decimal, Minus::Allowed},
    {"txt_Id_W", KeyFilter::Decimal, Minus::Allowed},
    {"txt_Id_EquivalentScale", KeyFilter::Integer, Minus::Refused}, // scale denominator
    {"txt_extent(0)", KeyFilter::Decimal, Minus::Allowed}, // vertical extent
    {"txt_extent(1)", KeyFilter::Decimal, Minus::Allowed},
    {"txt_SR_NumberOfDimensions", KeyFilter::Integer, Minus::Refused},
    {"txt_SpatialRepGeomObjCount", KeyFilter::Decimal, Minus::Refused},
    {"txt_RS_Ellipsoid_SemiMajorAxis", KeyFilter::Decimal, Minus::Refused},
    {"txt_RS_Ellipsoid_DenominatorOfFlatteningRatio", KeyFilter::Decimal, Minus::Refused},
    {"txt_RS_Proj(0)", KeyFilter::Integer, Minus::Refused}, // projection zone
    {"txt_Content_ImageDesc(0)", KeyFilter::Decimal, Minus::Allowed}, // illumination elevation
    {"txt_Content_ImageDesc(1)", KeyFilter::Decimal, Minus::Allowed}, // illumination azimuth
    {"txt_Content_ImageDesc(3)", KeyFilter::Decimal, Minus::Allowed}, // cloud cover
    {"txt_Content_ImageDesc(5)", KeyFilter::Decimal, Minus::Allowed}, // compression quantity
    {"txt_D_TransferSize", KeyFilter::Decimal, Minus::Refused},
    {"txt_content_feas(15)", KeyFilter::Integer, Minus::Allowed}, // attribute cardinalities
};

constexpr int kProjectionParameters = 19; // txt_RS_Proj(0) to (18)
constexpr int kProjectionUnits = 7; // txt_RS_Proj(7): units of false easting and northing
constexpr int kSheetBox = 4; // txt_Full_BBox(0) to (3)

} // namespace

void declareEditorKeyFilters(frm_MD_Metadata &editor)
{
    for (const BoxFilter &box : kBoxFilters)
        dialogs::declareKeyFilter(&binding::need(editor, QString::fromLatin1(box.box)), box.filter, box.minus);
    for (int index = 1; index < kProjectionParameters; ++index) {
        if (index != kProjectionUnits)
            dialogs::declareKeyFilter(&binding::need(editor, QStringLiteral("txt_RS_Proj(%1)").arg(index)),
                KeyFilter::Decimal, Minus::Refused);
    }
    for (QWidget *box : binding::needArray<QWidget>(editor, QStringLiteral("txt_Full_BBox"), kSheetBox))
        dialogs::declareKeyFilter(box, KeyFilter::Decimal, Minus::Allowed);

    // The feature detail is typed into only while it is being edited.
    QPointer<QAbstractButton> save = &binding::need<QAbstractButton>(editor, QStringLiteral("b_features(1)"));
    const auto editing = [save] { return save && save->isEnabled(); };
    const QString feature = QStringLiteral("txt_content_feas(");
    for (QWidget *box : editor.findChildren<QWidget *>()) {
        if (box->objectName().startsWith(feature))
            dialogs::declareTypingGate(box, editing);
    }
}

} // namespace kelmo::fields
