#pragma once

#include "MD_FullCollection.h"
#include "MD_IdentificationCollection.h"
#include "core/isoCodeList.h"
#include "core/isoString.h"
#include "core/isoVariablesGlobals.h"
#include "model/citation/CI_OnlineResource.h"
#include "model/citation/CI_ResponsibleParty.h"
#include "model/content/MD_ContentInformationC.h"
#include "model/identification/MD_Constraints.h"
#include "model/identification/MD_Distribution.h"
#include "model/identification/MD_MaintenanceInformation.h"
#include "model/quality/DQ_DataQualityCollection.h"
#include "model/quality/MD_ReferenceSystemCollection.h"
#include "model/quality/MD_SpatialRepresentationC.h"
#include "platform/XmlDocument.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kelmo {

namespace platform {
class Database;
}

class isoKeyword;
class isoKeywordCollection;

// The rule by which what an unsaved record brings (see md_metadata::bringEntry) becomes rows of the
// shared tables when the record is saved: the rule of the import that brought them, which this
// layer does not know. Each runs inside the save's transaction.
class SharedEntryRule {
public:
    virtual ~SharedEntryRule() = default;
    // The directory entry that stands for the party (given with id 0), added when there is none.
    virtual qint64 party(CI_ResponsibleParty &party) = 0;
    // The thesaurus of that title, added when there is none.
    virtual qint64 thesaurus(const GlobalsPtr &globals, const QString &title) = 0;
    // The entry of the keyword's thesaurus (a stored one) with its texts, added when there is none.
    virtual qint64 keyword(isoKeyword &keyword) = 0;
};

// One metaset: the metadata entity with every section that hangs from it, tied together by its
// file identifier in the one MD_METADATA row. It knows the order in which the sections are
// loaded, stored, deleted and validated. It never begins, commits or rolls back a transaction:
// Gravar and Borrar run inside their caller's.
class md_metadata {
public:
    GlobalsPtr globals;
    qint16 temporal = 0; // carried unchanged from Load to Gravar
    qint64 fileIdentifier = 0; // 0 while the record has not been stored
    CodeElementPtr language = std::make_shared<isoCodeListElement>(); // an element of languageCode; id -1: not set
    CodeElementPtr characterSet = std::make_shared<isoCodeListElement>(); // id -1: not set
    CodeElementPtr hierarchyLevel = std::make_shared<isoCodeListElement>(); // scope code; 6 a series, 5 a dataset
    std::shared_ptr<isoStringCollection> hierarchyLevelName = std::make_shared<isoStringCollection>(); // not stored
    ResponsiblePartyPtr contact = std::make_shared<CI_ResponsibleParty>(); // a directory party and its role
    QDate dateStamp; // invalid: not set
    QString metadataStandardName;
    QString metadataStandardVersion;
    IdentificationCollectionPtr identificationInfo = std::make_shared<MD_IdentificationCollection>();
    DistributionPtr distributionInfo = std::make_shared<MD_Distribution>();
    DataQualityCollectionPtr dataQualityInfo = std::make_shared<DQ_DataQualityCollection>();
    std::shared_ptr<MD_ReferenceSystemCollection> referenceSystemInfo
        = std::make_shared<MD_ReferenceSystemCollection>();
    std::shared_ptr<MD_SpatialRepresentationC> spatialRepresentationInfo
        = std::make_shared<MD_SpatialRepresentationC>();
    OnlineResourcePtr metadataExtensionInformation_OnLineResource = std::make_shared<CI_OnlineResource>();
    MaintenanceInformationPtr metadataMaintenance = std::make_shared<MD_MaintenanceInformation>();
    ConstraintsPtr metadataConstraints = std::make_shared<MD_Constraints>(); // legal from Inicialitzar on
    std::shared_ptr<MD_ContentInformationC> contentInfo = std::make_shared<MD_ContentInformationC>();
    FullCollectionPtr FULLS = std::make_shared<MD_FullCollection>();

