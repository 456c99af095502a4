#pragma once

#include "EditContext.h"
#include "ExportProgress.h"
#include "md_metadata.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kelmo {

class iso19115;
namespace platform {
class FileBatch;
}

// One export of a stored metaset as ISO 19139 documents, one per language in use (per sheet and
// language for a series, each sheet from a record read for it and rewritten as that sheet), then
// packed with the metaset's graphic overview into one ZIP file. The records are read into an edit
// context of the export's own, whose languages it sets, so that an open editor keeps its own. Each
// record is read in a short read transaction of its own and nothing waits on the user meanwhile.
// The files are written in batches: flushed to disk together, then each renamed into place, so
// that a crash leaves every file whole, old or new. An export run of many metasets hands every
// export its one batch and commits it at the end; a batch that holds FitxersPerLot files is
// committed before the next document, so that a long series keeps few files waiting.
// A series record is read once per language and rewritten as each sheet in turn, put back after
// each; each document goes to its file as it is made, and the package reads the files back one at
// a time, so that the memory an export needs does not grow with its documents.
class MetasetExport {
public:
    // files: the batch of the export run, committed by its owner, which has checked both folders
    // before its first metaset, so that the export asks nothing about them; without one, the export
    // offers to make a missing ZIP folder and commits a batch of its own before it answers.
    MetasetExport(iso19115 &root, ExportProgress *progress, platform::FileBatch *files = nullptr);

    // Writes the documents into the XML folder and the package into the ZIP folder; an empty
    // folder takes the setting XML/XMLPATH or XML/ZIPPATH (the variables come back changed). For a
    // series, the sheets listed, or every sheet when the list is empty. Never throws: a failure is
    // logged and answered. The progress, when given, is told the result.
    ExportResult ExportarXML(qint64 fileIdentifier, QString &pathXML, const QString &pathXSL, QString &pathZIP,
        const QList<qint64> &llistaIdFulls = {});

    // The documents the last export wrote, in the order written.
    const QStringList &documents() const { return m_documents; }
    // The files a batch gathers before a document commits it: FitxersPerLot unless set.
    void setFitxersPerLot(qsizetype count) { m_fitxersPerLot = count; }
    // The sheets the last export of a series wrote, in order.
    const QList<qint64> &fulls() const { return m_fulls; }

    // The name of a document's file: the installation GUID, "_", the file identifier, "_" and the
    // sheet part when there is one (at most 20 characters), "_", the language code and ".xml",
    // with every "\" and "/" made "X".
    static QString nomFitxerXML(
        const QString &guid, const QString &fileIdentifier, const QString &partFull, const QString &codiIdioma);
    // Drops the empty default-namespace declarations of the tree (xmlns="", in any letter case),
    // which a peer would read as taking the elements out of the gmd namespace.
    static void treureEspaisNomsBuits(platform::XmlDocument &document);
    // The stored file name of the record's graphic overview: the first of the first
    // identification; empty when there is none.
    static QString getNomFitxerOverview(const md_metadata &record);
    // The overview's name inside the documents and the package: the file identifier with the
    // extension of the stored name.
    static QString nomOverviewExportat(const QString &fileIdentifier, const QString &stored);

    // Error numbers of the files written.
    static constexpr long ErrorFileAccess = 75;
    static constexpr long ErrorPathNotFound = 76;
    // The files a batch gathers before a document commits it.
    static constexpr qsizetype FitxersPerLot = 2048;

private:
    ExportResult exportar(
        platform::FileBatch &files, qint64 fileIdentifier, const QString &pathXML, const QString &pathXSL);
    // The documents of the sheets in the export language, each from the series record read for
    // the language and rewritten as the sheet; false when the user cancelled before a sheet.
    bool exportarFulls(platform::FileBatch &files, qint64 fileIdentifier, const QString &pathXML,
        const QString &pathXSL, const QString &codiIdioma);
    // The document's file content.
    QByteArray exportarDocument(
        md_metadata &record, const QString &pathXSL, const QString &partFull, const QString &codiIdioma);
    // The overview's file as the package holds it (nomOverviewExportat); an overview given by its
    // web address keeps it, with nothing to pack.
    void renombrarOverview(md_metadata &record, const QString &fileIdentifier);
    // Writes the document file into the batch for the XML folder and answers its path; commits
    // the batch first when it is full.
    QString saveXML(platform::FileBatch &files, const QByteArray &document, const QString &pathXML,
        const QString &fileIdentifier, const QString &partFull, const QString &codiIdioma);
    // Packs the documents written, read back from the batch, and the overview into the batch;
    // false after logging a failure.
    bool CrearZIP(platform::FileBatch &files, const QString &fileIdentifier, const QString &pathZIP, bool zipFolder,
        const QString &overview);
    // The images-folder copy of the overview named by the file identifier; empty, with a logged
    // warning, for a stored path that leads anywhere else or to no file.
    static QString overviewDelPaquet(const QString &fileIdentifier, const QString &stored);
    void processEvents();
    ExportResult finish(ExportResult result);

    iso19115 &m_root;
    EditContext m_context;
    ExportProgress *m_progress;
    platform::FileBatch *m_files;
    qsizetype m_fitxersPerLot = FitxersPerLot;
    QStringList m_documents;
    QList<qint64> m_fulls;
    QString m_overview;
};

} // namespace kelmo
