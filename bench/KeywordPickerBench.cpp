// Choosing a thesaurus of 40 000 entries in the keyword picker until its list shows them, against
// the bare query that reads the same rows in the same order through the SQLite library itself,
// every column of every row read; the two by turns, each in its own steady state.
#include "BenchSupport.h"
#include "core/RootGlobals.h"
#include "core/RvCustomizer.h"
#include "dialogs/frm_MD_Keywords.h"
#include "model/citation/MD_Keywords.h"
#include "model/record/MD_Identification.h"
#include "model/record/MD_IdentificationCollection.h"
#include "model/record/iso19115.h"
#include "model/record/md_metadata.h"
#include "platform/Database.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

using namespace kelmo;

namespace {

const int kEntries = bench::sized(40000, 500);
constexpr qint64 kThesaurus = 9;
// The column order matters to bareQuery(), which reads 0, 4 and 5 as integers and 1 to 3 as text.
// UNICODE_NOCASE is not a collation of SQLite's own, so the query compiles only on a connection
// where it has been registered. ID settles ties between equal keywords, which keeps the order
// fixed.
const QString kQuery = QStringLiteral("SELECT ID, KEYWORD, KEYWORD_SP, KEYWORD_EN, CITATION_ID, KEYTYPCD_ID FROM "
                                      "KEYWORDLIST WHERE CITATION_ID = ? AND KEYTYPCD_ID = ? ORDER BY KEYWORD "
                                      "COLLATE UNICODE_NOCASE, ID");

void fillThesaurus(platform::Database &db)
{
    // One transaction round all the inserts; without it SQLite would commit each INSERT
    // separately.
    platform::Transaction transaction(db);
    db.execute(QStringLiteral("INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN, ORIGEN) VALUES (?, 'Gran', 'Grande', "
                              "'Large', 'KEYFEA')"),
        {kThesaurus});
    // The fixed seed gives the same words on every run, and random numbers keep the order of
    // insertion from being the alphabetical one the query asks for.
    QRandomGenerator random(21);
    for (int k = 1; k <= kEntries; ++k) {
        const quint32 word = random.generate();
        // IDs run from 500001 up to 500000 + kEntries, so 540000 for 40 000 entries. The literal 5
        // for KEYTYPCD_ID must match the value bareQuery() binds to its second parameter.
        db.execute(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, "
                                  "KEYWORD_EN) VALUES (?, ?, 5, ?, ?, ?)"),
            {qint64(500000 + k), kThesaurus, QStringLiteral("terme %1").arg(word),
                QStringLiteral("término %1").arg(word), QStringLiteral("term %1").arg(word)});
    }
    transaction.commit();
}

// Both point into the window that main() owns; they are set once it is shown and must not be used
// after it is gone.
frm_MD_Keywords *picker = nullptr;
QComboBox *thesauri = nullptr;

// The large thesaurus chosen until its list shows it, undone by choosing the first one again.
bench::Side chooseTheThesaurus()
{
    // The large thesaurus is taken to be the last item of the box. QComboBox signals a change only
    // when the index differs, so without the return to item 0 a second run would find the last
    // item already chosen and do no work.
    return {[] {
                thesauri->setCurrentIndex(thesauri->count() - 1);
                benchmark::DoNotOptimize(
                    picker->findChild<QListWidget *>(QStringLiteral("lst_KeywordsGlobal"))->count());
            },
        [] { thesauri->setCurrentIndex(0); }};
}

// main() opens the connection and prepares the statement once, so compiling the SQL stays out of
// the measured time.
sqlite3 *bare = nullptr;
sqlite3_stmt *bareStatement = nullptr;

bench::Side bareQuery()
{
    return {[] {
                qint64 read = 0;
                // SQLite refuses to bind to a statement that has been stepped and not reset, so
                // this comes before the two binds. It also lets the side do without an undo step.
                sqlite3_reset(bareStatement);
                sqlite3_bind_int64(bareStatement, 1, kThesaurus);
                sqlite3_bind_int64(bareStatement, 2, 5);
                while (sqlite3_step(bareStatement) == SQLITE_ROW) {
                    read += sqlite3_column_int64(bareStatement, 0) + sqlite3_column_int64(bareStatement, 4)
                        + sqlite3_column_int64(bareStatement, 5);
                    // Asking for the UTF-16 size first makes SQLite convert the text, so the
                    // pointer fetched afterwards stays valid. The size is in bytes: "term 7" gives
                    // 12, and 12 / 2 = 6 characters. A null or empty column gives 0 and builds no
                    // string.
                    for (int column = 1; column <= 3; ++column)
                        read += sqlite3_column_bytes16(bareStatement, column) > 0
                            ? QString(static_cast<const QChar *>(sqlite3_column_text16(bareStatement, column)),
                                sqlite3_column_bytes16(bareStatement, column) / 2)
                                  .size()
                            : 0;
                }
                // Keeps the compiler from dropping the reads, whose sum has no other use.
                benchmark::DoNotOptimize(read);
            },
        {}};
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is being constructed, so this must come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir folder;
    bench::prepareModelFolder(folder);
    const QString file = folder.filePath(QStringLiteral("mdb/Kelmo.mdb"));
    test::buildDefaultDatabase(file);
    configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), file);
    objecteArrel().globals = std::make_shared<isoVariablesGlobals>();
    setObjecteArrelGlobals(objecteArrel().globals);
    objecteArrel().globals->Inicialitzar(100000);
    // The rows go in before the window is built, so they are there whenever it reads its thesauri.
    fillThesaurus(*objecteArrel().globals->conn);

    const GlobalsPtr editing = objecteArrel().globals->Clone();
    editing->idiomaDelMetaset = objecteArrel().globals->languageCode->Item(1);
    auto record = std::make_shared<md_metadata>();
    record->Inicialitzar(editing);
    record->identificationInfo->Add(std::make_shared<MD_Identification>());
    objecteArrel().dataset = record;

    frm_MD_Keywords window;
    window.Form_Inicialitza(4);
    window.show();
    picker = &window;
    thesauri = window.findChild<QComboBox *>(QStringLiteral("cb_Thesaurus"));

    // The order of the conditions counts: the functions are registered after opening and before
    // preparing, as the query names a collation. With SQLITE_OPEN_NOMUTEX the connection must not
    // be used by two threads at once.
    if (sqlite3_open_v2(
            QFile::encodeName(file).constData(), &bare, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
            != SQLITE_OK
        || !platform::Database::registerFunctions(bare)
        || sqlite3_prepare_v2(bare, kQuery.toUtf8().constData(), -1, &bareStatement, nullptr) != SQLITE_OK)
        return 1;

    {
        // The process's processor time, as the list's own work may use other threads.
        bench::Comparison comparison(chooseTheThesaurus(), bareQuery(), CLOCK_PROCESS_CPUTIME_ID);
        // The name must be the same text as the one given to printTurns() below.
        bench::registerComparison("picker/choose a thesaurus of 40 000 entries and the bare query by turns", comparison)
            ->MeasureProcessCPUTime();
        bench::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        bench::RatioReporter::printTurnsHeading(
            "Ratio by turns, each side in its own steady state (median of five; at most 2 wanted):");
        reporter.printTurns("choosing the thesaurus / the bare query (SQLite)",
            "picker/choose a thesaurus of 40 000 entries and the bare query by turns");
    }
    // The statement goes before its connection, since sqlite3_close_v2 would otherwise keep the
    // connection alive until the statement is finalised.
    sqlite3_finalize(bareStatement);
    sqlite3_close_v2(bare);
    benchmark::Shutdown();
    return 0;
}
