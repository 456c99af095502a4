// Reading the stored sheets of a series in the editor's sheets tab, as its load button reads them
// (the progress frame shown, the window's events run after every sheet so that its cancel can be
// pressed, the list filled and drawn), against reading the same sheets into a collection without
// progress; and that reading of the collection against bare SQLite reading the same rows and
// texts in two statements; each pair by turns, each side in its own steady state.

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

const int kSheets = bench::sized(500, 20);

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
// not-loaded look after each press, as a new editor shows it.
Side loadThroughTheTab()
{
    auto *button = editor->control<QPushButton>(QStringLiteral("bt_CarregarFulls"));
    auto *list = editor->control<QTreeWidget>(QStringLiteral("lstview_Fulls"));
    return {[button] {
                button->click();
                QCoreApplication::processEvents();
            },
        [button, list] {
            if (!scripted->shown().isEmpty())
                throw std::runtime_error(scripted->shown().first().text.toStdString());
            if (list->topLevelItemCount() != kSheets)
                throw std::runtime_error("the list does not show every sheet");
            MD_FullCollection &sheets = *editor->context().dataset->FULLS;
            sheets.RemoveAll();
            sheets.FullsCarregats = false;
            Funcions_Fulls::activaFulls(*editor, false);
            Funcions_Fulls::listSheets(*editor);
            button->setEnabled(true);
            QCoreApplication::processEvents();
        }};
}

Side loadTheCollection()
{
    return {[] {
                auto sheets = std::make_shared<MD_FullCollection>();
                sheets->Inicialitzar(editor->context().globals());
                sheets->Load(series);
                benchmark::DoNotOptimize(sheets->Count());
            },
        {}};
}

std::unique_ptr<RawDatabase> raw;
sqlite3_stmt *bareSheets = nullptr;
sqlite3_stmt *bareTexts = nullptr;

// The sheets' rows and their descriptions in other languages, every column of every row read.
Side readTheRowsAndTexts()
{
    return {[] { benchmark::DoNotOptimize(readAll(bareSheets) + readAll(bareTexts)); }, {}};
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

    {
        Comparison tab(loadThroughTheTab(), loadTheCollection());
        Comparison collection(loadTheCollection(), readTheRowsAndTexts());
        registerComparison("sheets/load button and the collection's Load by turns", tab);
        registerComparison("sheets/the collection's Load and bare SQLite by turns", collection);

        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        RatioReporter::printTurnsHeading(
            "Ratios by turns, each side in its own steady state (medians of five; at most 2 wanted):");
        reporter.printTurns("sheets loaded through the tab / the collection's Load",
            "sheets/load button and the collection's Load by turns");
        reporter.printTurns("the collection's Load / bare SQLite, two statements",
            "sheets/the collection's Load and bare SQLite by turns");
    }
    for (sqlite3_stmt *statement : {bareSheets, bareTexts})
        sqlite3_finalize(statement);
    raw.reset();
    delete editor;
    benchmark::Shutdown();
    return 0;
}
