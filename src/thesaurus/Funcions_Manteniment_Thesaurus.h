#pragma once

#include "core/isoCodeList.h"
#include "core/isoCodeListElement.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QTreeWidget;

namespace kelmo::platform {
class Database;
}

// The keyword thesauri of the open database and their import from other databases. A thesaurus is
// a CI_CITATION row whose ORIGEN is neither empty nor NULL, its keywords are KEYWORDLIST rows, and
// the keywords metasets chose are KEYWORDS rows. Everything writes through the connection of the
// root object's globals object, also on a secondary connection, and reads other databases through
// connOrigen, which it never writes.
namespace kelmo::Funcions_Manteniment_Thesaurus {

// The language of the thesaurus names and code-list names in the lists; set before any list is
// filled (a list filler throws RuntimeError until then).
void EstablirIdiomaThesaurus(CodeElementPtr idioma);
CodeElementPtr idiomaThesaurus();

// The thesauri in the order of their names in the chosen language; a thesaurus without a name in
// that language shows its Catalan title. Item data: the ID.
void CarregarComboThesaurus(QComboBox &combo);
// The same list with the key ID followed by "K" ("27K") as item data; raised over its siblings.
void CarregarImageComboThesaurus(QComboBox &combo);
// The elements of the code list in its order, named in the chosen language; item data: the id.
void CarregarComboCodelist(QComboBox &combo, const isoCodeList &llista);
// The number of keywords of each type 1 to 5 of the thesaurus into boxes 0 to 4; a failure is
// logged and leaves the boxes not yet written as they were.
void CarregarDescripcioThesaurus(const QList<QLineEdit *> &boxes, qint64 thesaurus);
// The keywords of one type of the thesaurus (type 0: its feature entries), one row each with the
// Catalan, Spanish and English text, the key ID followed by "K" as the first column's user data.
void CarregarLlistatKeywords(QTreeWidget &list, qint64 thesaurus, qint16 tipus);

// A new thesaurus row; an empty Spanish or English name takes the Catalan one. Answers its ID.
qint64 CrearCitacioThesaurus(const QString &ca, const QString &es, const QString &en);
// True when the thesaurus holds a keyword of any type with the same three texts, letter case
// ignored.
bool ExisteixKeyword(qint64 thesaurus, const QString &ca, const QString &es, const QString &en);
// The writes below throw a busy or read-only database's own RuntimeError (after the rollback),
// for the window to tell in words.
// Adds a keyword (type 1 to 5) in a transaction of its own; false, logged, after a rollback.
bool bddInsert(qint64 thesaurus, const QString &ca, const QString &es, const QString &en, qint16 tipus);
// Rewrites the three texts of a keyword in a transaction of its own; false, logged, after a
// rollback.
bool bddUpdate(qint64 keyword, const QString &ca, const QString &es, const QString &en, qint16 tipus);
// Deletes a keyword that no metaset uses, the editor's included (false when one does), inside the
// caller's transaction.
// Throws RuntimeError 666 on any other failure.
bool bddDelete(qint64 keyword, qint16 tipus);
// True when a metaset uses the keyword; throws for type 0.
bool KeywordUtilitzat(qint64 keyword, qint16 tipus);
// True when a stored metaset uses one of the thesaurus's keywords or feature entries.
bool ThesaurusUtilitzat(qint64 thesaurus);
// Tells whether the record an open editor holds, saved or not, uses the keyword; null for none.
void setKeywordHeldByEditor(std::function<bool(qint64)> held);
// True when the record an open editor holds uses the keyword, or with a thesaurus, one of its
// keywords: its save would store a link to a row deleted meanwhile.
bool KeywordUsatAlEditor(qint64 keyword);
bool ThesaurusUsatAlEditor(qint64 thesaurus);
// Deletes the thesaurus with its keywords and feature entries inside the caller's transaction.
// When a metaset (the editor's too) uses one of them, or a statement fails (logged), it answers false: the caller
// rolls back and then tells the user (frm_Manteniment_Thesaurus.ImpossibleBorrar).
bool BorrarThesaurus(qint64 thesaurus);

// The source database of the imports: opened by ConnectarBDDThesaurus, or set by the import of
// metasets to its own source. Null while none is open.
std::shared_ptr<platform::Database> connOrigen();
void setConnOrigen(std::shared_ptr<platform::Database> conn);
// The rows the last import skipped as duplicates, under a heading line; empty when none was.
const QString &textDuplicats();

// Opens the SQLite file read-only as connOrigen. Answers the empty text, or why it could not;
// then no source is open and no file has been created. A reading the user cancelled throws
// RuntimeError ErrorNumber::SourceReaderCancelled and leaves connOrigen as it was.
QString ConnectarBDDThesaurus(const QString &path);
// Fills the tables list with the source's tables in the driver's order: name, rows, "Si" or "No"
// (the validity also as the third column's user data, true or false); empty, and true, when no
// source is open. Answers false, after logging, when the source could not be read; the rows
// listed so far stay.
bool CarregarTaules(QTreeWidget &list);
// Empties the tables list and gives it its three columns.
void PrepararLlistaTaules(QTreeWidget &list);
// True for a table of the source with the columns CA, ES, EN and TYPE (letter case ignored) whose
// rows pass ComprovarContingutTaula.
bool TaulaValida(const QString &taula);
// True when no row has an empty CA, ES or EN text and none a TYPE above 5 (compared as a number).
// A failure shows the table and the reason and answers false.
bool ComprovarContingutTaula(const QString &taula);
// The rows of a table of the source; 0, logged, on a failure.
qint64 ContarNumeroFiles(const QString &taula);
// Adds the keywords of a source keyword table (types 1 to 5) to the thesaurus desti, inside the
// caller's transaction; rows whose three texts the thesaurus already holds are listed in
// textDuplicats instead. False, logged, on any other failure: the caller rolls back.
bool ExecutarImportacio(const QString &taula, qint64 desti);
// The same for the keywords of thesaurus origen of a source metadata database; an empty Spanish
// or English text takes the Catalan one. A busy or read-only database throws its own error, for the
// caller's guard to tell; false, logged, on any other failure.
bool ExecutarImportacioTotsKW(qint64 origen, qint64 desti);

} // namespace kelmo::Funcions_Manteniment_Thesaurus
