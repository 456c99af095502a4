/*
 * Fills databases with generated metasets for the benchmarks, prepares the program's surroundings
 * and reads the process's memory figures. The two fill functions work alike: they open a
 * RawDatabase, write everything in one transaction through prepared statements that are bound,
 * stepped and reset for each row, then finalize them and commit. Their random generators have
 * fixed seeds, so repeated runs get the same rows. The memory functions read Linux's /proc and
 * keep no state of their own.
 */
#include "BenchSupport.h"

#include "core/LanguageTexts.h"
#include "core/RvCustomizer.h"
#include "platform/Database.h"
#include "platform/ScriptedDialogs.h"
#include "texts/CatalanCatalogue.h"
#include "texts/ProgramTexts.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cstdio>
#include <stdexcept>

namespace kelmo::bench {

void prepareModelFolder(const QTemporaryDir &folder)
{
    // The variable holds for the whole process, and QTemporaryDir by default deletes its directory
    // when destroyed, so the caller must keep folder alive while the program uses its home.
    qputenv("KELMO_HOME", folder.path().toUtf8());
    QDir(folder.path()).mkpath(QStringLiteral("mdb"));
    platform::installScriptedDialogs();
    for (int i = 0; i < texts::kCatalogueSize; ++i)
        textosIdioma().Add(
            QString::fromLatin1(texts::kCatalogue[i].key), QString::fromUtf8(texts::kCatalogue[i].catalan));
    texts::addProgramTexts(textosIdioma(), QStringLiteral("CA"));
    configuracio().setPathFitxerIni(folder.filePath(QStringLiteral("Kelmo.ini")));
}

void fillSummaryDatabase(const QString &file)
{
    // RawDatabase opens without the create flag, so the file must already exist, and preparing the
    // statements throws if their tables are not there.
    RawDatabase raw(file);
    // One transaction for all the rows; otherwise SQLite would commit after every insert, which is
    // far slower.
    raw.exec(QStringLiteral("BEGIN"));
    QRandomGenerator random(15);
    sqlite3_stmt *entry = raw.prepare(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, "
                                                     "KEYWORD_SP, KEYWORD_EN) VALUES (?, 3, 5, ?, ?, ?)"));
    // Ids run from 1001 to 1000 + kThesaurus, the very range from which the keywords of the
    // metasets are drawn below.
    for (int k = 1; k <= kThesaurus; ++k) {
        bind(entry, 1, 1000 + k);
        bind(entry, 2, QStringLiteral("paraula %1").arg(k));
        bind(entry, 3, QStringLiteral("palabra %1").arg(k));
        bind(entry, 4, QStringLiteral("word %1").arg(k));
        sqlite3_step(entry);
        sqlite3_reset(entry);
    }
    sqlite3_stmt *metaset = raw.prepare(QStringLiteral("INSERT INTO MD_METADATA (FILEIDENTIFIER, SCOPECD_ID, "
                                                       "DATESTAMP, RESPARTY_ID, LANGUAGE_ID) VALUES (?, ?, ?, ?, 1)"));
    sqlite3_stmt *citation = raw.prepare(QStringLiteral("INSERT INTO CI_CITATION (ID, TITLE) VALUES (?, ?)"));
    sqlite3_stmt *identification = raw.prepare(QStringLiteral(
        "INSERT INTO MD_DATAIDENTIFICATION (ID, METADATA_FILEIDENTIFIER, CITATION_ID, ABSTRACT) VALUES (?, ?, ?, ?)"));
    sqlite3_stmt *keyword
        = raw.prepare(QStringLiteral("INSERT INTO KEYWORDS (ID, DATAIDENT_ID, KEYWORDLIS_ID) VALUES (?, ?, ?)"));
    sqlite3_stmt *sheet
        = raw.prepare(QStringLiteral("INSERT INTO MD_FULL (ID, METADATA_FILEIDENTIFIER, TITOL) VALUES (?, ?, ?)"));
    // The bound given to random.bounded below must equal the length of this array: a larger one
    // would read past its end, a smaller one would leave words unused.
    static const char *const words[] = {"Mapa", "Ortofoto", "Model", "Base", "Cobertes", "Xarxa", "Límits", "àrees"};
    qint64 keywordRow = 0;
    qint64 sheetRow = 0;
    for (int i = 0; i < kMetasets; ++i) {
        const qint64 fid = 100000 + i;
        const bool series = i % 10 == 0;
        bind(metaset, 1, fid);
        bind(metaset, 2, series ? 6 : 5);
        // The dates wrap after 9000 days: metaset 8999 gets 2024-08-21 and metaset 9000 starts
        // again at 2000-01-01.
        bind(metaset, 3, QDate(2000, 1, 1).addDays(i % 9000).toString(Qt::ISODate));
        // Contacts go round from 1 to kParties: metaset 199 gets 200, metaset 200 gets 1 again.
        bind(metaset, 4, qint64(1 + i % kParties));
        sqlite3_step(metaset);
        sqlite3_reset(metaset);
        bind(citation, 1, qint64(1000 + i));
        bind(citation, 2,
            QStringLiteral("%1 %2 %3")
                .arg(QString::fromUtf8(words[random.bounded(8)]))
                .arg(random.bounded(1000000))
                .arg(QString::fromUtf8(words[random.bounded(8)])));
        sqlite3_step(citation);
        sqlite3_reset(citation);
        // The three ids are all derived from i, which ties the rows together without reading any
        // back: i = 7 gives metaset 100007, citation 1007 and identification 8.
        bind(identification, 1, qint64(1 + i));
        bind(identification, 2, fid);
        bind(identification, 3, qint64(1000 + i));
        bind(identification, 4, QStringLiteral("Resum del metaset %1").arg(i));
        sqlite3_step(identification);
        sqlite3_reset(identification);
        for (int k = 0; k < kKeywordsPerMetaset; ++k) {
            // The row number runs on across metasets to stay unique: the first takes 1 to 4, the
            // second 5 to 8. The keyword itself is drawn at random, so a metaset may get the same
            // one twice.
            bind(keyword, 1, ++keywordRow);
            bind(keyword, 2, qint64(1 + i));
            bind(keyword, 3, qint64(1001 + random.bounded(kThesaurus)));
            sqlite3_step(keyword);
            sqlite3_reset(keyword);
        }
        // The test of series is in the loop's condition, so other metasets get no sheets.
        for (int s = 1; series && s <= kSheetsPerSeries; ++s) {
            bind(sheet, 1, ++sheetRow);
            bind(sheet, 2, fid);
            bind(sheet, 3, QStringLiteral("Full %1 de la sèrie %2").arg(s).arg(i));
            sqlite3_step(sheet);
            sqlite3_reset(sheet);
        }
    }
    // Finalized before raw goes out of scope, since sqlite3_close_v2 keeps a connection open until
    // its last statement is finalized.
    for (sqlite3_stmt *statement : {entry, metaset, citation, identification, keyword, sheet})
        sqlite3_finalize(statement);
    raw.exec(QStringLiteral("COMMIT"));
}

