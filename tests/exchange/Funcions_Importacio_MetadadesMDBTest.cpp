#include "FgdcFixture.h"
#include "ImportFixture.h"
#include "core/MessageTexts.h"
#include "core/isoString.h"
#include "exchange/RecordParties.h"
#include "model/citation/CI_Address.h"
#include "model/citation/CI_Contact.h"
#include "model/citation/ModelSupport.h"
#include "model/record/isoDatasetSummary.h"
#include "model/record/isoDatasetSummaryCollection.h"
#include "support/FileCutter.h"
#include "support/ShellHolding.h"

#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace kelmo::test {
namespace {

namespace Import = Funcions_Importacio_MetadadesMDB;

// Links of the stored metasets that name no row of their table: each query counts them.
const char *const kDanglingLinks[] = {
    "SELECT COUNT(*) FROM KEYWORDS WHERE KEYWORDLIS_ID NOT IN (SELECT ID FROM KEYWORDLIST)",
    "SELECT COUNT(*) FROM ROLEREL WHERE RESPARTY_ID NOT IN (SELECT ID FROM CI_RESPONSIBLEPARTY)",
    "SELECT COUNT(*) FROM MD_METADATA WHERE RESPARTY_ID IS NOT NULL AND RESPARTY_ID NOT IN (SELECT ID FROM "
    "CI_RESPONSIBLEPARTY)",
    "SELECT COUNT(*) FROM LI_PROCESSSTEP WHERE RESPARTY_ID IS NOT NULL AND RESPARTY_ID NOT IN (SELECT ID FROM "
    "CI_RESPONSIBLEPARTY)",
    "SELECT COUNT(*) FROM MD_METADATA_MD_REFERENCESYSTEM WHERE REFSYSTEM_ID NOT IN (SELECT ID FROM MD_REFERENCESYSTEM)",
    "SELECT COUNT(*) FROM FEATURES WHERE FEATURESLI_ID IS NOT NULL AND FEATURESLI_ID NOT IN (SELECT ID FROM "
    "FEATURESLIST)",
    "SELECT COUNT(*) FROM LANGUAGE_MD_DATAIDENTIFICATION WHERE LANGUAGE_ID NOT IN (SELECT ID FROM \"LANGUAGE\")",
    "SELECT COUNT(*) FROM MD_METADATA WHERE LANGUAGE_ID NOT IN (SELECT ID FROM \"LANGUAGE\")",
    "SELECT COUNT(*) FROM KEYWORDLIST WHERE CITATION_ID NOT IN (SELECT ID FROM CI_CITATION WHERE ORIGEN <> '')",
};

TEST_F(ImportTest, ImportsEveryReferenceIntoRowsOfTheOpenDatabaseAndLeavesTheSourceAlone)
{
    const QByteArray before = sourceHash();
    const qint64 contacts = count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY"));

    const auto series = import(m_series);
    ASSERT_TRUE(series.imported) << series.reason.toStdString();
    EXPECT_EQ(series.fileIdentifier, m_series); // free here: kept
    const auto dataset = import(m_dataset);
    ASSERT_TRUE(dataset.imported) << dataset.reason.toStdString();

    for (const char *sql : kDanglingLinks)
        EXPECT_EQ(count(QString::fromLatin1(sql)), 0) << sql;
    // Our Anna Puig, of the same names but another e-mail, does not stand for the source's: that one
    // is a new entry with its own e-mail, and ours stays as it was. The others are added once each.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY WHERE INDIVIDUALNAME = 'Anna Puig'")), 2);
    const qint64 linked
        = count(QStringLiteral("SELECT RESPARTY_ID FROM MD_METADATA WHERE FILEIDENTIFIER = ?"), {m_series});
    EXPECT_NE(linked, m_equalContact);
    CI_ResponsibleParty ours;
    ours.Inicialitzar(m_globals);
    ours.Load(m_equalContact);
    ASSERT_EQ(ours.contactInfo->address->electronicMailAddress->Count(), 1);
    EXPECT_EQ(ours.contactInfo->address->electronicMailAddress->Item(1)->str, QStringLiteral("anna@ours.example.org"));
    CI_ResponsibleParty theirs;
    theirs.Inicialitzar(m_globals);
    theirs.Load(linked);
    EXPECT_EQ(theirs.individualName, QStringLiteral("Anna Puig"));
    EXPECT_TRUE(addsToEntry(theirs, ours)) << "the source's own details arrived with it";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY WHERE INDIVIDUALNAME = 'Joan Font'")), 1);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY")), contacts);
    // Languages by code: Breton added, French now a metadata language, Spanish keeps our number.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\" WHERE DEF = 'br' AND ONLYFORDATA = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT ONLYFORDATA FROM \"LANGUAGE\" WHERE DEF = 'fr'")), 0);
    EXPECT_EQ(
        count(QStringLiteral("SELECT LANGUAGE_ID FROM MD_METADATA WHERE FILEIDENTIFIER = ?"), {dataset.fileIdentifier}),
        2);
    // The source's own thesaurus, its keyword without Spanish text and its feature entry.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CI_CITATION WHERE TITLE = 'Tesaurus propi'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE KEYWORD = 'Vall d''Aran'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FEATURESLIST WHERE FEATURE = 'riu'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_REFERENCESYSTEM WHERE REFERENCESYSTEMIDENTIFIER = "
                                   "'Sistema local sense codi'")),
        1);

    // Texts keep their languages, French included; the sheets came along.
    MetadataPtr stored = loaded(m_series);
    EXPECT_EQ(stored->identificationInfo->Item(1)->Abstract->campIdiomatic.Item(QStringLiteral("es"))->str,
        QStringLiteral("Resum [es]"));
    EXPECT_EQ(stored->identificationInfo->Item(1)->Abstract->campIdiomatic.Item(QStringLiteral("fr"))->str,
        QStringLiteral("Résumé"));
    EXPECT_EQ(stored->FULLS->Count(), 3);
    EXPECT_EQ(stored->metadataStandardVersion, QStringLiteral("IS"));
    EXPECT_EQ(sourceHash(), before);
}

