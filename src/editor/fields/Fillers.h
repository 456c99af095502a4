#pragma once

#include "core/isoCodeList.h"
#include "model/citation/MD_Keyword_CitationC.h"

class QComboBox;
class QListWidget;

namespace kelmo {
class isoStringCollection;
}

namespace kelmo::fields {
class CheckList;
}

// The fillers of the editor's and its dialogs' lists and combos, and the readers of what the user
// chose in them.
//
// Code values are shown by their name in the metaset language (Catalan for "ca" and any other
// code, Spanish for "es" and "it", English for "en"), so that isoCodeList::getByName with the
// same language turns a row's text back into the list's own element. The language is the open
// metaset's: in the editor `*editor.context().globals()->idiomaDelMetaset`. It is passed in rather
// than read from a globals object because the code lists are shared by every open context.
//
// Every filler empties its control first; rows follow the source's order (never sorted), after
// an empty first row when asked. Without that empty row, row i (from 0) of a list filled from a
// code list stands for element i + 1.
//
// A run-time failure inside a filler is logged under its name (with the warning box when errors
// are shown) and the filler answers false; callers go on.
namespace kelmo::Inicialitzadors {

// Fills the combo with the names of the list's elements, the element's id as each row's data (-1
// on the empty row), and selects the row of `selected`:
// - no element given (null): row 0 when the combo has any row, and true;
// - an element: the first row whose text is its name (exact comparison), and true; an unset
//   element (id -1) has the empty name, which is the empty first row;
// - an element that has no row: a warning box "El codi '<name>' no apareix a la llista!", then the
//   empty row when there is one, otherwise no row selected; a log line that is not shown; false.
// The combo's own signals are not blocked: its handlers see the selection as a click.
bool InicialitzaCombo(QComboBox &combo, const isoCodeList &list, const CodeElementPtr &selected, bool emptyFirstRow,
    const isoCodeListElement &language);

// Fills the check list with the names of the list's elements (row value 0, row key the element's
// id) and checks the rows of the elements of `selected` (null or empty: none checked). Filling sends no
// checkChanged and no rowHighlighted; no row is highlighted afterwards.
bool InicialitzaCheckedList(fields::CheckList &checkList, const isoCodeList &list, const isoCodeList *selected,
    bool emptyFirstRow, const isoCodeListElement &language);

// Fills a list with plain texts (a CheckList is a QListWidget too).
bool InicialitzaList(QListWidget &listBox, const isoStringCollection &texts, bool emptyFirstRow);

// The reverse of InicialitzaCheckedList: `target` becomes the elements of `source` whose rows are
// checked, found by the row's key, the elements themselves, not copies: those it held in the order
// it held them, then the others in row order. A checked row whose element the source no longer has
// keeps the target's own element of that id, or is left out when the target had none. A null
// target gets a new list. On a failure the target is left as it was.
void AssignaSeleccioDeCheckList(const fields::CheckList &checkList, const isoCodeList &source, CodeListPtr &target);

// The keys of the checked rows, in row order: what the list shows chosen, which the record may not
// have yet.
QList<qint64> tickedKeys(const fields::CheckList &checkList);

// The element of `list` that the combo's selected row stands for: by the row's id when
// InicialitzaCombo filled it, by its text otherwise; an unset element (id -1) for the empty row
// or no selection; null when it names none (a row not filled from that list).
CodeElementPtr elementOfCombo(const QComboBox &combo, const isoCodeList &list, const isoCodeListElement &language);

// As InicialitzaCombo, for the thesauri of a keyword type: each row is the thesaurus title in the
// metaset language (Spanish for "es", English for "en", Catalan otherwise, Italian included),
// the thesaurus id as its data. A thesaurus without a row warns "El md_feature_citation:  '<title>'
// no apareix a la llista!".
bool InicialitzaComboKeywordCitations(QComboBox &combo, const MD_Keyword_CitationC &thesauri,
    const KeywordCitationPtr &selected, bool emptyFirstRow, const isoCodeListElement &language);

} // namespace kelmo::Inicialitzadors
