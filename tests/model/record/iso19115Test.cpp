/*
 * Runs the root object against a database file: it reads catalogues, presets records, forecasts
 * identifiers, and saves, deletes and copies metasets. A record to save goes into m_root.dataset,
 * and GravarMetaset is given 0 for a new metaset or the identifier of a stored one; dump() then
 * compares the record with what loaded() reads back. The failure tests take a snapshot of all
 * tables, make one statement fail through a trigger and require that no table has changed. One
 * test kills a second process in the middle of a save.
 */
#include "model/record/iso19115.h"

#include "RootFixture.h"
#include "model/citation/CI_ResponsiblePartyCollection.h"
#include "model/citation/MD_Keyword_CitationC.h"
#include "model/citation/isoKeywordCollection.h"
#include "model/content/MD_Feature_CitationC.h"
#include "model/content/isoFeatureCollection.h"
#include "model/quality/MD_ReferenceSystemCollection.h"
#include "model/quality/MD_VerticalReferenceSystemC.h"
#include "support/PlainSqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>

using namespace kelmo;
using platform::RuntimeError;

namespace {

class RootObjectTest : public test::RootTest {
protected:
    // Sets the metaset language that the root object uses to order its lists. A code that no
    // language has leaves the previous one in force without a failure, so a misspelt code goes
    // unnoticed here.
    void setLanguage(const char *code)
    {
        for (const CodeElementPtr &element : m_globals->languageCode->items()) {
            if (element->definition == QLatin1String(code))
                m_globals->idiomaDelMetaset = element;
        }
    }

