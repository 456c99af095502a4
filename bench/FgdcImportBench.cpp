// How fast FGDC files are imported as new metasets, against libxml2 parsing the same files and
// SQLite inserting the same rows: 1 000 files made from the test records (each with a title,
// contacts and keywords of its own), imported one transaction each. The baseline runs, for each
// file, libxml2's parse of it and then, in one transaction, the INSERT statements the import ran for
// it (caught on the program's connection in a first, untimed pass, with their values, and prepared
// beforehand) on a bare SQLite connection to a copy of the same starting database. The import of
// the first 250 files is measured too, so that the cost of a file at both sizes can be compared.
// The three are measured by turns, each in its own steady state (ByTurns in BenchSupport.h), each
// run into a fresh copy of the starting database. The ratios and the memory growth are printed at
// the end.
//
// Another imports files that each bring names of their own (every person and organisation of the
// test record numbered): 250 of them into the empty database and into one that holds 100 000
// directory entries and 100 000 citations with their keywords (200 000 entries, many of them in the
// thesauri the files name), by turns (each side in its own steady state, into a fresh copy of its
// database every run), to show that a file costs no more for a large database; and 250 and 4 000
// into an empty one, to show that the run's memory does not grow with the files. It prints the time
// per file of each side and their ratio, and the memory in use and the peak resident memory of each
// memory run.
//
// A second benchmark imports one file of 1 000, 5 000 and then 20 000 keywords (half theme, half
// place keywords, of many lengths), each into a fresh copy of the starting database, and prints the
// time per keyword of each size: the import of a file should grow with its keywords, no faster.

#include "BenchSupport.h"
#include "core/LanguageTexts.h"
#include "core/RootGlobals.h"
#include "core/RvCustomizer.h"
#include "exchange/Funcions_Importacio_MetadadesXML_FGDC.h"
#include "exchange/Funcions_Importacio_MetadadesXML_shared.h"
#include "exchange/RecordParties.h"
#include "platform/ScriptedDialogs.h"
#include "platform/UserSettings.h"
#include "support/TestSupport.h"
#include "texts/CatalanCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <libxml/parser.h>
#include <malloc.h>
#include <map>
#include <optional>
#include <vector>

using namespace kelmo;

using kelmo::bench::residentKb;

namespace {

namespace Fgdc = Funcions_Importacio_MetadadesXML_FGDC;
// Processor time of the process: the figures of a machine shared with other work move less.
struct Clock {
    using time_point = double;
    static double now()
    {
        timespec spec {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spec);
        return double(spec.tv_sec) + double(spec.tv_nsec) / 1e9;
    }
};

const int kFiles = bench::sized(1000, 8);

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read a test record");
    return file.readAll();
}

GlobalsPtr openGlobals(const QString &database)
{
    configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), database);
    auto globals = std::make_shared<isoVariablesGlobals>();
    setObjecteArrelGlobals(globals);
    globals->Inicialitzar(100000);
    globals->idiomaDelMetaset = globals->languageCode->getbyId(3)->Clone();
    globals->idiomaExportacio = globals->languageCode->getbyId(3);
    return globals;
}

double seconds(double start)
{
    return Clock::now() - start;
}

// The program folder of the benchmarks (on the RAM file system where there is one): settings, the
// mapping file, the Catalan texts, scripted answers, and a starting database that each benchmark
// copies.
class Program {
public:
    static Program &instance()
    {
        static Program program;
        return program;
    }

