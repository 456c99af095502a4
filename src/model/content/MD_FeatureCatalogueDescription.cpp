/*
 * Reads, stores and exports a feature catalogue description, which consists of its own feature
 * types and a selection of entries from shared feature lists. The types live in their collection
 * and the selection in a list of identifier and attribute text, both stored under the identifier
 * of the description. The XML export takes the types from memory but the selected entries from the
 * database, so it shows the selection as last stored. It ends with a citation, picked from up to
 * two sources.
 */
#include "MD_FeatureCatalogueDescription.h"

#include "ContentSupport.h"
#include "MD_Feature_Citation.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "model/citation/ModelSupport.h"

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
        // The cursor is closed at the end of the block, before the types are read over the same
        // connection.
        platform::Cursor row
            = db.query(QStringLiteral("SELECT INCLUDEDWITHDATASET FROM MD_FEATURECATALOGUEDESCRIPTION WHERE ID = ?"),
                {fetcatdesc_id});
        if (!row.next())
            return;
        id = fetcatdesc_id;
        includedWithDataset = qint16(readers::storedInteger(row.value(0)).value_or(0));
    }
    // The types and the selection below are appended to what is already held. Loading is therefore
    // meant for a fresh object, which is what MD_ContentInformation creates for it.
    featureTypes->Load(id);
    platform::Cursor rows = db.query(
        QStringLiteral("SELECT FEATURESLI_ID, ATRIBUTS FROM FEATURES WHERE FETCATDESC_ID = ? ORDER BY ID"), {id});
    while (rows.next())
        m_selection.append({rows.value(0), rows.value(1)});
}

qint64 MD_FeatureCatalogueDescription::Gravar()
{
    platform::Database &db = connection();
    // The new identifier replaces the old one, and the types and selected entries stored below are
    // filed under it. Rows stored under the former identifier are not removed here.
    id = m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("MD_FEATURECATALOGUEDESCRIPTION"));
    RvSqlBuilder builder;
    builder.SetTable(QStringLiteral("MD_FEATURECATALOGUEDESCRIPTION"));
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("INCLUDEDWITHDATASET"), includedWithDataset);
    builder.execute(db);
    featureTypes->Gravar(id);
    for (const SelectedFeature &selected : std::as_const(m_selection)) {
        // An entry without a feature list identifier skips the check and is stored with NULL.
        if (!selected.featureListId.isNull())
            model::requireSharedEntry(db, QStringLiteral("FEATURESLIST"), selected.featureListId.toLongLong(),
                QStringLiteral("A feature list entry"), QStringLiteral("MD_FeatureCatalogueDescription"));
        // Bound as read, so an attribute text that is empty but not NULL stays so.
        db.execute(
            QStringLiteral("INSERT INTO FEATURES (ID, FETCATDESC_ID, FEATURESLI_ID, ATRIBUTS) VALUES (?, ?, ?, ?)"),
            {m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("FEATURES")), id, selected.featureListId,
                selected.attribs});
    }
    return id;
}

// Gives one value per selected entry, NULL ones included, so that an index in the result is also
// the position that setSelectedFeatureListId expects, counted from 0.
QList<QVariant> MD_FeatureCatalogueDescription::selectedFeatureListIds() const
{
    QList<QVariant> ids;
    for (const SelectedFeature &selected : m_selection)
        ids.append(selected.featureListId);
    return ids;
}

void MD_FeatureCatalogueDescription::setSelectedFeatureListId(int position, const QVariant &featureListId)
{
    // The position must lie within the selection, as the list's index operator does not extend it.
    // Only the identifier changes; the attribute text stays with the entry.
    m_selection[position].featureListId = featureListId;
}

bool MD_FeatureCatalogueDescription::inUse() const
{
    // The feature types alone decide. A description with selected entries but no types counts as
    // not in use, so MD_ContentInformation does not store it and no XML is written.
    return featureTypes->Count() > 0;
}

void MD_FeatureCatalogueDescription::Borrar()
{
    platform::Database &db = connection();
    // The rows that refer to this description go first and its own row last, so no type or
    // selected entry is left pointing to a deleted one.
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
    // The document names the feature types only; their definitions and attributes belong to the
    // feature catalogue that the citation names.
    const qint64 listCitation = fillXMLFeatureNames(element);
    // Positions in the collection run from 1 to Count, not from 0.
    for (int i = 1; i <= featureTypes->Count(); ++i)
        xml::addLocalName(element, QStringLiteral("featureTypes"), featureTypes->Item(i)->getTypeName());
    fillXMLCatalogueCitation(element, listCitation);
    xml::appendElement(pare, element);
}

qint64 MD_FeatureCatalogueDescription::fillXMLFeatureNames(const XmlElement &pare)
{
    const QString language = m_globals->idiomaExportacio ? m_globals->idiomaExportacio->definition : QString();
    // A column name cannot be bound as a parameter, so it is put into the statement text; it is
    // one of these three fixed names and never the language text itself. Another language, or
    // none, uses the plain FEATURE column.
    const char *nameColumn = language == QLatin1String("es") ? "FEATURESLIST.FEATURE_SP"
        : language == QLatin1String("en")                    ? "FEATURESLIST.FEATURE_EN"
                                                             : "FEATURESLIST.FEATURE";
    qint64 citationId = 0;
    platform::Cursor rows = connection().query(
        QStringLiteral("SELECT %1, FEATURES.ATRIBUTS, FEATURESLIST.CITATION_ID FROM FEATURES "
                       "INNER JOIN FEATURESLIST ON FEATURESLIST.ID = FEATURES.FEATURESLI_ID "
                       "WHERE FEATURES.FETCATDESC_ID = ? ORDER BY FEATURESLIST.CITATION_ID, FEATURES.ID")
            .arg(QLatin1String(nameColumn)),
        {id});
    while (rows.next()) {
        // With the name Road and the attributes A,B the text becomes Road::A,B. NULL leaves just
        // Road, while an empty text that is not NULL gives Road:: with nothing after it.
        QString text = rows.value(0).toString();
        const QVariant attribs = rows.value(1);
        if (!attribs.isNull())
            text += QStringLiteral("::") + attribs.toString();
        xml::addLocalName(pare, QStringLiteral("featureTypes"), text);
        // Each row overwrites the value: citations 3, 3 and 8 give 8. The result stays 0 when no
        // selected entry matches a feature list entry.
        citationId = readers::storedId(rows.value(2));
    }
    // The entries are ordered by list, so the citation is that of the last list.
    return citationId;
}

void MD_FeatureCatalogueDescription::fillXMLCatalogueCitation(const XmlElement &pare, qint64 listCitationId) const
{
    const QString tag = QStringLiteral("featureCatalogueCitation");
    // The citation of the feature list has priority, then that of the metaset, and last an empty
    // element. Each branch that writes returns at once, so exactly one element is added.
    MD_Feature_Citation listCitation;
    listCitation.Inicialitzar(m_globals);
    listCitation.Load(listCitationId);
    if (listCitation.inUse()) {
        listCitation.fillXMLElement(pare, tag);
        return;
    }
    // Without a feature list the catalogue is the metaset's own: its types are stored with it.
    if (metasetCitation && metasetCitation->inUse()) {
        metasetCitation->fillXMLElement(pare, tag, QString());
        return;
    }
    // The document needs the element: it says that the citation is missing.
    XmlElement missing = xml::addEmptyElement(pare, tag);
    xml::addAttribute(missing, QStringLiteral("gco:nilReason"), QStringLiteral("missing"));
}

} // namespace kelmo
