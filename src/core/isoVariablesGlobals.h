#pragma once

#include "ConstantsControls.h"
#include "isoCodeList.h"
#include "isoTractamentErrorsValidacio.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace kelmo::platform {
class Cursor;
class Database;
class Roster;
} // namespace kelmo::platform

namespace kelmo {

class isoDatasetSummaryCollection;

// What the model objects read: the state shared by everything that works on the one open database
// (the connection, the code lists, the installation's range of file identifiers, the control
// identifiers and the secondary-connection flag) and, beside it, the state of one edit context
// (the languages of its metaset and of its export, the languages its texts use, its validation
// errors and its XML ids).
//
// The program's globals object, made at start-up, holds the shared state. Whatever opens, exports
// or lists a metaset works on a globals object of its own made by Clone, so that loading a record
// or choosing a language there never changes what another window shows.
class isoVariablesGlobals {
public:
    // A private database of the schema of one connection: where the stored form of a record is
    // taken (md_metadata::storedForm), made once for each connection.
    struct FormDatabase {
        std::weak_ptr<platform::Database> of;
        std::shared_ptr<platform::Database> db;
    };

private:
    // The part every clone shares, so that a database opened, or a secondary connection detected,
    // through one globals object is seen through all of them.
    struct Shared {
        std::shared_ptr<platform::Database> conn;
        std::shared_ptr<platform::Roster> roster;
        bool connexioSecundaria = false;
        qint64 minimID = 0;
        FormDatabase formDatabase;
    };
    std::shared_ptr<Shared> m_shared;

public:
    isoVariablesGlobals();
    ~isoVariablesGlobals();
    isoVariablesGlobals(const isoVariablesGlobals &) = delete;
    isoVariablesGlobals &operator=(const isoVariablesGlobals &) = delete;

    std::shared_ptr<platform::Database> &conn; // the shared connection
    bool &connexioSecundaria; // shared: another program had the database open at start-up

    CodeListPtr scopeCode, characterSetCode, onlineFunctionCode, presentationFormCode, rolecode, keywordTypeCode,
        maintenanceFrequencyCode, MediumFormatCode, MediumNameCode, progressCode, dateTypeCode, cellGeometryCode,
        classificationCode, coverageContentTypeCode, dimensionNameTypeCode, geometricObjectTypeCode,
        imagingConditionCode, restrictionCode, spatialRepresentationTypeCode, topicCategoryCode, topologyLevelCode,
        associationTypeCode, initiativeTypeCode, languageCode, languageDataCode, tipusReportCode; // shared lists
    std::shared_ptr<const ConstantsControls> CC;
    std::shared_ptr<isoDatasetSummaryCollection> sum;

    // Of this object alone.
    std::shared_ptr<isoTractamentErrorsValidacio> Errors;
    TreeNodesPtr TreeNodes; // the failed rules the collector gathered
    CodeElementPtr idiomaDelMetaset;
    CodeElementPtr idiomaExportacio;
    CodeListPtr idiomesUtilitzats;

    // A globals object for a context of its own: it shares the code lists, the control identifiers
    // and, unless newConn names another database, the connection and installation with this one;
    // it starts from this object's languages, with a list of its own of the languages in use, its
    // own validation-error collector and its own XML ids.
    std::shared_ptr<isoVariablesGlobals> Clone(std::shared_ptr<platform::Database> newConn = nullptr) const;

    QString getXMLId();
    void resetXMLId() { m_xmlId = 1; }
    void establirMinimID(qint64 minID) { m_shared->minimID = minID; }
    qint64 minimID() const { return m_shared->minimID; }
    FormDatabase &formDatabase() { return m_shared->formDatabase; }

    // Opens conn on the file, upgrading a file of an earlier schema (upgradeOldSchema); throws
    // RuntimeError 0x80040201 when it cannot.
    void EstablirConnexioBdD(const QString &mdbPath);
    void connBeginTrans();
    void connCommitTrans();
    void connRollbackTrans();

    // Opens the configured database, checks its version, detects other computers and loads the
    // code lists. When the configured database cannot be used, opens the default one instead (see
    // openDefaultDatabase).
    void Inicialitzar(qint64 identificadorRegistre);
    // True when the file opens and has the current schema.
    bool ComprovacioBDD_versio3(const QString &mdbPath);

    // The next free identifier of a column: above every identifier the column and the columns that
    // hold its identifiers (keyHolders, and its rows' texts in other languages) have, so that a new
    // row adopts no row another tool left behind; 1 when none has any. For file identifiers, the
    // next one of this installation's range; throws RuntimeError when the range is full.
    qint64 SelectMax(const QString &atribut, const QString &taula, bool esFileIdentifier = false);
    // The next file identifier of the installation's range above every identifier of the range that
    // the given columns hold (table, column); throws Overflow when the range is used up.
    qint64 nextFileIdentifier(const QList<std::pair<QString, QString>> &holders);
    // True when no row of the table, nor of any table that holds the column's identifiers, has id:
    // a row given that identifier adopts nothing.
    bool identifierFree(const QString &taula, const QString &atribut, qint64 id);

    // NULL reads as the empty value; every other value comes back unchanged.
    static QVariant TreureNull(const QVariant &var);
    // The column of the current row through TreureNull. Throws RuntimeError, naming the column, when
    // the result has no such column or no current row.
    static QVariant GetTableFieldValue(const platform::Cursor &rs, const QString &FieldName);

    QString getComputer() const;

    static constexpr long ErrorCannotOpen = 0x80040201L;
    static constexpr long ErrorCodeLists = 0x80040202L;
    static constexpr qint64 RangeSize = 100000;

private:
    void ComprovacioBDD_oberta();
    void CarregarCodelists();
    // Opens the default database in place of the configured one that could not be used, says why
    // and asks whether the setting should name the default from now on; throws RuntimeError when
    // the default cannot be used either (with the number of the configured file's error when that
    // file was the default).
    void openDefaultDatabase(const QString &configured, const QString &reason, long number);
    // Why a database file could not be opened, in the interface language where the cause is known.
    static QString reasonNotOpened(const QString &path, const QString &description);
    static bool hasCurrentSchema(platform::Database &db);
    QList<CodeListPtr> allCodeLists() const;

    explicit isoVariablesGlobals(std::shared_ptr<Shared> shared);

    std::shared_ptr<platform::Roster> &m_roster; // the shared roster
    qint32 m_xmlId = 0;
};

using GlobalsPtr = std::shared_ptr<isoVariablesGlobals>;

} // namespace kelmo
