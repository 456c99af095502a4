#include "MD_FeatureCatalogueDescription.h"

#include "ContentSupport.h"
#include "MD_Feature_Citation.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"

namespace kelmo {

using platform::XmlElement;

MD_FeatureCatalogueDescription::MD_FeatureCatalogueDescription()
    : featureTypes(std::make_shared<Feature_TypeCollection>())
{
}

void MD_FeatureCatalogueDescription::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    featureTypes->Inicialitzar(var_globals);
}

platform::Database &MD_FeatureCatalogueDescription::connection() const
{
    return content::connectionOf(m_globals, "Kelmo.MD_FeatureCatalogueDescription");
}

void MD_FeatureCatalogueDescription::Load(qint64 fetcatdesc_id)
{
    platform::Database &db = connection();
    {
        platform::Cursor row
            = db.query(QStringLiteral("SELECT INCLUDEDWITHDATASET FROM MD_FEATURECATALOGUEDESCRIPTION WHERE ID = ?"),
                {fetcatdesc_id});
        if (!row.next())
            return;
        id = fetcatdesc_id;
        includedWithDataset = qint16(row.value(0).toInt());
    }
    featureTypes->Load(id);
    platform::Cursor rows = db.query(
        QStringLiteral("SELECT FEATURESLI_ID, ATRIBUTS FROM FEATURES WHERE FETCATDESC_ID = ? ORDER BY ID"), {id});
    while (rows.next())
        m_selection.append({rows.value(0), rows.value(1)});
}

qint64 MD_FeatureCatalogueDescription::Gravar()
{
    platform::Database &db = connection();
    id = m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("MD_FEATURECATALOGUEDESCRIPTION"));
    RvSqlBuilder builder;
    builder.SetTable(QStringLiteral("MD_FEATURECATALOGUEDESCRIPTION"));
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("INCLUDEDWITHDATASET"), includedWithDataset);
    builder.execute(db);
    featureTypes->Gravar(id);
    for (const SelectedFeature &selected : std::as_const(m_selection)) {
        // Bound as read, so an attribute text that is empty but not NULL stays so.
        db.execute(
            QStringLiteral("INSERT INTO FEATURES (ID, FETCATDESC_ID, FEATURESLI_ID, ATRIBUTS) VALUES (?, ?, ?, ?)"),
            {m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("FEATURES")), id, selected.featureListId,
                selected.attribs});
    }
    return id;
}

bool MD_FeatureCatalogueDescription::inUse() const
{
    return featureTypes->Count() > 0;
}

void MD_FeatureCatalogueDescription::Borrar()
{
    platform::Database &db = connection();
    featureTypes->Borrar(id);
    db.execute(QStringLiteral("DELETE FROM FEATURES WHERE FETCATDESC_ID = ?"), {id});
    db.execute(QStringLiteral("DELETE FROM MD_FEATURECATALOGUEDESCRIPTION WHERE ID = ?"), {id});
}

void MD_FeatureCatalogueDescription::fillXMLElement(const XmlElement &pare, const QString &tagName)
{
    if (!inUse())
        return;
    XmlElement element = xml::newElement(pare, tagName);
    xml::addBoolean(element, QStringLiteral("includedWithDataset"), includedWithDataset);
    fillXMLFeatureNames(element);
    featureTypes->fillXMLElement(element, QStringLiteral("featureTypes"));
    xml::appendElement(pare, element);
}

void MD_FeatureCatalogueDescription::fillXMLFeatureNames(const XmlElement &pare)
{
    const QString language = m_globals->idiomaExportacio ? m_globals->idiomaExportacio->definition : QString();
    const char *nameColumn = language == QLatin1String("es") ? "FEATURESLIST.FEATURE_SP"
        : language == QLatin1String("en")                    ? "FEATURESLIST.FEATURE_EN"
                                                             : "FEATURESLIST.FEATURE";
    qint64 citationId = 0;
    {
        platform::Cursor rows = connection().query(
            QStringLiteral("SELECT %1, FEATURES.ATRIBUTS, FEATURESLIST.CITATION_ID FROM FEATURES "
                           "INNER JOIN FEATURESLIST ON FEATURESLIST.ID = FEATURES.FEATURESLI_ID "
                           "WHERE FEATURES.FETCATDESC_ID = ? ORDER BY FEATURESLIST.CITATION_ID, FEATURES.ID")
                .arg(QLatin1String(nameColumn)),
            {id});
        while (rows.next()) {
            QString text = rows.value(0).toString();
            const QVariant attribs = rows.value(1);
            if (!attribs.isNull())
                text += QStringLiteral("::") + attribs.toString();
            xml::addTextElement(pare, QStringLiteral("LocalName"), text);
            citationId = rows.value(2).toLongLong();
        }
    }
    // The entries are ordered by list, so the citation written is that of the last list.
    MD_Feature_Citation citation;
    citation.Inicialitzar(m_globals);
    citation.Load(citationId);
    citation.fillXMLElement(pare, QStringLiteral("featureCatalogueCitation"));
}

} // namespace kelmo