    QString folder() const { return m_folder.path(); }
    QString startingDatabase() const { return m_folder.filePath(QStringLiteral("start.mdb")); }

private:
    Program()
        : m_folder(QFileInfo(QStringLiteral("/dev/shm")).isDir()
                ? QStringLiteral("/dev/shm/kelmo-bench-XXXXXX")
                : QDir::temp().filePath(QStringLiteral("kelmo-bench-XXXXXX")))
    {
        const QDir folder(m_folder.path());
        qputenv("KELMO_HOME", folder.path().toUtf8());
        folder.mkpath(QStringLiteral("settings"));
        folder.mkpath(QStringLiteral("resource"));
        platform::UserSettings::setFolder(folder.filePath(QStringLiteral("settings")));
        // A record that did not validate would be answered No: left out, never opened.
        platform::ScriptedDialogs &dialogs = platform::installScriptedDialogs();
        for (int i = 0; i < 2 * kFiles + 100; ++i)
            dialogs.enqueue(platform::MessageAnswer::No);
        configuracio().setPathFitxerIni(folder.filePath(QStringLiteral("Kelmo.ini")));
        QFile::copy(QStringLiteral(KELMO_SOURCE_DIR "/resource/import.ini"),
            folder.filePath(QStringLiteral("resource/import.ini")));
        for (int i = 0; i < texts::kCatalogueSize; ++i)
            textosIdioma().Add(
                QString::fromLatin1(texts::kCatalogue[i].key), QString::fromUtf8(texts::kCatalogue[i].catalan));
        if (!Fgdc::CarregarFitxerImportacio())
            throw std::runtime_error("the mapping file cannot be read");
        test::buildDefaultDatabase(startingDatabase());
    }

    QTemporaryDir m_folder;
};

// The files, three copies of one starting database (one for the pass that catches the
// statements, one for the import, one for the baseline) and the statements caught for each file.
class Workspace {
public:
    static Workspace &instance()
    {
        static Workspace workspace;
        return workspace;
    }

    QStringList files;
    QString imported;
    QString baseline;
    QList<QStringList> inserts; // per file, in the order the import ran them

private:
    Workspace()
    {
        const QDir folder(Program::instance().folder());
        folder.mkpath(QStringLiteral("files"));
        writeFiles(folder);
        const QString traced = folder.filePath(QStringLiteral("traced.mdb"));
        imported = folder.filePath(QStringLiteral("imported.mdb"));
        baseline = folder.filePath(QStringLiteral("baseline.mdb"));
        QFile::copy(Program::instance().startingDatabase(), traced);
        QFile::copy(traced, imported);
        QFile::copy(traced, baseline);
        catchInserts(traced);
    }

    // The complete record of the tests, compact and pretty-printed in turn, each made a record of
    // its own by numbering its title, its people and its keywords.
    void writeFiles(const QDir &folder)
    {
        const QByteArray vector = readFile(QStringLiteral(KELMO_SOURCE_DIR "/tests/data/fgdc/complete.xml"));
        const QByteArray pretty = readFile(QStringLiteral(KELMO_SOURCE_DIR "/tests/data/fgdc/complete-pretty.xml"));
        for (int i = 0; i < kFiles; ++i) {
            QByteArray content = i % 2 == 0 ? vector : pretty;
            const QByteArray n = QByteArray::number(i);
            for (const char *text : {"Rivers of the valley", "John Doe", "Ann Smith", "Maria Lopez", "Quality Team",
                     "O'Brien Creek", "Riverton"})
                content.replace(text, QByteArray(text) + " " + n);
            const QString path = folder.filePath(QStringLiteral("files/%1.xml").arg(i, 4, 10, QLatin1Char('0')));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                throw std::runtime_error("cannot write a generated file");
            files << path;
        }
    }

    void catchInserts(const QString &database)
    {
        const GlobalsPtr globals = openGlobals(database);
        const DirectoryMatches directory;
        const Funcions_Importacio_MetadadesXML_shared::KeywordMatches keywords;
        for (const QString &file : std::as_const(files)) {
            const bench::StatementTrace trace(database);
            const QString failure = Fgdc::ImportarXML(globals, file, nullptr, nullptr);
            if (!failure.isEmpty())
                throw std::runtime_error(("a generated file was not imported: " + failure).toStdString());
            QStringList rows;
            for (const QString &sql : trace.statements) {
                if (sql.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive))
                    rows << sql;
            }
            inserts << rows;
        }
        globals->conn->close();
        setObjecteArrelGlobals(nullptr);
    }
};

