#pragma once

#include "FullRecordFixture.h"
#include "model/record/iso19115.h"

#include <QMap>

namespace kelmo::test {

// Every row of every table of a database, by table, as text: two snapshots are equal exactly when
// the databases hold the same rows.
using DatabaseSnapshot = QMap<QString, QStringList>;

inline DatabaseSnapshot snapshotOf(platform::Database &db)
{
    DatabaseSnapshot snapshot;
    QStringList tables;
    platform::Cursor names = db.query(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
    while (names.next())
        tables << names.value(0).toString();
    for (const QString &table : tables) {
        QStringList rows;
        platform::Cursor row = db.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
        while (row.next()) {
            QStringList values;
            for (int i = 0; i < row.columnCount(); ++i) {
                const QVariant value = row.value(i);
                values << (value.isNull() ? QStringLiteral("<null>") : value.toString());
            }
            rows << values.join(QLatin1Char('|'));
        }
        snapshot.insert(table, rows);
    }
    return snapshot;
}

// The tables whose rows differ between two snapshots, for a readable failure.
inline QStringList tablesChanged(const DatabaseSnapshot &before, const DatabaseSnapshot &after)
{
    QStringList changed;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (before.value(it.key()) != it.value())
            changed << it.key();
    }
    return changed;
}

// The tables of the database with a column of that name.
inline QStringList tablesWithColumn(platform::Database &db, const QString &column)
{
    QStringList tables;
    platform::Cursor rows = db.query(QStringLiteral("SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) c "
                                                    "WHERE m.type = 'table' AND c.name = ? ORDER BY m.name"),
        {column});
    while (rows.next())
        tables << rows.value(0).toString();
    return tables;
}

// A row that another tool left behind when it deleted the row it points to alone: its column
// holds value, every other column that needs a value holds 0 (a text "x"), its key is the next.
inline void insertLeftover(platform::Database &db, const QString &table, const QString &column, qint64 value)
{
    QStringList columns {column};
    QVariantList values {value};
    platform::Cursor info = db.query(QStringLiteral("SELECT name, type FROM pragma_table_info(?) "
                                                    "WHERE \"notnull\" = 1 AND dflt_value IS NULL AND pk = 0"),
        {table});
    while (info.next()) {
        const QString name = info.value(0).toString();
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            continue;
        columns << QStringLiteral("\"%1\"").arg(name);
        values << (info.value(1).toString().contains(QLatin1String("TEXT"), Qt::CaseInsensitive)
                ? QVariant(QStringLiteral("x"))
                : QVariant(0));
    }
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    db.execute(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                   .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
        values);
}

// The rows of a table whose column holds value, as text.
inline QStringList rowsHolding(platform::Database &db, const QString &table, const QString &column, qint64 value)
{
    QStringList rows;
    platform::Cursor row
        = db.query(QStringLiteral("SELECT * FROM \"%1\" WHERE \"%2\" = ? ORDER BY rowid").arg(table, column), {value});
    while (row.next()) {
        QStringList values;
        for (int i = 0; i < row.columnCount(); ++i)
            values << (row.value(i).isNull() ? QStringLiteral("<null>") : row.value(i).toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

inline QString integrityOf(platform::Database &db)
{
    return db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
}

// The full-record fixture with a root object on its globals object.
class RootTest : public FullRecordTest {
protected:
    void SetUp() override
    {
        FullRecordTest::SetUp();
        m_root.globals = m_globals;
    }

    platform::Database &db() const { return *m_globals->conn; }
    DatabaseSnapshot snapshot() const { return snapshotOf(db()); }

    // Stores the record as a new metaset through the root object; answers its file identifier.
    qint64 saveNew(const MetadataPtr &record)
    {
        m_root.dataset = record;
        m_root.GravarMetaset(0);
        return record->fileIdentifier;
    }

    iso19115 m_root;
};

} // namespace kelmo::test
