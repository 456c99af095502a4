#include "RvSqlBuilder.h"

#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QDate>
#include <QDateTime>

namespace kelmo {

using platform::RuntimeError;
using platform::ErrorNumber::InvalidArgument;

namespace {

QVariant storedForm(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    default:
        return value;
    }
}

} // namespace

bool RvSqlBuilder::isEmptyValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString().isEmpty();
    case QMetaType::QDate:
        return !value.toDate().isValid();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    default:
        return false;
    }
}

void RvSqlBuilder::SetTable(const QString &T)
{
    platform::Database::checkedName(T);
    m_table = T;
}

void RvSqlBuilder::AddColumn(const QString &columnName, const QVariant &columnValue)
{
    if (isEmptyValue(columnValue))
        return;
    platform::Database::checkedName(columnName);
    m_columns.append(columnName);
    m_values.append(storedForm(columnValue));
}

QString RvSqlBuilder::GetSqlInsert() const
{
    checkComplete();
    return platform::Database::insertText(m_table, m_columns);
}

void RvSqlBuilder::checkComplete() const
{
    if (m_columns.isEmpty() || m_table.isEmpty())
        throw RuntimeError(InvalidArgument, QStringLiteral("Kelmo.RvSqlBuilder"),
            QStringLiteral("An insert needs a table and at least one value"));
}

void RvSqlBuilder::reset()
{
    m_table.clear();
    m_columns.clear();
    m_values.clear();
}

void RvSqlBuilder::execute(platform::Database &db) const
{
    checkComplete();
    // The connection keeps one statement per table and set of columns: no text is made per row.
    db.insert(m_table, m_columns, m_values);
}

} // namespace kelmo