    // Attaches the globals object to every child, restarts the globals' XML ids and makes the
    // metadata constraints a new legal constraint.
    void Inicialitzar(const GlobalsPtr &var_globals);
    // Every rule and every section, all evaluated; true when all pass. An unexpected failure is
    // logged and the result reached so far is answered.
    bool Validar();
    // Stores the record inside the caller's transaction:
    // - (its file identifier, true, false): a stored metaset being edited, its row updated (a
    //   cleared field stored cleared) after a fresh copy's Borrar(false); its sheets by their marks;
    // - (0, false, true): a new metaset under a new file identifier of the installation's range,
    //   with its sheets;
    // - (a file identifier, false, true): inserted under that file identifier, with its sheets.
    // True, or RuntimeError 516. A failure leaves fileIdentifier as it was before the call.
    bool Gravar(qint64 fileIdent_ANTERIOR, bool UpdateMD_Metadata_i_Fulls, bool GravarFulls);
    // Reads the metaset fileIdent into this fresh record, with no sheet, the sheet idFull (when
    // not 0) or all sheets; sets the metaset language and languages in use of its globals object,
    // which is therefore that of an edit context of its own (EditContext). Throws RuntimeError
    // 0x80040203 when there is no such metaset.
    void Load(qint64 fileIdent, qint64 idFull, bool CarregarTotsFulls);
    // Deletes the stored sections; with true also the sheets and the row, with false the row
    // stays with its links to the deleted single sections emptied. True, or RuntimeError 513.
    bool Borrar(bool borrarMD_Metadata_i_Fulls);
    // The ISO 19139 document of the record.
    platform::XmlDocument getXMLDocument(const QString &pathXSL, const QString &fid, const QString &encoding);
    // What Gravar would store of the record, in a form that two records storing the same rows
    // share: every row Gravar writes, run on a private database (storedFormOf) that holds the
    // record's stored row and the rows of its sheets marked changed or deleted bare, as the save
    // finds them, then the sheets it deleted. What the record brings is stored as it is. The
    // record is left as it was; throws when the save would fail.
    QByteArray storedForm();
    // Whether the record's stored form now (storedForm) differs from one taken before: its rows are
    // compared as they come, none of its texts copied, and the comparison stops at the first
    // difference. Throws when the save would fail.
    bool storesOtherThan(const QByteArray &taken);

    // After the caller's transaction that ran Gravar has committed: the sheets' marks are cleared
    // and the sheets marked deleted dropped; what the record brought is stored.
    void saveCommitted();
    // After the caller's transaction that ran Gravar was rolled back, or failed at its commit: the
    // parties and keywords stand for what the record brings again, under their provisional ids.
    void saveRolledBack();

    // A directory entry the record brings that is not stored yet (an imported record opened in the
    // editor): answers its provisional id, a negative number, which the parties that stand for it
    // carry. Gravar stores each entry that some party still stands for as a new directory entry
    // and gives those parties its id: nothing enters the directory before the record is saved.
    qint64 bringEntry(const CI_ResponsibleParty &party);
    struct BroughtEntry {
        qint64 id = 0; // provisional
        std::shared_ptr<CI_ResponsibleParty> party;
    };
    // The entries brought and not stored yet.
    const std::vector<BroughtEntry> &broughtEntries() const { return m_brought; }
    // Thesauri and keywords the record brings, in the same way: a keyword the thesauri lack carries
    // a provisional id (negative), and its thesaurus is a stored one or one the record brings, under
    // a provisional id of its own. Gravar stores those that a keyword of the record still holds.
    qint64 bringThesaurus(const QString &title);
    qint64 bringKeyword() { return --m_lastBroughtKeyword; }
    // The title of a thesaurus brought; empty for any other id.
    QString broughtThesaurus(qint64 provisionalId) const;
    // The rule by which Gravar stores what the record brings; without one, a brought directory entry
    // is added as it is, and a brought keyword cannot be stored.
    void setSharedEntryRule(std::shared_ptr<SharedEntryRule> rule) { m_rule = std::move(rule); }
    const std::shared_ptr<SharedEntryRule> &sharedEntryRule() const { return m_rule; }

