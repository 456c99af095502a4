/*
 * Runs a metaset record through save, load, update, validation and delete against a SQLite
 * database and checks the rows left there as well as the objects. Most tests build a record with
 * fullRecord() or newRecord(), store it with save(), read it into a second object with loaded()
 * and compare either dumps of the two or row counts taken before and after. Updates go through
 * saveInUpdateMode(), which deletes the stored sections and writes the record again in one
 * transaction. Faults are provoked with triggers that abort an insert or a delete, and leftovers
 * of other tools are imitated with direct SQL. Two tests also fix how new identifiers are chosen
 * and how often the largest one is looked up.
 */
#include "model/record/md_metadata.h"

#include "FullRecordFixture.h"
#include "LargeMetaset.h"
#include "RootFixture.h"
#include "core/KeyHolders.h"
#include "core/MessageTexts.h"
#include "core/RvLog.h"
#include "model/record/iso19115.h"
#include "platform/RuntimeError.h"
#include "support/SchemaHeldKeys.h"
#include "support/StatementTrace.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <functional>

using namespace kelmo;

namespace {

// Adds to the fixture what the tests on whole-database effects share: a count of rows by table,
// the two-step update, and a way to make a save fail halfway.
class MetadataTest : public test::FullRecordTest {
protected:
    // The number of rows of every table of the database.
    QMap<QString, qint64> tableRows() const
    {
        QStringList tables;
        {
            // The block ends the cursor's life before the counting starts, so the list of tables
            // is no longer being read when count() runs its own queries.
            platform::Cursor rows
                = m_globals->conn->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
            while (rows.next())
                tables << rows.value(0).toString();
        }
        QMap<QString, qint64> counts;
        for (const QString &table : std::as_const(tables))
            counts[table] = count(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
        return counts;
    }

    // The stored record saved again in update mode, as the root object saves the metaset being
    // edited: the stored sections deleted through a fresh copy, then the record written over them.
    void saveInUpdateMode(md_metadata &record) const
    {
        // The delete and the rewrite share one transaction. If Gravar throws, commit() is not
        // reached and the stored sections survive, which
        // AFailedSaveKeepsTheFileIdentifierAndStoresNothing checks.
        platform::Transaction transaction(*m_globals->conn);
        // The delete works from a copy just read because the record in memory may already have had
        // sections cleared or replaced, and would no longer lead to the stored ones. No sheets are
        // loaded, and Borrar(false) leaves them and the MD_METADATA row in place for the update.
        loaded(record.fileIdentifier, 0, false)->Borrar(false);
        record.Gravar(record.fileIdentifier, true, false);
        transaction.commit();
        // Called only once the commit has succeeded, so a save that throws never reaches it.
        record.saveCommitted();
    }

    // Makes each later insert into the table abort with the message "disk full", which the tests
    // look for in the error. The trigger stays until it is dropped by its name, fail_insert, and
    // as the name is fixed only one table can be set to fail at a time.
    void failInsertsInto(const char *table) const
    {
        m_globals->conn->execute(QStringLiteral("CREATE TRIGGER fail_insert BEFORE INSERT ON %1 "
                                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                                     .arg(QLatin1String(table)));
    }
};

TEST_F(MetadataTest, FullRecordSavesReloadsAndValidatesIdentically)
{
    const MetadataPtr record = fullRecord();
    EXPECT_TRUE(record->Validar());
    EXPECT_EQ(reported(), QStringList());
    // Taken before the save, so the comparison below catches both a value that the save changes in
    // memory and one that the load does not bring back.
    const QString before = dump(*record);

    save(*record, 0, false, true);
    // The first identifier given in a database without metasets is 100000.
    ASSERT_EQ(record->fileIdentifier, 100000);

    const MetadataPtr reloaded = loaded(record->fileIdentifier);
    EXPECT_EQ(reloaded->fileIdentifier, record->fileIdentifier);
    EXPECT_EQ(dump(*reloaded), before);
    EXPECT_TRUE(reloaded->Validar());
    EXPECT_EQ(reported(), QStringList());
}

TEST_F(MetadataTest, SavingInUpdateModeReplacesTheStoredSectionsWithoutLeavingRows)
{
    const MetadataPtr record = fullRecord();
    save(*record, 0, false, true);
    const QMap<QString, qint64> afterFirstSave = tableRows();
    // The reference is the dump of a reloaded record, so the final comparison sets stored content
    // against stored content.
    const QString stored = dump(*loaded(record->fileIdentifier));

    saveInUpdateMode(*record);
    // The second round starts from rows that an update wrote rather than a first save. Rows that
    // an update fails to clear would add up here and show in the counts.
    saveInUpdateMode(*record);

    EXPECT_EQ(tableRows(), afterFirstSave);
    EXPECT_EQ(dump(*loaded(record->fileIdentifier)), stored);
}

TEST_F(MetadataTest, DeletingTheWholeMetasetLeavesOnlyTheSharedCatalogues)
{
    const MetadataPtr record = fullRecord();
    // The directory parties and the catalogue entries the record uses are stored by now.
    const QMap<QString, qint64> beforeSave = tableRows();
    save(*record, 0, false, true);

    platform::Transaction transaction(*m_globals->conn);
    // Borrar(true) also removes the MD_METADATA row and the sheets, which Borrar(false) keeps, so
    // the counts can go back to those before the save.
    EXPECT_TRUE(loaded(record->fileIdentifier)->Borrar(true));
    transaction.commit();

    EXPECT_EQ(tableRows(), beforeSave);
}

// Another tool that deletes a metaset's MD_METADATA row alone leaves its other rows: a new metaset
// takes an identifier none of them holds, and so shows none of them.
TEST_F(MetadataTest, ANewMetasetTakesNoIdentifierThatLeftoverRowsHold)
{
    const MetadataPtr gone = fullRecord();
    save(*gone, 0, false, true);
    m_globals->conn->execute(
        QStringLiteral("DELETE FROM MD_METADATA WHERE FILEIDENTIFIER = ?"), {gone->fileIdentifier});
    const MetadataPtr record = fullRecord();
    save(*record, 0, false, true);
    // The first save took 100000. Were the new identifier drawn from MD_METADATA alone, it could
    // be 100000 again, and the record would load the old identification beside its own.
    EXPECT_GT(record->fileIdentifier, gone->fileIdentifier);
    EXPECT_EQ(loaded(record->fileIdentifier)->identificationInfo->Count(), 1);

    // A row left in any one of the tables that hold a metaset's identifier is enough.
    iso19115 root;
    root.globals = m_globals;
    const struct {
        const char *table;
        const char *columns; // what a row of it needs besides the metaset's identifier
    } kHolders[] = {{"MD_DATAIDENTIFICATION", ""}, {"MD_CONTENTINFORMATION", ""},
        {"DQ_DATAQUALITY_MD_METADATA", ", DATAQUAL_ID"}, {"MD_FULL", ""},
        {"MD_METADATA_MD_REFERENCESYSTEM", ", REFSYSTEM_ID"}, {"MD_SPATIALREPRESENTATION", ""}};
    // Each pass leaves its row at the very identifier that would be given next, so the answer has
    // to move up by exactly one. If next is 100002, it must become 100003, and the following pass
    // starts from there.
    for (const auto &holder : kHolders) {
        SCOPED_TRACE(holder.table);
        const qint64 next = md_metadata::nouFileIdentifier(*m_globals);
        // An empty text means that the identifier is enough for a row. Otherwise the second column
        // is named and filled with 0, as in (METADATA_FILEIDENTIFIER, DATAQUAL_ID) VALUES (?, 0).
        const bool more = *holder.columns != 0;
        m_globals->conn->execute(QStringLiteral("INSERT INTO %1 (METADATA_FILEIDENTIFIER%2) VALUES (?%3)")
                                     .arg(QLatin1String(holder.table), QLatin1String(holder.columns),
                                         more ? QStringLiteral(", 0") : QString()),
            {next});
        EXPECT_EQ(md_metadata::nouFileIdentifier(*m_globals), next + 1);
        // The forecast made by the root object has to agree with the identifier a save would
        // really take, or the name given beforehand would belong to another metaset.
        EXPECT_EQ(root.getPrevisioFID(0), next + 1) << "the name of the saved overview";
    }
}

// A text pasted from a file saved with a byte-order mark begins with U+FEFF: the record saves it
// and loads it back as typed, in the metaset's language (stored in its row) and in the others
// (stored as translations), short or long.
TEST_F(MetadataTest, TextsWithAByteOrderMarkAreLoadedBackAsSaved)
{
    const QString mark(QChar(0xFEFF));
    // Each line carries the offset at which it starts, so a piece lost or moved on the way changes
    // the text. The accented and Chinese characters make its length in UTF-8 bytes differ from its
    // length in characters.
    QString long_;
    while (long_.size() < 100000)
        long_ += QStringLiteral("Resum de l'ortofoto, full %1; 測量\n").arg(long_.size());
    const QString title = mark + QStringLiteral("Mapa topogràfic");
    // The mark stands at the beginning, in the middle and at both ends, one case for each language
    // of the list below, which is matched by index.
    const QStringList abstracts = {mark + QStringLiteral("Resum"),
        QStringLiteral("Resumen") + mark + QStringLiteral(" del mapa"), mark + long_ + mark};
    const QStringList languages = {QStringLiteral("ca"), QStringLiteral("es"), QStringLiteral("en")};
    const MetadataPtr record = fullRecord();
    const IdentificationPtr identification = record->identificationInfo->Item(1);
    identification->citation->title->setTXT(title, QStringLiteral("ca"));
    for (int i = 0; i < languages.size(); ++i)
        identification->Abstract->setTXT(abstracts[i], languages[i]);
    save(*record, 0, false, true);

    const MetadataPtr reloaded = loaded(record->fileIdentifier);
    const IdentificationPtr stored = reloaded->identificationInfo->Item(1);
    EXPECT_EQ(stored->citation->title->campIdiomatic.Item(QStringLiteral("ca"))->str, title);
    for (int i = 0; i < languages.size(); ++i) {
        SCOPED_TRACE(languages[i].toStdString());
        ASSERT_TRUE(stored->Abstract->campIdiomatic.Exists(languages[i]));
        EXPECT_EQ(stored->Abstract->campIdiomatic.Item(languages[i])->str, abstracts[i]);
    }
}

// Another tool that deletes a row alone leaves the rows that point to it: links, children and texts
// in other languages. A new metaset's rows take identifiers that none of them holds, in every table
// that holds the metaset's identifier, its identification's or any other of its rows', and so
// adopt none of them: they are left as they were and the metaset loads as it was saved. Each round
// leaves one row behind for each keyed table, so that no other row left behind hides a holder that
// the program overlooks.
TEST_F(MetadataTest, ANewMetasetAdoptsNoRowLeftBehindInAnyTable)
{
    platform::Database &db = *m_globals->conn;
    save(*fullRecord(), 0, false, true);
    struct Holder {
        QString table;
        QString column;
    };
    // Every column of the schema that holds a keyed identifier, as the schema links them (not the
    // program's own list, which this checks), then the texts in other languages of the keyed row.
    QMap<QString, QList<Holder>> holders;
    for (const test::HeldKey &held : test::kSchemaHeldKeys) {
        // A new language is none of a metaset's rows; a row of MD_METADATA would be a metaset of its
        // own, not a row left behind.
        if (qstrcmp(held.keyedTable, "LANGUAGE") != 0 && qstrcmp(held.table, "MD_METADATA") != 0)
            holders[QString::fromLatin1(held.keyedTable)].append(
                {QString::fromLatin1(held.table), QString::fromLatin1(held.column)});
    }
    // Keyed tables whose identifiers only their texts in other languages hold.
    for (const char *table :
        {"MD_CONTENTINFORMATION", "MD_SPATIALREPRESENTATION", "LI_PROCESSSTEP", "MD_BROWSEGRAPHIC", "EX_EXTENT"})
        holders[QString::fromLatin1(table)];
    // Adds the translations as one more holder of each keyed table except MD_METADATA. The tables
    // named just above have an empty list until now, as indexing a QMap with a missing key inserts
    // a default value.
    for (auto keyed = holders.begin(); keyed != holders.end(); ++keyed) {
        if (keyed.key() != QLatin1String("MD_METADATA"))
            keyed->append({QString::fromLatin1(kTranslationsTable), QStringLiteral("TAULA_PK")});
    }
    // The table with the longest list of holders sets the number of rounds. A table with one
    // holder takes part in round 0 only, while one with three also takes part in rounds 1 and 2.
    qsizetype rounds = 0;
    for (const QList<Holder> &keyed : std::as_const(holders))
        rounds = std::max(rounds, keyed.size());

    // One row planted by hand: it sits in holder.table and its holder.column contains value, an
    // identifier that no row of the keyed table has yet.
    struct Leftover {
        QString keyed; // the table whose identifier the row holds
        Holder holder;
        qint64 value = 0;
    };
    // The texts of the keyed table's row only, as TEXTIDIOMES holds texts of every table.
    const auto heldRows = [&db](const Leftover &leftover) {
        QStringList rows = test::rowsHolding(db, leftover.holder.table, leftover.holder.column, leftover.value);
        // The filter relies on rowsHolding() giving each row as text with TAULA first and a bar
        // after it: for EX_EXTENT it keeps the rows that begin with "EX_EXTENT|". Without it,
        // texts of another table with the same number would be compared too.
        if (leftover.holder.table == QLatin1String(kTranslationsTable))
            rows = rows.filter(QRegularExpression(QStringLiteral("^%1\\|").arg(leftover.keyed)));
        return rows;
    };
    const auto keyedColumn = [](const QString &keyed) {
        // MD_METADATA is keyed by FILEIDENTIFIER, the other keyed tables by ID.
        return keyed == QLatin1String("MD_METADATA") ? QStringLiteral("FILEIDENTIFIER") : QStringLiteral("ID");
    };
    // Compared before and after the save rather than expected to be empty, because a row left
    // behind can itself belong to a keyed table.
    const auto keyedRows = [&db, &keyedColumn](const Leftover &leftover) {
        return test::rowsHolding(db, leftover.keyed, keyedColumn(leftover.keyed), leftover.value);
    };
    for (qsizetype round = 0; round < rounds; ++round) {
        // Each at the identifier its keyed table would give next.
        QList<Leftover> leftovers;
        for (auto keyed = holders.cbegin(); keyed != holders.cend(); ++keyed) {
            // The holders of this table have all had their round.
            if (round >= keyed->size())
                continue;
            // A table whose highest ID is 7 gives 8, and an empty one gives 0 + 1 = 1 through
            // COALESCE. For a metaset the program is asked instead, since its numbering starts at
            // 100000 and also steps over identifiers held in other tables.
            const qint64 next = keyed.key() == QLatin1String("MD_METADATA")
                ? md_metadata::nouFileIdentifier(*m_globals)
                : db.scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2")
                                .arg(keyedColumn(keyed.key()), keyed.key()))
                      .toLongLong();
            leftovers.append({keyed.key(), keyed->at(round), next});
        }
        // The inserts wait until the identifiers of the whole round are known, so that a row
        // planted for one table cannot shift the number worked out for another.
        for (const Leftover &leftover : std::as_const(leftovers)) {
            if (leftover.holder.table == QLatin1String(kTranslationsTable))
                db.execute(QStringLiteral("INSERT INTO TEXTIDIOMES (TAULA, COLUMNA, TAULA_PK, \"LANGUAGE\", TXT) "
                                          "VALUES (?, 'LEFTOVER', ?, 'en', 'Left behind')"),
                    {leftover.keyed, leftover.value});
            else
                test::insertLeftover(db, leftover.holder.table, leftover.holder.column, leftover.value);
        }
        // Both states are read once the whole round is planted, as a row left for one keyed table
        // may also turn up among the rows read for another.
        QList<QStringList> heldBefore;
        QList<QStringList> keyedBefore;
        for (const Leftover &leftover : std::as_const(leftovers)) {
            heldBefore << heldRows(leftover);
            keyedBefore << keyedRows(leftover);
        }

        const MetadataPtr record = fullRecord();
        const QString saved = dump(*record);
        save(*record, 0, false, true);

        for (qsizetype i = 0; i < leftovers.size(); ++i) {
            const Leftover &leftover = leftovers[i];
            SCOPED_TRACE((leftover.holder.table + QLatin1Char('.') + leftover.holder.column + QStringLiteral(" of ")
                + leftover.keyed)
                             .toStdString());
            // The first check notices a row left behind that was changed or joined by a new row
            // with the same value. The second notices a new keyed row that took the identifier and
            // so became its owner.
            EXPECT_EQ(heldRows(leftover), heldBefore[i]) << "the rows left behind stay as they were";
            EXPECT_EQ(keyedRows(leftover), keyedBefore[i]) << "no new row took the identifier they hold";
        }
        // A leftover that the metaset had adopted would be loaded as part of it and make this dump
        // longer than the one taken before the save.
        EXPECT_EQ(dump(*loaded(record->fileIdentifier)), saved) << "round " << round;
    }
}

// A save looks up the largest value held for each identifier once, however many of its rows take
// one: a save of the large metaset runs no more look-ups of a largest value than there are tables
// its rows with an identifier go into, with 10 sheets as with 100.
TEST_F(MetadataTest, ASaveLooksEachIdentifierUpOnceWhateverTheNumberOfRows)
{
    // What one save did, read from the text of its SQL statements.
    struct Counted {
        qsizetype rows = 0;
        qsizetype lookUps = 0;
        QSet<QString> identified; // the tables given rows with an identifier
    };
    // Captures the table and the column list: INSERT INTO "MD_FULL" (ID, NAME) gives MD_FULL and
    // "ID, NAME". An insert that names no columns does not match and is not counted.
    static const QRegularExpression insert(QStringLiteral("^\\s*INSERT\\s+INTO\\s+\"?(\\w+)\"?\\s*\\(([^)]*)\\)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto saved = [this](int sheets) {
        const MetadataPtr record = test::LargeMetasetBuilder(m_globals).build(sheets);
        // The trace starts after the record is built, so statements that building it runs stay out
        // of the counts.
        test::StatementTrace trace(defaultDatabase());
        save(*record, 0, false, true);
        Counted counted;
        for (const QString &sql : std::as_const(trace.statements)) {
            // A look-up is recognised by the text MAX( anywhere in a statement, so a save that
            // used MAX for another purpose would be counted as well.
            if (sql.contains(QLatin1String("MAX("), Qt::CaseInsensitive))
                ++counted.lookUps;
            const QRegularExpressionMatch row = insert.match(sql);
            if (!row.hasMatch())
                continue;
            ++counted.rows;
            for (const QString &column : row.captured(2).split(QLatin1Char(','))) {
                const QString name = column.trimmed().toUpper();
                // Whole names are compared, so METADATA_FILEIDENTIFIER, a mere link to the
                // metaset, does not make its table one with an identifier of its own.
                if (name == QLatin1String("ID") || name == QLatin1String("FILEIDENTIFIER"))
                    counted.identified.insert(row.captured(1).toUpper());
            }
        }
        return counted;
    };
    const Counted few = saved(10);
    const Counted many = saved(100);
    // Makes sure the comparison means something: 90 more sheets must bring more than 90 further
    // rows, or equal numbers of look-ups would prove little.
    ASSERT_GT(many.rows, few.rows + 90);
    EXPECT_LE(many.lookUps, many.identified.size());
    // The second save also finds the first metaset already stored, so neither more sheets nor a
    // fuller database may add look-ups.
    EXPECT_EQ(many.lookUps, few.lookUps);
}

TEST_F(MetadataTest, DeletingTheSectionsOnlyKeepsTheRowTheContactAndTheSheets)
{
    const MetadataPtr record = fullRecord();
    save(*record, 0, false, true);
    const qint64 fid = record->fileIdentifier;

    loaded(fid)->Borrar(false);

    // The row stays and still points to the contact, while its links to the deleted sections are
    // set to NULL and do not dangle.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA WHERE FILEIDENTIFIER = ? AND RESPARTY_ID = ? "
                                   "AND DISTRIB_ID IS NULL AND METADATACONSTRAINTS_ID IS NULL AND "
                                   "METADATAMAINTENANCE_ID IS NULL AND MEI_EXTENSIONONLINERESOURCE_ID IS NULL"),
                  {fid, record->contact->id}),
        1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_FULL WHERE METADATA_FILEIDENTIFIER = ?"), {fid}), 3);
    for (const char *table : {"MD_DATAIDENTIFICATION", "MD_CONTENTINFORMATION", "MD_SPATIALREPRESENTATION",
             "DQ_DATAQUALITY_MD_METADATA", "MD_METADATA_MD_REFERENCESYSTEM"}) {
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE METADATA_FILEIDENTIFIER = ?").arg(QLatin1String(table)),
                {fid}),
            0)
            << table;
    }
    // These tables are counted whole. Only one metaset is stored, so a row found here would be a
    // section that lost its link but was not deleted.
    for (const char *table : {"MD_DISTRIBUTION", "MD_MAINTENANCEINFORMATION", "MD_CONSTRAINTS", "DQ_DATAQUALITY"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
}

TEST_F(MetadataTest, AnEmptyRecordStoresNullsAndAnUpdateWritesThemAsNull)
{
    const MetadataPtr record = newRecord();
    save(*record, 0, false, true);
    ASSERT_EQ(record->fileIdentifier, 100000);
    // LANGUAGE_ID is left out of the shared text because it is the one column expected to differ
    // between the two checks.
    const QString nullColumns = QStringLiteral(
        "SELECT COUNT(*) FROM MD_METADATA WHERE FILEIDENTIFIER = 100000 AND DATESTAMP IS NULL AND TEMPORAL IS NULL "
        "AND METADATASTANDARDNAME IS NULL AND METADATASTANDARDVERSION IS NULL AND DISTRIB_ID IS NULL AND "
        "CHARSETCD_ID IS NULL AND ROLECODE_ID IS NULL AND RESPARTY_ID IS NULL AND METADATAMAINTENANCE_ID IS NULL "
        "AND METADATACONSTRAINTS_ID IS NULL AND MEI_EXTENSIONONLINERESOURCE_ID IS NULL AND SCOPECD_ID IS NULL");
    EXPECT_EQ(count(nullColumns + QStringLiteral(" AND LANGUAGE_ID IS NULL")), 1);

    // The update loads a copy before it writes, and a load takes the first language where none is
    // stored. LANGUAGE_ID is therefore expected to go from NULL to 1 while the other columns stay
    // NULL.
    saveInUpdateMode(*record);
    EXPECT_EQ(count(nullColumns + QStringLiteral(" AND LANGUAGE_ID = 1")), 1);
}

TEST_F(MetadataTest, AnUpdateStoresClearedFieldsClearedAndQuotesUnchanged)
{
    const MetadataPtr record = fullRecord();
    // The apostrophes would end a text pasted into the SQL, so they have to reach the row neither
    // doubled nor cut.
    record->metadataStandardName = QStringLiteral("Norma d'en 'Pep'");
    save(*record, 0, false, true);
    EXPECT_EQ(value(QStringLiteral("SELECT METADATASTANDARDNAME FROM MD_METADATA")).toString(),
        QStringLiteral("Norma d'en 'Pep'"));

    // Each field has its own form of empty: a text without characters, 0, an invalid date and a
    // code element without an entry. All four must overwrite the old value with NULL and load back
    // in the same form.
    record->metadataStandardVersion.clear();
    record->temporal = 0;
    record->dateStamp = QDate();
    record->hierarchyLevel = std::make_shared<isoCodeListElement>();
    saveInUpdateMode(*record);

    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA WHERE METADATASTANDARDNAME = ? AND "
                                   "METADATASTANDARDVERSION IS NULL AND TEMPORAL IS NULL AND DATESTAMP IS NULL AND "
                                   "SCOPECD_ID IS NULL"),
                  {QStringLiteral("Norma d'en 'Pep'")}),
        1);
    const MetadataPtr reloaded = loaded(record->fileIdentifier);
    EXPECT_EQ(reloaded->metadataStandardVersion, QString());
    EXPECT_EQ(reloaded->temporal, 0);
    EXPECT_FALSE(reloaded->dateStamp.isValid());
    // An id of -1 marks a code element that has no entry of its list chosen.
    EXPECT_EQ(reloaded->hierarchyLevel->id, -1);
}