    // Goes to the tables directly, past the root object, to set up rows that it must then read,
    // skip or find missing.
    void execute(const QString &sql, const QVariantList &params = {}) { db().execute(sql, params); }
};

// The contacts are stored in an order that is not the expected one. A comparison by character
// codes would give Bernat, Zoe, anna, Èric; the list must ignore case and accents and give anna,
// Bernat, Èric, Zoe.
TEST_F(RootObjectTest, ContactsAreReadWholeInTheOrderOfTheirNames)
{
    test::FullRecordBuilder builder(m_globals);
    builder.storedParty(QStringLiteral("Zoe"), QStringLiteral("Z"));
    builder.storedParty(QStringLiteral("anna"), QStringLiteral("A"));
    builder.storedParty(QStringLiteral("Bernat"), QStringLiteral("B"));
    builder.storedParty(QStringLiteral("Èric"), QStringLiteral("E"));

    const auto parties = m_root.getResponsiblePartys();
    ASSERT_EQ(parties->Count(), 4);
    EXPECT_EQ(parties->Item(1)->individualName, QStringLiteral("anna"));
    EXPECT_EQ(parties->Item(2)->individualName, QStringLiteral("Bernat"));
    EXPECT_EQ(parties->Item(3)->individualName, QStringLiteral("Èric")) << "accents sort with their letter";
    EXPECT_EQ(parties->Item(4)->organisationName, QStringLiteral("Z"));
    EXPECT_EQ(parties->Item(1)->contactInfo->address->CITY, QStringLiteral("Girona")) << "loaded whole";
}

TEST_F(RootObjectTest, ReferenceAndVerticalSystemsAreReadInTheirOrder)
{
    const auto systems = m_root.getReferenceSystems();
    // Compared with the table itself, so the test does not depend on how many systems the database
    // comes with.
    ASSERT_EQ(systems->Count(), db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_REFERENCESYSTEM")).toInt());
    EXPECT_EQ(systems->Item(1)->id, 1);
    EXPECT_EQ(systems->Item(1)->referenceSystemIdentifier, QStringLiteral("ETRS89 / UTM zone 31N"));
    EXPECT_EQ(systems->Item(1)->epsgCode, QStringLiteral("25831"));

    // Clears the table so that the count and the identifiers below are those of the test. ORDRE
    // puts row 2 first, while the identifiers and the descriptions would both put "Alacant" first.
    execute(QStringLiteral("DELETE FROM VERTICAL_EXTENTS"));
    execute(QStringLiteral("INSERT INTO VERTICAL_EXTENTS (ID, CODE, DESCRIPTION, ORDRE) VALUES "
                           "(1, '5782', 'Alacant', 2), (2, '5783', 'Amsterdam', 1), (3, '3855', 'EGM2008', 3)"));
    const auto vertical = m_root.getVerticalReferenceSystems();
    ASSERT_EQ(vertical->Count(), 3);
    EXPECT_EQ(vertical->Item(1)->epsgCode, QStringLiteral("5783"));
    EXPECT_EQ(vertical->Item(2)->description, QStringLiteral("Alacant"));
    EXPECT_EQ(vertical->Item(3)->id, 3);
}

TEST_F(RootObjectTest, KeywordsAreKeptUntilTheThesaurusTypeOrLanguageChanges)
{
    // Four keywords of type 5 cover the ways a text can be absent: 601 has all three languages,
    // 602 lacks the Catalan, 603 has three empty texts and 604 lacks the Spanish. Keyword 605 has
    // type 2 and must stay out of the first list.
    execute(QStringLiteral("INSERT INTO CI_CITATION (ID, TITLE) VALUES (60, 'Proves')"));
    execute(
        QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES "
                       "(601, 60, 5, 'riu', 'río', 'river'), (602, 60, 5, NULL, 'camino', 'path'), "
                       "(603, 60, 5, '', '', ''), (604, 60, 5, 'bosc', NULL, 'a forest'), "
                       "(605, 60, 2, 'Girona', 'Gerona', 'Girona')"));
    MD_Keyword_Citation thesaurus;
    thesaurus.Inicialitzar(m_globals);
    thesaurus.Load(60);
    setLanguage("ca");

    const auto themes = m_root.getKeywords(thesaurus, 5);
    ASSERT_EQ(themes->Count(), 4);
    EXPECT_EQ(themes->Item(1)->id, 602) << "by the Catalan text, NULL first";
    EXPECT_EQ(themes->Item(4)->id, 601);
    const KeywordPtr spanishOnly = themes->getbyId(602);
    // A missing text is filled from another language and put in brackets to show it is borrowed.
    // The Spanish is taken before the English here: "[camino]", not "[path]".
    EXPECT_EQ(spanishOnly->keyword, QStringLiteral("[camino]"));
    EXPECT_EQ(spanishOnly->keyword_sp, QStringLiteral("camino"));
    EXPECT_EQ(spanishOnly->keyword_en, QStringLiteral("path"));
    const KeywordPtr empty = themes->getbyId(603);
    EXPECT_EQ(empty->keyword, QStringLiteral("[]"));
    EXPECT_EQ(empty->keyword_sp, QStringLiteral("[]"));
    EXPECT_EQ(empty->keyword_en, QStringLiteral("[]"));
    EXPECT_EQ(themes->getbyId(604)->keyword_sp, QStringLiteral("[bosc]"));
    EXPECT_EQ(themes->getbyId(601)->type_id, 5);
    EXPECT_EQ(themes->getbyId(601)->CITATION_ID, 60);

    // Compares the lists themselves, not their contents: a second reading would give an equal list
    // but another object.
    EXPECT_EQ(m_root.getKeywords(thesaurus, 5), themes) << "the same list, not read again";
    EXPECT_NE(m_root.getKeywords(thesaurus, 5, true), themes) << "read again on request";

    // The kept list was ordered by the Catalan texts, so it cannot serve another language: 604 was
    // third as "bosc" and becomes second as "a forest".
    setLanguage("en");
    const auto english = m_root.getKeywords(thesaurus, 5);
    EXPECT_EQ(english->Item(2)->id, 604) << "read again in the English order: '', a forest, path, river";
    EXPECT_EQ(english->Item(4)->id, 601);

    const auto places = m_root.getKeywords(thesaurus, 2);
    ASSERT_EQ(places->Count(), 1);
    EXPECT_EQ(places->Item(1)->keyword, QStringLiteral("Girona"));
}

TEST_F(RootObjectTest, FeatureListsAreKeptLikeKeywords)
{
    // The citation keeps its translated titles in columns with other names: the Spanish one is
    // stored in ISBN and read back as titleCAS.
    execute(QStringLiteral("INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN) VALUES (70, 'Fenòmens', 'Fenómenos', "
                           "'Features'), (71, 'Buida', 'Vacía', 'Empty')"));
    execute(QStringLiteral("INSERT INTO FEATURESLIST (ID, CITATION_ID, FEATURE, FEATURE_SP, FEATURE_EN) VALUES "
                           "(701, 70, 'riu', 'río', 'river'), (702, 70, NULL, 'camino', NULL)"));
    const auto citations = m_root.getFeatureCitations();
    // Citation 71 has no features, so it is not listed as a feature catalogue.
    ASSERT_EQ(citations->Count(), 1);
    EXPECT_EQ(citations->Item(1)->titleCAS, QStringLiteral("Fenómenos"));

    setLanguage("es");
    const auto features = m_root.getFeatures(*citations->Item(1));
    ASSERT_EQ(features->Count(), 2);
    EXPECT_EQ(features->Item(1)->id, 702) << "by the Spanish name";
    // Feature 702 has a Spanish name alone, which fills both other languages in brackets.
    EXPECT_EQ(features->Item(1)->name, QStringLiteral("[camino]"));
    EXPECT_EQ(features->Item(1)->name_en, QStringLiteral("[camino]"));
    EXPECT_EQ(features->Item(2)->name_en, QStringLiteral("river"));
    EXPECT_EQ(m_root.getFeatures(*citations->Item(1)), features);

    // Loaded by its identifier, because the list of feature citations leaves out a citation
    // without features.
    MD_Feature_Citation none;
    none.Inicialitzar(m_globals);
    none.Load(71);
    const auto empty = m_root.getFeatures(none);
    EXPECT_EQ(empty->Count(), 0);
    EXPECT_EQ(m_root.getFeatures(none), empty) << "an empty list is kept too";
}

TEST_F(RootObjectTest, ThesauriOfATypeAreReadThroughTheConnectionGiven)
{
    // A copy of the database in which one title differs: that title shows which of the two
    // connections the list was read through.
    const QString otherFile = path(QStringLiteral("other.mdb"));
    ASSERT_TRUE(QFile::copy(defaultDatabase(), otherFile));
    auto other = std::make_shared<platform::Database>(otherFile);
    other->execute(QStringLiteral("UPDATE CI_CITATION SET TITLE = 'Un altre tesaurus' WHERE ID = 1"));

    const auto themes = m_root.getKeywordCitations(5, other);
    ASSERT_EQ(themes->Count(), 2);
    EXPECT_EQ(themes->Item(1)->id, 1);
    EXPECT_EQ(themes->Item(1)->titleCAT, QStringLiteral("Un altre tesaurus"));
    EXPECT_EQ(themes->Item(2)->id, 2);
    // Back on the program's own connection, and with a type that has a single thesaurus.
    const auto places = m_root.getKeywordCitations(2, m_globals->conn);
    ASSERT_EQ(places->Count(), 1);
    EXPECT_EQ(places->Item(1)->id, 4);
}

TEST_F(RootObjectTest, PresetsANewRecord)
{
    // There is no record until NouDataset() makes one, and the presets refuse to run without it.
    EXPECT_THROW(m_root.CarregarValorsPredefinits(QStringLiteral("CA")), RuntimeError) << "no record";
    const struct {
        const char *code;
        qint16 language;
    } cases[] = {{"CA", 1}, {"es", 2}, {"EN", 3}, {"IT", 3}, {"", 3}};
    for (const auto &c : cases) {
        // A fresh record for each code, so that no language is left over from the case before.
        m_root.NouDataset();
        m_root.dataset->Inicialitzar(m_globals);
        m_root.CarregarValorsPredefinits(QString::fromLatin1(c.code));
        EXPECT_EQ(m_root.dataset->language->id, c.language) << c.code;
        // The record and the editor must share the same language element, not two with equal
        // identifiers.
        EXPECT_EQ(m_globals->idiomaDelMetaset, m_root.dataset->language) << c.code;
        EXPECT_EQ(m_root.dataset->characterSet->id, 6);
        EXPECT_EQ(m_root.dataset->metadataStandardName,
            QStringLiteral("ISO 19115:2003/Cor.1:2006 Geographic Information - Metadata"));
        EXPECT_EQ(m_root.dataset->metadataStandardVersion, QStringLiteral("IS"));
    }
}

// The preset accepts a language identifier no greater than the count of metadata languages.
// Italian has identifier 5 in a list of 4, so "IT" still falls back to language 3 although Italian
// is now in the list.
TEST_F(RootObjectTest, APresetLanguageBeyondTheCountOfLanguagesIsNeverChosen)
{
    // Italian becomes the fourth metadata language, under the identifier 5.
    configureVariant(
        QStringLiteral("italian.mdb"), QStringLiteral("UPDATE \"LANGUAGE\" SET ONLYFORDATA = 0 WHERE ID = 5"));
    // Initialised again so that the code lists come from the variant; the count below confirms
    // that the fourth language is there.
    m_globals->Inicialitzar(100000);
    ASSERT_EQ(m_globals->languageCode->Count(), 4);
    m_root.NouDataset();
    m_root.dataset->Inicialitzar(m_globals);
    m_root.CarregarValorsPredefinits(QStringLiteral("IT"));
    EXPECT_EQ(m_root.dataset->language->id, 3);
}

TEST_F(RootObjectTest, ForecastsTheFileIdentifierOfTheInstallationsRange)
{
    // An identifier other than 0 is answered as it is, even though 123 is neither stored nor
    // within the range used below.
    EXPECT_EQ(m_root.getPrevisioFID(123), 123);
    // These keys lie just outside the range that starts at 100000, one below it and two above, so
    // the first identifier of the range is still the forecast.
    execute(QStringLiteral("INSERT INTO MD_METADATA (FILEIDENTIFIER) VALUES (99999), (200000), (250000)"));
    EXPECT_EQ(m_root.getPrevisioFID(0), 100000) << "other installations' metasets do not count";
    EXPECT_EQ(m_root.getPrevisioFID(0), 100000) << "nothing is reserved";
    execute(QStringLiteral("INSERT INTO MD_METADATA (FILEIDENTIFIER) VALUES (100007)"));
    // One more than the highest identifier in the range: the gap from 100000 to 100006 is not
    // filled.
    EXPECT_EQ(m_root.getPrevisioFID(0), 100008);
}

TEST_F(RootObjectTest, TellsASeriesWithoutSheets)
{
    // Hierarchy level 6 is a series and 5 a dataset. The sheet inserted next belongs to 100002,
    // which leaves 100001 as the one series without sheets.
    execute(QStringLiteral("INSERT INTO MD_METADATA (FILEIDENTIFIER, SCOPECD_ID) VALUES "
                           "(100000, 5), (100001, 6), (100002, 6), (100003, NULL)"));
    execute(QStringLiteral("INSERT INTO MD_FULL (ID, METADATA_FILEIDENTIFIER, TITOL) VALUES (1, 100002, 'Full')"));
    EXPECT_FALSE(m_root.EsSerieSenseFulls(100000)) << "a dataset";
    EXPECT_TRUE(m_root.EsSerieSenseFulls(100001));
    EXPECT_FALSE(m_root.EsSerieSenseFulls(100002)) << "a series with a sheet";
    EXPECT_FALSE(m_root.EsSerieSenseFulls(100003)) << "no hierarchy level";
    EXPECT_FALSE(m_root.EsSerieSenseFulls(100009)) << "no metaset";
    EXPECT_FALSE(m_root.ImportarXML(path(QStringLiteral("any.xml"))));
}

// Whether the metasets chosen are still stored, however many and however far apart their keys: a
// few, many close together, many far apart, each with some no longer stored and some chosen twice.
TEST_F(RootObjectTest, TellsWhichOfTheChosenMetasetsAreNoLongerStored)
{
    struct Case {
        const char *name;
        qint64 first;
        qint64 step;
        int count;
    };
    // The key ranges do not overlap, since the rows stored by one case are still there in the
    // next: they run from 100000 to 100019, from 200000 to 208997, and from 1000000 upwards.
    const Case cases[] = {
        {"a few", 100000, 1, 20},
        {"many, close together", 200000, 3, 3000},
        {"many, far apart", 1000000, 100000, 3000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<qint64> chosen;
        QList<qint64> gone;
        // One transaction for all the rows; otherwise SQLite would commit each insert to disk by
        // itself, thousands of times.
        db().begin();
        for (int n = 0; n < c.count; ++n) {
            const qint64 key = c.first + qint64(n) * c.step;
            // The choice is built in descending order and the expected answer in ascending order,
            // so the answer must be sorted and not follow the order of the choice.
            chosen.prepend(key);
            if (n % 7 == 3)
                gone.append(key);
            else
                execute(QStringLiteral("INSERT INTO MD_METADATA (FILEIDENTIFIER) VALUES (?)"), {key});
        }
        db().commit();
        // Repeats five chosen keys, among them one that is gone: in the first case 100019 to
        // 100015, where 100017 was never stored. It must still be reported once.
        chosen.append(chosen.mid(0, 5));
        EXPECT_EQ(m_root.metasetsNoLongerStored(chosen), gone);
        EXPECT_TRUE(m_root.metasetsNoLongerStored({}).isEmpty());
    }
}

TEST_F(RootObjectTest, ANewMetasetSavedTwiceIsStoredOnceWithWhatItHoldsLast)
{
    MetadataPtr record = fullRecord();
    const qint64 fid = saveNew(record);
    EXPECT_EQ(fid, 100000);
    // Taken from the stored metaset before the record changes, to prove below that the second save
    // replaced it.
    const QString firstSave = dump(*loaded(fid));

    record->dataQualityInfo->Remove(1);
    record->identificationInfo->Item(1)->Abstract->setTXT(QStringLiteral("Un altre resum"));
    m_root.GravarMetaset(record->fileIdentifier);

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")), 1);
    // Saving a stored metaset must also remove the rows of sections that the record no longer has,
    // with the elements below them.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DQ_DATAQUALITY")), 0) << "the removed section is gone";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM DQ_ELEMENT")), 0);
    const MetadataPtr stored = loaded(fid);
    EXPECT_EQ(stored->identificationInfo->Item(1)->Abstract->getTXT(), QStringLiteral("Un altre resum"));
    EXPECT_NE(dump(*stored), firstSave);
    setLanguage("ca");
    EXPECT_EQ(dump(*stored), dump(*record)) << "stored as the editor holds it";
}

TEST_F(RootObjectTest, SavedMetasetsLeaveAFileThatTheSqliteShellChecksAndSorts)
{
    MetadataPtr record = fullRecord();
    // Two new metasets and then a save over the first, so the file has seen rows both inserted and
    // replaced before it is checked. An empty answer means that no problem was found.
    saveNew(record);
    saveNew(fullRecord());
    m_root.GravarMetaset(record->fileIdentifier);
    EXPECT_EQ(test::plainSqliteProblems(db().path()), QString());
}

TEST_F(RootObjectTest, SavingAStoredMetasetKeepsTheEditorsMetasetLanguage)
{
    MetadataPtr record = fullRecord();
    // The record is in language 2 while the editor works in Catalan. The save may switch languages
    // as it runs, but it must leave the editor's choice in force.
    record->language = m_globals->languageCode->getbyId(2);
    saveNew(record);
    setLanguage("ca");
    const CodeElementPtr editing = m_globals->idiomaDelMetaset;
    m_root.GravarMetaset(record->fileIdentifier);
    EXPECT_EQ(m_globals->idiomaDelMetaset, editing);
}

// Makes every statement of one kind on one table fail, on the connection the save runs on.
void injectFailure(platform::Database &db, const char *when, const char *table, const char *raise = "ABORT")
{
    // A TEMP trigger belongs to this connection and is not stored in the database file. ABORT
    // undoes the failing statement and leaves the transaction open, so the save has to roll back
    // by itself; ROLLBACK makes SQLite end the whole transaction at once.
    db.execute(QStringLiteral("CREATE TEMP TRIGGER injected_failure %1 ON %2 BEGIN SELECT RAISE(%3, 'injected "
                              "failure'); END")
                   .arg(QLatin1String(when), QLatin1String(table), QLatin1String(raise)));
}

void removeFailure(platform::Database &db)
{
    // Needed before the next injectFailure(), which uses the same trigger name, and before any
    // operation that is meant to succeed.
    db.execute(QStringLiteral("DROP TRIGGER injected_failure"));
}

// Fails a save at its first rows, in nested sections and at its last part, for new and stored
// metasets. Each time the database, the identifier of the record and the editor's language must be
// as they were, and the same save must then succeed.
TEST_F(RootObjectTest, ASaveThatFailsAnywhereLeavesTheDatabaseAsItWas)
{
    const struct {
        const char *name;
        bool stored; // the save of a stored metaset, else of a new one
        const char *when;
        const char *table;
        const char *raise;
    } cases[] = {
        {"new: the metaset row", false, "BEFORE INSERT", "MD_METADATA", "ABORT"},
        {"new: a citation", false, "BEFORE INSERT", "CI_CITATION", "ABORT"},
        {"new: a feature attribute", false, "BEFORE INSERT", "FEA_ATTRIBUTE", "ABORT"},
        {"new: the last sheet", false, "BEFORE INSERT", "MD_FULL", "ABORT"},
        {"new: a text, the engine ends the transaction", false, "BEFORE INSERT", "TEXTIDIOMES", "ROLLBACK"},
        {"stored: deleting its sections", true, "BEFORE DELETE", "FEA_TYPE", "ABORT"},
        {"stored: updating its row", true, "BEFORE UPDATE", "MD_METADATA", "ABORT"},
        {"stored: inserting a section again", true, "BEFORE INSERT", "LI_PROCESSSTEP", "ABORT"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MetadataPtr record = fullRecord();
        m_root.dataset = record;
        if (c.stored) {
            saveNew(record);
            // Changes the stored metaset, so that a save which was partly kept would show in the
            // tables.
            record->identificationInfo->Item(1)->Abstract->setTXT(QStringLiteral("Canviat"));
        }
        // For a new record this is 0, so the same variable asks for a new metaset or for the
        // replacement of a stored one.
        const qint64 fid = record->fileIdentifier;
        setLanguage("ca");
        const CodeElementPtr editing = m_globals->idiomaDelMetaset;
        // Taken after fullRecord(), which stores contacts and catalogue entries of its own; these
        // are not part of the save and must not count as changes.
        const test::DatabaseSnapshot before = snapshot();
        injectFailure(db(), c.when, c.table, c.raise);
        try {
            m_root.GravarMetaset(fid);
            ADD_FAILURE() << "the save succeeded";
        } catch (const RuntimeError &e) {
            EXPECT_EQ(e.number(), 513);
            EXPECT_EQ(e.source(), QStringLiteral("iso19115.gravarMetaset"));
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("Error Gravant/Modificant Metaset ")))
                << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("injected failure")));
        }
        removeFailure(db());
        // In the ROLLBACK case SQLite has already ended the transaction when the error arrives;
        // the count of open transactions must return to 0 there too.
        EXPECT_EQ(db().transactionDepth(), 0);
        EXPECT_EQ(test::tablesChanged(before, snapshot()), QStringList());
        EXPECT_EQ(test::integrityOf(db()), QStringLiteral("ok"));
        EXPECT_EQ(record->fileIdentifier, fid) << "a new record stays new, a stored one keeps its identifier";
        EXPECT_EQ(m_globals->idiomaDelMetaset, editing);