    // The whole text as a whole number; false, keeping the value, otherwise.
    bool setfileIdentifier(const QString &str);
    bool setdateStamp(const QDate &dat);
    bool setmetadataStandardName(const QString &str);
    bool setmetadataStandardVersion(const QString &str);
    // True for the hierarchy level of a series of map sheets.
    bool isSerie() const;

    static constexpr const char *Table = "MD_METADATA";
    // The file identifier a new metaset takes: the next of the installation's range that no row of
    // any table holding a metaset's identifier holds, so that a metaset another tool deleted from
    // MD_METADATA alone leaves nothing for the new one to inherit.
    static qint64 nouFileIdentifier(isoVariablesGlobals &globals);
    static constexpr long ErrorNoMetaset = 0x80040203L;
    static constexpr long ErrorGravar = 516;
    static constexpr long ErrorBorrar = 513;
    static constexpr qint16 SeriesLevel = 6;
    static constexpr qint16 DatasetLevel = 5;

private:
    // With a form taken, whether the stored form now differs from it; else the form, into form.
    bool takeForm(const QByteArray *taken, QByteArray *form);
    // The rows of the single sections the MD_METADATA row points to; -1 for none.
    struct StoredLinks {
        qint64 distribution = -1;
        qint64 maintenance = -1;
        qint64 constraints = -1;
        qint64 extension = -1;
    };
    StoredLinks gravarEnllacos();
    void insertRow(const StoredLinks &links);
    void updateRow(const StoredLinks &links);
    void gravarSeccions();
    void loadMetadataConstraints(qint64 constraintsId);
    void validarSeccions(bool &result);
    void storeBroughtEntries();
    platform::Database &connection() const;

    void storeBroughtKeywords();

    std::vector<BroughtEntry> m_brought;
    std::vector<std::pair<qint64, QString>> m_broughtThesauri; // provisional id, title
    qint64 m_lastBroughtKeyword = 0;
    std::shared_ptr<SharedEntryRule> m_rule;
    // The parties the running save gave a stored entry, with the provisional id each had.
    std::vector<std::pair<CI_ResponsibleParty *, qint64>> m_storedBrought;
    // The keywords the running save gave stored rows, with the provisional ids each had.
    struct StoredKeyword {
        std::shared_ptr<isoKeyword> keyword;
        qint64 id = 0;
        qint64 thesaurus = 0;
    };
    std::vector<StoredKeyword> m_storedKeywords;
};

// Calls visit for every party of the record that stands for a directory entry: the metadata
// contact, the cited parties of every stored citation, the points of contact, the processors of the
// process steps and the distributors' contacts.
void forEachParty(md_metadata &record, const std::function<void(CI_ResponsibleParty &)> &visit);
// Calls visit for every keyword list of the record: the five of each identification.
void forEachKeywordList(md_metadata &record, const std::function<void(isoKeywordCollection &)> &visit);

// Every row that store writes, in a form that two runs writing the same rows share, followed by what
// store answers (what the rows do not show): store runs on a private database in memory made from
// the schema of the globals' connection, which stands for the connection for every object on the
// globals and is emptied again afterwards. Links to entries of the shared lists are stored
// unchecked there; the connection itself refuses writes meanwhile.
QByteArray storedFormOf(const GlobalsPtr &globals, const std::function<QByteArray(platform::Database &)> &store);
// Whether the form of what store writes (storedFormOf) differs from one taken before, compared as it
// is made.
bool storedFormDiffers(
    const GlobalsPtr &globals, const std::function<QByteArray(platform::Database &)> &store, const QByteArray &taken);

using MetadataPtr = std::shared_ptr<md_metadata>;

} // namespace kelmo
