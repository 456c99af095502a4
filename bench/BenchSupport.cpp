#include "BenchSupport.h"

#include "core/LanguageTexts.h"
#include "core/RvCustomizer.h"
#include "platform/Database.h"
#include "platform/ScriptedDialogs.h"
#include "support/SchemaHeldKeys.h"
#include "texts/CatalanCatalogue.h"
#include "texts/ProgramTexts.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace kelmo::bench {

void prepareModelFolder(const QTemporaryDir &folder)
{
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
    RawDatabase raw(file);
    raw.exec(QStringLiteral("BEGIN"));
    QRandomGenerator random(15);
    sqlite3_stmt *entry = raw.prepare(QStringLiteral("INSERT INTO KEYWORDLIST (ID, CITATION_ID, KEYTYPCD_ID, KEYWORD, "
                                                     "KEYWORD_SP, KEYWORD_EN) VALUES (?, 3, 5, ?, ?, ?)"));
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
    static const char *const words[] = {"Mapa", "Ortofoto", "Model", "Base", "Cobertes", "Xarxa", "Límits", "àrees"};
    qint64 keywordRow = 0;
    qint64 sheetRow = 0;
    for (int i = 0; i < kMetasets; ++i) {
        const qint64 fid = 100000 + i;
        const bool series = i % 10 == 0;
        bind(metaset, 1, fid);
        bind(metaset, 2, series ? 6 : 5);
        bind(metaset, 3, QDate(2000, 1, 1).addDays(i % 9000).toString(Qt::ISODate));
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
        bind(identification, 1, qint64(1 + i));
        bind(identification, 2, fid);
        bind(identification, 3, qint64(1000 + i));
        bind(identification, 4, QStringLiteral("Resum del metaset %1").arg(i));
        sqlite3_step(identification);
        sqlite3_reset(identification);
        for (int k = 0; k < kKeywordsPerMetaset; ++k) {
            bind(keyword, 1, ++keywordRow);
            bind(keyword, 2, qint64(1 + i));
            bind(keyword, 3, qint64(1001 + random.bounded(kThesaurus)));
            sqlite3_step(keyword);
            sqlite3_reset(keyword);
        }
        for (int s = 1; series && s <= kSheetsPerSeries; ++s) {
            bind(sheet, 1, ++sheetRow);
            bind(sheet, 2, fid);
            bind(sheet, 3, QStringLiteral("Full %1 de la sèrie %2").arg(s).arg(i));
            sqlite3_step(sheet);
            sqlite3_reset(sheet);
        }
    }
    for (sqlite3_stmt *statement : {entry, metaset, citation, identification, keyword, sheet})
        sqlite3_finalize(statement);
    raw.exec(QStringLiteral("COMMIT"));
}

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

void fillHeldIdentifiers(const QString &file, int count)
{
    QSet<QString> tables;
    QSet<QString> keyed;
    for (const test::HeldKey &held : test::kSchemaHeldKeys) {
        if (qstrcmp(held.keyedTable, "LANGUAGE") != 0) {
            tables << QString::fromLatin1(held.keyedTable);
            keyed << QString::fromLatin1(held.keyedTable);
        }
        tables << QString::fromLatin1(held.table);
    }
    QSet<QString> codes;
    for (const test::UnkeyedColumn &column : test::kSchemaUnkeyedColumns)
        codes << QString::fromLatin1(column.table) + QLatin1Char('.') + QString::fromLatin1(column.column);
    RawDatabase raw(file);
    const auto scalar = [&raw](const QString &sql) {
        sqlite3_stmt *statement = raw.prepare(sql);
        sqlite3_step(statement);
        const qint64 value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        return value;
    };
    // Another installation's range, so that this one's is left for the metasets the benchmark makes.
    const qint64 firstMetaset
        = std::max<qint64>(1000000, scalar(QStringLiteral("SELECT MAX(FILEIDENTIFIER) FROM MD_METADATA")) + 1);
    const qint64 firstIdentifier = 1000000 + scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")) * 10;
    raw.exec(QStringLiteral("BEGIN"));
    for (const QString &table : std::as_const(tables)) {
        QStringList columns;
        QStringList values;
        sqlite3_stmt *info
            = raw.prepare(QStringLiteral("SELECT name, upper(type), pk FROM pragma_table_info('%1')").arg(table));
        while (sqlite3_step(info) == SQLITE_ROW) {
            const QString column = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 0)));
            const QString type = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(info, 1)));
            columns << platform::Database::quotedName(column);
            // ORIGEN marks a citation as a thesaurus: these are metasets' citations.
            if ((sqlite3_column_int(info, 2) == 1 && table != QLatin1String("MD_METADATA"))
                || column == QLatin1String("ORIGEN"))
                values << QStringLiteral("NULL");
            else if (column.endsWith(QLatin1String("FILEIDENTIFIER")))
                values << QStringLiteral("%1 + i").arg(firstMetaset);
            else if (codes.contains(table + QLatin1Char('.') + column) || column == QLatin1String("LANGUAGE_ID"))
                values << QStringLiteral("1");
            else if (type == QLatin1String("INTEGER"))
                // Each column its own range, so that no link row points to its own row.
                values << QStringLiteral("%1 + i").arg(firstIdentifier + qint64(columns.size()) * count);
            else if (type == QLatin1String("REAL"))
                values << QStringLiteral("0.5");
            else
                values << QStringLiteral("'%1 ' || i").arg(column);
        }
        sqlite3_finalize(info);
        raw.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                "INSERT INTO \"%2\" (%3) SELECT %4 FROM n")
                     .arg(count - 1)
                     .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
        if (keyed.contains(table))
            raw.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                    "INSERT INTO TEXTIDIOMES (TAULA, COLUMNA, TAULA_PK, \"LANGUAGE\", TXT) "
                                    "SELECT '%2', 'FILLED', %3 + i * 10, 'en', 'Text ' || i FROM n")
                         .arg(count / 10 - 1)
                         .arg(table)
                         .arg(firstIdentifier));
    }
    raw.exec(QStringLiteral("COMMIT"));
}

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

void resetPeakResident()
{
    if (FILE *refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

} // namespace kelmo::bench
