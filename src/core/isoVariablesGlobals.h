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

// The state shared by everything that works on the one open database: the connection, the code
// lists, the languages of the metaset and of the export, the validation-error collector, the
// control identifiers and the secondary-connection flag.
class isoVariablesGlobals {
public:
    isoVariablesGlobals();
    ~isoVariablesGlobals();

    std::shared_ptr<platform::Database> conn;

    CodeListPtr scopeCode, characterSetCode, onlineFunctionCode, presentationFormCode, rolecode, keywordTypeCode,
        maintenanceFrequencyCode, MediumFormatCode, MediumNameCode, progressCode, dateTypeCode, cellGeometryCode,
        classificationCode, coverageContentTypeCode, dimensionNameTypeCode, geometricObjectTypeCode,
        imagingConditionCode, restrictionCode, spatialRepresentationTypeCode, topicCategoryCode, topologyLevelCode,
        associationTypeCode, initiativeTypeCode, languageCode, languageDataCode, tipusReportCode;

    std::shared_ptr<isoTractamentErrorsValidacio> Errors;
    CodeElementPtr idiomaDelMetaset;
    CodeElementPtr idiomaExportacio;
    CodeListPtr idiomesUtilitzats;
    std::shared_ptr<const ConstantsControls> CC;
    TreeNodesPtr TreeNodes;
    bool connexioSecundaria = false;
    std::shared_ptr<isoDatasetSummaryCollection> sum;

    // A second globals object that reads through newConn (or this object's connection) and shares
    // everything else with this one.
    std::shared_ptr<isoVariablesGlobals> Clone(std::shared_ptr<platform::Database> newConn = nullptr) const;

    QString getXMLId();
    void resetXMLId() { m_xmlId = 1; }
    void establirMinimID(qint64 minID) { m_minimID = minID; }
    qint64 minimID() const { return m_minimID; }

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

    // The next free identifier of a column: MAX + 1, or 1 for an empty table. For file identifiers,
    // the next one of this installation's range; throws RuntimeError when the range is full.
    qint64 SelectMax(const QString &atribut, const QString &taula, bool esFileIdentifier = false);

    // NULL reads as the empty value; every other value comes back unchanged.
    static QVariant TreureNull(const QVariant &var);
    // The column of the current row through TreureNull; the empty value when it cannot be read.
    static QVariant GetTableFieldValue(const platform::Cursor &rs, const QString &FieldName);

    void Test();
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

    qint64 m_minimID = 0;
    qint32 m_xmlId = 0;
    std::shared_ptr<platform::Roster> m_roster;
};

using GlobalsPtr = std::shared_ptr<isoVariablesGlobals>;

} // namespace kelmo