TEST_F(MetadataTest, AFailedSaveKeepsTheFileIdentifierAndStoresNothing)
{
    const MetadataPtr stored = fullRecord();
    save(*stored, 0, false, true);
    const qint64 fid = stored->fileIdentifier;
    const QMap<QString, qint64> rows = tableRows();
    // Other parts of the record can still be written before this table refuses its row, so the
    // test shows that partial work is undone.
    failInsertsInto("DQ_DATAQUALITY");

    try {
        saveInUpdateMode(*stored);
        FAIL() << "the save did not fail";
    } catch (const platform::RuntimeError &e) {
        // The database error arrives wrapped: Gravar's own number, source and opening words, with
        // the original message kept in the description.
        EXPECT_EQ(e.number(), md_metadata::ErrorGravar);
        EXPECT_EQ(e.source(), QStringLiteral("MD_Metadata.Gravar"));
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Error gravant: "))) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("disk full"))) << e.description().toStdString();
    }
    EXPECT_EQ(stored->fileIdentifier, fid);
    EXPECT_EQ(tableRows(), rows);

    const MetadataPtr fresh = fullRecord();
    // Counted after fullRecord(), which itself stores directory parties and catalogue entries.
    // Taken earlier, the counts would differ even with nothing saved.
    const QMap<QString, qint64> beforeNew = tableRows();
    EXPECT_THROW(save(*fresh, 0, false, true), platform::RuntimeError);
    // The identifier is back to 0, so the record still counts as new and its next save inserts it
    // rather than updating a row that does not exist.
    EXPECT_EQ(fresh->fileIdentifier, 0);
    EXPECT_EQ(tableRows(), beforeNew);

    // Once the fault is gone the same records save: the stored one in place, the new one as new.
    m_globals->conn->execute(QStringLiteral("DROP TRIGGER fail_insert"));
    saveInUpdateMode(*stored);
    save(*fresh, 0, false, true);
    EXPECT_EQ(stored->fileIdentifier, fid);
    EXPECT_EQ(fresh->fileIdentifier, fid + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")), 2);
    // Two metasets with three sheets each.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_FULL")), 6);
}

TEST_F(MetadataTest, AnUpdateOfAMetasetWithoutRowFails)
{
    const MetadataPtr record = newRecord();
    record->fileIdentifier = 777;
    platform::Transaction transaction(*m_globals->conn);
    // Update mode needs an existing row. It must raise an error when there is none, neither
    // inserting the row nor passing over it silently.
    EXPECT_THROW(record->Gravar(777, true, false), platform::RuntimeError);
    EXPECT_EQ(record->fileIdentifier, 777);
}

TEST_F(MetadataTest, AFailedDeleteRaises513)
{
    const MetadataPtr record = fullRecord();
    save(*record, 0, false, true);
    // SQLite fires the trigger for each row deleted, so the record needs sheets for the delete to
    // fail; fullRecord() has three.
    m_globals->conn->execute(QStringLiteral("CREATE TRIGGER fail_delete BEFORE DELETE ON MD_FULL "
                                            "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    try {
        loaded(record->fileIdentifier)->Borrar(true);
        FAIL() << "the delete did not fail";
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.number(), md_metadata::ErrorBorrar);
        EXPECT_EQ(e.source(), QStringLiteral("md_metadata.borrar"));
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("Error Borrant!"))) << e.description().toStdString();
    }
}

