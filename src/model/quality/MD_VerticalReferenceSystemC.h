#pragma once

#include "MD_VerticalReferenceSystem.h"
#include "core/OwnedList.h"

#include <QList>
#include <memory>

namespace kelmo {

// The vertical reference systems in the order they are offered, 1-based, with the look-ups between
// the text the user chooses, the EPSG code an extent stores and the position in the list.
class MD_VerticalReferenceSystemC : public OwnedList<MD_VerticalReferenceSystem> {
public:
    // The code of the first system whose description is exactly the text; the empty text (no
    // system) for an empty or blank text; the text itself when no system matches.
    QString getEpsgFromDesc(const QString &str);
    // The 1-based position, as text, of the first system with exactly this code; "0" for none.
    QString getIndexFromEpsg(const QString &str) const;
};

} // namespace kelmo