        // Saves the same record in memory again: a failed attempt must leave nothing in it that
        // spoils the next one.
        m_root.GravarMetaset(fid);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA WHERE FILEIDENTIFIER = ?"),
                      {record->fileIdentifier}),
            1)
            << "the same save succeeds once the failure is gone";
        EXPECT_EQ(dump(*loaded(record->fileIdentifier)), dump(*record));
        // Removes the metaset so that the next case starts without it.
        EXPECT_TRUE(m_root.BorrarMetaset(record->fileIdentifier));
    }
}

TEST_F(RootObjectTest, ASaveKilledMidwayLeavesTheDatabaseAsItWas)
{
    // This test program, run as the save probe (SaveProbe.cpp), on the same database.
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The variable alone turns the program into the probe: it saves and exits before any test
    // starts.
    environment.insert(QStringLiteral("KELMO_SAVE_PROBE"), defaultDatabase());
    probe.setProcessEnvironment(environment);
    probe.start(QCoreApplication::applicationFilePath(), {});
    ASSERT_TRUE(probe.waitForStarted());
    bool built = false;
    // Skips other output, such as that of the test framework, until the line arrives. The loop
    // also ends when nothing comes for 60 seconds or the probe exits, and the assertion then shows
    // its error output.
    while (!built && (probe.canReadLine() || probe.waitForReadyRead(60000)))
        built = probe.readLine().trimmed() == "built";
    ASSERT_TRUE(built) << probe.readAllStandardError().toStdString();

    // Taken between "built" and "go": by now the probe has stored the contacts and thesaurus
    // entries it uses, and the save has not begun.
    const test::DatabaseSnapshot before = snapshot();
    // The probe reads a whole line, so it would go on waiting without the line break.
    probe.write("go\n");
    probe.waitForBytesWritten();
    // The probe stops inside the save, after the metaset's row and sections, at its first sheet.
    bool midway = false;
    while (!midway && (probe.canReadLine() || probe.waitForReadyRead(60000)))
        midway = probe.readLine().trimmed() == "midway";
    ASSERT_TRUE(midway) << probe.readAllStandardError().toStdString();
    // The rollback journal exists only while a transaction writes.
    EXPECT_GT(QFileInfo(defaultDatabase() + QStringLiteral("-journal")).size(), 0);
    // SIGKILL cannot be caught, so the probe gets no chance to roll back or to close the database.
    ASSERT_EQ(::kill(pid_t(probe.processId()), SIGKILL), 0);
    // The process must be gone, and its file locks with it, before the database is opened again.
    probe.waitForFinished();
    EXPECT_EQ(probe.exitStatus(), QProcess::CrashExit);

    // A new connection finds the journal left behind, and SQLite uses it to undo the unfinished
    // transaction when the database is first read.
    platform::Database reopened(defaultDatabase());
    EXPECT_EQ(test::integrityOf(reopened), QStringLiteral("ok"));
    EXPECT_EQ(test::tablesChanged(before, test::snapshotOf(reopened)), QStringList());
    EXPECT_EQ(reopened.scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toInt(), 0);
}