// The owner of a source in WAL mode cuts its shared memory to nothing over and over during whole
// imports while his own program keeps the source open, its last commits in its log: the program goes
// on, and each metaset is imported whole or refused with the cause (the reader, which maps that
// memory, ended); nothing half-imported is left.
TEST_F(ImportTest, ASharedMemoryCutByItsOwnerDuringWholeImportsStopsNothing)
{
    ShellHolding writer(m_sourcePath,
        QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                       "UPDATE MD_METADATA SET DATESTAMP = DATESTAMP;"));
    ASSERT_TRUE(QFileInfo::exists(m_sourcePath + QStringLiteral("-shm")));
    FileCutter owner(QFile::encodeName(m_sourcePath + QStringLiteral("-shm")));
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA"));
    int imported = 0;
    for (int round = 0; round < 5; ++round) {
        for (const qint64 metaset : {m_series, m_dataset}) {
            try {
                const auto result = import(metaset, false);
                EXPECT_TRUE(result.imported) << result.reason.toStdString();
                imported += result.imported ? 1 : 0;
            } catch (const platform::RuntimeError &e) {
                const QString said = e.description();
                EXPECT_TRUE(said == messageText("imp.lectorAcabat").arg(m_sourcePath)
                    || said
                        == messageText("imp.memoriaCompartidaMalmesa")
                               .arg(m_sourcePath, m_sourcePath + QStringLiteral("-shm")))
                    << said.toStdString();
            }
        }
    }
    Import::TancarBDD();
    EXPECT_GT(owner.stop(), 0) << "the owner cut the file during the imports";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")), before + imported);
    for (const char *dangling : kDanglingLinks)
        EXPECT_EQ(count(QString::fromLatin1(dangling)), 0) << dangling;
}

