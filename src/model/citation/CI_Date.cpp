/*
 * Checks, stores, reads and copies one dated event of a citation. Saving and loading go through
 * the globals object, which must be set beforehand; the type read from a row is resolved against
 * the shared code list. An unset type is an element with id -1 rather than a null pointer, and the
 * validation and the insert rely on that.
 */
#include "CI_Date.h"

#include "ModelSupport.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "platform/Database.h"

namespace kelmo {

bool CI_Date::Validar(bool isMsgBox, const QString &const_del_camp) const
{
    // Both rules are tested, so an event with neither type nor date reports two errors.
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
    // Without a row the type and the date keep their earlier values.
    if (!row.next())
        return;
    dateType = codeElementOrUnset(*globals->dateTypeCode, row.value(QStringLiteral("DATETYPCD_ID")));
    var_date = readers::storedDate(row, QStringLiteral("DATA"));
}

bool CI_Date::setvar_date(const QString &str)
{
    return readers::typedDate(str, var_date);
}

DatePtr CI_Date::Clone() const
{
    auto copy = std::make_shared<CI_Date>();
    copy->var_date = var_date;
    // A date that was not initialised yet has no globals object, so the code is then copied
    // without a list.
    copy->dateType = model::copyOfCode(dateType, globals ? globals->dateTypeCode : nullptr);
    return copy;
}

CodeElementPtr codeElementOrUnset(const isoCodeList &list, const QVariant &id)
{
    const std::optional<qint64> value = readers::storedInteger(id);
    CodeElementPtr element = value ? list.getbyId(*value) : nullptr;
    // Falling back to a fresh element lets callers read the id without a null test.
    return element ? element : std::make_shared<isoCodeListElement>();
}

} // namespace kelmo
