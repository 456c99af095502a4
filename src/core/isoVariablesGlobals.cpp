#include "isoVariablesGlobals.h"

#include "DatabaseUpgrade.h"
#include "KeyHolders.h"
#include "LanguageTexts.h"
#include "MessageTexts.h"
#include "RootGlobals.h"
#include "RvCustomizer.h"
#include "RvLog.h"
#include "platform/Database.h"
#include "platform/DatabaseFile.h"
#include "platform/Dialogs.h"
#include "platform/FoundFile.h"
#include "platform/HeldFiles.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Roster.h"
#include "platform/RuntimeError.h"
#include "platform/SourceReader.h"
#include "platform/System.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <sys/stat.h>

namespace kelmo {

using platform::Database;
using platform::MessageIcon;
using platform::RuntimeError;
namespace ErrorNumber = platform::ErrorNumber;

namespace {

void warning(const QString &message)
{
    platform::dialogs().message(message, MessageIcon::Warning);
}

// Why this program cannot write the database file, in the interface language; empty when it can.
QString defaultDatabasePath()
{
    return platform::programPath(QStringLiteral("mdb/Kelmo.mdb"));
}

QString programVersion()
{
    return QStringLiteral("%1.%2.%3").arg(KELMO_VERSION_MAJOR).arg(KELMO_VERSION_MINOR).arg(KELMO_VERSION_PATCH);
}

QString obstacleText(platform::Roster::Obstacle obstacle)
{
    using Obstacle = platform::Roster::Obstacle;
    switch (obstacle) {
    case Obstacle::Link:
        return messageText("bdd.esEnllac");
    case Obstacle::Fifo:
        return messageText("bdd.esFifo");
    case Obstacle::Folder:
        return messageText("bdd.esCarpeta");
    case Obstacle::HardLinked:
        return messageText("bdd.teAltresNoms");
    case Obstacle::None:
    case Obstacle::Special:
        break;
    }
    return messageText("bdd.esEspecial");
}

// Why this program is not the primary one. Where it holds no slot, the other programs cannot see
// it, so it must not save either.
QString rosterNotice(const platform::Roster &roster, const QString &database)
{
    using Standing = platform::Roster::Standing;
    const QString lockFile = roster.lockFilePath();
    switch (roster.standing()) {
    case Standing::Primary:
    case Standing::Secondary:
        break;
    case Standing::Reader:
        return messageText("bdd.nomesLectura").arg(database, messageText("bdd.arxiuNomesLectura"));
    case Standing::DatabaseRefused:
        return messageText("bdd.noEsPotObrirPerEscriure")
            .arg(database,
                roster.openError() != 0 ? QString::fromLocal8Bit(std::strerror(roster.openError()))
                                        : messageText("bdd.jaNoEsArxiu"));
    case Standing::DecisionBusy:
        // The decision lock is held on the database file itself, not on the list.
        return messageText("bdd.llistaOcupada").arg(database);
    case Standing::LocksRefused:
        return messageText("bdd.llistaSenseBloqueigs").arg(lockFile);
    case Standing::OtherUsersLockFile:
        return messageText("bdd.llistaDunAltre").arg(lockFile, roster.lockFileOwner());
    case Standing::NotAFile:
        return messageText("bdd.llistaNoArxiu").arg(lockFile, obstacleText(roster.obstacle()));
    case Standing::Full:
        return messageText("bdd.llistaPlena").arg(lockFile, QString::number(platform::Roster::MaxSlots));
    case Standing::Unwritable:
        return messageText("bdd.senseLlocALaLlista").arg(lockFile);
    }
    return uiText("globals.BddOberta");
}

} // namespace

isoVariablesGlobals::isoVariablesGlobals()
    : isoVariablesGlobals(std::make_shared<Shared>())
{
    for (CodeListPtr *list : {&scopeCode, &characterSetCode, &onlineFunctionCode, &presentationFormCode, &rolecode,
             &keywordTypeCode, &maintenanceFrequencyCode, &MediumFormatCode, &MediumNameCode, &progressCode,
             &dateTypeCode, &cellGeometryCode, &classificationCode, &coverageContentTypeCode, &dimensionNameTypeCode,
             &geometricObjectTypeCode, &imagingConditionCode, &restrictionCode, &spatialRepresentationTypeCode,
             &topicCategoryCode, &topologyLevelCode, &associationTypeCode, &initiativeTypeCode, &languageCode,
             &languageDataCode, &tipusReportCode})
        *list = std::make_shared<isoCodeList>();
}

isoVariablesGlobals::isoVariablesGlobals(std::shared_ptr<Shared> shared)
    : m_shared(std::move(shared))
    , conn(m_shared->conn)
    , connexioSecundaria(m_shared->connexioSecundaria)
    , CC(std::make_shared<const ConstantsControls>())
    , Errors(std::make_shared<isoTractamentErrorsValidacio>())
    , TreeNodes(std::make_shared<isoTreeNodeCollection>())
    , idiomaDelMetaset(std::make_shared<isoCodeListElement>())
    , idiomaExportacio(std::make_shared<isoCodeListElement>())
    , idiomesUtilitzats(std::make_shared<isoCodeList>())
    , m_roster(m_shared->roster)
{
    Errors->Inicialitzar(this);
}

isoVariablesGlobals::~isoVariablesGlobals() = default;

QList<CodeListPtr> isoVariablesGlobals::allCodeLists() const
{
    return {scopeCode, characterSetCode, onlineFunctionCode, presentationFormCode, rolecode, keywordTypeCode,
        maintenanceFrequencyCode, MediumFormatCode, MediumNameCode, progressCode, dateTypeCode, cellGeometryCode,
        classificationCode, coverageContentTypeCode, dimensionNameTypeCode, geometricObjectTypeCode,
        imagingConditionCode, restrictionCode, spatialRepresentationTypeCode, topicCategoryCode, topologyLevelCode,
        associationTypeCode, initiativeTypeCode, languageCode, languageDataCode, tipusReportCode};
}

GlobalsPtr isoVariablesGlobals::Clone(std::shared_ptr<platform::Database> newConn) const
{
    std::shared_ptr<Shared> shared = m_shared;
    if (newConn) {
        // Another database: its own connection, no roster, the same installation.
        shared = std::make_shared<Shared>(*m_shared);
        shared->conn = std::move(newConn);
        shared->roster.reset();
    }
    GlobalsPtr clone(new isoVariablesGlobals(std::move(shared)));
    clone->scopeCode = scopeCode;
    clone->characterSetCode = characterSetCode;
    clone->onlineFunctionCode = onlineFunctionCode;
    clone->presentationFormCode = presentationFormCode;
    clone->rolecode = rolecode;
    clone->keywordTypeCode = keywordTypeCode;
    clone->maintenanceFrequencyCode = maintenanceFrequencyCode;
    clone->MediumFormatCode = MediumFormatCode;
    clone->MediumNameCode = MediumNameCode;
    clone->progressCode = progressCode;
    clone->dateTypeCode = dateTypeCode;
    clone->cellGeometryCode = cellGeometryCode;
    clone->classificationCode = classificationCode;
    clone->coverageContentTypeCode = coverageContentTypeCode;
    clone->dimensionNameTypeCode = dimensionNameTypeCode;
    clone->geometricObjectTypeCode = geometricObjectTypeCode;
    clone->imagingConditionCode = imagingConditionCode;
    clone->restrictionCode = restrictionCode;
    clone->spatialRepresentationTypeCode = spatialRepresentationTypeCode;
    clone->topicCategoryCode = topicCategoryCode;
    clone->topologyLevelCode = topologyLevelCode;
    clone->associationTypeCode = associationTypeCode;
    clone->initiativeTypeCode = initiativeTypeCode;
    clone->languageCode = languageCode;
    clone->languageDataCode = languageDataCode;
    clone->tipusReportCode = tipusReportCode;
    clone->CC = CC;
    // The metaset list stays with the program's own globals object alone: a clone that held it
    // would keep a replaced list of a million summaries alive beside the new one.
    clone->idiomaDelMetaset = idiomaDelMetaset;
    clone->idiomaExportacio = idiomaExportacio;
    clone->idiomesUtilitzats->Inicialitzar(clone.get());
    for (const CodeElementPtr &language : idiomesUtilitzats->items())
        clone->idiomesUtilitzats->Add(language);
    return clone;
}

QString isoVariablesGlobals::getXMLId()
{
    // Four digits as a rule; a document of more than 9999 ids goes on with longer ids, so that no
    // id repeats within it.
    const QString id = QStringLiteral("ID") + QString::number(m_xmlId).rightJustified(4, QLatin1Char('0'));
    ++m_xmlId;
    return id;
}

void isoVariablesGlobals::EstablirConnexioBdD(const QString &mdbPath)
{
    try {
        m_roster.reset();
        setNomesLectura(mdbPath, platform::writeAccess(mdbPath));
        const bool writer = motiuNomesLectura(mdbPath).isEmpty();
        QString copy;
        // The connection opens, and the file is made fit for this program, before any other program
        // of this kind opens it: the roster's decision is held meanwhile.
        m_roster = std::make_shared<platform::Roster>(mdbPath, getComputer(), writer, [&](platform::Roster &roster) {
            conn = std::make_shared<Database>(
                mdbPath, writer ? Database::OpenMode::Existing : Database::OpenMode::ReadOnly);
            if (!writer)
                return;
            // Another tool may have left the file in WAL mode; the first program to open it
            // puts it back, or stays secondary (ComprovacioBDD_oberta).
            if (roster.isPrimary())
                conn->leaveWriteAheadLog();
            roster.holdOthersWhile([&] { copy = upgradeOldSchema(*conn); });
        });
        if (!writer)
            return;
        if (!copy.isEmpty())
            logErrors().append(QStringLiteral("iso.globals.EstablirConnexioBdD()"), QStringLiteral("Kelmo"),
                QStringLiteral("0"),
                QStringLiteral("The database '%1' was upgraded to plain SQLite name columns; its earlier state is "
                               "kept in '%2'")
                    .arg(mdbPath, copy),
                false);
        // Without its indexes the directory or an import is only slower: a file that cannot take them
        // now opens anyway.
        const std::function<void()> indexUpgrades[]
            = {[this] { upgradeDirectoryIndex(*conn); }, [this] { upgradeLookupIndexes(*conn); },
                [this, &mdbPath] {
                    const QString keyCopy = upgradeKeyIndexes(*conn);
                    if (!keyCopy.isEmpty())
                        logErrors().append(QStringLiteral("iso.globals.EstablirConnexioBdD()"), QStringLiteral("Kelmo"),
                            QStringLiteral("0"),
                            QStringLiteral("The database '%1' was given the indexes of its identifiers; its earlier "
                                           "state is kept in '%2'")
                                .arg(mdbPath, keyCopy),
                            false);
                }};
        for (const std::function<void()> &upgrade : indexUpgrades) {
            try {
                upgrade();
            } catch (const UpgradeNeedsRoom &e) {
                // Told once: the next start tries again only once there is room or the file changed.
                logErrors().append(QStringLiteral("iso.globals.EstablirConnexioBdD()"), QStringLiteral("Kelmo"),
                    QString::number(e.number()), e.description(), false);
                const auto megabytes = [](qint64 bytes) {
                    return bytes < 0 ? QStringLiteral("?") : QString::number((bytes + (1 << 20) - 1) >> 20);
                };
                startupNotices().append(
                    StartupNotice {"bdd.indexosSenseEspai", {mdbPath, megabytes(e.needed()), megabytes(e.free())}});
            } catch (const RuntimeError &e) {
                logErrors().append(QStringLiteral("iso.globals.EstablirConnexioBdD()"), QStringLiteral("Kelmo"),
                    QString::number(e.number()), e.description(), false);
            }
        }
    } catch (const RuntimeError &e) {
        conn.reset();
        m_roster.reset();
        // A file another program kept locked, and an upgrade that failed, are told apart from a
        // file that cannot be opened: their descriptions say in words what became of the file.
        if (e.number() == ErrorNumber::DatabaseBusy || e.number() == ErrorNotUpgraded)
            throw;
        throw RuntimeError(ErrorCannotOpen, QStringLiteral("iso.globals.EstablirConnexioBdD()"),
            QStringLiteral("Error opening database '%1': %2").arg(mdbPath, e.description()));
    }
}

void isoVariablesGlobals::connBeginTrans()
{
    conn->begin();
}

void isoVariablesGlobals::connCommitTrans()
{
    conn->commit();
}

void isoVariablesGlobals::connRollbackTrans()
{
    conn->rollback();
}

void isoVariablesGlobals::Inicialitzar(qint64 identificadorRegistre)
{
    establirMinimID(identificadorRegistre);
    Errors->Inicialitzar(this);
    const QString configured = configuracio().getClau(QStringLiteral("MDB"), QStringLiteral("PATH"));
    QString reason;
    long number = ErrorCannotOpen;
    try {
        EstablirConnexioBdD(configured);
        if (hasCurrentSchema(*conn)) {
            ComprovacioBDD_oberta();
            CarregarCodelists();
            return;
        }
        reason = uiText("globals.motiuAltraVersio");
    } catch (const RuntimeError &e) {
        if (e.number() == ErrorNumber::DatabaseBusy)
            reason = messageText("bdd.motiuOcupada");
        else if (e.number() == ErrorNotUpgraded)
            reason = e.description();
        else
            reason = reasonNotOpened(configured, e.description());
        number = e.number();
    }
    conn.reset();
    m_roster.reset();
    openDefaultDatabase(configured, reason, number);
}

QString isoVariablesGlobals::reasonNotOpened(const QString &path, const QString &description)
{
    // Found once, and read through what was found.
    const platform::FoundFile found(path, platform::FoundFile::Wanted::Anything);
    if (path.isEmpty() || found.descriptor() < 0)
        return uiText("globals.motiuNoExisteix");
    if (S_ISDIR(found.status().st_mode))
        return uiText("globals.motiuCarpeta");
    // A file open in this process is read by SQLite alone; a pipe or a device is not read.
    if (!found.allowed() || !S_ISREG(found.status().st_mode))
        return description;
    const std::unique_ptr<QFile> header = found.open();
    if (found.status().st_size > 0 && header) {
        const QByteArray start = header->read(20);
        if (!start.startsWith(QByteArray("SQLite format 3\0", 16)))
            return uiText("globals.motiuNoBdD");
        // A file in WAL mode (its read and write versions 2) is read through a shared-memory file
        // that SQLite makes beside it: a folder this user may not write leaves it unreadable.
        if (start.size() == 20 && start[18] == 2 && start[19] == 2
            && platform::writeAccess(path) != platform::WriteAccess::Writable
            && !QFileInfo::exists(path + QStringLiteral("-shm")))
            return messageText("bdd.modeWalNomesLectura");
    }
    return description;
}

bool isoVariablesGlobals::hasCurrentSchema(Database &db)
{
    try {
        db.query(QStringLiteral("SELECT * FROM VERTICAL_EXTENTS"));
        return true;
    } catch (const RuntimeError &e) {
        // A file another program kept locked is not a file of another version.
        if (e.number() == ErrorNumber::DatabaseBusy)
            throw;
        return false;
    }
}

// The configured database could not be used: this run works on the default database, and the
// user decides whether the setting names it from now on. The setting is kept unless the user says
// so, since the configured file may be back at the next start (a share briefly out of reach).
void isoVariablesGlobals::openDefaultDatabase(const QString &configured, const QString &reason, long number)
{
    const QString path = defaultDatabasePath();
    logErrors().append(QStringLiteral("iso.globals.Inicialitzar()"), QStringLiteral("Kelmo"),
        QString::number(ErrorCannotOpen),
        QStringLiteral("The database '%1' cannot be used (%2); the default database '%3' is opened")
            .arg(configured, reason, path),
        false);
    const bool sameFile
        = !configured.isEmpty() && QFileInfo(configured).absoluteFilePath() == QFileInfo(path).absoluteFilePath();
    try {
        if (sameFile)
            throw RuntimeError(number, QStringLiteral("iso.globals.Inicialitzar()"),
                QStringLiteral("Error opening database '%1': %2").arg(configured, reason));
        EstablirConnexioBdD(path);
        if (!hasCurrentSchema(*conn))
            throw RuntimeError(ErrorCannotOpen, QStringLiteral("iso.globals.Inicialitzar()"),
                QStringLiteral("The default database '%1' is not of this version of the program").arg(path));
    } catch (const RuntimeError &) {
        conn.reset();
        m_roster.reset();
        warning(uiText("globals.errorConnectant") + QLatin1Char(' ') + configured + QLatin1Char('\n')
            + uiText("globals.motiu") + QLatin1Char(' ') + reason + QStringLiteral("\n\n")
            + uiText("globals.editaKelmoINI"));
        throw;
    }

    const QString question = uiText("globals.errorObrint") + QLatin1Char(' ') + configured + QLatin1Char('\n')
        + uiText("globals.motiu") + QLatin1Char(' ') + reason + QStringLiteral("\n\n")
        + uiText("globals.obertaPredeterminada") + QLatin1Char(' ') + path + QStringLiteral("\n\n")
        + uiText("globals.ferPredeterminada");
    if (platform::dialogs().message(
            question, MessageIcon::Question, platform::MessageButtons::YesNo, platform::MessageAnswer::No)
        == platform::MessageAnswer::Yes) {
        configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), path);
        bool stored = false;
        try {
            stored = platform::IniFile(configuracio().pathFitxerIni())
                         .read(QStringLiteral("MDB"), QStringLiteral("PATH"), QString())
                == path;
        } catch (const RuntimeError &) {
            // An unreadable file is reported as a setting not stored.
        }
        if (!stored)
            logErrors().append(QStringLiteral("iso.globals.Inicialitzar()"), QStringLiteral("Kelmo"),
                QString::number(ErrorCannotOpen),
                QStringLiteral("The setting MDB/PATH could not be changed to '%1'").arg(path), true);
    }
    ComprovacioBDD_oberta();
    CarregarCodelists();
}