// Files that bring names of their own, and a starting database whose directory holds 100 000 entries
// of names of many lengths, beside 100 000 citations of metasets with their keywords.
class OwnNames {
public:
    static inline const int kFiles = bench::sized(4000, 8);
    static inline const int kEntries = bench::sized(100000, 200);
    static inline const int kCitations = bench::sized(100000, 200);

    static OwnNames &instance()
    {
        static OwnNames names;
        return names;
    }

    QStringList files;
    QString largeDirectory;

private:
    OwnNames()
    {
        const QDir folder(Program::instance().folder());
        folder.mkpath(QStringLiteral("own"));
        const QByteArray record = readFile(QStringLiteral(KELMO_SOURCE_DIR "/tests/data/fgdc/complete.xml"));
        for (int i = 0; i < kFiles; ++i) {
            QByteArray content = record;
            const QByteArray n = QByteArray::number(i);
            for (const char *name :
                {"River Survey Office", "Air Photo Unit", "Valley Council", "State Atlas", "Second Originator",
                    "John Doe", "Ann Smith", "Maria Lopez", "Quality Team", "Rivers of the valley"})
                content.replace(name, QByteArray(name) + " " + n);
            const QString path = folder.filePath(QStringLiteral("own/%1.xml").arg(i, 4, 10, QLatin1Char('0')));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
                throw std::runtime_error("cannot write a generated file");
            files << path;
        }
        largeDirectory = folder.filePath(QStringLiteral("directory.mdb"));
        QFile::copy(Program::instance().startingDatabase(), largeDirectory);
        fillDirectory(largeDirectory);
        plantCitations(largeDirectory);
    }

