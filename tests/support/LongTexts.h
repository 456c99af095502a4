#pragma once

#include "platform/Database.h"

#include <QHash>
#include <QStringList>

namespace kelmo::test {

// What lengthens a stored text past what a one-line box takes typed: 320 characters, no stretch of
// them repeated, so that a text cut from it or shortened within it never reads as another.
inline QString longTail()
{
    QString tail = QStringLiteral(" · ");
    for (int n = 1; tail.size() < 320; ++n)
        tail += QStringLiteral("tram %1 ").arg(n);
    return tail.left(320);
}

// Every column of every table of the database, each as its table's and its own quoted names.
inline QList<QPair<QString, QString>> everyColumn(platform::Database &db)
{
    QStringList tables;
    {
        platform::Cursor rows = db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (rows.next())
            tables << rows.value(0).toString();
    }
    QList<QPair<QString, QString>> columns;
    for (const QString &table : std::as_const(tables)) {
        const QString quoted = platform::Database::quotedName(table);
        platform::Cursor rows = db.query(QStringLiteral("PRAGMA table_info(%1)").arg(quoted));
        while (rows.next())
            columns.append({quoted, platform::Database::quotedName(rows.value(1).toString())});
    }
    return columns;
}

// Lengthens by longTail() every value of every text column of every table that equals one of
// `texts`, as an import or an older database stores a text longer than a box takes typed; gives
// each text found its lengthened form.
inline QHash<QString, QString> lengthenStored(platform::Database &db, const QStringList &texts)
{
    QHash<QString, QString> lengthened;
    for (const auto &[table, column] : everyColumn(db)) {
        for (const QString &text : texts) {
            if (db.execute(QStringLiteral("UPDATE %1 SET %2 = %2 || ? WHERE typeof(%2) = 'text' AND %2 = ?")
                               .arg(table, column),
                    {longTail(), text})
                > 0)
                lengthened.insert(text, text + longTail());
        }
    }
    return lengthened;
}

// How many values of the whole database equal `text`.
inline qint64 storedCount(platform::Database &db, const QString &text)
{
    qint64 count = 0;
    for (const auto &[table, column] : everyColumn(db))
        count += db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column), {text})
                     .toLongLong();
    return count;
}

} // namespace kelmo::test
