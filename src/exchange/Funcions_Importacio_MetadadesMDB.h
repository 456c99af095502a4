#pragma once

#include "core/isoVariablesGlobals.h"

#include <QString>
#include <functional>
#include <optional>
#include <memory>

namespace kelmo::platform {
class Database;
}

namespace kelmo {
class isoDatasetSummaryCollection;
}

// The import of whole metasets from another database file of this program (the source) into the
// open database. The source is opened read-only, by its path alone, on a connection of its own,
// and is never written. A metaset is read from it as one record; the entries of shared lists it
// refers to (data languages, directory contacts, thesauri and their keywords, feature catalogues
// and their entries, reference systems) are found in the open database or added to it, and the
// record, re-pointed to them, is saved as a new metaset. Every value read from the source reaches
// SQL as a bound parameter.
namespace kelmo::Funcions_Importacio_MetadadesMDB {

// The open source, or null while none is open.
std::shared_ptr<platform::Database> connBDDOrigen();
// Opens the file as the source in place of the previous one. Throws RuntimeError with a
// description the user can read when the file is missing, is not a database, or is a database
// that lacks a table of this program's metasets or (given the program's own database as schema) a
// column of one that the import reads, naming the table and column; the previous source is then
// closed and nothing has been read or stored. A reading the user cancelled throws RuntimeError
// ErrorNumber::SourceReaderCancelled and leaves the previous source open.
void ConnectarBDD(const QString &path, platform::Database *schema = nullptr);
void TancarBDD();

// The metasets of the source, one summary each, in the order of their titles. Throws
// RuntimeError when no source is open or it cannot be read.
std::shared_ptr<isoDatasetSummaryCollection> CarregarLlistaDatasets(const GlobalsPtr &globals);

// True when the database holds a metaset with that file identifier.
bool ExisteixMetaset(platform::Database &conn, qint64 fileIdentifier);

// Asked when the file identifier is already taken in the open database: true replaces the stored
// metaset, false adds the imported one under a new file identifier of the installation's range,
// no answer (the user cancelled) imports nothing.
using ReplaceQuestion = std::function<std::optional<bool>(qint64 fileIdentifier)>;

struct ImportResult {
    bool imported = false;
    bool cancelled = false; // the replace question was cancelled: nothing was written
    qint64 fileIdentifier = 0; // the file identifier the metaset was saved under
    QString reason; // why it was not imported
};

// Imports the source metaset into the database of globals (the program's globals object) in two
// transactions: the data languages it lacks, kept even when the rest fails; then everything else
// and the metaset, stored whole or not at all. On a secondary connection a taken file identifier
// always gets a new one without a question, since the other computer may have the stored metaset
// open. The question is asked before anything is written. Every failure is logged and answered,
// never thrown, except a busy or read-only database, which passes unwrapped so that the run stops.
ImportResult ImportFromBDD(const GlobalsPtr &globals, qint64 fileIdentifier, const ReplaceQuestion &replace);

// The fixed catalogue rows of the reference systems without an EPSG code whose name contains one
// of these texts, the first match deciding; 0 for none.
qint64 sistemaFix(const QString &referenceSystemIdentifier);

} // namespace kelmo::Funcions_Importacio_MetadadesMDB