TEST_F(MetadataTest, LoadingAMissingMetasetRaisesAndSetsNothing)
{
    const MetadataPtr record = newRecord();
    try {
        record->Load(4242, 0, true);
        FAIL() << "the load did not fail";
    } catch (const platform::RuntimeError &e) {
        EXPECT_EQ(e.number(), md_metadata::ErrorNoMetaset);
        // The mask gives the unsigned 32-bit reading of the negative number: 4294967296 -
        // 2147220989 = 2147746307.
        EXPECT_EQ(e.number(), -2147220989L & 0xFFFFFFFFL);
        EXPECT_EQ(e.source(), QStringLiteral("MD_METADATA.Load"));
        EXPECT_EQ(e.description(), messageText("metaset.jaNoHiEs").arg(4242));
    }
    // The error comes before anything is assigned, so the object can still be used as a new
    // record.
    EXPECT_EQ(record->fileIdentifier, 0);
    EXPECT_EQ(record->identificationInfo->Count(), 0);
}

TEST_F(MetadataTest, LoadSetsTheMetasetLanguageAndTheLanguagesInUse)
{
    const struct {
        const char *name;
        QVariant stored;
        qint16 expected;
    } cases[] = {{"NULL gives the first language", QVariant(), 1}, {"a stored language", 2, 2},
        {"an unknown language gives the first", 99, 1}};
    qint64 fid = 500;
    for (const auto &c : cases) {
        m_globals->conn->execute(
            QStringLiteral("INSERT INTO MD_METADATA (FILEIDENTIFIER, LANGUAGE_ID) VALUES (?, ?)"), {++fid, c.stored});
        // Language 3 is the answer to none of the cases, so a load that leaves the shared setting
        // alone cannot pass.
        m_globals->idiomaDelMetaset = m_globals->languageCode->getbyId(3);
        const MetadataPtr record = loaded(fid);
        EXPECT_EQ(record->language->id, c.expected) << c.name;
        // Pointers are compared from here on: the record and the list of languages in use share
        // the catalogue's own entry, while idiomaDelMetaset has to be a separate object with the
        // same id.
        EXPECT_EQ(record->language, m_globals->languageCode->getbyId(c.expected)) << c.name;
        EXPECT_EQ(m_globals->idiomaDelMetaset->id, c.expected) << c.name;
        EXPECT_NE(m_globals->idiomaDelMetaset, record->language) << c.name;
        ASSERT_EQ(m_globals->idiomesUtilitzats->Count(), 1) << c.name;
        EXPECT_EQ(m_globals->idiomesUtilitzats->Item(1), record->language) << c.name;
    }
}

