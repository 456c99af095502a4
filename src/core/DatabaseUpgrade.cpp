#include "DatabaseUpgrade.h"

#include "platform/Database.h"
#include "platform/NameOrder.h"
#include "platform/RuntimeError.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace kelmo {

using platform::Database;
using platform::RuntimeError;

namespace {

const QString kSource = QStringLiteral("Kelmo.upgradeOldSchema");
const QString kNewTable = QStringLiteral("KELMO_UPGRADE_NEW");

QString withoutCollation(QString sql)
{
    static const QRegularExpression collation(
        QStringLiteral("\\s+COLLATE\\s+\"?%1\"?").arg(QLatin1String(platform::kNameCollation)),
        QRegularExpression::CaseInsensitiveOption);
    return sql.remove(collation);
}

// The schema objects whose statement names the collation, in the order they were made.
QStringList objectsWithCollation(Database &db, const QString &type)
{
    QStringList names;
    platform::Cursor rows = db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND sql IS NOT NULL "
                                                    "AND instr(upper(sql), ?) > 0 ORDER BY rowid"),
        {type, QString::fromLatin1(platform::kNameCollation)});
    while (rows.next())
        names << rows.value(0).toString();
    return names;
}

QString keepCopy(const QString &path)
{
    QString copy = path + QStringLiteral(".before-upgrade");
    for (int n = 2; QFile::exists(copy); ++n)
        copy = path + QStringLiteral(".before-upgrade-%1").arg(n);
    if (!QFile::copy(path, copy))
        throw RuntimeError(platform::ErrorNumber::DatabaseFailure, kSource,
            QStringLiteral("The database '%1' was not upgraded: no copy of it could be made at '%2'").arg(path, copy));
    return copy;
}

void rebuildTable(Database &db, const QString &table)
{
    Database::checkedName(table);
    const QString create
        = db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
              .toString();
    QStringList indexes;
    {
        platform::Cursor rows = db.query(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND tbl_name = ? "
                           "AND sql IS NOT NULL ORDER BY rowid"),
            {table});
        while (rows.next())
            indexes << withoutCollation(rows.value(0).toString());
    }

    // The table is made anew under a spare name from its own statement, so that its columns, their
    // order and their constraints stay as they were.
    static const QRegularExpression head(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\"[^\"]+\"|\\[[^\\]]+\\]|[A-Za-z_][A-Za-z0-9_]*)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(create);
    if (!match.hasMatch())
        throw RuntimeError(platform::ErrorNumber::DatabaseFailure, kSource,
            QStringLiteral("The table %1 has a statement the upgrade does not read").arg(table));
    const QString renamed
        = QStringLiteral("CREATE TABLE ") + kNewTable + withoutCollation(create.mid(match.capturedEnd(0)));
    db.execute(renamed);
    db.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(kNewTable, table));
    db.execute(QStringLiteral("DROP TABLE %1").arg(table));
    db.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(kNewTable, table));
    for (const QString &index : indexes)
        db.execute(index);
}

} // namespace

QString upgradeOldSchema(Database &db)
{
    if (objectsWithCollation(db, QStringLiteral("table")).isEmpty()
        && objectsWithCollation(db, QStringLiteral("index")).isEmpty())
        return {};

    try {
        platform::Transaction transaction(db);
        // The copy is taken inside the write transaction: no other connection writes meanwhile.
        const QString copy = keepCopy(db.path());
        const QStringList tables = objectsWithCollation(db, QStringLiteral("table"));
        for (const QString &table : tables)
            rebuildTable(db, table);
        // Indexes that declared the collation on a table that did not.
        for (const QString &index : objectsWithCollation(db, QStringLiteral("index"))) {
            Database::checkedName(index);
            const QString sql
                = db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"), {index})
                      .toString();
            db.execute(QStringLiteral("DROP INDEX %1").arg(index));
            db.execute(withoutCollation(sql));
        }
        const QString check = db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
        if (check != QLatin1String("ok"))
            throw RuntimeError(platform::ErrorNumber::DatabaseFailure, kSource,
                QStringLiteral("The upgraded database fails its integrity check: %1").arg(check));
        transaction.commit();
        return copy;
    } catch (const RuntimeError &e) {
        throw RuntimeError(e.number(), kSource,
            QStringLiteral("The database '%1' could not be upgraded and is as it was: %2")
                .arg(db.path(), e.description()));
    }
}

QString directoryIndexStatement()
{
    // The blanks by their code points, as the lookups trim them.
    const QString blanks = QStringLiteral("char(9, 10, 11, 12, 13, 32, 133, 160, 5760, 8192, 8193, 8194, 8195, "
                                          "8196, 8197, 8198, 8199, 8200, 8201, 8202, 8232, 8233, 8239, 8287, 12288)");
    return QStringLiteral("CREATE INDEX CI_RESPONSIBLEPARTY_TRIMMED_NAME_LENGTHS ON CI_RESPONSIBLEPARTY ("
                          "LENGTH(TRIM(COALESCE(INDIVIDUALNAME, ''), %1)), "
                          "LENGTH(TRIM(COALESCE(ORGANISATIONNAME, ''), %1)))")
        .arg(blanks);
}

bool upgradeDirectoryIndex(Database &db)
{
    const auto exists = [&db](const QString &type, const QString &name) {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = ? AND name = ?"), {type, name})
                   .toInt()
            > 0;
    };
    if (!exists(QStringLiteral("table"), QStringLiteral("CI_RESPONSIBLEPARTY"))
        || exists(QStringLiteral("index"), QStringLiteral("CI_RESPONSIBLEPARTY_TRIMMED_NAME_LENGTHS")))
        return false;
    try {
        platform::Transaction transaction(db);
        db.execute(QStringLiteral("DROP INDEX IF EXISTS CI_RESPONSIBLEPARTY_NAME_LENGTHS"));
        db.execute(directoryIndexStatement());
        transaction.commit();
        return true;
    } catch (const RuntimeError &e) {
        throw RuntimeError(e.number(), kSource,
            QStringLiteral("The contact directory's index of the database '%1' could not be made and the file is as "
                           "it was: %2")
                .arg(db.path(), e.description()));
    }
}

} // namespace kelmo
