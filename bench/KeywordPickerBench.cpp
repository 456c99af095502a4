// Choosing a thesaurus of 40 000 entries in the keyword picker until its list shows them, against
// the bare query that reads the same rows in the same order through Qt SQL.
#include "core/LanguageTexts.h"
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
#include "texts/CatalanCatalogue.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>

using namespace kelmo;

namespace {

constexpr int kEntries = 40000;
constexpr qint64 kThesaurus = 9;
const QString kQuery = QStringLiteral("SELECT ID, KEYWORD, KEYWORD_SP, KEYWORD_EN, CITATION_ID, KEYTYPCD_ID FROM "
                                      "KEYWORDLIST WHERE CITATION_ID = ? AND KEYTYPCD_ID = ? ORDER BY KEYWORD "
                                      "COLLATE UNICODE_NOCASE, ID");

void fillThesaurus(platform::Database &db)
{
    platform::Transaction transaction(db);
    db.execute(QStringLiteral("INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN, ORIGEN) VALUES (?, 'Gran', 'Grande', "
                              "'Large', 'KEYFEA')"),
        {kThesaurus});
    QRandomGenerator random(21);
    for (int k = 1; k <= kEntries; ++k) {
        const quint32 word = random.generate();
        db.execute(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, KEYWORD_SP, "
                                  "KEYWORD_EN) VALUES (?, ?, 5, ?, ?, ?)"),
            {qint64(500000 + k), kThesaurus, QStringLiteral("terme %1").arg(word),
                QStringLiteral("término %1").arg(word), QStringLiteral("term %1").arg(word)});
    }
    transaction.commit();
}

frm_MD_Keywords *picker = nullptr;
QComboBox *thesauri = nullptr;
QSqlDatabase bare;

void chooseTheThesaurus(benchmark::State &state)
{
    const int large = thesauri->count() - 1;
    int shown = 0;
    for (auto _ : state) {
        thesauri->setCurrentIndex(large);
        shown = picker->findChild<QListWidget *>(QStringLiteral("lst_KeywordsGlobal"))->count();
        state.PauseTiming();
        thesauri->setCurrentIndex(0);
        state.ResumeTiming();
    }
    state.counters["lines"] = shown;
}

void bareQuery(benchmark::State &state)
{
    qint64 read = 0;
    for (auto _ : state) {
        QSqlQuery query(bare);
        query.setForwardOnly(true);
        query.prepare(kQuery);
        query.addBindValue(kThesaurus);
        query.addBindValue(5);
        if (!query.exec())
            throw std::runtime_error(query.lastError().text().toStdString());
        while (query.next()) {
            read += query.value(0).toLongLong() + query.value(4).toLongLong() + query.value(5).toLongLong();
            read += query.value(1).toString().size() + query.value(2).toString().size()
                + query.value(3).toString().size();
        }
    }
    benchmark::DoNotOptimize(read);
}

class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &reports) override
    {
        for (const Run &run : reports) {
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(reports);
    }
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir folder;
    qputenv("KELMO_HOME", folder.path().toUtf8());
    platform::installScriptedDialogs();
    for (int i = 0; i < texts::kCatalogueSize; ++i)
        textosIdioma().Add(
            QString::fromLatin1(texts::kCatalogue[i].key), QString::fromUtf8(texts::kCatalogue[i].catalan));
    const QString file = folder.filePath(QStringLiteral("Kelmo.mdb"));
    test::buildDefaultDatabase(file);
    configuracio().setPathFitxerIni(folder.filePath(QStringLiteral("Kelmo.ini")));
    configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), file);
    objecteArrel().globals = std::make_shared<isoVariablesGlobals>();
    setObjecteArrelGlobals(objecteArrel().globals);
    objecteArrel().globals->Inicialitzar(100000);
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

    bare = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-bare"));
    bare.setDatabaseName(file);
    if (!bare.open())
        return 1;
    platform::Database::registerFunctions(*static_cast<sqlite3 *const *>(bare.driver()->handle().constData()));

    const auto add = [](benchmark::internal::Benchmark *benchmark) {
        benchmark->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    add(benchmark::RegisterBenchmark("picker/choose a thesaurus of 40 000 entries", chooseTheThesaurus));
    add(benchmark::RegisterBenchmark("picker/bare query, Qt SQL", bareQuery));
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double measured = reporter.medians["picker/choose a thesaurus of 40 000 entries"];
    const double baseline = reporter.medians["picker/bare query, Qt SQL"];
    if (baseline > 0)
        std::printf("\nChoosing the thesaurus / the bare query (at most 2 wanted): %.2f\n", measured / baseline);
    benchmark::Shutdown();
    return 0;
}