TEST_F(RootObjectTest, SheetChangesOfAFailedSaveAreWrittenByTheNextOne)
{
    MetadataPtr record = fullRecord();
    const qint64 fid = saveNew(record);
    // One sheet changed, one deleted and one added. The flags tell the save which rows to write,
    // so a failed save must not clear them.
    record->FULLS->Item(1)->titol = QStringLiteral("Full canviat");
    record->FULLS->Item(1)->isModified = true;
    record->FULLS->Item(2)->isDeleted = true;
    auto added = std::make_shared<MD_Full>();
    record->FULLS->Add(added);
    added->titol = QStringLiteral("Full nou");
    added->identificadorFull = QStringLiteral("F-9");
    added->isCreated = true;

    // The added sheet is what trips the trigger. Anything already written for the other two is
    // undone with the transaction, and the next save has to do it again.
    injectFailure(db(), "BEFORE INSERT", "MD_FULL");
    EXPECT_THROW(m_root.GravarMetaset(fid), RuntimeError);
    removeFailure(db());
    m_root.GravarMetaset(fid);

    QStringList titles;
    platform::Cursor rows
        = db().query(QStringLiteral("SELECT TITOL FROM MD_FULL WHERE METADATA_FILEIDENTIFIER = ? ORDER BY ID"), {fid});
    while (rows.next())
        titles << rows.value(0).toString();
    EXPECT_EQ(titles,
        (QStringList {
            QStringLiteral("Full canviat"), QStringLiteral("Full 3 'de prova'"), QStringLiteral("Full nou")}));
    EXPECT_EQ(record->FULLS->Count(), 3) << "the deleted sheet is dropped once its deletion is stored";
}

