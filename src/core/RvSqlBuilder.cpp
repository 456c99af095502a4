#include "RvSqlBuilder.h"

#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QDate>
#include <QDateTime>

namespace kelmo {

using platform::RuntimeError;
using platform::ErrorNumber::InvalidArgument;

namespace {

// The date as "yyyy-mm-dd", as Qt::ISODate writes it, made by hand for the years Qt writes that
// way (Qt formats it through a printf of its own, a tenth of a save of many dates).
QString isoDate(const QDate &date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    if (year < 0 || year > 9999)
        return date.toString(Qt::ISODate);
    const char16_t text[] = {char16_t(u'0' + year / 1000), char16_t(u'0' + year / 100 % 10),
        char16_t(u'0' + year / 10 % 10), char16_t(u'0' + year % 10), u'-', char16_t(u'0' + month / 10),
        char16_t(u'0' + month % 10), u'-', char16_t(u'0' + day / 10), char16_t(u'0' + day % 10)};
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

} // namespace

bool RvSqlBuilder::isEmptyValue(const QVariant &value)
{
    // Texts and dates are read in place; a null value of any other type is not given.
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isEmpty();
    case QMetaType::QDate:
        return !static_cast<const QDate *>(value.constData())->isValid();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime *>(value.constData())->isValid();
    default:
        return !value.isValid() || value.isNull();
    }
}

void RvSqlBuilder::SetTable(const QString &T)
{
    m_table = T;
}

void RvSqlBuilder::AddColumn(const QString &columnName, const QVariant &columnValue)
{
    if (isEmptyValue(columnValue))
        return;
    m_columns.append(columnName);
    switch (columnValue.typeId()) {
    case QMetaType::QDate:
        m_values.append(isoDate(*static_cast<const QDate *>(columnValue.constData())));
        break;
    case QMetaType::QDateTime:
        m_values.append(columnValue.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        break;
    case QMetaType::QString:
        m_values.append(*static_cast<const QString *>(columnValue.constData()));
        break;
    case QMetaType::LongLong:
        m_values.append(qint64(*static_cast<const qlonglong *>(columnValue.constData())));
        break;
    case QMetaType::Int:
        m_values.append(qint64(*static_cast<const int *>(columnValue.constData())));
        break;
    case QMetaType::Double:
        m_values.append(*static_cast<const double *>(columnValue.constData()));
        break;
    default:
        m_values.append(columnValue);
    }
}

void RvSqlBuilder::AddColumn(const QString &columnName, const QString &text)
{
    if (text.isEmpty())
        return;
    m_columns.append(columnName);
    m_values.append(text);
}

void RvSqlBuilder::AddColumn(const QString &columnName, qint64 number)
{
    m_columns.append(columnName);
    m_values.append(number);
}

void RvSqlBuilder::AddColumn(const QString &columnName, double number)
{
    m_columns.append(columnName);
    m_values.append(number);
}

QVariantList RvSqlBuilder::values() const
{
    QVariantList variants;
    for (const platform::RowValue &value : m_values)
        variants << std::visit([](const auto &held) { return QVariant::fromValue(held); }, value);
    return variants;
}

QString RvSqlBuilder::GetSqlInsert() const
{
    checkComplete();
    // The names are spliced into the text: each is checked first.
    platform::Database::checkedName(m_table);
    for (const QString &column : m_columns)
        platform::Database::checkedName(column);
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
    // The connection keeps one statement per table and set of columns, and checks the names when
    // it makes one: no text is made and no name checked per row.
    db.insert(m_table, m_columns, m_values);
}

} // namespace kelmo