TEST_F(ImportTest, ASecondImportAddsAMetasetAndNoSharedEntry)
{
    ASSERT_TRUE(import(m_series).imported);
    const DatabaseSnapshot first = snapshotOf(*m_globals->conn);
    const QStringList shared = {QStringLiteral("CI_RESPONSIBLEPARTY"), QStringLiteral("KEYWORDLIST"),
        QStringLiteral("FEATURESLIST"), QStringLiteral("MD_REFERENCESYSTEM"), QStringLiteral("LANGUAGE")};

    int asked = 0;
    const auto added = import(m_series, false, &asked);
    ASSERT_TRUE(added.imported) << added.reason.toStdString();
    EXPECT_EQ(asked, 1);
    EXPECT_NE(added.fileIdentifier, m_series);
    EXPECT_GE(added.fileIdentifier, m_globals->minimID());
    const DatabaseSnapshot second = snapshotOf(*m_globals->conn);
    for (const QString &table : shared)
        EXPECT_EQ(first.value(table), second.value(table)) << table.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")), 2);

    // Replacing keeps one metaset under the file identifier.
    const auto replaced = import(m_series, true);
    ASSERT_TRUE(replaced.imported) << replaced.reason.toStdString();
    EXPECT_EQ(replaced.fileIdentifier, m_series);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_FULL WHERE METADATA_FILEIDENTIFIER = ?"), {m_series}), 3);
}

// Another tool that deleted a metaset's MD_METADATA row alone left its other rows: a metaset
// imported under that identifier would adopt them. A row left in any one table that holds a
// metaset's identifier makes the import take another identifier and leaves the row as it was.
TEST_F(ImportTest, AnImportedMetasetAdoptsNoRowLeftBehindInAnyTable)
{
    platform::Database &db = *m_globals->conn;
    const QString column = QStringLiteral("METADATA_FILEIDENTIFIER");
    const QStringList holders = tablesWithColumn(db, column);
    ASSERT_GE(holders.size(), 6);
    for (const QString &table : holders) {
        SCOPED_TRACE(table.toStdString());
        insertLeftover(db, table, column, m_series);
        QMap<QString, QStringList> before;
        for (const QString &holder : holders)
            before.insert(holder, rowsHolding(db, holder, column, m_series));

        const auto result = import(m_series);
        ASSERT_TRUE(result.imported) << result.reason.toStdString();
        EXPECT_NE(result.fileIdentifier, m_series);
        for (const QString &holder : holders)
            EXPECT_EQ(rowsHolding(db, holder, column, m_series), before.value(holder)) << holder.toStdString();
        EXPECT_EQ(loaded(result.fileIdentifier)->identificationInfo->Count(), 1);
        db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, column), {m_series});
    }
    // With nothing left behind, the source's identifier is kept.
    const auto kept = import(m_series);
    ASSERT_TRUE(kept.imported) << kept.reason.toStdString();
    EXPECT_EQ(kept.fileIdentifier, m_series);
}

