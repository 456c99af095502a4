// The thesaurus import of a keyword table of 20 000 keywords into an empty thesaurus against the
// import of one of 5 000, as the thesaurus window runs it (one transaction, the duplicate check of
// every keyword), by turns, each in its own steady state, each undone by deleting the keywords it
// added. Four times the keywords should cost about four times the processor time: each keyword's
// duplicate check finds it without walking the keywords imported before.
#include "BenchSupport.h"
#include "core/RootGlobals.h"
#include "core/RvCustomizer.h"
#include "model/record/iso19115.h"
#include "platform/Database.h"
#include "support/TestSupport.h"
#include "thesaurus/Funcions_Manteniment_Thesaurus.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <stdexcept>

using namespace kelmo;

namespace {

namespace thesaurus = Funcions_Manteniment_Thesaurus;

const int kFew = bench::sized(5000, 250);
const int kMany = bench::sized(20000, 1000);

// A table of distinct keywords of the five types, with the words and accents of a real thesaurus
// and texts of some ten to thirty characters.
void fillKeywordTable(bench::RawDatabase &source, const QString &table, int keywords)
{
    static const char *const ca[] = {"Aigües", "Límits", "Cobertes", "Xarxa", "Ortofoto", "Àrees", "Sòls", "Relleu"};
    static const char *const es[] = {"Aguas", "Límites", "Cubiertas", "Red", "Ortofoto", "Áreas", "Suelos", "Relieve"};
    static const char *const en[]
        = {"Waters", "Boundaries", "Covers", "Network", "Orthophoto", "Areas", "Soils", "Relief"};
    source.exec(QStringLiteral("CREATE TABLE %1 (CA TEXT, ES TEXT, EN TEXT, TYPE INTEGER)").arg(table));
    source.exec(QStringLiteral("BEGIN"));
    sqlite3_stmt *insert = source.prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?)").arg(table));
    QRandomGenerator random(23);
    for (int k = 0; k < keywords; ++k) {
        const int word = int(random.bounded(8u));
        const quint32 code = random.bounded(100000u);
        bench::bind(insert, 1, QStringLiteral("%1 %2-%3").arg(QString::fromUtf8(ca[word])).arg(code).arg(k));
        bench::bind(insert, 2, QStringLiteral("%1 %2-%3").arg(QString::fromUtf8(es[word])).arg(code).arg(k));
        bench::bind(insert, 3, QStringLiteral("%1 %2-%3").arg(QString::fromUtf8(en[word])).arg(code).arg(k));
        bench::bind(insert, 4, 1 + k % 5);
        if (sqlite3_step(insert) != SQLITE_DONE)
            throw std::runtime_error("cannot fill the keyword table");
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    source.exec(QStringLiteral("COMMIT"));
}

platform::Database &database()
{
    return *objecteArrelGlobals()->conn;
}

// The table imported into its own thesaurus, emptied again by the undo.
bench::Side importInto(const QString &table, qint64 thesaurusId, int keywords)
{
    return {[table, thesaurusId, keywords] {
                platform::Transaction transaction(database());
                if (!thesaurus::ExecutarImportacio(table, thesaurusId) || !thesaurus::textDuplicats().isEmpty())
                    throw std::runtime_error("the import failed or found duplicates");
                transaction.commit();
                if (database()
                        .scalar(QStringLiteral("SELECT COUNT(*) FROM KEYWORDLIST WHERE CITATION_ID = ?"), {thesaurusId})
                        .toInt()
                    != keywords)
                    throw std::runtime_error("the import stored another number of keywords");
            },
        [thesaurusId] {
            database().execute(QStringLiteral("DELETE FROM KEYWORDLIST WHERE CITATION_ID = ?"), {thesaurusId});
        }};
}

const std::string kByTurns = "thesaurus import/20 000 keywords and 5 000 into an empty thesaurus by turns";

} // namespace

int main(int argc, char **argv)
{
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

    const QString sourceFile = folder.filePath(QStringLiteral("keywords.sqlite"));
    platform::Database(sourceFile, platform::Database::OpenMode::Create).close();
    {
        bench::RawDatabase source(sourceFile);
        fillKeywordTable(source, QStringLiteral("Few"), kFew);
        fillKeywordTable(source, QStringLiteral("Many"), kMany);
    }
    if (!thesaurus::ConnectarBDDThesaurus(sourceFile).isEmpty())
        return 1;
    const qint64 few = thesaurus::CrearCitacioThesaurus(QStringLiteral("Pocs"), QString(), QString());
    const qint64 many = thesaurus::CrearCitacioThesaurus(QStringLiteral("Molts"), QString(), QString());

    {
        bench::Comparison comparison(
            importInto(QStringLiteral("Many"), many, kMany), importInto(QStringLiteral("Few"), few, kFew));
        bench::registerComparison(kByTurns, comparison);
        bench::RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        bench::RatioReporter::printTurnsHeading(
            "Ratio by turns, each side in its own steady state (median of five; at most about 4 wanted):");
        reporter.printTurns("import of 20 000 keywords / of 5 000, each into an empty thesaurus", kByTurns);
    }
    thesaurus::setConnOrigen(nullptr);
    benchmark::Shutdown();
    return 0;
}