TEST_F(MetadataTest, LoadReadsNoSheetOneSheetOrAllSheets)
{
    const MetadataPtr record = fullRecord();
    save(*record, 0, false, true);
    const qint64 fid = record->fileIdentifier;
    // The collection counts from 1, so Item(2) is the second sheet, F-2. Its id is read after the
    // save, once the row exists.
    const qint64 second = record->FULLS->Item(2)->id;

    // With 0 as the sheet, the last argument decides between none and all of them; a sheet's id
    // loads that one alone.
    EXPECT_EQ(loaded(fid, 0, false)->FULLS->Count(), 0);
    const MetadataPtr one = loaded(fid, second, true);
    ASSERT_EQ(one->FULLS->Count(), 1);
    EXPECT_EQ(one->FULLS->Item(1)->identificadorFull, QStringLiteral("F-2"));
    EXPECT_EQ(loaded(fid, 0, true)->FULLS->Count(), 3);
}

TEST_F(MetadataTest, ValidationReportsTheRecordsOwnRules)
{
    // Each case breaks one rule on a fresh full record, so the list of messages must match exactly
    // and not merely contain the expected one.
    const struct {
        const char *name;
        std::function<void(md_metadata &)> change;
        QStringList expected;
    } cases[] = {
        {"no date stamp", [](md_metadata &r) { r.dateStamp = QDate(); }, {QStringLiteral("i1003 METADATA_1")}},
        {"no contact, whatever the role",
            [](md_metadata &r) {
                // The role is emptied as well, yet only METADATA_2 is expected: a missing role is
                // reported only when there is a contact to have one.
                r.contact = std::make_shared<CI_ResponsibleParty>();
                r.contact->role = std::make_shared<isoCodeListElement>();
            },
            {QStringLiteral("i1007 METADATA_2")}},
        {"a contact without a role", [](md_metadata &r) { r.contact->role = std::make_shared<isoCodeListElement>(); },
            {QStringLiteral("i1008 METADATA_3")}},
        {"no identification",
            [this](md_metadata &r) {
                r.identificationInfo = std::make_shared<MD_IdentificationCollection>();
                r.identificationInfo->Inicialitzar(m_globals);
            },
            {QStringLiteral("i2001 IDENTIFICATION_8")}},
    };
    for (const auto &c : cases) {
        const MetadataPtr record = fullRecord();
        c.change(*record);
        EXPECT_FALSE(record->Validar()) << c.name;
        EXPECT_EQ(reported(), c.expected) << c.name;
    }
}

