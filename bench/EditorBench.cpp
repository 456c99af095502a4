// The metaset editor on a large series metaset, against reading the same metaset alone into a
// record, the two by turns, each in its own steady state: opening the editor as the list's Show
// opens it (the metaset read, the window made, filled, shown and painted), with 100 000 metasets in
// the program's list of summaries; the close question (whether the metaset changed) with every tab
// shown; and each tab's first showing. The last two on the large metaset, on it with 10 000 keywords
// and on it with an abstract of 13 MB, where the identification tab is measured once more until its
// abstract box is filled to the end, the close question once more after an edit of the abstract and
// after a Return typed at its end, and the first key typed in it after a save; and the first close
// question of each of many fresh openings after an edit, after a Return and after a save and a key.

#include "BenchSupport.h"
#include "ProgramFolder.h"
#include "core/RootGlobals.h"
#include "dialogs/frm_MultiIdioma.h"
#include "editor/frm_MD_Metadata.h"
#include "model/record/EditContext.h"
#include "model/record/LargeMetaset.h"
#include "model/record/iso19115.h"
#include "platform/Database.h"
#include "platform/ScriptedDialogs.h"
#include "platform/widgets/PlainTextKept.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextCursor>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace kelmo;
using namespace kelmo::bench;

namespace {

QMdiArea *area = nullptr;
platform::ScriptedDialogs *scriptedDialogs = nullptr;
qint64 largeMetaset = 0;

frm_MD_Metadata *opened = nullptr;

// From the click to the editor painted: what Show does after it has closed the list. Undone by
// closing the editor.
Side openTheEditor()
{
    return {[] {
                auto context = std::make_unique<EditContext>(objecteArrel().globals);
                context->Load(largeMetaset);
                opened = frm_MD_Metadata::ObrirMetasetEditor(area, std::move(context), QStringLiteral("Metaset gran"));
                if (!opened)
                    throw std::runtime_error("the editor did not open");
                QCoreApplication::processEvents();
                benchmark::DoNotOptimize(opened->grab());
            },
        [] {
            // An error on the way shows a box and leaves the editor half filled: no figure then.
            if (!scriptedDialogs->shown().isEmpty())
                throw std::runtime_error(scriptedDialogs->shown().first().text.toStdString());
            delete opened;
            opened = nullptr;
            QCoreApplication::processEvents();
        }};
}

Side loadTheMetaset(const qint64 &metaset = largeMetaset)
{
    auto context = std::make_shared<EditContext>(objecteArrel().globals);
    return {[context, &metaset] {
                auto record = std::make_shared<md_metadata>();
                record->Inicialitzar(context->globals());
                record->Load(metaset, 0, false);
                benchmark::DoNotOptimize(record);
            },
        {}};
}

// The editor opened on a metaset as Show opens it, tab 0 shown; with every tab shown once when asked.
void openOn(qint64 metaset, bool everyTab)
{
    auto context = std::make_unique<EditContext>(objecteArrel().globals);
    context->Load(metaset);
    opened = frm_MD_Metadata::ObrirMetasetEditor(area, std::move(context), QStringLiteral("Metaset gran"));
    if (!opened)
        throw std::runtime_error("the editor did not open");
    QCoreApplication::processEvents();
    if (everyTab) {
        auto *tabs = opened->control<QTabWidget>(QStringLiteral("tabMD"));
        for (int tab = 0; tab < tabs->count(); ++tab)
            tabs->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
}

void closeTheEditor()
{
    if (!scriptedDialogs->shown().isEmpty())
        throw std::runtime_error(scriptedDialogs->shown().first().text.toStdString());
    delete opened;
    opened = nullptr;
    QCoreApplication::processEvents();
}

// What Close, Esc and another metaset ask first: whether the metaset changed. The editor shows the
// metaset unchanged, every tab shown once, so every tab is written back and compared.
Side askWhetherChanged()
{
    return {[] {
                if (opened->isModified())
                    throw std::runtime_error("the metaset counts as changed");
            },
        {}};
}

// Types a character at the end of the abstract, as the user edits it.
void editTheAbstract()
{
    auto *abstract = opened->control<QPlainTextEdit>(QStringLiteral("txt_Id_Abstract"));
    abstract->moveCursor(QTextCursor::End);
    abstract->insertPlainText(QStringLiteral("."));
}

// The editor opened on a metaset as Show opens it, every tab shown and its abstract filled to the
// end.
void openAndFillTheAbstract(qint64 metaset)
{
    openOn(metaset, true);
    while (platform::isFilling(*opened->control<QPlainTextEdit>(QStringLiteral("txt_Id_Abstract"))))
        QCoreApplication::processEvents();
}

// The close question just after the user has edited the abstract at its end, so that whether the
// box still shows the text it was given is read to its last character: the metaset counts as
// changed. Every question is the first after an edit: the undo edits the abstract again.
Side askWhetherChangedAfterAnEdit()
{
    return {[] {
                if (!opened->isModified())
                    throw std::runtime_error("the edited metaset counts as unchanged");
            },
        editTheAbstract};
}

// A key pressed in the abstract at its end, as the user types it.
void keyAtTheEndOfTheAbstract(Qt::Key key, const QString &text)
{
    auto *abstract = opened->control<QPlainTextEdit>(QStringLiteral("txt_Id_Abstract"));
    abstract->moveCursor(QTextCursor::End);
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(abstract, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(abstract, &up);
}

// The close question just after the user has ended a line at the end of the abstract with Return:
// the abstract ends with a line end, so the line goes in after its empty last line. Every question
// is the first after such an edit: the undo types another Return.
Side askWhetherChangedAfterAReturn()
{
    return {[] {
                if (!opened->isModified())
                    throw std::runtime_error("the edited metaset counts as unchanged");
            },
        [] { keyAtTheEndOfTheAbstract(Qt::Key_Return, QStringLiteral("\r")); }};
}

// Saves the open metaset as its save button does; the save's message, that it was saved, is read.
void saveTheMetaset()
{
    opened->cbGravar_Click();
    if (scriptedDialogs->shown().size() != 1)
        throw std::runtime_error("the save said more than that it saved");
    scriptedDialogs->clear();
}

// The first key typed at the end of the abstract after a save, which writes the box's text back
// into the record: the record and what the box keeps of its text then share it. Undone by saving
// again.
Side typeAfterASave()
{
    return {[] { keyAtTheEndOfTheAbstract(Qt::Key_Period, QStringLiteral(".")); },
        [] {
            saveTheMetaset();
            if (opened->isModified())
                throw std::runtime_error("the saved metaset counts as changed");
        }};
}

// The language-versions window opened on the abstract, its first row given the abstract of 13 MB.
std::unique_ptr<frm_MultiIdioma> versions;

QPlainTextEdit *firstVersion()
{
    return versions->findChild<QPlainTextEdit *>(QStringLiteral("txt_Idioma_0"));
}

void openTheVersionsOfTheAbstract()
{
    auto *abstract = opened->control<QPlainTextEdit>(QStringLiteral("txt_Id_Abstract"));
    versions = std::make_unique<frm_MultiIdioma>(opened);
    versions->Form_Inicialitza(abstract, opened->context().dataset->identificationInfo->Item(1)->Abstract, true);
    versions->show();
    while (platform::isFilling(*firstVersion()))
        QCoreApplication::processEvents();
    firstVersion()->setFocus();
    firstVersion()->moveCursor(QTextCursor::End);
}

// A key typed in the first version, at its end, as the user types there.
Side typeInTheVersionsWindow()
{
    return {[] {
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
                QCoreApplication::sendEvent(firstVersion(), &down);
                QKeyEvent up(QEvent::KeyRelease, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
                QCoreApplication::sendEvent(firstVersion(), &up);
            },
        {}};
}

// A tab shown for the first time, filled from the record; undone by opening the editor again.
Side showForTheFirstTime(const qint64 &metaset, int tab)
{
    return {[tab] {
                opened->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(tab);
                QCoreApplication::processEvents();
                if (opened->estatTabs[tab] != frm_MD_Metadata::Loaded)
                    throw std::runtime_error("the tab was not filled");
            },
        [&metaset] {
            closeTheEditor();
            openOn(metaset, false);
        }};
}

// The longest pass of the event loop, in processor milliseconds, while a long text went into its box.
double longestFillingPass = 0;

// The identification tab shown for the first time and its abstract box filled to the end, the
// passes of the event loop that fill it included; undone by opening the editor again.
Side showAndFillTheAbstract(const qint64 &metaset)
{
    return {[] {
                opened->control<QTabWidget>(QStringLiteral("tabMD"))->setCurrentIndex(1);
                QCoreApplication::processEvents();
                const auto *abstract = opened->control<QPlainTextEdit>(QStringLiteral("txt_Id_Abstract"));
                if (!platform::isFilling(*abstract))
                    throw std::runtime_error("the abstract went into its box at once");
                while (platform::isFilling(*abstract)) {
                    TimeSpent pass;
                    pass.add([] { QCoreApplication::processEvents(); });
                    longestFillingPass = std::max(longestFillingPass, pass.processor * 1e3);
                }
            },
        [&metaset] {
            closeTheEditor();
            openOn(metaset, false);
        }};
}

// How many openings the first close questions are timed from, one question each.
const int kOpenings = bench::sized(31, 2);

// The first close question of an opening, after what `before` does to the editor opened and its
// abstract filled: from kOpenings fresh openings, each question timed once, alone, as the user
// meets it. Its counters are the median and the largest of the questions' processor and clock
// times.
struct FirstQuestions {
    double medianProcessor;
    double largestProcessor;
    double medianClock;
    double largestClock;
};
std::map<std::string, FirstQuestions> firstQuestionFigures;

void firstQuestionsFromFreshOpenings(
    benchmark::State &state, const std::string &name, qint64 metaset, const std::function<void()> &before)
{
    std::vector<double> processor;
    std::vector<double> clock;
    for (auto _ : state) {
        for (int opening = 0; opening < kOpenings; ++opening) {
            openAndFillTheAbstract(metaset);
            before();
            TimeSpent question;
            question.add([] {
                if (!opened->isModified())
                    throw std::runtime_error("the edited metaset counts as unchanged");
            });
            processor.push_back(question.processor * 1e3);
            clock.push_back(question.clock * 1e3);
            closeTheEditor();
        }
    }
    const auto median = [](std::vector<double> times) {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    const FirstQuestions figures = {median(processor), *std::max_element(processor.cbegin(), processor.cend()),
        median(clock), *std::max_element(clock.cbegin(), clock.cend())};
    state.counters["median ms"] = figures.medianProcessor;
    state.counters["largest ms"] = figures.largestProcessor;
    state.counters["median clock ms"] = figures.medianClock;
    state.counters["largest clock ms"] = figures.largestClock;
    firstQuestionFigures[name] = figures;
}

// A metaset measured: its name in the figures and its identifier, set once it is stored.
struct Measured {
    std::string name;
    qint64 id = 0;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir folder;
    const QString file = bench::prepareProgramFolder(folder, scriptedDialogs);
    fillSummaryDatabase(file);
    iso19115 &root = bench::startTheProgram(file);

    root.globals->idiomaDelMetaset = root.globals->languageCode->getbyId(1);
    const test::LargeMetasetBuilder builder(root.globals);
    const auto store = [&root](const MetadataPtr &record) {
        root.dataset = record;
        root.GravarMetaset(0);
        root.dataset.reset();
        return record->fileIdentifier;
    };
    largeMetaset = store(builder.build());
    std::vector<Measured> measured(3);
    measured[0] = {"the large metaset", largeMetaset};
    {
        const MetadataPtr record = builder.build();
        builder.growKeywords(*record, sized(10000, 100));
        measured[1] = {"with 10 000 keywords", store(record)};
    }
    {
        // An abstract of 13 MB in lines of a written text, ended as texts pasted from other
        // programs end them.
        const MetadataPtr record = builder.build();
        const QString line = QStringLiteral("Línia %1 del resum: ortofotografia en color de 25 cm de píxel, "
                                            "vol fotogramètric de l'any.\r\n");
        QString abstract;
        for (int n = 1; abstract.size() < sized(13 * 1000 * 1000, 600 * 1000); ++n)
            abstract += line.arg(n);
        record->identificationInfo->Item(1)->Abstract->setTXT(abstract, QStringLiteral("ca"));
        measured[2] = {"with an abstract of 13 MB", store(record)};
    }
    bench::loadTheSummaries(root);

    QMdiArea mdi;
    mdi.resize(1280, 960);
    mdi.show();
    area = &mdi;

    {
        std::vector<std::unique_ptr<Comparison>> comparisons;
        // What the benchmark runs and its line among the ratios.
        std::vector<std::pair<std::string, std::string>> lines;
        // The benchmarks of first questions, each printed with its median and its largest.
        std::vector<std::string> firstQuestionLines;
        comparisons.push_back(std::make_unique<Comparison>(openTheEditor(), loadTheMetaset()));
        registerComparison("editor/open, painted, and md_metadata.Load alone by turns", *comparisons.back());
        lines.emplace_back("editor/open, painted, and md_metadata.Load alone by turns",
            "editor opened and painted / the metaset's Load");
        const QStringList tabNames = {QString(), QStringLiteral("identification"), QStringLiteral("quality"),
            QStringLiteral("spatial representation"), QStringLiteral("reference system"), QStringLiteral("content"),
            QStringLiteral("distribution"), QStringLiteral("series sheets")};
        for (const Measured &metaset : measured) {
            const qint64 &id = metaset.id;
            comparisons.push_back(std::make_unique<Comparison>(askWhetherChanged(), loadTheMetaset(id)));
            const std::string asked = "editor/changed?, " + metaset.name + ", and md_metadata.Load by turns";
            Comparison &question = *comparisons.back();
            medianOfFive(benchmark::RegisterBenchmark(asked.c_str(), [&question, &id](benchmark::State &state) {
                openOn(id, true);
                question(state);
                closeTheEditor();
            }));
            lines.emplace_back(asked, "changed? (" + metaset.name + ") / the metaset's Load");
            for (int tab = 1; tab < int(tabNames.size()); ++tab) {
                comparisons.push_back(std::make_unique<Comparison>(showForTheFirstTime(id, tab), loadTheMetaset(id)));
                const std::string shown = "editor/" + tabNames[tab].toStdString() + " tab first shown, " + metaset.name
                    + ", and md_metadata.Load by turns";
                Comparison &showing = *comparisons.back();
                medianOfFive(benchmark::RegisterBenchmark(shown.c_str(), [&showing, &id](benchmark::State &state) {
                    openOn(id, false);
                    showing(state);
                    closeTheEditor();
                }));
                lines.emplace_back(shown,
                    tabNames[tab].toStdString() + " tab first shown (" + metaset.name + ") / the metaset's Load");
            }
        }
        {
            const qint64 &id = measured[2].id;
            comparisons.push_back(std::make_unique<Comparison>(showAndFillTheAbstract(id), loadTheMetaset(id)));
            const std::string filled = "editor/identification tab first shown and its abstract of 13 MB filled, and "
                                       "md_metadata.Load by turns";
            Comparison &filling = *comparisons.back();
            medianOfFive(benchmark::RegisterBenchmark(filled.c_str(), [&filling, &id](benchmark::State &state) {
                openOn(id, false);
                filling(state);
                closeTheEditor();
            }));
            lines.emplace_back(filled, "identification tab shown, abstract of 13 MB filled / the metaset's Load");

            comparisons.push_back(std::make_unique<Comparison>(askWhetherChangedAfterAnEdit(), loadTheMetaset(id)));
            const std::string edited
                = "editor/changed? after an edit of the abstract of 13 MB, and md_metadata.Load by turns";
            Comparison &question = *comparisons.back();
            medianOfFive(benchmark::RegisterBenchmark(edited.c_str(), [&question, &id](benchmark::State &state) {
                openAndFillTheAbstract(id);
                editTheAbstract();
                question(state);
                closeTheEditor();
            }));
            lines.emplace_back(edited, "changed? after an edit of the abstract of 13 MB / the metaset's Load");

            comparisons.push_back(std::make_unique<Comparison>(askWhetherChangedAfterAReturn(), loadTheMetaset(id)));
            const std::string afterReturn
                = "editor/changed? after a Return at the end of the abstract of 13 MB, and md_metadata.Load by turns";
            Comparison &returned = *comparisons.back();
            medianOfFive(benchmark::RegisterBenchmark(afterReturn.c_str(), [&returned, &id](benchmark::State &state) {
                openAndFillTheAbstract(id);
                keyAtTheEndOfTheAbstract(Qt::Key_Return, QStringLiteral("\r"));
                returned(state);
                closeTheEditor();
            }));
            lines.emplace_back(
                afterReturn, "changed? after a Return at the end of the abstract of 13 MB / the metaset's Load");

            comparisons.push_back(std::make_unique<Comparison>(typeAfterASave(), loadTheMetaset(id)));
            const std::string afterSave
                = "editor/first key after a save of the abstract of 13 MB, and md_metadata.Load by turns";
            Comparison &typed = *comparisons.back();
            medianOfFive(benchmark::RegisterBenchmark(afterSave.c_str(), [&typed, &id](benchmark::State &state) {
                openAndFillTheAbstract(id);
                saveTheMetaset();
                typed(state);
                closeTheEditor();
            }));
            lines.emplace_back(afterSave, "first key after a save (abstract of 13 MB) / the metaset's Load");

            const std::vector<std::pair<std::string, std::function<void()>>> firstQuestions = {
                {"editor/first changed? of an opening after an edit of the abstract of 13 MB", editTheAbstract},
                {"editor/first changed? of an opening after a Return at the end of the abstract of 13 MB",
                    [] { keyAtTheEndOfTheAbstract(Qt::Key_Return, QStringLiteral("\r")); }},
                {"editor/first changed? of an opening after a save and a key in the abstract of 13 MB",
                    [] {
                        saveTheMetaset();
                        keyAtTheEndOfTheAbstract(Qt::Key_Period, QStringLiteral("."));
                    }},
            };
            for (const auto &[name, before] : firstQuestions) {
                benchmark::RegisterBenchmark(name.c_str(),
                    [name, &id, before](
                        benchmark::State &state) { firstQuestionsFromFreshOpenings(state, name, id, before); })
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
                firstQuestionLines.push_back(name);
            }

            comparisons.push_back(std::make_unique<Comparison>(typeInTheVersionsWindow(), loadTheMetaset(id)));
            const std::string inVersions
                = "editor/a key in the language versions of the abstract of 13 MB, and md_metadata.Load by turns";
            Comparison &keyed = *comparisons.back();
            medianOfFive(benchmark::RegisterBenchmark(inVersions.c_str(), [&keyed, &id](benchmark::State &state) {
                openAndFillTheAbstract(id);
                openTheVersionsOfTheAbstract();
                keyed(state);
                versions.reset();
                closeTheEditor();
            }));
            lines.emplace_back(inVersions, "a key in the language versions (abstract of 13 MB) / the metaset's Load");
        }
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        RatioReporter::printTurnsHeading(
            "Ratio by turns, each side in its own steady state (median of five; the opening: at most 5 wanted; "
            "changed?, a first showing and a key after a save: under 100 measured ms wanted; a key in the language "
            "versions: under 10):");
        for (const auto &[benchmark, line] : lines)
            reporter.printTurns(line, benchmark);
        std::printf("\nThe first close question of an opening, from %d fresh openings, processor (clock) ms: median, "
                    "largest (at most 50 wanted alone on two cores, under 100 with the other cores busy):\n",
            kOpenings);
        for (const std::string &name : firstQuestionLines) {
            const auto found = firstQuestionFigures.find(name);
            if (found == firstQuestionFigures.end())
                continue;
            const FirstQuestions &f = found->second;
            std::printf("  %-90s %7.1f (%5.1f) %7.1f (%5.1f)\n", name.c_str(), f.medianProcessor, f.medianClock,
                f.largestProcessor, f.largestClock);
        }
        if (longestFillingPass > 0)
            std::printf("The longest pass of the event loop while the abstract of 13 MB went into its box: %.1f "
                        "processor ms (under 100 wanted).\n",
                longestFillingPass);
    }
    benchmark::Shutdown();
    return 0;
}