bool isoVariablesGlobals::ComprovacioBDD_versio3(const QString &mdbPath)
{
    // Found once and read as the file found, never written: only its tables are looked at. Every
    // refusal is told as the imports tell it; the database the program works on may be chosen
    // again, and is read as SQLite reads it.
    const platform::FoundFile found(mdbPath);
    const bool workingDatabase
        = found.refusal() == platform::FileRefusal::HeldDatabase && conn && platform::isSameFile(mdbPath, conn->path());
    if (const QString refusal = foundFileRefusal(found, mdbPath); !refusal.isEmpty() && !workingDatabase) {
        warning(refusal);
        return false;
    }
    try {
        // The database the program works on is read here, as SQLite reads it; any other by the
        // program's own reader, which names its tables and holds nothing of it once it ended.
        QStringList tables;
        if (workingDatabase) {
            Database check(found, mdbPath, Database::OpenMode::SecondDatabase);
            tables = check.tables();
        } else {
            tables = platform::sourceTables(found, mdbPath);
        }
        const auto holds = [&](const QString &table) {
            return std::any_of(tables.cbegin(), tables.cend(),
                [&](const QString &name) { return name.compare(table, Qt::CaseInsensitive) == 0; });
        };
        if (holds(QStringLiteral("VERTICAL_EXTENTS")))
            return true;
        // A database without the program's first table is another program's, not an earlier one.
        warning(holds(QStringLiteral("CI_CITATION")) ? uiText("globals.errorVersioIncorrecteBDD")
                                                     : messageText("imp.noEsBaseDeDades").arg(mdbPath));
        return false;
    } catch (const RuntimeError &e) {
        // What the database layer said is for the log; the user reads why in words.
        logErrors().append(QStringLiteral("iso.globals.ComprovacioBDD_versio3()"), e.source(),
            QString::number(e.number()), e.description(), false);
        // A reading the user cancelled is told nothing, and nothing is taken.
        if (e.number() != platform::ErrorNumber::SourceReaderCancelled)
            warning(sourceDatabaseRefusal(e, mdbPath));
        return false;
    }
}

