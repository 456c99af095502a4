#include "RvSqlBuilder.h"

#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QDate>
#include <QDateTime>

namespace kelmo {

using platform::RuntimeError;
using platform::ErrorNumber::InvalidArgument;

namespace {

// Room for the columns of most of the program's rows, taken once rather than as they come.
constexpr qsizetype kUsualColumns = 16;

} // namespace

bool RvSqlBuilder::isEmptyValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isEmpty();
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
    if (m_columns.isEmpty()) {
        m_columns.reserve(kUsualColumns);
        m_values.reserve(kUsualColumns);
    }
    m_columns.append(columnName);
    switch (columnValue.metaType().id()) {
    case QMetaType::QDate:
        m_values.append(columnValue.toDate().toString(Qt::ISODate));
        break;
    case QMetaType::QDateTime:
        m_values.append(columnValue.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        break;
    default:
        m_values.append(columnValue);
    }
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