TEST_F(RootObjectTest, TheGraphicOverviewCopyIsNamedAfterTheIdentifierTheSaveTakes)
{
    const QString images = path(QStringLiteral("images"));
    const QByteArray picture("\xFF\xD8\xFF\xE0 a picture", 14);
    writeFile(QStringLiteral("photo.jpeg"), picture);
    const QString chosen = path(QStringLiteral("photo.jpeg"));
    // The forecast reserves nothing, so the row inserted next takes this identifier and the save
    // must use the one after it. With a forecast of 100000, the image has to be called 100001.jpg.
    const qint64 forecast = m_root.getPrevisioFID(0);
    // Another computer stores a metaset under the forecast identifier before this save.
    execute(QStringLiteral("INSERT INTO MD_METADATA (FILEIDENTIFIER) VALUES (?)"), {forecast});

    MetadataPtr record = fullRecord();
    const BrowseGraphicPtr overview = record->identificationInfo->Item(1)->graphicOverview->Item(1);
    overview->FileName = chosen;
    m_root.dataset = record;
    const QString image = QDir(images).filePath(QString::number(forecast + 1) + QStringLiteral(".jpg"));

    // The sheets are written last, so the save fails after it has dealt with the overview and must
    // take back both the file and the name.
    injectFailure(db(), "BEFORE INSERT", "MD_FULL");
    EXPECT_THROW(m_root.GravarMetaset(0), RuntimeError);
    removeFailure(db());
    EXPECT_EQ(overview->FileName, chosen) << "a failed save leaves the name";
    EXPECT_FALSE(QFile::exists(image));
    EXPECT_TRUE(QDir(images).entryList(QDir::Files).isEmpty()) << "no temporary copy is left";

    // Works from the user's file again, which is possible because the failed save left its name in
    // the record.
    m_root.GravarMetaset(0);
    EXPECT_EQ(record->fileIdentifier, forecast + 1);
    EXPECT_EQ(overview->FileName, image);
    EXPECT_EQ(readFile(QStringLiteral("images/%1.jpg").arg(forecast + 1)), picture);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT FILENAME FROM MD_BROWSEGRAPHIC")).toString(), image);
    // Exactly one file: neither a temporary copy nor an image under the forecast identifier
    // remains.
    EXPECT_EQ(QDir(images).entryList(QDir::Files), QStringList {QFileInfo(image).fileName()});
    EXPECT_EQ(readFile(QStringLiteral("photo.jpeg")), picture) << "the user's file is left alone";

    // Saved again, the image already is the metaset's own: nothing is copied.
    m_root.GravarMetaset(record->fileIdentifier);
    EXPECT_EQ(overview->FileName, image);
    EXPECT_EQ(QDir(images).entryList(QDir::Files), QStringList {QFileInfo(image).fileName()});
}

