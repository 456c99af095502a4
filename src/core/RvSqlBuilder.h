#pragma once

#include "platform/Database.h"

#include <QString>
#include <QVarLengthArray>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace kelmo {

// Builds one INSERT statement from (column, value) pairs. Values are bound as parameters, typed:
// numbers as numbers, dates as "yyyy-mm-dd", date-times as "yyyy-mm-ddThh:mm:ss". A value that is
// not given (a null value, the empty text, an invalid date) is left out, so its column stays NULL;
// 0 is a value and is written.
class RvSqlBuilder {
public:
    void SetTable(const QString &T);
    void AddColumn(const QString &columnName, const QVariant &columnValue);
    // The values most rows hold, taken as they are, without a variant made for each. A float is
    // refused: as a variant it has always been written as its text.
    void AddColumn(const QString &columnName, const QString &text);
    void AddColumn(const QString &columnName, qint64 number);
    void AddColumn(const QString &columnName, int number) { AddColumn(columnName, qint64(number)); }
    void AddColumn(const QString &columnName, double number);
    void AddColumn(const QString &columnName, float number) = delete;
    // A value that may be not given: its column is left out when it is not.
    template<class T> void AddColumn(const QString &columnName, const std::optional<T> &value)
    {
        if (value)
            AddColumn(columnName, *value);
    }
    // Throws RuntimeError 5 when no pair was accepted.
    QString GetSqlInsert() const;
    // The values taken, in the order of their columns.
    QVariantList values() const;
    void reset();

    // Runs the statement on the connection.
    void execute(platform::Database &db) const;

    static bool isEmptyValue(const QVariant &value);

private:
    void checkComplete() const;

    // Room for the columns of most of the program's rows, kept in the builder: no allocation a row.
    static constexpr qsizetype kUsualColumns = 16;

    QString m_table;
    QVarLengthArray<QString, kUsualColumns> m_columns;
    QVarLengthArray<platform::RowValue, kUsualColumns> m_values;
};

} // namespace kelmo
