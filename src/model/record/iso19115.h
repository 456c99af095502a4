#pragma once

#include "core/isoMicroHelpCollection.h"
#include "core/isoVariablesGlobals.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace kelmo::platform {
class Database;
class FileBatch;
} // namespace kelmo::platform

namespace kelmo {

class CI_ResponsiblePartyCollection;
class ExportProgress;
class MD_Feature_Citation;
class MD_Feature_CitationC;
class MD_Keyword_Citation;
class MD_Keyword_CitationC;
class MD_ReferenceSystemCollection;
class MD_VerticalReferenceSystemC;
class isoFeatureCollection;
class isoKeywordCollection;
class md_metadata;

// The root object: one for the whole run. It holds the globals object of the open database, the
// record being edited and the field-help texts; it reads the shared catalogues and saves, deletes
// and copies whole metasets.
class iso19115 {
public:
    iso19115();
    ~iso19115();

    GlobalsPtr globals;
    std::shared_ptr<isoMicroHelpCollection> microhelp;
    QString identificadorRegistre; // the installation number
    QString identificadorGUID; // the installation GUID
    // The record being created or edited, initialised with the globals object of the editor's edit
    // context; empty until a caller sets one.
    std::shared_ptr<md_metadata> dataset;

    // Opens the database of the installation's range (number x 100000) and reads the field help.
    void Inicialitzar();
    // Replaces dataset by a new record that is not initialised.
    void NouDataset();
    // Presets the new, initialised record in dataset: the metadata language whose code is the
    // interface language code (the language of id 3 when none is), which also becomes the
    // metaset language of the record's globals object; the character set of id 6; the metadata
    // standard's name and version.
    void CarregarValorsPredefinits(const QString &codiIdioma);

    // The shared catalogues, each read into a new collection.
    // The contact directory in full, its parties attached to `through` (an edit context's globals
    // object, whose metaset language their texts are read in), else to the program's.
    std::shared_ptr<CI_ResponsiblePartyCollection> getResponsiblePartys(const GlobalsPtr &through = nullptr);
    std::shared_ptr<MD_ReferenceSystemCollection> getReferenceSystems();
    std::shared_ptr<MD_VerticalReferenceSystemC> getVerticalReferenceSystems();
    std::shared_ptr<MD_Feature_CitationC> getFeatureCitations();
    // The entries of one feature list, named with a fallback to the other languages. The list is
    // kept and handed out again (the same object) while the citation and the metaset language (of
    // the record being edited) stay the same, unless Recarregar asks to read it again.
    std::shared_ptr<isoFeatureCollection> getFeatures(const MD_Feature_Citation &citation, bool Recarregar = false);
    // The keywords of one thesaurus and keyword type, kept like the feature list.
    std::shared_ptr<isoKeywordCollection> getKeywords(
        const MD_Keyword_Citation &citation, qint16 type_id, bool Recarregar = false);
    // The thesauri that have keywords of the type, read through conn.
    std::shared_ptr<MD_Keyword_CitationC> getKeywordCitations(
        qint16 tipus, const std::shared_ptr<platform::Database> &conn);

    // Saves dataset in one transaction: a new metaset (0) under the next file identifier of the
    // installation's range, a stored one by replacing its sections. True, or RuntimeError 513
    // after the rollback (the database as before); RuntimeError 70 on a secondary connection.
    bool GravarMetaset(qint64 fileIdentifier);
    // The file that the last save's record named as its graphic overview and that was no longer
    // there: the stored metaset kept the overview it had, which the record now names. Empty when
    // there was none.
    const QString &overviewGone() const { return m_overviewGone; }
    // True when the metaset is stored: another program may have deleted it since it was listed.
    bool ExisteixMetaset(qint64 fileIdentifier);
    // Those of the metasets that are no longer stored, in ascending order, asked in one statement
    // however many are given.
    QList<qint64> metasetsNoLongerStored(const QList<qint64> &fileIdentifiers);
    // Deletes the stored metaset with its sheets in one transaction. True, or RuntimeError 513
    // after the rollback; RuntimeError 70 on a secondary connection.
    bool BorrarMetaset(qint64 fileIdentifier);
    // What a copy's caller does to the copy before it is stored: given the copy and the file
    // identifier it will be stored under.
    using AbansDeCopiar = std::function<void(md_metadata &copia, qint64 fileIdentifier)>;
    // Stores a copy of the stored metaset, with its sheets when asked, under the next file
    // identifier of the installation's range, in one transaction, and answers that identifier;
    // the error after the rollback (nothing of the copy stays), or RuntimeError 70 on a secondary
    // connection.
    qint64 CopiarMetaset(qint64 fileIdentifier, bool ambFulls = false, const AbansDeCopiar &abansDeGravar = {});
    // True when the overview of a stored metaset names the file.
    bool imatgeReferenciada(const QString &path);
    // Writes the metaset as an ISO 19139 document (and its sheets); defined with the export. The
    // files join the batch given, which its owner commits; without one they are in place when
    // the export answers.
    bool ExportarXML(qint64 fileIdentifier, QString &pathXML, const QString &pathXSL, QString &pathZIP,
        const QList<qint64> &llistaIdFulls = {}, ExportProgress *progress = nullptr,
        platform::FileBatch *files = nullptr);
    // True when the stored metaset is a series without sheets.
    bool EsSerieSenseFulls(qint64 fileIdentifier);
    // Imports nothing: false.
    bool ImportarXML(const QString &xmlSourcePath);
    // The file identifier a metaset will be saved under: the next one of the installation's range
    // for a new metaset (0), else its own.
    qint64 getPrevisioFID(qint64 fileIdent_ANTERIOR);

private:
    struct FeatureCache;
    struct KeywordCache;
    class OverviewCopy;

    // 1 Catalan, 2 Spanish, 3 English: that text, else the others in brackets.
    static QString triarNomIdioma(const QString &ca, const QString &sp, const QString &en, int which);
    // The globals object of the record being edited, or the program's when there is none.
    const GlobalsPtr &editingGlobals() const;
    QString metasetLanguageCode() const;
    platform::Database &connection() const;
    md_metadata &editedRecord() const;

    std::unique_ptr<FeatureCache> m_features;
    std::unique_ptr<KeywordCache> m_keywords;
    QString m_overviewGone;
};

// The program's root object, created on first use.
iso19115 &objecteArrel();

} // namespace kelmo
