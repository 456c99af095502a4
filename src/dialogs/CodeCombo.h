#pragma once

#include "core/isoCodeList.h"
#include "core/isoVariablesGlobals.h"

class QComboBox;
class QListWidget;

namespace kelmo::dialogs {

// The language in which a dialog names code-list values: the metaset language of its globals
// object, Catalan when it has none.
const isoCodeListElement &namingLanguage(const isoVariablesGlobals &globals);

// Fills a drop-down list with the list's names in the language, after an empty first row when
// asked, each row holding its element's identifier, and selects the row of `selected` (matched by
// identifier). An unset or missing `selected` selects the first row.
void fillCodeCombo(QComboBox *combo, const isoCodeList &list, const CodeElementPtr &selected, bool addEmptyFirst,
    const isoCodeListElement &language);
// Says in a warning box that a stored value is not in the list it should come from; an unset
// value is no value and says nothing. True when the box was shown.
bool warnIfNotInList(const isoCodeList &list, const CodeElementPtr &selected, const isoCodeListElement &language);
// The list's element of the selected row; a new unset element for the empty row or no row.
CodeElementPtr comboElement(const QComboBox *combo, const isoCodeList &list, isoVariablesGlobals *globals);

// Fills a list with one check-box row per element of the list, named in the language, and ticks
// the rows of the elements that `ticked` holds (matched by identifier; null ticks none).
void fillCodeCheckList(
    QListWidget *rows, const isoCodeList &list, const isoCodeList *ticked, const isoCodeListElement &language);
// Makes target the list's elements of the ticked rows: those it held in the order it held them,
// then the others in row order.
void takeTickedCodes(const QListWidget *rows, const isoCodeList &list, isoCodeList &target);

} // namespace kelmo::dialogs