TEST_F(RootObjectTest, AnOverviewThatIsNotAnImageFileIsStoredAsItIsNamed)
{
    writeFile(QStringLiteral("notes.jpg"), "not a picture");
    QDir().mkpath(path(QStringLiteral("folder.jpg")));
    // A text file with an image extension, a folder, a web address and a file that does not exist:
    // none can be copied as an image, and none may make the save fail.
    for (const QString &named : {path(QStringLiteral("notes.jpg")), path(QStringLiteral("folder.jpg")),
             QStringLiteral("https://example.org/overview.png"), path(QStringLiteral("gone.png"))}) {
        SCOPED_TRACE(named.toStdString());
        MetadataPtr record = fullRecord();
        const BrowseGraphicPtr overview = record->identificationInfo->Item(1)->graphicOverview->Item(1);
        overview->FileName = named;
        m_root.dataset = record;
        m_root.GravarMetaset(0);
        EXPECT_EQ(overview->FileName, named);
        // Each pass saves a new metaset, so the name checked is the one this very save would have
        // given to a copy.
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("images/%1.jpg").arg(record->fileIdentifier))));
    }
}

TEST_F(RootObjectTest, ASecondaryConnectionRefusesToWrite)
{
    MetadataPtr record = fullRecord();
    const qint64 fid = saveNew(record);
    const test::DatabaseSnapshot before = snapshot();
    // Set after the first save, because the test needs a stored metaset to try to replace, delete
    // and copy.
    m_globals->connexioSecundaria = true;
    // Answers true for the permission error alone; an operation that goes through and one that
    // fails for another reason both count as not refused.
    const auto refused = [](const std::function<void()> &operation) {
        try {
            operation();
        } catch (const RuntimeError &e) {
            return e.number() == platform::ErrorNumber::PermissionDenied;
        }
        return false;
    };
    EXPECT_TRUE(refused([&] { m_root.GravarMetaset(fid); }));
    EXPECT_TRUE(refused([&] { m_root.GravarMetaset(0); }));
    EXPECT_TRUE(refused([&] { m_root.BorrarMetaset(fid); }));
    EXPECT_TRUE(refused([&] { m_root.CopiarMetaset(fid); }));
    EXPECT_EQ(test::tablesChanged(before, snapshot()), QStringList());
    EXPECT_EQ(record->fileIdentifier, fid);
}

