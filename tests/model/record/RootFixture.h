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
