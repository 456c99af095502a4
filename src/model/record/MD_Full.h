#pragma once

#include "core/isoVariablesGlobals.h"
#include "core/isoVersioIdiomatica.h"
#include "model/identification/EX_GeographicBoundingBox.h"

#include <QDate>
#include <QString>
#include <memory>

namespace kelmo {

// One sheet of a map series: title, sheet identifier, bounding box, edition, flight scale and
// date, and a multilingual description of its source. A row of MD_FULL under the series'
// metaset. The editor marks a sheet created, modified or deleted; a save of the metaset being
// edited writes only the marked sheets.
class MD_Full {
public:
    GlobalsPtr globals;
    qint64 id = 0; // MD_FULL.ID; 0 for a sheet not yet stored
    QString titol;
    QString identificadorFull;
    BoundingBoxPtr caixa = std::make_shared<EX_GeographicBoundingBox>();
    QString edicio;
    QDate dataEdicio; // invalid: not given
    QString escalaDeVol; // as typed
    QDate dataDeVol; // invalid: not given
    VersioIdiomaticaPtr descripcio = std::make_shared<isoVersioIdiomatica>();
    bool isDeleted = false;
    bool isModified = false;
    bool isCreated = false;

    // Keeps the globals object and hands it to the box and the description; the values stay.
    void Inicialitzar(const GlobalsPtr &var_globals);
    // Reads the row of full_id (nothing when there is none) and the description's other languages.
    void Load(qint64 full_id);
    // Deletes the description's texts in the other languages; the row goes with the collection.
    void Borrar();
    // FULLS_1 (no title), FULLS_2 (no sheet identifier), FULLS_3 (a box that fails its own check
    // or has no east bound), each shown as a pop-up; true when none fails.
    bool Validar() const;
    QString getDescription() const { return titol; }
    // A copy that shares nothing mutable, with the same globals object and marks, not stored (id 0).
    std::shared_ptr<MD_Full> Clone() const;

    // -1, writing nothing, for a sheet not in use; otherwise inserts the sheet under a new
    // identifier (kept in `id`) with its description's other languages and answers it. The marks
    // are not touched.
    qint64 sqlINSERT(qint64 metadata_id);
    // Rewrites every data column of the row (an empty value as NULL) and the description's other
    // languages. The marks are not touched.
    void sqlUPDATE();
    // Deletes the row and the description's other languages.
    void sqlDELETE();

    // A title, a sheet identifier, an edition, a flight scale or a description in the metaset
    // language; dates and box do not count.
    bool inUse() const;

    static constexpr const char *Table = "MD_FULL";
    static constexpr const char *DescriptionColumn = "DESCRIPCIO";

private:
    friend class MD_FullCollection;
    // The positions of the columns of a MD_FULL row, found once per statement.
    struct Columns {
        explicit Columns(const platform::Cursor &row);
        int id, titol, identificadorFull, edicio, escalaDeVol, dataEdicio, dataDeVol, descripcio, north, south, east,
            west;
    };
    // Takes the values of a MD_FULL row; the description's other languages are not read.
    void readRow(const platform::Cursor &row, const Columns &columns);
    void readRow(const platform::Cursor &row) { readRow(row, Columns(row)); }
};

using FullPtr = std::shared_ptr<MD_Full>;

} // namespace kelmo
