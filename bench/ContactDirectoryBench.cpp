// How fast the contact directory is read whole (as the contact window opens it) on 5 000 parties,
// each with two phones, a postal and an e-mail address, an online resource and its hours and
// instructions in two languages, against bare SQLite running once the very statements the program
// ran for it, prepared beforehand, reading every column of every row; the two by turns, each in its
// own steady state. The ratio is printed at the end.

#include "BenchSupport.h"
#include "core/RootGlobals.h"
#include "core/RvCustomizer.h"
#include "model/citation/CI_ResponsibleParty.h"
#include "model/citation/CI_ResponsiblePartyCollection.h"
#include "model/record/iso19115.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace kelmo;
using namespace kelmo::bench;

namespace {

// Hides bench::kParties, which is 200, inside this unnamed namespace. Outside it, as in main, the
// bare name would be ambiguous because of the using directive above.
const int kParties = bench::sized(5000, 100);
constexpr qint64 kFirstId = 100000; // beyond any party the default database holds
// Used both to write the texts and to check them in setUp, so a language added here is filled and
// checked alike.
const QStringList kLanguages {QStringLiteral("ca"), QStringLiteral("en")};

// Adds ten rows for each party: the party, its online resource, two phones, a postal address, an
// e-mail address and four texts. The tables must exist already, which is why setUp builds the
// default database first.
void fillDirectory(const QString &file)
{
    RawDatabase raw(file);
    raw.exec(QStringLiteral("BEGIN"));
    sqlite3_stmt *party = raw.prepare(QStringLiteral(
        "INSERT INTO CI_RESPONSIBLEPARTY (ID, ONLINERES_ID, INDIVIDUALNAME, ORGANISATIONNAME, POSITIONNAME, "
        "HOURSOFSERVICE, CONTACTINSTRUCTIONS, CITY, ADMINISTRATIVEAREA, POSTALCODE, COUNTRY) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    sqlite3_stmt *resource = raw.prepare(QStringLiteral("INSERT INTO CI_ONLINERESOURCE (ID, LINKAGE, PROTOCOL, "
                                                        "NAME, DESCRIPTION, ONFUNCTCD_ID) VALUES (?, ?, ?, ?, ?, 1)"));
    sqlite3_stmt *voice
        = raw.prepare(QStringLiteral("INSERT INTO CI_TEL_VOICE (ID, RESPARTY_ID, VOICE) VALUES (?, ?, ?)"));
    sqlite3_stmt *delivery
        = raw.prepare(QStringLiteral("INSERT INTO DELIVERYPOINT (ID, RESPARTY_ID, DELIVERYPOINT) VALUES (?, ?, ?)"));
    sqlite3_stmt *mail = raw.prepare(
        QStringLiteral("INSERT INTO ELECTRONICMAILADDRESS (ID, RESPARTY_ID, ELECTRONICMAILADDRESS) VALUES (?, ?, ?)"));
    // The texts are filed under CI_CONTACT, not under the party's own table, with the party's id
    // as the key; setUp checks that they come back through contactInfo.
    sqlite3_stmt *text = raw.prepare(QStringLiteral(
        "INSERT INTO TEXTIDIOMES (TAULA, COLUMNA, TAULA_PK, \"LANGUAGE\", TXT) VALUES ('CI_CONTACT', ?, ?, ?, ?)"));
    // An insert returns no rows, so anything but SQLITE_DONE is a failure; throwing keeps an
    // incomplete directory from being measured.
    const auto step = [](sqlite3_stmt *statement) {
        if (sqlite3_step(statement) != SQLITE_DONE)
            throw std::runtime_error("cannot fill the directory");
        sqlite3_reset(statement);
    };
    // Names in an order that is not the order of the ids, as a directory grown over years is.
    QRandomGenerator random(36);
    for (int i = 0; i < kParties; ++i) {
        const qint64 id = kFirstId + i;
        const QString name = QStringLiteral("Persona %1").arg(random.generate());
        bind(resource, 1, id);
        bind(resource, 2, QStringLiteral("https://example.org/contacte/%1").arg(i));
        bind(resource, 3, QStringLiteral("HTTP"));
        bind(resource, 4, name);
        bind(resource, 5, QStringLiteral("Pàgina de contacte"));
        step(resource);
        // The values must stay in the order of the columns in the INSERT for party. The id comes
        // twice because the online resource written just before has the same id as its party. The
        // postal code is padded to two digits: i = 7 gives 08007.
        const QVariantList row {id, id, name, QStringLiteral("Organisme %1").arg(i % 120), QStringLiteral("Tècnic"),
            QStringLiteral("9-14"), QStringLiteral("Truqueu abans"), QStringLiteral("Barcelona"),
            QStringLiteral("Catalunya"), QStringLiteral("080%1").arg(i % 100, 2, 10, QLatin1Char('0')),
            QStringLiteral("Espanya")};
        // SQLite numbers parameters from 1, the list from 0.
        for (int c = 0; c < row.size(); ++c)
            bind(party, c + 1, row[c]);
        step(party);
        for (int n = 0; n < 2; ++n) {
            // Doubling the id leaves room for two phones without a clash: party 100000 takes
            // 200000 and 200001, party 100001 takes 200002 and 200003.
            bind(voice, 1, 2 * id + n);
            bind(voice, 2, id);
            bind(voice, 3, QStringLiteral("93 %1 %2").arg(i).arg(n));
            step(voice);
        }
        bind(delivery, 1, id);
        bind(delivery, 2, id);
        bind(delivery, 3, QStringLiteral("Carrer %1, %2").arg(i % 300).arg(i % 97));
        step(delivery);
        bind(mail, 1, id);
        bind(mail, 2, id);
        bind(mail, 3, QStringLiteral("contacte%1@example.org").arg(i));
        step(mail);
        // Two languages by two columns make four rows. The language is part of the text, as in
        // "HOURSOFSERVICE ca 0", so the two versions differ.
        for (const QString &language : kLanguages) {
            for (const char *column : {"HOURSOFSERVICE", "CONTACTINSTRUCTIONS"}) {
                bind(text, 1, QString::fromLatin1(column));
                bind(text, 2, id);
                bind(text, 3, language);
                bind(text, 4, QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(column), language).arg(i));
                step(text);
            }
        }
    }
    for (sqlite3_stmt *statement : {party, resource, voice, delivery, mail, text})
        sqlite3_finalize(statement);
    raw.exec(QStringLiteral("COMMIT"));
}

// What both sides of the comparison work on. Members are destroyed in reverse order, so replay
// must stay declared after raw: its statements are then finalized before their connection is
// closed.
struct DirectoryBench {
    iso19115 root;
    std::unique_ptr<RawDatabase> raw;
    Replay replay;
    int parties = 0;