QString isoVariablesGlobals::getComputer() const
{
    return platform::computerName();
}

// Whether another program, of this computer or another, had the file open is decided when this
// connection took its roster slot, atomically with the other programs that open the file: a program
// that looked later could find one that started at the same moment and both would stay secondary.
void isoVariablesGlobals::ComprovacioBDD_oberta()
{
    connexioSecundaria = false;
    const QString path = conn ? conn->path() : QString();
    if (const QString readOnly = motiuNomesLectura(path); !readOnly.isEmpty()) {
        warning(messageText("bdd.nomesLectura").arg(path, readOnly));
        connexioSecundaria = true;
    } else if (conn && conn->inWriteAheadLog()) {
        // Where the file system refuses locks, this program never tried to put the file back, and no
        // start will.
        const bool locksRefused = m_roster && m_roster->standing() == platform::Roster::Standing::LocksRefused;
        warning(messageText(locksRefused ? "bdd.modeWalSenseBloqueigs" : "bdd.modeWal").arg(path));
        connexioSecundaria = true;
    } else if (!m_roster || !m_roster->isPrimary()) {
        warning(m_roster ? rosterNotice(*m_roster, path)
                         : messageText("bdd.senseLlocALaLlista").arg(path + QStringLiteral(".ldb")));
        connexioSecundaria = true;
    }
}

