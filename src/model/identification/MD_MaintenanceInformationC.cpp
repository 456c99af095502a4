/*
 * Keeps the maintenance records of one identification in step with the database and writes them to
 * XML. Saving stores each record first and then a link row holding the identifier it answered;
 * loading follows the link rows back to the records and appends them to the shared item list.
 * Deletion works from the link rows alone, while validation and XML output work from the list in
 * memory.
 */
#include "MD_MaintenanceInformationC.h"

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"

namespace kelmo {

using namespace identification;

void MD_MaintenanceInformationC::Gravar(qint64 ID_FK)
{
    RvSqlBuilder builder;
    for (const MaintenanceInformationPtr &record : std::as_const(m_items)) {
        const qint64 saved = record->Gravar();
        // Without this skip a link row would be written with -1, which names no stored record.
        if (saved == -1)
            continue;
        builder.reset();
        builder.SetTable(QString::fromLatin1(LinkTable));
        builder.AddColumn(QStringLiteral("DATAIDENT_ID"), ID_FK);
        builder.AddColumn(QStringLiteral("MAININFO_ID"), saved);
        builder.execute(connection());
    }
}

void MD_MaintenanceInformationC::Load(qint64 ID_FK)
{
    platform::Cursor links = connection().query(
        QStringLiteral("SELECT MAININFO_ID FROM MD_DAMD_MAINTENANCEINFORMATION WHERE DATAIDENT_ID = ? ORDER BY rowid"),
        {ID_FK});
    while (links.next()) {
        const std::optional<qint64> recordId = readers::storedInteger(links.value(0));
        if (!recordId)
            continue;
        MaintenanceInformationPtr record = newItem();
        record->Load(*recordId);
        m_items.append(record);
    }
}

void MD_MaintenanceInformationC::Borrar(qint64 dataIdent_id)
{
    platform::Database &db = connection();
    // The identifiers are gathered before the link rows go, because afterwards nothing ties the
    // records to the identification.
    QList<qint64> stored;
    platform::Cursor links = db.query(
        QStringLiteral("SELECT MAININFO_ID FROM MD_DAMD_MAINTENANCEINFORMATION WHERE DATAIDENT_ID = ? ORDER BY rowid"),
        {dataIdent_id});
    while (links.next()) {
        if (const std::optional<qint64> recordId = readers::storedInteger(links.value(0)))
            stored.append(*recordId);
    }
    db.execute(QStringLiteral("DELETE FROM MD_DAMD_MAINTENANCEINFORMATION WHERE DATAIDENT_ID = ?"), {dataIdent_id});
    for (qint64 recordId : std::as_const(stored)) {
        MD_MaintenanceInformation record;
        record.Inicialitzar(m_globals);
        record.id = recordId;
        record.Borrar();
    }
}

bool MD_MaintenanceInformationC::Validar(bool isMetadataMaintenance) const
{
    bool result = true;
    // The call stands before && so that every record is validated and can report its own error,
    // even after an earlier one has failed.
    for (const MaintenanceInformationPtr &record : m_items)
        result = record->Validar(isMetadataMaintenance) && result;
    return result;
}

void MD_MaintenanceInformationC::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    for (const MaintenanceInformationPtr &record : m_items)
        record->fillXMLElement(pare, tagName);
}

} // namespace kelmo