// Uses the same ids as fillSummaryDatabase, so the two are not for one file. The contact and the
// abstract are not given and take the defaults of their columns.
void fillMetasetList(const QString &file, int count)
{
    RawDatabase raw(file);
    raw.exec(QStringLiteral("BEGIN"));
    QRandomGenerator random(17);
    sqlite3_stmt *metaset = raw.prepare(QStringLiteral("INSERT INTO MD_METADATA (FILEIDENTIFIER, SCOPECD_ID, "
                                                       "DATESTAMP, LANGUAGE_ID) VALUES (?, ?, ?, 1)"));
    sqlite3_stmt *citation = raw.prepare(QStringLiteral("INSERT INTO CI_CITATION (ID, TITLE) VALUES (?, ?)"));
    sqlite3_stmt *identification = raw.prepare(QStringLiteral(
        "INSERT INTO MD_DATAIDENTIFICATION (ID, METADATA_FILEIDENTIFIER, CITATION_ID) VALUES (?, ?, ?)"));
    // Èpoques begins in UTF-8 with a byte above that of z, so plain byte order puts it after
    // zones, while alphabetical order does not.
    static const char *const words[]
        = {"Mapa", "Ortofoto", "Model", "Base", "Cobertes", "Xarxa", "Límits", "àrees", "Èpoques", "zones"};
    for (int i = 0; i < count; ++i) {
        const qint64 fid = 100000 + i;
        bind(metaset, 1, fid);
        bind(metaset, 2, i % 10 == 0 ? 6 : 5);
        bind(metaset, 3, QDate(2000, 1, 1).addDays(i % 9000).toString(Qt::ISODate));
        sqlite3_step(metaset);
        sqlite3_reset(metaset);
        bind(citation, 1, qint64(1000 + i));
        bind(citation, 2,
            QStringLiteral("%1 %2 %3 del territori")
                .arg(QString::fromUtf8(words[random.bounded(10)]))
                .arg(random.bounded(1000000))
                .arg(QString::fromUtf8(words[random.bounded(10)])));
        sqlite3_step(citation);
        sqlite3_reset(citation);
        bind(identification, 1, qint64(1 + i));
        bind(identification, 2, fid);
        bind(identification, 3, qint64(1000 + i));
        sqlite3_step(identification);
        sqlite3_reset(identification);
    }
    for (sqlite3_stmt *statement : {metaset, citation, identification})
        sqlite3_finalize(statement);
    raw.exec(QStringLiteral("COMMIT"));
}

// The second number of statm is the resident size in pages; the first is read only to reach it.
// 25000 pages give 100000 kB.
long residentKb()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * 4;
}

// Goes through the lines until one begins with VmHWM; sscanf returns 0 for the others and leaves
// peak alone. The kernel already gives this figure in kB, so it is not multiplied. The answer
// stays 0 when the file or the line is not there.
long peakResidentKb()
{
    long peak = 0;
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "VmHWM: %ld", &peak) == 1)
                break;
        }
        std::fclose(status);
    }
    return peak;
}

// Writing 5 asks the kernel to bring the peak down to the present resident size. The text is
// buffered and reaches the kernel at fclose. If the file cannot be opened nothing happens, and the
// peak goes on counting from before.
void resetPeakResident()
{
    if (FILE *refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

} // namespace kelmo::bench
