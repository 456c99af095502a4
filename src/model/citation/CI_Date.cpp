#include "CI_Date.h"

#include "ModelSupport.h"
#include "core/RvSqlBuilder.h"
#include "platform/Database.h"

#include <QDateTime>
#include <QLocale>

namespace kelmo {

bool CI_Date::Validar(bool isMsgBox, const QString &const_del_camp) const
{
    bool valid = true;
    if (dateType->id == -1) {
        globals->Errors->generarErrorValidacio(QStringLiteral("CITATION_3"), const_del_camp, isMsgBox);
        valid = false;
    }
    if (!var_date.isValid()) {
        globals->Errors->generarErrorValidacio(QStringLiteral("CITATION_4"), const_del_camp, isMsgBox);
        valid = false;
    }
    return valid;
}

qint64 CI_Date::Gravar(qint64 CITATION_ID)
{
    id = globals->SelectMax(QStringLiteral("ID"), QString::fromLatin1(Table));
    RvSqlBuilder builder;
    builder.SetTable(QString::fromLatin1(Table));
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("DATETYPCD_ID"), dateType->id);
    builder.AddColumn(QStringLiteral("DATA"), var_date);
    builder.AddColumn(QStringLiteral("CITATION_ID"), CITATION_ID);
    builder.execute(*globals->conn);
    return id;
}

void CI_Date::Load(qint64 date_id)
{
    platform::Cursor row
        = globals->conn->query(QStringLiteral("SELECT DATETYPCD_ID, DATA FROM CI_DATE WHERE ID = ?"), {date_id});
    if (!row.next())
        return;
    dateType = codeElementOrUnset(*globals->dateTypeCode, row.value(QStringLiteral("DATETYPCD_ID")));
    var_date = dateFromColumn(row.value(QStringLiteral("DATA")));
}

bool CI_Date::setvar_date(const QString &str)
{
    if (str.isEmpty()) {
        var_date = QDate();
        return true;
    }
    const std::optional<QDate> date = dateFromText(str);
    if (!date)
        return false;
    var_date = *date;
    return true;
}

DatePtr CI_Date::Clone() const
{
    auto copy = std::make_shared<CI_Date>();
    copy->var_date = var_date;
    copy->dateType = model::copyOfCode(dateType, globals ? globals->dateTypeCode : nullptr);
    return copy;
}

QDate CI_Date::dateFromColumn(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    // A date-time column value keeps its day: "yyyy-mm-ddThh:mm:ss".
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (text.size() > 10 && text.at(10) != QLatin1Char('T') && text.at(10) != QLatin1Char(' '))
        return {};
    return date;
}

std::optional<QDate> CI_Date::dateFromText(const QString &text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    // The ISO reader takes a date at the start of a longer text: only a date or a date-time.
    QDate date
        = typed.size() == 10 ? QDate::fromString(typed, Qt::ISODate) : QDateTime::fromString(typed, Qt::ISODate).date();
    const QLocale system = QLocale::system();
    QString shortFormat = system.dateFormat(QLocale::ShortFormat);
    // A short format with a two-digit year still reads the four digits people type.
    if (!shortFormat.contains(QLatin1String("yyyy")))
        shortFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    for (const QString &format : {shortFormat, system.dateFormat(QLocale::ShortFormat),
             system.dateFormat(QLocale::LongFormat), QStringLiteral("d/M/yyyy")}) {
        if (date.isValid())
            break;
        date = system.toDate(typed, format);
    }
    if (!date.isValid())
        return std::nullopt;
    return date;
}

CodeElementPtr codeElementOrUnset(const isoCodeList &list, const QVariant &id)
{
    bool ok = false;
    const qlonglong value = id.toLongLong(&ok);
    CodeElementPtr element = (!id.isNull() && ok) ? list.getbyId(value) : nullptr;
    return element ? element : std::make_shared<isoCodeListElement>();
}

} // namespace kelmo