// Another program deleted a contact or a catalogue entry that the record names, after this one read
// it: the save names what is gone and stores nothing, rather than a record that points nowhere.
TEST_F(RootObjectTest, ASaveNamingAnEntryAnotherProgramDeletedFailsAndStoresNothing)
{
    // A feature list entry that a stored record selected, deleted before the record is saved again.
    {
        MetadataPtr record = fullRecord();
        const qint64 fid = saveNew(record);
        execute(QStringLiteral("INSERT INTO FEATURESLIST (ID, FEATURE) VALUES (900, 'Pont')"));
        // Selects the new entry in the feature catalogue description that the saved metaset
        // already has, by copying its key from the content information.
        execute(QStringLiteral("INSERT INTO FEATURES (ID, FETCATDESC_ID, FEATURESLI_ID) "
                               "SELECT 900, FETCATDESC_ID, 900 FROM MD_CONTENTINFORMATION "
                               "WHERE METADATA_FILEIDENTIFIER = ? AND FETCATDESC_ID IS NOT NULL"),
            {fid});
        // Loaded before the entry is deleted, so the record in memory still holds a selection that
        // the database no longer has.
        m_root.dataset = loaded(fid);
        execute(QStringLiteral("DELETE FROM FEATURESLIST WHERE ID = 900"));
        // Taken after the deletion: what the other program did stays, and the save must add
        // nothing to it.
        const test::DatabaseSnapshot before = snapshot();
        try {
            m_root.GravarMetaset(fid);
            ADD_FAILURE() << "the save succeeded";
        } catch (const RuntimeError &e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("feature list entry")))
                << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("no longer exists"))) << e.description().toStdString();
        }
        EXPECT_EQ(test::tablesChanged(before, snapshot()), QStringList());
    }

    const struct {
        const char *what;
        const char *deletion;
        const char *named;
    } cases[] = {
        {"the metadata contact", "DELETE FROM CI_RESPONSIBLEPARTY WHERE INDIVIDUALNAME = 'Anna Puig'", "Anna Puig"},
        {"a point of contact", "DELETE FROM CI_RESPONSIBLEPARTY WHERE INDIVIDUALNAME = 'Joan Soler'", "Joan Soler"},
        {"a cited party", "DELETE FROM CI_RESPONSIBLEPARTY WHERE INDIVIDUALNAME = 'Pere Vila'", "Pere Vila"},
        {"the distributor", "DELETE FROM CI_RESPONSIBLEPARTY WHERE INDIVIDUALNAME = 'Marta Roig'", "Marta Roig"},
        {"a processor", "DELETE FROM CI_RESPONSIBLEPARTY WHERE INDIVIDUALNAME = 'Processador 2'", "Processador 2"},
        {"a reference system", "DELETE FROM MD_REFERENCESYSTEM WHERE REFERENCESYSTEMIDENTIFIER = 'Sistema B'",
            "Sistema B"},
        {"a thesaurus keyword", "DELETE FROM KEYWORDLIST WHERE ID = 13", "Agricultura"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MetadataPtr record = fullRecord();
        m_root.dataset = record;
        // Deleted after fullRecord() has stored the entries it uses, and by name for the contacts
        // and the reference system, which also catches rows of the same name from earlier cases.
        execute(QString::fromLatin1(c.deletion));
        const test::DatabaseSnapshot before = snapshot();
        try {
            m_root.GravarMetaset(0);
            ADD_FAILURE() << "the save succeeded";
        } catch (const RuntimeError &e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("no longer exists"))) << e.description().toStdString();
            // The message must name the missing entry, so that the user knows which one to
            // replace.
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.named))) << e.description().toStdString();
        }
        EXPECT_EQ(db().transactionDepth(), 0);
        EXPECT_EQ(test::tablesChanged(before, snapshot()), QStringList());
        // Still 0, so the record counts as new when it is saved again.
        EXPECT_EQ(record->fileIdentifier, 0);
    }
}

