// Loading a language file of 20 MB (every key of the program in its section, among many keys the
// program does not read) as the program loads it at start-up, against reading the same file,
// decoding it and splitting it into lines once; the two by turns, each in its own steady state.

#include "BenchSupport.h"
#include "core/LanguageTexts.h"
#include "core/RvCustomizer.h"
#include "platform/ScriptedDialogs.h"
#include "texts/CatalanCatalogue.h"
#include "texts/Inicialitzadors.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace kelmo;
using namespace kelmo::bench;

namespace {

const qint64 kFileBytes = bench::sized<qint64>(20 * 1024 * 1024, 200 * 1024);

QString languageFile;
platform::ScriptedDialogs *scripted = nullptr;

// Each section holds its keys of the program, every one followed by keys of no reader, until the
// file reaches its size.
void writeLanguageFile(const QString &path)
{
    QMap<QString, QList<int>> bySection;
    for (int i = 0; i < texts::kCatalogueSize; ++i)
        bySection[QString::fromLatin1(texts::sectionName(texts::kCatalogue[i].section))] << i;
    qint64 plainBytes = 0;
    for (int i = 0; i < texts::kCatalogueSize; ++i)
        plainBytes += qstrlen(texts::kCatalogue[i].fileKey) + qstrlen(texts::kCatalogue[i].catalan) + 2;
    const QByteArray filler
        = "=Text d'una clau que el programa no llegeix, amb accents: àèéíòóú, per fer el fitxer gran";
    const qint64 fillerLine = 24 + filler.size();
    const int perKey = int((kFileBytes - plainBytes) / fillerLine / texts::kCatalogueSize) + 1;
    QByteArray bytes;
    bytes.reserve(kFileBytes + 1024 * 1024);
    int extra = 0;
    for (auto section = bySection.cbegin(); section != bySection.cend(); ++section) {
        bytes += '[' + section.key().toUtf8() + "]\r\n";
        for (const int i : section.value()) {
            bytes += QByteArray(texts::kCatalogue[i].fileKey) + '=' + QByteArray(texts::kCatalogue[i].catalan) + "\r\n";
            for (int k = 0; k < perKey; ++k)
                bytes += QByteArray("sense.lector.") + QByteArray::number(++extra).rightJustified(9, '0') + filler
                    + "\r\n";
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the language file");
}

Side loadTheLanguageFile()
{
    auto customizer = std::make_shared<RvCustomizer>();
    customizer->setPathFitxerIni(languageFile);
    return {[customizer] { Inicialitzadors::LoadLang(customizer.get()); }, {}};
}

Side readAndSplitOnce()
{
    return {[] {
                QFile file(languageFile);
                if (!file.open(QIODevice::ReadOnly))
                    throw std::runtime_error("cannot read the language file");
                const QString text = QString::fromUtf8(file.readAll());
                benchmark::DoNotOptimize(text.split(QStringLiteral("\r\n")).size());
            },
        {}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    qputenv("KELMO_HOME", folder.path().toUtf8());
    scripted = &platform::installScriptedDialogs();
    configuracio().setPathFitxerIni(folder.filePath(QStringLiteral("Kelmo.ini")));
    languageFile = folder.filePath(QStringLiteral("gran.lang"));
    writeLanguageFile(languageFile);
    std::printf("language file of %.1f MB\n", double(QFile(languageFile).size()) / 1024.0 / 1024.0);

    Comparison comparison(loadTheLanguageFile(), readAndSplitOnce());
    registerComparison("language file/LoadLang and reading it once by turns", comparison);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A file the loader refuses shows a box and loads the built-in texts instead: no figure then.
    if (!scripted->shown().isEmpty()) {
        std::printf("the language file was refused\n");
        return 1;
    }
    RatioReporter::printTurnsHeading(
        "Ratio by turns, each side in its own steady state (median of five; at most 2 wanted):");
    reporter.printTurns("loading the 20 MB language file / reading and splitting it",
        "language file/LoadLang and reading it once by turns");
    benchmark::Shutdown();
    return 0;
}