TEST_F(MetadataTest, SettersAndTheSeriesTest)
{
    const MetadataPtr record = newRecord();
    EXPECT_TRUE(record->setfileIdentifier(QStringLiteral("123")));
    // A number followed by letters, an empty text and a number too large. The last would fit in 64
    // bits, so the setter's limit is narrower than that. A refusal leaves the earlier 123 in
    // place.
    for (const char *refused : {"12abc", "", "99999999999"}) {
        EXPECT_FALSE(record->setfileIdentifier(QString::fromLatin1(refused))) << refused;
        EXPECT_EQ(record->fileIdentifier, 123) << refused;
    }
    // No level has been chosen yet, which must count as not being a series.
    EXPECT_FALSE(record->isSerie());
    record->hierarchyLevel = m_globals->scopeCode->getbyId(md_metadata::DatasetLevel);
    EXPECT_FALSE(record->isSerie());
    record->hierarchyLevel = m_globals->scopeCode->getbyId(md_metadata::SeriesLevel);
    EXPECT_TRUE(record->isSerie());
}

TEST_F(MetadataTest, AHolderRowOfNeitherKindIsLoggedAndSkippedAndTheMetasetStillDeletes)
{
    const MetadataPtr record = fullRecord();
    save(*record, 0, false, true);
    const qint64 fid = record->fileIdentifier;
    platform::Database &db = *m_globals->conn;
    // Only the first content row loses both of its links, so one of the two is still expected to
    // load. The spatial representation below is treated the same way.
    db.execute(QStringLiteral("UPDATE MD_CONTENTINFORMATION SET COVDESC_ID = NULL, FETCATDESC_ID = NULL WHERE ID = "
                              "(SELECT MIN(ID) FROM MD_CONTENTINFORMATION)"));
    db.execute(QStringLiteral("UPDATE MD_SPATIALREPRESENTATION SET GRIDSPATRE_ID = NULL, VECTSPATRE_ID = NULL "
                              "WHERE ID = (SELECT MIN(ID) FROM MD_SPATIALREPRESENTATION)"));
    // No WHERE here: the constraints of the identification and those of the metadata itself both
    // lose their kind, and each is checked after the load.
    db.execute(QStringLiteral("UPDATE MD_CONSTRAINTS SET LEGCONSTS_ID = NULL, SECCONSTS_ID = NULL"));

    const MetadataPtr reloaded = loaded(fid);
    EXPECT_EQ(reloaded->contentInfo->Count(), 1);
    EXPECT_EQ(reloaded->spatialRepresentationInfo->Count(), 1);
    EXPECT_EQ(reloaded->identificationInfo->Item(1)->resourceConstraints->Count(), 0);
    EXPECT_FALSE(reloaded->metadataConstraints->inUse());
    QFile log(logErrors().path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    // Four loaders meet such a row and each logs it under its own name. The last one stands for
    // the constraints of the metadata itself, which the record loads directly.
    for (const char *where : {"MD_ContentInformationC.Load()", "MD_SpatialRepresentationC.Load()",
             "MD_ConstraintsCollection.Load()", "md_metadata.Load()"})
        EXPECT_TRUE(logged.contains(QLatin1String(where))) << where;

    // The skipped rows are not in the loaded object, so the delete has to find them in the
    // database rather than through its collections. Otherwise they would remain in the tables
    // counted below.
    EXPECT_TRUE(reloaded->Borrar(true));
    for (const char *table : {"MD_METADATA", "MD_CONTENTINFORMATION", "MD_SPATIALREPRESENTATION", "MD_CONSTRAINTS",
             "MD_CONSTRMD_DATAIDENTIFICATION", "MD_DATAIDENTIFICATION"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
}

} // namespace