void isoVariablesGlobals::CarregarCodelists()
{
    // Emptied first, so that the fallback to the default database can load them again.
    for (const CodeListPtr &list : allCodeLists())
        list->RemoveAll();

    static const char *const tables[] = {"MD_ScopeCode", "MD_CharacterSetCode", "CI_OnlineFunctionCode",
        "CI_PresentationFormCode", "CI_RoleCode", "MD_KeywordTypeCode", "MD_MaintenanceFrequencyCode",
        "MD_MediumFormatCode", "MD_MediumNameCode", "MD_ProgressCode", "CI_DateTypeCode", "MD_CellGeometryCode",
        "MD_ClassificationCode", "MD_CoverageContentTypeCode", "MD_DimensionNameTypeCode", "MD_GeometricObjectTypeCode",
        "MD_ImagingConditionCode", "MD_RestrictionCode", "MD_SpatialRepresentationTypeCo", "MD_TopicCategoryCode",
        "MD_TopologyLevelCode", "DS_ASSOCIATIONTYPECODE", "DS_INITIATIVETYPECODE"};
    const QList<CodeListPtr> lists = allCodeLists();
    const auto failA = [] {
        return RuntimeError(ErrorCodeLists, QStringLiteral("iso.globals.CarregarCodelists()"),
            QStringLiteral("Hi ha hagut un error carregant els Codelists de la BdD"));
    };
    try {
        for (int i = 0; i < 23; ++i)
            lists[i]->init(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QLatin1String(tables[i])), *conn);
    } catch (const RuntimeError &) {
        throw failA();
    }
    try {
        languageCode->init(QStringLiteral("SELECT * FROM \"LANGUAGE\" WHERE ONLYFORDATA = 0 ORDER BY ID"), *conn);
    } catch (const RuntimeError &e) {
        platform::dialogs().message(messageText("bdd.versioAntiga").arg(programVersion()), MessageIcon::Warning);
        const QString description
            = QStringLiteral("Error: Kelmo database is an old version. Use a current database version: ")
            + programVersion();
        logErrors().append(QStringLiteral("iso.globals.CarregarCodelists()"), e.source(), QString::number(e.number()),
            description, true);
        throw RuntimeError(ErrorCodeLists, QStringLiteral("iso.globals.CarregarCodelists()"), description);
    }
    try {
        languageDataCode->init(QStringLiteral("SELECT * FROM \"LANGUAGE\" ORDER BY ID"), *conn);
        tipusReportCode->init(QStringLiteral("SELECT * FROM DQ_SUBCLASSES ORDER BY ID"), *conn);
    } catch (const RuntimeError &) {
        throw failA();
    }
}