// A metaset another program deleted from the source between the list and the import is not
// imported, and the reason says so in the interface language.
TEST_F(ImportTest, AMetasetDeletedFromTheSourceIsToldInTheInterfaceLanguage)
{
    {
        platform::Database source(m_sourcePath);
        source.execute(QStringLiteral("DELETE FROM MD_METADATA WHERE FILEIDENTIFIER = ?"), {m_dataset});
    }
    for (const QString &langid : {QStringLiteral("CA"), QStringLiteral("ES"), QStringLiteral("EN")}) {
        SCOPED_TRACE(langid.toStdString());
        textosIdioma().clear();
        for (int i = 0; i < texts::kCatalogueSize; ++i) {
            const QString key = QString::fromLatin1(texts::kCatalogue[i].key);
            textosIdioma().Add(key, key == QLatin1String("LANGID") ? langid : key);
        }
        for (const texts::ProgramText &row : texts::programTexts())
            textosIdioma().Add(QString::fromLatin1(row.key), QString::fromLatin1(row.key));
        const auto result = import(m_dataset);
        EXPECT_FALSE(result.imported);
        EXPECT_EQ(result.reason, messageText("metaset.jaNoHiEs", langid).arg(m_dataset));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")), 0);
}

// A write that fails anywhere leaves the languages of the first transaction and nothing else.
TEST_F(ImportTest, AFailedWriteLeavesOnlyTheImportedLanguages)
{
    const char *const tables[] = {"CI_RESPONSIBLEPARTY", "CI_CITATION", "KEYWORDLIST", "FEATURESLIST",
        "MD_REFERENCESYSTEM", "MD_METADATA", "MD_FULL", "KEYWORDS", "TEXTIDIOMES"};
    for (const char *table : tables) {
        SCOPED_TRACE(table);
        m_globals->conn->execute(QStringLiteral("CREATE TRIGGER forced BEFORE INSERT ON %1 BEGIN "
                                                "SELECT RAISE(ABORT, 'forced failure'); END")
                                     .arg(QString::fromLatin1(table)));
        DatabaseSnapshot before = snapshotOf(*m_globals->conn);
        const auto result = import(m_series, true);
        EXPECT_FALSE(result.imported);
        DatabaseSnapshot after = snapshotOf(*m_globals->conn);
        before.remove(QStringLiteral("LANGUAGE"));
        after.remove(QStringLiteral("LANGUAGE"));
        EXPECT_TRUE(tablesChanged(before, after).isEmpty()) << tablesChanged(before, after).join(' ').toStdString();
        EXPECT_EQ(m_globals->conn->transactionDepth(), 0);
        m_globals->conn->execute(QStringLiteral("DROP TRIGGER forced"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"LANGUAGE\" WHERE DEF = 'br'")), 1);
    EXPECT_EQ(integrityOf(*m_globals->conn), QStringLiteral("ok"));
}

TEST_F(ImportTest, OnASecondaryConnectionImportsSaveUnderANewIdentifierUnasked)
{
    ASSERT_TRUE(import(m_series).imported);
    m_globals->connexioSecundaria = true;
    int asked = 0;
    const auto result = import(m_series, std::nullopt, &asked);
    EXPECT_TRUE(result.imported) << result.reason.toStdString();
    EXPECT_EQ(asked, 0);
    EXPECT_NE(result.fileIdentifier, m_series);
    EXPECT_TRUE(m_globals->connexioSecundaria);
    // The windows' own writes still refuse.
    auto party = std::make_shared<CI_ResponsibleParty>();
    party->Inicialitzar(m_globals);
    party->individualName = QStringLiteral("Nou");
    EXPECT_THROW(party->Gravar(), platform::RuntimeError);
    m_globals->connexioSecundaria = false;
}

TEST_F(ImportTest, ASourceOfTheEarlierSchemaWithoutTheDataOnlyFlagImports)
{
    {
        platform::Database db(m_sourcePath);
        db.execute(QStringLiteral("ALTER TABLE \"LANGUAGE\" DROP COLUMN ONLYFORDATA"));
    }
    const auto result = import(m_dataset);
    ASSERT_TRUE(result.imported) << result.reason.toStdString();
    for (const char *sql : kDanglingLinks)
        EXPECT_EQ(count(QString::fromLatin1(sql)), 0) << sql;
    // Breton is used only for data: added as a data-only language.
    EXPECT_EQ(count(QStringLiteral("SELECT ONLYFORDATA FROM \"LANGUAGE\" WHERE DEF = 'br'")), 1);
}

TEST_F(ImportTest, OtherFilesGiveAClearErrorAndLeaveNoSourceOpen)
{
    struct Case {
        const char *name;
        std::function<void(const QString &)> make;
        std::function<QString(const QString &)> said;
    };
    const Case cases[] = {
        {"text.mdb",
            [](const QString &file) {
                QFile text(file);
                ASSERT_TRUE(text.open(QIODevice::WriteOnly));
                text.write("This is not a database at all, only some text.\n");
            },
            [](const QString &file) { return messageText("imp.noEsArxiuDeBaseDeDades").arg(file); }},
        {"other.mdb",
            [](const QString &file) {
                platform::Database db(file, platform::Database::OpenMode::Create);
                db.execute(QStringLiteral("CREATE TABLE NOTES (ID INTEGER)"));
            },
            [](const QString &file) { return messageText("imp.noEsBaseDeDades").arg(file); }},
        // Checked when it is chosen, not metaset by metaset as the import reads the sheets.
        {"nosheets.mdb",
            [this](const QString &file) {
                ASSERT_TRUE(QFile::copy(m_sourcePath, file));
                platform::Database(file).execute(QStringLiteral("DROP TABLE MD_FULL"));
            },
            [](const QString &file) { return messageText("imp.faltenTaules").arg(file, QStringLiteral("MD_FULL")); }},
        // A column the import reads is named with its table before anything is read or stored.
        {"nopurpose.mdb",
            [this](const QString &file) {
                ASSERT_TRUE(QFile::copy(m_sourcePath, file));
                platform::Database(file).execute(
                    QStringLiteral("ALTER TABLE MD_DATAIDENTIFICATION DROP COLUMN PURPOSE"));
            },
            [](const QString &file) {
                return messageText("imp.faltenColumnes").arg(file, QStringLiteral("MD_DATAIDENTIFICATION.PURPOSE"));
            }},
        // The open database itself, by a link: its metasets are there already.
        {"open.mdb", [this](const QString &file) { ASSERT_TRUE(QFile::link(m_globals->conn->path(), file)); },
            [](const QString &file) { return messageText("bdd.esLaBaseOberta").arg(file); }},
    };
    const QMap<QString, qint64> before = rowCounts(*m_globals->conn);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name));
        c.make(file);
        Import::ConnectarBDD(m_sourcePath);
        try {
            Import::ConnectarBDD(file, m_globals->conn.get());
            ADD_FAILURE() << "opened";
        } catch (const platform::RuntimeError &e) {
            const QString said = c.said(file);
            EXPECT_TRUE(e.description().startsWith(said))
                << e.description().toStdString() << " | " << said.toStdString();
        }
        EXPECT_FALSE(Import::connBDDOrigen());
    }
    EXPECT_EQ(rowCounts(*m_globals->conn), before);
    EXPECT_THROW(Import::ConnectarBDD(path(QStringLiteral("missing.mdb"))), platform::RuntimeError);
    EXPECT_THROW(Import::CarregarLlistaDatasets(m_globals), platform::RuntimeError);
}

TEST_F(ImportTest, ListsTheSourceMetasets)
{
    Import::ConnectarBDD(m_sourcePath);
    const auto list = Import::CarregarLlistaDatasets(m_globals);
    ASSERT_EQ(list->Count(), 2);
    QList<qint64> ids;
    for (const auto &summary : list->items())
        ids << summary.fileIdentifier;
    EXPECT_TRUE(ids.contains(m_series));
    EXPECT_TRUE(ids.contains(m_dataset));
}

TEST(SistemaFix, TheFirstContainedTextDecides)
{
    struct Case {
        const char *name;
        qint64 id;
    };
    const Case cases[] = {
        {"UTM Zona 29 N EUR1950", 2},
        {"UTM Zona 30 N EUR1950", 3},
        {"UTM Zona 31 N EUR1950 (full 5)", 4},
        {"European Datum 1950 / UTM Zona 30 N EUR1950", 4},
        {"utm zona 30 n eur1950", 0}, // letter case counts
        {"ETRS89", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Funcions_Importacio_MetadadesMDB::sistemaFix(QString::fromLatin1(c.name)), c.id) << c.name;
}

} // namespace
} // namespace kelmo::test