TEST_F(RootObjectTest, DeletingRemovesEveryRowOfTheMetasetAndNothingShared)
{
    MetadataPtr record = fullRecord(); // stores its contacts and catalogue entries
    const MetadataPtr other = fullRecord();
    saveNew(other);
    // Taken once the contacts of both records and the other metaset are stored. Equal snapshots
    // then prove two things: no row of the deleted metaset is left, and no shared row went with
    // it.
    const test::DatabaseSnapshot before = snapshot();
    const qint64 fid = saveNew(record);
    EXPECT_TRUE(m_root.BorrarMetaset(fid));
    EXPECT_EQ(test::tablesChanged(before, snapshot()), QStringList());
    EXPECT_EQ(dump(*loaded(other->fileIdentifier)), dump(*other)) << "the other metaset is whole";
}

TEST_F(RootObjectTest, ADeleteThatFailsChangesNothing)
{
    const qint64 fid = saveNew(fullRecord());
    const test::DatabaseSnapshot before = snapshot();
    const struct {
        const char *name;
        qint64 fid;
        const char *table; // null: no failure injected
        const char *description;
    } cases[] = {
        {"no such metaset", fid + 1, nullptr, "Error Borrant "},
        {"a sheet", fid, "MD_FULL", "Error Borrant Error Borrant!"},
        {"the metaset row", fid, "MD_METADATA", "Error Borrant Error Borrant!"},
    };
    // The same metaset serves all the cases, since every failed delete must leave it whole for the
    // next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The first case needs no trigger: the delete fails because no metaset has that
        // identifier.
        if (c.table)
            injectFailure(db(), "BEFORE DELETE", c.table);
        try {
            m_root.BorrarMetaset(c.fid);
            ADD_FAILURE() << "the delete succeeded";
        } catch (const RuntimeError &e) {
            EXPECT_EQ(e.number(), 513);
            EXPECT_EQ(e.source(), QStringLiteral("iso19115.BorrarMetaset"));
            EXPECT_TRUE(e.description().startsWith(QString::fromLatin1(c.description)))
                << e.description().toStdString();
        }
        if (c.table)
            removeFailure(db());
        EXPECT_EQ(test::tablesChanged(before, snapshot()), QStringList());
    }
}

TEST_F(RootObjectTest, CopiesAMetasetWithOrWithoutItsSheetsInOneTransaction)
{
    MetadataPtr record = fullRecord();
    const qint64 fid = saveNew(record);
    ASSERT_GT(record->FULLS->Count(), 0);
    const qsizetype sheets = record->FULLS->Count();
    // Sheets are left out unless asked for, so the copy of a series starts without them.
    const qint64 copy = m_root.CopiarMetaset(fid);
    EXPECT_EQ(copy, fid + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_FULL WHERE METADATA_FILEIDENTIFIER = ?"), {copy}), 0);
    const auto storedSheets = record->FULLS;
    // Empties the sheets in memory, so that the rest of the record can be compared with a copy
    // that has none.
    record->FULLS = std::make_shared<MD_FullCollection>();
    EXPECT_EQ(dump(*loaded(copy)), dump(*record));

    // With its sheets, and the caller's change made under the identifier the copy takes.
    qint64 told = 0;
    // The function receives the copy and its new identifier before the copy is stored: the title
    // it sets is found in the database, and the identifier it is told is the one returned.
    const qint64 withSheets = m_root.CopiarMetaset(fid, true, [&](md_metadata &copia, qint64 target) {
        told = target;
        copia.identificationInfo->Item(1)->citation->title->setTXT(QStringLiteral("Còpia"));
    });
    EXPECT_EQ(told, withSheets);
    EXPECT_EQ(withSheets, copy + 1);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM MD_FULL WHERE METADATA_FILEIDENTIFIER = ?"), {withSheets}), sheets);
    EXPECT_EQ(loaded(withSheets)->identificationInfo->Item(1)->citation->title->getTXT(), QStringLiteral("Còpia"));

    const test::DatabaseSnapshot before = snapshot();
    // One failure inside the sections of the copy and one at its sheets. The second comes when the
    // metaset is already written, and that row must go too.
    for (const char *table : {"LI_PROCESSSTEP", "MD_FULL"}) {
        injectFailure(db(), "BEFORE INSERT", table);
        EXPECT_THROW(m_root.CopiarMetaset(fid, true), RuntimeError) << table;
        removeFailure(db());
        EXPECT_EQ(test::tablesChanged(before, snapshot()), QStringList()) << "no part of a failed copy stays";
    }
    EXPECT_EQ(test::integrityOf(db()), QStringLiteral("ok"));
}

TEST_F(RootObjectTest, AnImageIsReferencedWhileAStoredOverviewNamesIt)
{
    MetadataPtr record = fullRecord();
    ASSERT_GT(record->identificationInfo->Item(1)->graphicOverview->Count(), 0);
    const QString named = record->identificationInfo->Item(1)->graphicOverview->Item(1)->FileName;
    ASSERT_FALSE(named.isEmpty());
    // The record names the image but is not stored yet; what counts is the rows in the database,
    // not records in memory.
    EXPECT_FALSE(m_root.imatgeReferenciada(named));
    const qint64 fid = saveNew(record);
    EXPECT_TRUE(m_root.imatgeReferenciada(named));
    m_root.BorrarMetaset(fid);
    // Deleting the one metaset that names the image ends the reference.
    EXPECT_FALSE(m_root.imatgeReferenciada(named));
}

} // namespace