namespace {

// A table name as TEXTIDIOMES names it: without the quotes a statement may need.
QString unquoted(const QString &table)
{
    return table.size() > 1 && table.startsWith(QLatin1Char('"')) && table.endsWith(QLatin1Char('"'))
        ? table.mid(1, table.size() - 2)
        : table;
}

// The columns that hold the identifiers of table.column: the column itself, the columns that point
// to its rows (keyHolders) and its rows' texts in other languages.
std::vector<platform::Database::HeldColumn> heldColumns(const QString &table, const QString &column)
{
    std::vector<platform::Database::HeldColumn> held {{table, column, {}, {}}};
    for (const KeyHolder &holder : keyHolders(table, column))
        held.push_back({QString::fromLatin1(holder.table), QString::fromLatin1(holder.column), {}, {}});
    held.push_back(
        {QLatin1String(kTranslationsTable), QStringLiteral("TAULA_PK"), QStringLiteral("TAULA"), unquoted(table)});
    return held;
}

} // namespace

qint64 isoVariablesGlobals::SelectMax(const QString &atribut, const QString &taula, bool esFileIdentifier)
{
    // Within a write transaction the connection looks each identifier up once and follows what it
    // writes after, so that a save of many rows does not ask again before every insert.
    if (!esFileIdentifier) {
        const std::optional<qint64> max
            = conn->largestHeld(taula, atribut, [&taula, &atribut] { return heldColumns(taula, atribut); });
        return max ? *max + 1 : 1;
    }
    QList<std::pair<QString, QString>> holders {{taula, atribut}};
    for (const KeyHolder &holder : keyHolders(taula, atribut))
        holders.append({QString::fromLatin1(holder.table), QString::fromLatin1(holder.column)});
    return nextFileIdentifier(holders);
}

