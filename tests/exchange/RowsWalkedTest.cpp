#include "FgdcFixture.h"
#include "ImportFixture.h"
#include "model/record/iso19115.h"
#include "platform/Database.h"
#include "support/StatementTrace.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QMdiArea>
#include <QVariant>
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

    // The rows walked on the source's copy by the import of the dataset and of the series (whose
    // sheets are described in other languages and whose thesaurus the database lacks), from the
    // source as it stands; what they added is deleted, so that each walk finds the database alike.
    qint64 walkTheSource()
    {
        namespace Import = Funcions_Importacio_MetadadesMDB;
        qint64 walked = 0;
        undone([&] {
            Import::ConnectarBDD(m_sourcePath, m_globals->conn.get());
            WalkedRows rows(Import::connBDDOrigen()->path());
            for (const qint64 metaset : {m_dataset, m_series}) {
                const auto result = Import::ImportFromBDD(m_globals, metaset, {});
                EXPECT_TRUE(result.imported) << result.reason.toStdString();
            }
            walked = rows.total();
            Import::TancarBDD();
        });
        return walked;
    }

    void growTheSource(int metasets)
    {
        platform::Database source(m_sourcePath);
        fillSharingMetasets(source, metasets);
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

    QMdiArea m_area;
};

TEST_F(RowsWalkedTest, AJobWalksNoMoreRowsInALargerDatabase)
{
    // Each job's first run reads what it keeps for the rest (statements, the mapping, the schema).
    walkEachJob();
    // A maximum over an empty index is found a few steps sooner: the smaller database has a few
    // metasets, so that both differ only in their size.
    fillHeldIdentifiers(*m_globals->conn, 30);
    const Walked few = walkEachJob();
    fillHeldIdentifiers(*m_globals->conn, 3000);
    ASSERT_GT(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")), 3000);
    const Walked many = walkEachJob();

    EXPECT_LE(many.fgdc, few.fgdc) << "an FGDC import";
    EXPECT_LE(many.database, few.database) << "an import from another database";
    EXPECT_LE(many.save, few.save) << "the save of a new metaset";
    EXPECT_GT(few.fgdc, 0);
}

// What an imported metaset reads of its source is found through indexes too: the metasets of an
// organisation share their contacts and describe their sheets in other languages, and the import
// of one walks no more rows of a source of thousands of such metasets than of one of a few.
TEST_F(RowsWalkedTest, AnImportedMetasetWalksNoMoreRowsOfALargerSource)
{
    walkTheSource();
    growTheSource(30);
    const qint64 few = walkTheSource();
    growTheSource(3000);
    const qint64 many = walkTheSource();

    EXPECT_LE(many, few) << "rows of the source walked by two imported metasets";
    EXPECT_GT(few, 0);
}

} // namespace
} // namespace kelmo::test