    // Builds and fills the file, points the program at it, then reads the directory once to catch
    // the statements for the bare side. Throws if that read is not complete, so that no ratio
    // comes from a reduced job.
    void setUp(const QString &file)
    {
        test::buildDefaultDatabase(file);
        fillDirectory(file);
        configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), file);
        root.globals->Inicialitzar(100000);
        setObjecteArrelGlobals(root.globals);
        root.globals->idiomaDelMetaset = root.globals->languageCode->getbyId(1);
        std::shared_ptr<CI_ResponsiblePartyCollection> read;
        {
            // The trace lives only in this block, so it catches the statements of this one read
            // and none from the setting up above. They come with their values in place, so the
            // replay has nothing to bind.
            StatementTrace trace(file);
            read = root.getResponsiblePartys();
            raw = std::make_unique<RawDatabase>(file);
            replay.prepare(*raw, trace.statements);
        }
        parties = read->Count();
        // Not a test of equality, because the default database may hold parties of its own.
        if (parties < kParties)
            throw std::runtime_error("the directory was not read whole");
        // Both languages of a text must reach the party, or the benchmark would skip their work.
        for (const ResponsiblePartyPtr &party : read->items()) {
            // Parties below kFirstId were not written by fillDirectory and need not have both
            // texts; the first one that was is checked for all.
            if (party->id < kFirstId)
                continue;
            for (const QString &language : kLanguages) {
                const auto &texts = party->contactInfo->hoursOfService->campIdiomatic;
                if (!texts.Exists(language) || texts.Item(language)->str.isEmpty())
                    throw std::runtime_error("a text of the directory was not read in both languages");
            }
            break;
        }
    }
};

// The sides below capture nothing and reach the directory through this pointer, so main must set
// it before the benchmarks run and keep the object alive until they end.
DirectoryBench *directoryBench = nullptr;

// Each run reads the whole directory anew into its own list. There is nothing to undo, as reading
// leaves the database as it was.
Side directoryThroughTheModel()
{
    return {[] {
                std::shared_ptr<CI_ResponsiblePartyCollection> list = directoryBench->root.getResponsiblePartys();
                benchmark::DoNotOptimize(list->Count());
                // Letting go of the list read is not part of reading it.
                TimeSpent::leaveOut([&list] { list.reset(); });
            },
        {}};
}

// The sum of what was read goes to DoNotOptimize so that the compiler cannot drop the work.
Side directoryBareStatements()
{
    return {[] { benchmark::DoNotOptimize(directoryBench->replay.run()); }, {}};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    // Declared before the directory and so destroyed after it: the bare connection is closed
    // before the folder is deleted.
    QTemporaryDir folder;
    prepareModelFolder(folder);

    DirectoryBench directory;
    directory.setUp(folder.filePath(QStringLiteral("mdb/directory.mdb")));
    directoryBench = &directory;

    // The program's side comes first, as the measured one, so a ratio above 1 means it is slower:
    // 30 ms against 12 ms gives 2.50.
    Comparison comparison(directoryThroughTheModel(), directoryBareStatements());
    registerComparison("directory/getResponsiblePartys and the same statements by turns", comparison);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%d statements run again on bare SQLite\n", directory.replay.size());
    RatioReporter::printTurnsHeading(
        "Ratios by turns, each side in its own steady state (medians of five; at most 3 wanted):");
    // The second text must match the registered name exactly, since the reporter looks the medians
    // up by it. With no match, or when a filter on the command line left the benchmark out, no
    // line is printed.
    reporter.printTurns("directory of 5 000 parties / the same statements (SQLite)",
        "directory/getResponsiblePartys and the same statements by turns");
    benchmark::Shutdown();
    return 0;
}
