/*
 * Reads one entry of the shared feature list and stores the fact that a description selected it.
 * Load works on FEATURESLIST and Gravar on FEATURES, whose rows point back to the list entry; both
 * need the globals object set beforehand.
 */
#include "isoFeature.h"

#include "ContentSupport.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "model/citation/ModelSupport.h"

namespace kelmo {

void isoFeature::Load(qint64 feature_id)
{
    platform::Cursor row = content::connectionOf(m_globals, "Kelmo.isoFeature")
                               .query(QStringLiteral("SELECT * FROM FEATURESLIST WHERE ID = ?"), {feature_id});
    if (!row.next())
        return;
    id = readers::storedId(row, QStringLiteral("ID"));
    name = row.value(QStringLiteral("FEATURE")).toString();
    name_en = row.value(QStringLiteral("FEATURE_EN")).toString();
    name_sp = row.value(QStringLiteral("FEATURE_SP")).toString();
    CITATION_ID = readers::storedId(row, QStringLiteral("CITATION_ID"));
}

// The member id stays the identifier of the list entry and does not take that of the new row, so
// the same object can be stored for several descriptions, one inserted row per call.
void isoFeature::Gravar(qint64 fetcatdesc_id)
{
    platform::Database &db = content::connectionOf(m_globals, "Kelmo.isoFeature");
    model::requireSharedEntry(db, QStringLiteral("FEATURESLIST"), id,
        QStringLiteral("The feature list entry '%1'").arg(name), QStringLiteral("Kelmo.isoFeature"));
    RvSqlBuilder builder;
    builder.SetTable(QStringLiteral("FEATURES"));
    builder.AddColumn(QStringLiteral("ID"), m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("FEATURES")));
    // A description identifier of 0 means none and is stored as NULL.
    builder.AddColumn(QStringLiteral("FETCATDESC_ID"), fetcatdesc_id != 0 ? QVariant(fetcatdesc_id) : QVariant());
    builder.AddColumn(QStringLiteral("FEATURESLI_ID"), id);
    builder.AddColumn(QStringLiteral("ATRIBUTS"), attribs);
    builder.execute(db);
}

QString isoFeature::getFeature(const isoCodeListElement &idioma) const
{
    if (idioma.definition == QLatin1String("es"))
        return name_sp;
    if (idioma.definition == QLatin1String("en"))
        return name_en;
    return name;
}

} // namespace kelmo
