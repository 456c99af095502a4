#pragma once

#include "ShapeLayer.h"

#include <QString>
#include <vector>

namespace kelmo::map {

// The text with its first character in upper case and the rest as it is.
QString FirstLetterUpper(const QString &text);

// The records of a layer whose field holds the text as typed, in upper case or with a capital first
// letter, ordered by that field as names are ordered. The text is matched as it is: quotes, "%" and
// "_" are plain characters. A layer without the field is searched by NAME.
std::vector<int> searchFeatures(const ShapeLayer &layer, ShapeLayer::Field field, const QString &text);

// The field by which a layer lists what the search found and finds the result chosen again:
// DESCRIPTIO, or NAME for a layer without it.
ShapeLayer::Field resultField(const ShapeLayer &layer);

// The records whose result field is exactly the text.
std::vector<int> recordsWithResult(const ShapeLayer &layer, const QString &text);

} // namespace kelmo::map