    // The citations of metasets as a database grown over years holds them, titles of many lengths
    // (some as long as the thesauri's), each with two keywords: in the thesauri the files name
    // ("River Thesaurus", "None" and the one of keywords without a thesaurus), and in 300 others.
    static void plantCitations(const QString &database)
    {
        static const char *const words[] = {"stream", "lake", "river basin", "wetland", "aquifer recharge zone", "dam",
            "flood plain", "water quality", "irrigation channel", "estuary", "spring", "groundwater"};
        static const char *const named[] = {"River Thesaurus", "None", "FGDC-CSGDM"};
        const int kOthers = bench::sized(300, 3);
        constexpr qint64 kFirstThesaurus = 1000;
        bench::RawDatabase raw(database);
        raw.exec(QStringLiteral("BEGIN"));
        sqlite3_stmt *citation = raw.prepare(
            QStringLiteral("INSERT INTO CI_CITATION (ID, TITLE, ISBN, ISSN, ORIGEN) VALUES (?, ?, ?, ?, ?)"));
        const auto insertCitation = [citation](qint64 id, const QString &title, const QVariant &origin) {
            bench::bind(citation, 1, id);
            for (int column = 2; column <= 4; ++column)
                bench::bind(citation, column, origin.isNull() && column > 2 ? QVariant() : QVariant(title));
            bench::bind(citation, 5, origin);
            if (sqlite3_step(citation) != SQLITE_DONE)
                throw std::runtime_error("cannot plant a citation");
            sqlite3_reset(citation);
        };
        for (int i = 0; i < 3 + kOthers; ++i)
            insertCitation(kFirstThesaurus + i,
                i < 3 ? QString::fromLatin1(named[i])
                      : QStringLiteral("%1 thesaurus %2").arg(QLatin1String(words[i % 12])).arg(i),
                QStringLiteral("KEYFEA"));
        sqlite3_stmt *keyword
            = raw.prepare(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, "
                                         "KEYWORD, KEYWORD_SP, KEYWORD_EN) VALUES (?, ?, ?, ?, ?, ?)"));
        qint64 nextKeyword = 100000;
        for (int i = 0; i < kCitations; ++i) {
            insertCitation(200000 + i,
                QStringLiteral("%1 of %2 %3")
                    .arg(QLatin1String(words[i % 12]), QLatin1String(words[(i / 12) % 12]))
                    .arg(i),
                QVariant());
            for (int k = 0; k < 2; ++k) {
                const int n = 2 * i + k;
                // Half of them in the files' own thesauri, the rest spread over the others.
                const qint64 thesaurus = kFirstThesaurus + (n % 2 == 0 ? (n / 2) % 3 : 3 + (n / 2) % kOthers);
                const QString text = QStringLiteral("%1 %2 %3")
                                         .arg(QLatin1String(words[n % 12]), QLatin1String(words[(n / 12) % 12]))
                                         .arg(n);
                bench::bind(keyword, 1, nextKeyword++);
                bench::bind(keyword, 2, thesaurus);
                bench::bind(keyword, 3, qint64(thesaurus == kFirstThesaurus + 1 ? 4 : 5));
                for (int column = 4; column <= 6; ++column)
                    bench::bind(keyword, column, text);
                if (sqlite3_step(keyword) != SQLITE_DONE)
                    throw std::runtime_error("cannot plant a keyword");
                sqlite3_reset(keyword);
            }
        }
        sqlite3_finalize(keyword);
        sqlite3_finalize(citation);
        raw.exec(QStringLiteral("COMMIT"));
    }

    // Names of people and organisations as a directory grown over years holds them: of many lengths,
    // some sharing their organisation, some an organisation alone.
    static void fillDirectory(const QString &database)
    {
        static const char *const given[] = {"Anna", "Joan", "Maria", "Pere", "Laia", "Jordi", "Montserrat", "Xavier",
            "Ana", "Luis", "Elisabet", "Francesc"};
        static const char *const family[] = {"Puig", "Roca", "Vila", "Soler", "Pons", "Ferrer", "Casals", "Martinez",
            "Lopez", "Vallverdu", "Serra", "Bosch"};
        static const char *const bodies[] = {"Servei", "Institut Cartografic", "Ajuntament", "Departament de Territori",
            "Consell Comarcal", "Agencia de l'Aigua", "Universitat", "Museu"};
        bench::RawDatabase raw(database);
        raw.exec(QStringLiteral("BEGIN"));
        sqlite3_stmt *insert = raw.prepare(QStringLiteral("INSERT INTO CI_RESPONSIBLEPARTY (ID, INDIVIDUALNAME, "
                                                          "ORGANISATIONNAME, CITY) VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < kEntries; ++i) {
            const QString person = i % 5 == 4
                ? QString()
                : QStringLiteral("%1 %2 %3")
                      .arg(QLatin1String(given[i % 12]), QLatin1String(family[(i / 12) % 12]))
                      .arg(i);
            const QString body = QStringLiteral("%1 %2").arg(QLatin1String(bodies[(i / 7) % 8])).arg(i % 900);
            bench::bind(insert, 1, qint64(100000 + i));
            bench::bind(insert, 2, person.isEmpty() ? QVariant() : QVariant(person));
            bench::bind(insert, 3, body);
            bench::bind(insert, 4, QStringLiteral("Girona"));
            if (sqlite3_step(insert) != SQLITE_DONE)
                throw std::runtime_error("cannot fill the directory");
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        raw.exec(QStringLiteral("COMMIT"));
    }
};

struct OwnNamesRun {
    double msPerFile = 0;
    double inUseMb = 0; // allocated and not freed, at the end of the run, indexes still held
    double growthMb = 0; // of that, since the run began
    double peakResidentMb = 0; // of the run
};
std::map<std::pair<int, int>, std::vector<OwnNamesRun>> g_ownNames; // by files and directory entries

double inUseMb()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The first n files that bring names of their own, into a fresh copy of an empty directory or of
// one of 100 000 entries, with the run's indexes as the import dialog keeps them.
void BM_ImportFilesBringingTheirOwnNames(benchmark::State &state)
{
    const int files = int(state.range(0));
    const int entries = int(state.range(1));
    OwnNames &names = OwnNames::instance();
    const QString database
        = QDir(Program::instance().folder()).filePath(QStringLiteral("own-%1-%2.mdb").arg(files).arg(entries));
    for (auto _ : state) {
        QFile::remove(database);
        QFile::copy(entries > 0 ? names.largeDirectory : Program::instance().startingDatabase(), database);
        const GlobalsPtr globals = openGlobals(database);
        malloc_trim(0);
        // The peak resident memory of this run alone.
        if (FILE *clear = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", clear);
            std::fclose(clear);
        }
        const double before = inUseMb();
        OwnNamesRun run;
        const auto start = Clock::now();
        {
            const DirectoryMatches directory;
            const Funcions_Importacio_MetadadesXML_shared::KeywordMatches keywords;
            for (int i = 0; i < files; ++i) {
                if (!Fgdc::ImportarXML(globals, names.files[i], nullptr, nullptr).isEmpty())
                    state.SkipWithError("an import failed");
            }
            run.msPerFile = seconds(start) * 1000.0 / files;
            run.inUseMb = inUseMb();
            run.growthMb = run.inUseMb - before;
            run.peakResidentMb = double(bench::peakResidentKb()) / 1024.0;
        }
        state.SetIterationTime(run.msPerFile * files / 1000.0);
        g_ownNames[{files, entries}].push_back(run);
        state.counters["ms_per_file"] = run.msPerFile;
        state.counters["in_use_MB"] = run.inUseMb;
        state.counters["peak_rss_MB"] = run.peakResidentMb;
        globals->conn->close();
        setObjecteArrelGlobals(nullptr);
    }
}

// A fresh copy of a starting database with globals of its own, made again by fresh().
class FreshCopy {
public:
    FreshCopy(QString startingDatabase, const QString &name)
        : m_starting(std::move(startingDatabase))
        , m_database(QDir(Program::instance().folder()).filePath(name))
    {
        fresh();
    }
    ~FreshCopy() { close(); }
    FreshCopy(const FreshCopy &) = delete;
    FreshCopy &operator=(const FreshCopy &) = delete;

    // The copy's globals, made the program's root for the work that follows.
    const GlobalsPtr &use()
    {
        setObjecteArrelGlobals(m_globals);
        return m_globals;
    }
    void fresh()
    {
        close();
        QFile::remove(m_database);
        QFile::copy(m_starting, m_database);
        m_globals = openGlobals(m_database);
    }

private:
    void close()
    {
        if (!m_globals)
            return;
        m_globals->conn->close();
        m_globals.reset();
        setObjecteArrelGlobals(nullptr);
    }

    QString m_starting;
    QString m_database;
    GlobalsPtr m_globals;
};

// The import of the first 250 files that bring names of their own into a fresh copy of a starting
// database (an empty directory or one of 100 000 entries), with the run's indexes as the import
// dialog keeps them; the undo makes the fresh copy for the next run.
class OwnNamesImport {
public:
    static inline const int kFiles = bench::sized(250, 4);

    OwnNamesImport(QString startingDatabase, const QString &name)
        : m_copy(std::move(startingDatabase), name)
    {
    }

    void run()
    {
        const GlobalsPtr &globals = m_copy.use();
        const OwnNames &names = OwnNames::instance();
        const DirectoryMatches directory;
        const Funcions_Importacio_MetadadesXML_shared::KeywordMatches keywords;
        for (int i = 0; i < kFiles; ++i) {
            if (!Fgdc::ImportarXML(globals, names.files[i], nullptr, nullptr).isEmpty())
                throw std::runtime_error("an import failed");
        }
    }
    void fresh() { m_copy.fresh(); }

private:
    FreshCopy m_copy;
};

// The 250 files into 100 000 directory entries and 100 000 citations with their keywords, and into
// the empty database, by turns.
void BM_DirectorySizeByTurns(benchmark::State &state)
{
    static OwnNamesImport large(OwnNames::instance().largeDirectory, QStringLiteral("own-large.mdb"));
    static OwnNamesImport empty(Program::instance().startingDatabase(), QStringLiteral("own-empty.mdb"));
    static bench::Comparison comparison({[] { large.run(); }, [] { large.fresh(); }},
        {[] { empty.run(); }, [] { empty.fresh(); }}, CLOCK_PROCESS_CPUTIME_ID);
    comparison(state);
}

OwnNamesRun medianRun(std::vector<OwnNamesRun> runs)
{
    std::sort(runs.begin(), runs.end(), [](const auto &a, const auto &b) { return a.msPerFile < b.msPerFile; });
    return runs[runs.size() / 2];
}

void printOwnNames()
{
    const auto run = [](int files, int entries) -> std::optional<OwnNamesRun> {
        const auto found = g_ownNames.find({files, entries});
        if (found == g_ownNames.end() || found->second.empty())
            return std::nullopt;
        return medianRun(found->second);
    };
    for (const auto &[key, runs] : g_ownNames) {
        const OwnNamesRun median = medianRun(runs);
        std::printf("import of %d files bringing their own names into a directory of %d entries: %.2f ms a file "
                    "(median of %zu, processor time); memory in use at the end %.1f MB (%.1f MB more than at the "
                    "start); peak resident %.1f MB\n",
            key.first, key.second, median.msPerFile, runs.size(), median.inUseMb, median.growthMb,
            median.peakResidentMb);
    }
    const auto empty = run(250, 0);
    if (const auto many = run(OwnNames::kFiles, 0); empty && many)
        std::printf("memory of 4 000 files against 250: in use %.2f, peak resident %.2f (at most 1.5 wanted)\n",
            many->inUseMb / empty->inUseMb, many->peakResidentMb / empty->peakResidentMb);
}

// The first n files imported as the import dialog runs them: one index of the directory entries
// and one of the thesauri for the run. Every file shares the organisation of its contacts, whose
// city varies from file to file, so that the directory holds ever more entries of the same names.
// Each run goes into a fresh copy of the starting database, which the undo makes and opens for the
// next run.
class ImportFiles {
public:
    explicit ImportFiles(int files)
        : m_files(files)
        , m_copy(Program::instance().startingDatabase(), QStringLiteral("run-%1.mdb").arg(files))
    {
    }

    void run()
    {
        const GlobalsPtr &globals = m_copy.use();
        const QStringList &files = Workspace::instance().files;
        const long before = residentKb();
        long half = 0;
        const DirectoryMatches directory;
        const Funcions_Importacio_MetadadesXML_shared::KeywordMatches keywords;
        for (int i = 0; i < m_files; ++i) {
            if (!Fgdc::ImportarXML(globals, files[i], nullptr, nullptr).isEmpty())
                throw std::runtime_error("an import failed");
            if (i == m_files / 2)
                half = residentKb();
        }
        growthKb = residentKb() - before;
        secondHalfGrowthKb = residentKb() - half;
    }
    void fresh() { m_copy.fresh(); }

    long growthKb = 0;
    long secondHalfGrowthKb = 0;

private:
    int m_files;
    FreshCopy m_copy;
};

// libxml2 parsing each file and SQLite inserting the rows the import stored for it, with the
// statements prepared beforehand, one transaction per file, into a fresh copy of the starting
// database that the undo makes for the next run.
class ParseAndInsert {
public:
    ParseAndInsert()
        : m_database(Workspace::instance().baseline + QStringLiteral(".run"))
    {
        fresh();
    }

    void run()
    {
        const Workspace &workspace = Workspace::instance();
        for (int i = 0; i < kFiles; ++i) {
            bench::Replay rows;
            bench::TimeSpent::leaveOut([&] { rows.prepare(*m_raw, workspace.inserts[i]); });
            const QByteArray path = QFile::encodeName(workspace.files[i]);
            xmlDocPtr document = xmlReadFile(path.constData(), nullptr, XML_PARSE_NONET);
            if (!document)
                throw std::runtime_error("libxml2 could not parse a file");
            xmlFreeDoc(document);
            m_raw->exec(QStringLiteral("BEGIN IMMEDIATE"));
            rows.run();
            m_raw->exec(QStringLiteral("COMMIT"));
            bench::TimeSpent::leaveOut([&] { rows.clear(); });
        }
    }
    void fresh()
    {
        m_raw.reset();
        QFile::remove(m_database);
        QFile::copy(Workspace::instance().baseline, m_database);
        m_raw = std::make_unique<bench::RawDatabase>(m_database);
    }

private:
    QString m_database;
    std::unique_ptr<bench::RawDatabase> m_raw;
};

const int kFewFiles = bench::sized(250, 4);

// The import of all the files, of the first 250, and the baseline of all the files, by turns.
struct Comparison {
    Comparison()
        : all(kFiles)
        , few(kFewFiles)
        , turns({{[this] { all.run(); }, [this] { all.fresh(); }}, {[this] { few.run(); }, [this] { few.fresh(); }},
                    {[this] { baseline.run(); }, [this] { baseline.fresh(); }}},
              CLOCK_PROCESS_CPUTIME_ID)
    {
    }

    ImportFiles all;
    ImportFiles few;
    ParseAndInsert baseline;
    bench::ByTurns turns;
};

Comparison *g_comparison = nullptr;

void BM_ImportFgdcFilesByTurns(benchmark::State &state)
{
    Comparison &comparison = *g_comparison;
    const std::vector<bench::TimeSpent> spent = comparison.turns.run(state);
    // The cost of a file at the largest size against the smallest.
    bench::setRatioCounters(state, spent[0], spent[1], double(kFewFiles) / kFiles);
    state.counters["ms a file, all"] = spent[0].processor * 1000 / spent[0].runs / kFiles;
    state.counters["ms a file, few"] = spent[1].processor * 1000 / spent[1].runs / kFewFiles;
    state.counters["baseline ms a file"] = spent[2].processor * 1000 / spent[2].runs / kFiles;
    state.counters["against the baseline, processor ratio"] = spent[0].processor / spent[2].processor;
    state.counters["against the baseline, clock ratio"] = spent[0].clock / spent[2].clock;
    state.counters["rss_growth_kB"] = double(comparison.all.growthKb);
    state.counters["rss_growth_second_half_kB"] = double(comparison.all.secondHalfGrowthKb);
    qint64 rows = 0;
    for (const QStringList &inserts : std::as_const(Workspace::instance().inserts))
        rows += inserts.size();
    state.counters["rows"] = double(rows);
}

// The test record with count more keywords, half in its second theme list and half in its place
// list, each of its own: a few words and a number, so that their lengths vary as real ones do.
QByteArray recordWithKeywords(int count)
{
    static const char *const words[] = {"stream", "lake", "river basin", "wetland", "aquifer recharge zone", "dam",
        "flood plain", "water quality", "irrigation channel", "estuary", "spring", "groundwater"};
    QByteArray theme;
    QByteArray place;
    for (int i = 0; i < count; ++i) {
        const QByteArray text = QByteArray(words[i % 12]) + ' ' + words[(i / 12) % 12] + ' ' + QByteArray::number(i);
        if (i % 2 == 0)
            theme += "<themekey>" + text + "</themekey>";
        else
            place += "<placekey>" + text + "</placekey>";
    }
    QByteArray content = readFile(QStringLiteral(KELMO_SOURCE_DIR "/tests/data/fgdc/complete.xml"));
    content.replace("<themekey>O'Brien Creek</themekey>", "<themekey>O'Brien Creek</themekey>" + theme);
    content.replace("<placekey>Valley</placekey>", "<placekey>Valley</placekey>" + place);
    return content;
}

std::map<int, double> g_secondsPerKeyword;

void BM_ImportAFileOfManyKeywords(benchmark::State &state)
{
    const int keywords = int(state.range(0));
    const QDir folder(Program::instance().folder());
    const QString file = folder.filePath(QStringLiteral("keywords-%1.xml").arg(keywords));
    {
        QFile out(file);
        const QByteArray content = recordWithKeywords(keywords);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
            throw std::runtime_error("cannot write a generated file");
    }
    const QString database = folder.filePath(QStringLiteral("keywords-%1.mdb").arg(keywords));
    double total = 0;
    for (auto _ : state) {
        QFile::remove(database);
        QFile::copy(Program::instance().startingDatabase(), database);
        const GlobalsPtr globals = openGlobals(database);
        const auto start = Clock::now();
        if (!Fgdc::ImportarXML(globals, file, nullptr, nullptr).isEmpty())
            state.SkipWithError("the import failed");
        const double elapsed = seconds(start);
        state.SetIterationTime(elapsed);
        total += elapsed;
        globals->conn->close();
        setObjecteArrelGlobals(nullptr);
    }
    g_secondsPerKeyword[keywords] = total / double(state.iterations()) / keywords;
    state.counters["us_per_keyword"] = g_secondsPerKeyword[keywords] * 1e6;
}

BENCHMARK(BM_ImportFgdcFilesByTurns)
    ->Iterations(1)
    ->Repetitions(bench::repeated(5))
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectorySizeByTurns)
    ->Iterations(1)
    ->Repetitions(bench::repeated(5))
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportFilesBringingTheirOwnNames)
    ->Args({bench::sized(250, 4), 0})
    ->Iterations(1)
    ->Repetitions(bench::repeated(3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportFilesBringingTheirOwnNames)
    ->Args({OwnNames::kFiles, 0})
    ->Iterations(1)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAFileOfManyKeywords)
    ->Arg(bench::sized(1000, 50))
    ->Arg(bench::sized(5000, 100))
    ->Arg(bench::sized(20000, 200))
    ->Iterations(bench::repeated(3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Workspace::instance();
    Comparison comparison;
    g_comparison = &comparison;
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto found = reporter.counters.find("BM_ImportFgdcFilesByTurns");
    if (found != reporter.counters.end()) {
        const std::map<std::string, double> &c = found->second;
        std::printf("\nimport of %d FGDC files: %.2f ms a file; of %d: %.2f ms a file; parsing %d files and inserting "
                    "the same %.0f rows: %.2f ms a file (medians of five, processor time)\n",
            kFewFiles, c.at("ms a file, few"), kFiles, c.at("ms a file, all"), kFiles, c.at("rows"),
            c.at("baseline ms a file"));
        std::printf("resident memory of the import of %d files: %.0f kB more after them than before, %.0f kB more than "
                    "after %d (medians)\n",
            kFiles, c.at("rss_growth_kB"), c.at("rss_growth_second_half_kB"), kFiles / 2);
        bench::RatioReporter::printTurnsHeading(
            "Ratios by turns, each side in its own steady state (medians of five):");
        std::printf("  %-72s %6.2f %9.2f\n", "time a file, 1 000 files against 250 (at most 1.3 wanted)",
            c.at("clock ratio"), c.at("processor ratio"));
        std::printf("  %-72s %6.2f %9.2f\n",
            "import of 1 000 files / parsing them and inserting the same rows (at most 3)",
            c.at("against the baseline, clock ratio"), c.at("against the baseline, processor ratio"));
    }
    if (reporter.turns.count("BM_DirectorySizeByTurns")) {
        bench::RatioReporter::printTurnsHeading(
            "Ratio by turns, each side in its own steady state (median of five; at most 1.3 wanted):");
        reporter.printTurns(
            "250 files into 100 000 entries and 100 000 citations / into none", "BM_DirectorySizeByTurns");
    }
    printOwnNames();
    for (const auto &[keywords, perKeyword] : g_secondsPerKeyword)
        std::printf(
            "import of one file of %d keywords: %.1f us per keyword (processor time)\n", keywords, perKeyword * 1e6);
    if (g_secondsPerKeyword.size() > 1)
        std::printf("time per keyword, largest file against smallest: %.2f\n",
            g_secondsPerKeyword.rbegin()->second / g_secondsPerKeyword.begin()->second);
    benchmark::Shutdown();
    return 0;
}
