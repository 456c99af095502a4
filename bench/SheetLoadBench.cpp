// Reading the stored sheets of a series in the editor's sheets tab, as its load button reads them
// (the progress frame shown, the window's events run after every sheet so that its cancel can be
// pressed, the list filled and drawn), against reading the same sheets into a collection without
// progress; and that reading of the collection against bare SQLite reading the same rows and
// texts in two statements.

#include "BenchSupport.h"
#include "ProgramFolder.h"
#include "core/RootGlobals.h"
#include "editor/binding/Sheets.h"
#include "editor/frm_MD_Metadata.h"
#include "model/record/EditContext.h"
#include "model/record/FullRecordFixture.h"
#include "model/record/iso19115.h"
#include "platform/ScriptedDialogs.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace kelmo;
using namespace kelmo::bench;

namespace {

constexpr int kSheets = 500;

platform::ScriptedDialogs *scripted = nullptr;
frm_MD_Metadata *editor = nullptr;
qint64 series = 0;

// The series metaset with its sheets, each described in two languages.
MetadataPtr seriesWithSheets(const GlobalsPtr &globals)
{
    MetadataPtr record = test::FullRecordBuilder(globals).build();
    record->FULLS->RemoveAll();
    for (int n = 1; n <= kSheets; ++n) {
        auto sheet = std::make_shared<MD_Full>();
        sheet->Inicialitzar(globals);
        sheet->isCreated = true;
        sheet->titol = QStringLiteral("Full %1").arg(n);
        sheet->identificadorFull = QStringLiteral("F-%1").arg(n);
        sheet->caixa->westBoundLongitude = 0.001 * n;
        sheet->caixa->eastBoundLongitude = 0.001 * n + 0.5;
        sheet->caixa->southBoundLatitude = 40.0 + 0.001 * n;
        sheet->caixa->northBoundLatitude = 40.5 + 0.001 * n;
        sheet->edicio = QStringLiteral("1a");
        sheet->dataEdicio = QDate(2001, 1 + n % 12, 1);
        sheet->escalaDeVol = QStringLiteral("1:20000");
        sheet->dataDeVol = QDate(2000, 1 + n % 12, 15);
        sheet->descripcio->setTXT(QStringLiteral("Vol fotogramètric del full %1").arg(n), QStringLiteral("ca"));
        sheet->descripcio->setTXT(QStringLiteral("Vuelo fotogramétrico de la hoja %1").arg(n), QStringLiteral("es"));
        record->FULLS->Add(sheet);
    }
    return record;
}

// From the press of the load button to the list filled and drawn; the tab is put back to its
// not-loaded look between presses, as a new editor shows it.
void loadThroughTheTab(benchmark::State &state)
{
    auto *button = editor->control<QPushButton>(QStringLiteral("bt_CarregarFulls"));
    auto *list = editor->control<QTreeWidget>(QStringLiteral("lstview_Fulls"));
    int listed = 0;
    for (auto _ : state) {
        button->click();
        QCoreApplication::processEvents();
        state.PauseTiming();
        listed = list->topLevelItemCount();
        if (!scripted->shown().isEmpty()) {
            state.SkipWithError(scripted->shown().first().text.toStdString().c_str());
            break;
        }
        if (listed != kSheets) {
            state.SkipWithError("the list does not show every sheet");
            break;
        }
        MD_FullCollection &sheets = *editor->context().dataset->FULLS;
        sheets.RemoveAll();
        sheets.FullsCarregats = false;
        Funcions_Fulls::activaFulls(*editor, false);
        Funcions_Fulls::listSheets(*editor);
        button->setEnabled(true);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["sheets"] = listed;
}

void loadTheCollection(benchmark::State &state)
{
    int read = 0;
    for (auto _ : state) {
        auto sheets = std::make_shared<MD_FullCollection>();
        sheets->Inicialitzar(editor->context().globals());
        sheets->Load(series);
        read = sheets->Count();
        benchmark::DoNotOptimize(sheets);
    }
    state.counters["sheets"] = read;
}

std::unique_ptr<RawDatabase> raw;
sqlite3_stmt *bareSheets = nullptr;
sqlite3_stmt *bareTexts = nullptr;

// The sheets' rows and their descriptions in other languages, every column of every row read.
void readTheRowsAndTexts(benchmark::State &state)
{
    qint64 read = 0;
    for (auto _ : state) {
        read += readAll(bareSheets);
        read += readAll(bareTexts);
    }
    benchmark::DoNotOptimize(read);
}

void prepareTheBareReads(const QString &file)
{
    raw = std::make_unique<RawDatabase>(file);
    bareSheets = raw->prepare(QStringLiteral("SELECT * FROM MD_FULL WHERE METADATA_FILEIDENTIFIER = ? ORDER BY ID"));
    bareTexts = raw->prepare(QStringLiteral("SELECT TAULA_PK, \"LANGUAGE\", TXT FROM TEXTIDIOMES WHERE TAULA = "
                                            "'MD_FULL' AND COLUMNA = 'DESCRIPCIO' AND TAULA_PK IN (SELECT ID FROM "
                                            "MD_FULL WHERE METADATA_FILEIDENTIFIER = ?) ORDER BY TAULA_PK"));
    bind(bareSheets, 1, series);
    bind(bareTexts, 1, series);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir folder;
    const QString file = bench::prepareProgramFolder(folder, scripted);
    iso19115 &root = bench::startTheProgram(file);

    root.globals->idiomaDelMetaset = root.globals->languageCode->getbyId(1);
    root.dataset = seriesWithSheets(root.globals);
    root.GravarMetaset(0);
    series = root.dataset->fileIdentifier;
    root.dataset.reset();
    prepareTheBareReads(file);
    bench::loadTheSummaries(root);

    QMdiArea mdi;
    mdi.resize(1280, 960);
    mdi.show();
    auto context = std::make_unique<EditContext>(root.globals);
    context->Load(series);
    editor = frm_MD_Metadata::ObrirMetasetEditor(&mdi, std::move(context), QStringLiteral("Sèrie"));
    if (!editor) {
        std::fprintf(stderr, "the editor did not open\n");
        return 1;
    }
    auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
    tabs->setCurrentIndex(7);
    QCoreApplication::processEvents();

    medianOfFive(benchmark::RegisterBenchmark("sheets/load button, list filled", loadThroughTheTab));
    medianOfFive(benchmark::RegisterBenchmark("sheets/MD_FullCollection.Load alone", loadTheCollection));
    medianOfFive(benchmark::RegisterBenchmark("sheets/bare SQLite, two statements", readTheRowsAndTexts));

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatio of the medians (at most 2 wanted), clock and processor:\n");
    reporter.printRatio("sheets loaded through the tab / the collection's Load", "sheets/load button, list filled",
        "sheets/MD_FullCollection.Load alone");
    reporter.printRatio("the collection's Load / bare SQLite, two statements", "sheets/MD_FullCollection.Load alone",
        "sheets/bare SQLite, two statements");
    for (sqlite3_stmt *statement : {bareSheets, bareTexts})
        sqlite3_finalize(statement);
    raw.reset();
    delete editor;
    benchmark::Shutdown();
    return 0;
}
