#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace kelmo::platform {
class Database;
}

namespace kelmo {

// Builds one INSERT statement from (column, value) pairs. Values are bound as parameters, typed:
// numbers as numbers, dates as "yyyy-mm-dd", date-times as "yyyy-mm-ddThh:mm:ss". A value that is
// not given (a null value, the empty text, an invalid date) is left out, so its column stays NULL;
// 0 is a value and is written.
class RvSqlBuilder {
public:
    void SetTable(const QString &T);
    void AddColumn(const QString &columnName, const QVariant &columnValue);
    // Throws RuntimeError 5 when no pair was accepted.
    QString GetSqlInsert() const;
    const QVariantList &values() const { return m_values; }
    void reset();

    // Runs the statement on the connection.
    void execute(platform::Database &db) const;

    static bool isEmptyValue(const QVariant &value);

private:
    void checkComplete() const;

    QString m_table;
    QStringList m_columns;
    QVariantList m_values;
};

} // namespace kelmo
