#pragma once

#include "core/isoCodeList.h"
#include "core/isoVariablesGlobals.h"

class QComboBox;

namespace kelmo::dialogs {

// The language in which a dialog names code-list values: the metaset language of its globals
// object, Catalan when it has none.
const isoCodeListElement &namingLanguage(const isoVariablesGlobals &globals);

// Fills a drop-down list with the list's names in the language, after an empty first row when
// asked, each row holding its element's identifier, and selects the row of `selected` (matched by
// identifier). An unset or missing `selected` selects the first row.
void fillCodeCombo(QComboBox *combo, const isoCodeList &list, const CodeElementPtr &selected, bool addEmptyFirst,
    const isoCodeListElement &language);
// The list's element of the selected row; a new unset element for the empty row or no row.
CodeElementPtr comboElement(const QComboBox *combo, const isoCodeList &list, isoVariablesGlobals *globals);

} // namespace kelmo::dialogs