bool isoVariablesGlobals::identifierFree(const QString &taula, const QString &atribut, qint64 id)
{
    const auto holds = [this, id](const QString &table, const QString &column) {
        return !conn->scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(table, column), {id}).isNull();
    };
    if (holds(taula, atribut))
        return false;
    for (const KeyHolder &holder : keyHolders(taula, atribut)) {
        if (holds(QString::fromLatin1(holder.table), QString::fromLatin1(holder.column)))
            return false;
    }
    return conn
        ->scalar(QStringLiteral("SELECT 1 FROM %1 WHERE TAULA = ? AND TAULA_PK = ? LIMIT 1")
                     .arg(QLatin1String(kTranslationsTable)),
            {unquoted(taula), id})
        .isNull();
}

qint64 isoVariablesGlobals::nextFileIdentifier(const QList<std::pair<QString, QString>> &holders)
{
    const qint64 minimID = m_shared->minimID;
    const qint64 limit = minimID + RangeSize;
    // One indexed MAX for each column, all in one look-up, not a look-up for each candidate.
    if (holders.isEmpty())
        return minimID;
    const std::optional<qint64> max = conn->largestHeld(
        holders.first().first, holders.first().second,
        [&holders] {
            std::vector<platform::Database::HeldColumn> held;
            for (const auto &[table, column] : holders)
                held.push_back({table, column, {}, {}});
            return held;
        },
        limit);
    if (!max || *max < minimID)
        return minimID;
    const qint64 next = *max + 1;
    // The next identifier past the range belongs to the next installation.
    if (next >= limit)
        throw RuntimeError(ErrorNumber::Overflow, QStringLiteral("iso.globals.SelectMax()"),
            QStringLiteral("The file identifiers of this installation (%1 to %2) are used up")
                .arg(minimID)
                .arg(limit - 1));
    return next;
}

QVariant isoVariablesGlobals::TreureNull(const QVariant &var)
{
    return var.isNull() ? QVariant() : var;
}

QVariant isoVariablesGlobals::GetTableFieldValue(const platform::Cursor &rs, const QString &FieldName)
{
    // Every column the program reads belongs to the schema it opens (an older file is upgraded or
    // refused), so a missing one is a fault: read as empty, a save would write the empty value back.
    return TreureNull(rs.value(FieldName));
}

namespace {

GlobalsPtr &rootGlobals()
{
    static GlobalsPtr globals;
    return globals;
}

} // namespace

GlobalsPtr objecteArrelGlobals()
{
    GlobalsPtr &globals = rootGlobals();
    if (!globals)
        globals = std::make_shared<isoVariablesGlobals>();
    return globals;
}

void setObjecteArrelGlobals(GlobalsPtr globals)
{
    rootGlobals() = std::move(globals);
}

} // namespace kelmo
