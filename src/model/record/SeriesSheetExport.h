#pragma once

#include "md_metadata.h"

#include <QList>
#include <QStringList>

namespace kelmo {

// How the export turns a series of map sheets into documents of its sheets: the list of a
// series' sheets, and the rewriting in memory of a series record, loaded with one sheet, as a
// dataset that describes that sheet. Nothing is written to the database.
class SeriesSheetExport {
public:
    // One sheet as the export dialog lists it.
    struct FullLlistat {
        qint64 id = 0;
        QString titol;
    };

    // The identifiers of the series' sheets in the order of their identifier; empty for none.
    static QList<qint64> getIdsFulls(const GlobalsPtr &globals, qint64 fileidentifier);
    // The series' sheets with their titles, in the order of their identifier.
    static QList<FullLlistat> llistaFulls(const GlobalsPtr &globals, qint64 fileidentifier);
    // True when a stored metaset of that identifier is a series; false for any other or none.
    static bool esSerie(const GlobalsPtr &globals, qint64 fileidentifier);
    // The number of sheets of a stored series; 0 for a metaset that is not a series or none.
    static qsizetype numFullsSerie(const GlobalsPtr &globals, qint64 fileidentifier);
    // Rewrites the record as its sheet at position posicio of FULLS, in the globals' export
    // language: the sheet's title and its text join the texts of that language. Throws
    // RuntimeError 9 when the record holds no such sheet or no identification.
    static void prepararFullPerExportar(md_metadata &record, int posicio);
    // The sheet part of its documents' file names and file identifiers: "full" and the sheet's
    // stored identifier, so a sheet keeps them whichever sheets are exported with it.
    static QString partDelFull(const MD_Full &full);

    // What the rewrite as a sheet changes in a series record, taken from the record as read, so
    // that the record can be put back and serve the next sheet as if read again.
    class EstatSerie {
    public:
        explicit EstatSerie(md_metadata &record);
        // Puts back what the rewrite changed: every text of the title and of the source
        // description, the edition, identifier, series, first date, first box, hierarchy level and
        // the sections and scope levels it added.
        void restaurar();

    private:
        md_metadata &m_record;
        CodeElementPtr m_hierarchyLevel;
        std::shared_ptr<CI_Citation> m_citation; // of the first identification; none without one
        QStringList m_title;
        QString m_edition;
        QString m_identifier;
        QString m_seriesName;
        QString m_seriesIssue;
        QDate m_date;
        CodeElementPtr m_dateType;
        int m_boxes = 0;
        EX_GeographicBoundingBox m_box;
        int m_qualities = 0;
        int m_levels = 0;
        QStringList m_description;
    };

    // The text that the sheet adds to the source description of the lineage, in the export
    // language: its description, then its flight date and scale; empty when the sheet holds none.
    static QString textDelFull(const MD_Full &full);
};

} // namespace kelmo
