#include "FgdcFixture.h"
#include "ImportFixture.h"
#include "model/record/iso19115.h"
#include "platform/Database.h"
#include "support/SchemaHeldKeys.h"
#include "support/StatementTrace.h"

#include <QDir>
#include <QMdiArea>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

namespace kelmo::test {
namespace {

namespace Fgdc = Funcions_Importacio_MetadadesXML_FGDC;

// An import from an FGDC file, an import from another database and the save of a new metaset walk
// no more rows in a database of a few thousand metasets than in one of a few: what each job reads
// to choose its identifiers is found through indexes, not by reading every row that holds them.
// SQLite's own count of the rows and steps walked, which no load of the machine moves.
class RowsWalkedTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        QDir(m_folder.path()).mkpath(QStringLiteral("resource"));
        QFile mapping(kShippedMapping);
        ASSERT_TRUE(mapping.open(QIODevice::ReadOnly));
        writeFile(QStringLiteral("resource/import.ini"), mapping.readAll());
        // The root object's first use would make its own globals the root globals: it comes first.
        objecteArrel();
        setObjecteArrelGlobals(m_globals);
        ASSERT_TRUE(Fgdc::CarregarFitxerImportacio());
    }

    struct Walked {
        qint64 fgdc = 0;
        qint64 database = 0;
        qint64 save = 0;
    };

    // Each job once on the database as it stands, each counted alone, then what it added deleted,
    // so that each finds the database as the one before it did.
    Walked walkEachJob()
    {
        Walked walked;
        undone([&] {
            WalkedRows rows(defaultDatabase());
            const auto result = import(m_dataset);
            walked.database = rows.total();
            EXPECT_TRUE(result.imported) << result.reason.toStdString();
            // It keeps its identifier, below those of the rows added later.
            m_globals->conn->execute(
                QStringLiteral("DELETE FROM MD_METADATA WHERE FILEIDENTIFIER = ?"), {result.fileIdentifier});
        });
        undone([&] {
            QFile fixture(kFixtures + QStringLiteral("complete.xml"));
            EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
            writeFile(QStringLiteral("record.xml"), fixture.readAll());
            WalkedRows rows(defaultDatabase());
            const QString failure = Fgdc::ImportarXML(m_globals, path(QStringLiteral("record.xml")), &m_area, nullptr);
            walked.fgdc = rows.total();
            EXPECT_EQ(failure, QString());
        });
        undone([&] {
            const MetadataPtr record = fullRecord();
            WalkedRows rows(defaultDatabase());
            save(*record, 0, false, true);
            walked.save = rows.total();
        });
        return walked;
    }

    void undone(const std::function<void()> &job)
    {
        platform::Database &db = *m_globals->conn;
        QMap<QString, QVariant> last;
        for (const QString &table : db.tables())
            last.insert(table,
                db.scalar(QStringLiteral("SELECT MAX(rowid) FROM %1").arg(platform::Database::quotedName(table))));
        job();
        platform::Transaction transaction(db);
        for (auto table = last.cbegin(); table != last.cend(); ++table)
            db.execute(
                QStringLiteral("DELETE FROM %1 WHERE rowid > ?").arg(platform::Database::quotedName(table.key())),
                {table->isNull() ? QVariant(qint64(0)) : *table});
        transaction.commit();
    }

    // Rows as a database of that many more metasets holds them, in every table that holds an
    // identifier or is keyed by one: each identifier, and each text, of its own.
    void grow(int metasets)
    {
        platform::Database &db = *m_globals->conn;
        QSet<QString> tables;
        for (const HeldKey &held : kSchemaHeldKeys) {
            if (qstrcmp(held.keyedTable, "LANGUAGE") != 0)
                tables << QString::fromLatin1(held.keyedTable);
            tables << QString::fromLatin1(held.table);
        }
        QSet<QString> codes;
        for (const UnkeyedColumn &column : kSchemaUnkeyedColumns)
            codes << QString::fromLatin1(column.table) + QLatin1Char('.') + QString::fromLatin1(column.column);
        // Above those the jobs store, so that each keeps the identifier it was given before.
        const qint64 firstMetaset
            = m_globals->minimID() + 50000 + count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA"));
        platform::Transaction transaction(db);
        for (const QString &table : std::as_const(tables)) {
            QStringList columns;
            QStringList values;
            platform::Cursor info
                = db.query(QStringLiteral("SELECT name, upper(type), pk FROM pragma_table_info(?)"), {table});
            while (info.next()) {
                const QString column = info.value(0).toString();
                const QString type = info.value(1).toString();
                columns << platform::Database::quotedName(column);
                // ORIGEN marks a citation as a thesaurus: these are metasets' citations.
                if ((info.value(2).toInt() == 1 && table != QLatin1String("MD_METADATA"))
                    || column == QLatin1String("ORIGEN"))
                    values << QStringLiteral("NULL");
                else if (column.endsWith(QLatin1String("FILEIDENTIFIER")))
                    values << QStringLiteral("%1 + i").arg(firstMetaset);
                else if (codes.contains(table + QLatin1Char('.') + column) || column == QLatin1String("LANGUAGE_ID"))
                    values << QStringLiteral("1");
                else if (type == QLatin1String("INTEGER"))
                    values << QStringLiteral("%1 + i").arg(200000 + m_grown);
                else if (type == QLatin1String("REAL"))
                    values << QStringLiteral("0.5");
                else
                    values << QStringLiteral("printf('%1 %2 of a grown database %08d', i)").arg(table, column);
            }
            db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                      "INSERT INTO %1 (%2) SELECT %3 FROM n")
                           .arg(platform::Database::quotedName(table), columns.join(QStringLiteral(", ")),
                               values.join(QStringLiteral(", "))),
                {metasets - 1});
            db.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                      "INSERT INTO TEXTIDIOMES (TAULA, COLUMNA, TAULA_PK, \"LANGUAGE\", TXT) "
                                      "SELECT ?, 'GROWN', ? + i, 'en', 'A text of a grown database' FROM n"),
                {metasets - 1, table, 200000 + m_grown});
        }
        transaction.commit();
        m_grown += metasets;
    }

    QMdiArea m_area;
    int m_grown = 0;
};

TEST_F(RowsWalkedTest, AJobWalksNoMoreRowsInALargerDatabase)
{
    // Each job's first run reads what it keeps for the rest (statements, the mapping, the schema).
    walkEachJob();
    // A maximum over an empty index is found a few steps sooner: the smaller database has a few
    // metasets, so that both differ only in their size.
    grow(30);
    const Walked few = walkEachJob();
    grow(3000);
    ASSERT_GT(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")), 3000);
    const Walked many = walkEachJob();

    EXPECT_LE(many.fgdc, few.fgdc) << "an FGDC import";
    EXPECT_LE(many.database, few.database) << "an import from another database";
    EXPECT_LE(many.save, few.save) << "the save of a new metaset";
    EXPECT_GT(few.fgdc, 0);
}

} // namespace
} // namespace kelmo::test
