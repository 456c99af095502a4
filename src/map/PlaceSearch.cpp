/*
 * Searches a layer's texts already in memory and gives back record numbers. searchFeatures finds
 * what was typed, and recordsWithResult turns a result text chosen later back into its records.
 * That second step looks in the field resultField names, so results have to be listed by that same
 * field.
 */
#include "PlaceSearch.h"

#include "platform/NameOrder.h"

#include <algorithm>

namespace kelmo::map {

QString FirstLetterUpper(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

ShapeLayer::Field resultField(const ShapeLayer &layer)
{
    return layer.hasField(ShapeLayer::Field::Description) ? ShapeLayer::Field::Description : ShapeLayer::Field::Name;
}

std::vector<int> searchFeatures(const ShapeLayer &layer, ShapeLayer::Field field, const QString &text)
{
    // An empty text is contained in every value and would return the whole layer.
    if (text.isEmpty())
        return {};
    if (!layer.hasField(field))
        field = ShapeLayer::Field::Name;
    // Matching is case-sensitive over these three spellings: "vic" also finds "Vic" and "VIC",
    // while "VIC" finds only "VIC".
    const QString variants[] = {text, text.toUpper(), FirstLetterUpper(text)};
    std::vector<int> found;
    for (int i = 0; i < layer.count(); ++i) {
        const QString value = layer.text(i, field);
        if (std::any_of(std::begin(variants), std::end(variants),
                [&](const QString &v) { return value.contains(v, Qt::CaseSensitive); }))
            found.push_back(i);
    }
    // Records with equal names keep their order in the layer.
    std::stable_sort(found.begin(), found.end(),
        [&](int a, int b) { return platform::compareNames(layer.text(a, field), layer.text(b, field)) < 0; });
    return found;
}

std::vector<int> recordsWithResult(const ShapeLayer &layer, const QString &text)
{
    // Several records may share one text; all are returned, in record order.
    std::vector<int> found;
    if (text.isEmpty())
        return found;
    const ShapeLayer::Field field = resultField(layer);
    for (int i = 0; i < layer.count(); ++i) {
        if (layer.text(i, field) == text)
            found.push_back(i);
    }
    return found;
}

} // namespace kelmo::map
