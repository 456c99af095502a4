/*
 * Saves, loads, checks and exports the reports of one quality section. A separate table links
 * elements to the section, so saving stores the element first to obtain the identifier its link
 * needs. Export depends on the kind: a known one gets as many reports as reportCount asks for,
 * while any other gets a single empty report, with a log entry if the element had content. The
 * list's globals must be set before database calls and validation.
 */
#include "DQ_ElementCollection.h"

#include "QualityRows.h"
#include "core/RvLog.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

namespace kelmo {

namespace {

const QString kDQElementCollectionSource = QStringLiteral("DQ_ElementCollection");

} // namespace

ElementPtr DQ_ElementCollection::getReportElement(const isoCodeListElement &subClasse) const
{
    for (const ElementPtr &item : m_items) {
        if (item->tipusReport && item->tipusReport->id == subClasse.id)
            return item;
    }
    return nullptr;
}

void DQ_ElementCollection::Gravar(qint64 ID_FK)
{
    platform::Database &db = qualityRows::connection(m_globals, kDQElementCollectionSource);
    RvSqlBuilder builder;
    for (const ElementPtr &item : std::as_const(m_items)) {
        const qint64 elementId = item->Gravar();
        // An element not in use answers -1 and has no row, so a link would point to nothing.
        if (elementId == -1)
            continue;
        // One builder serves the whole loop, so the table and columns of the previous link have to
        // be cleared first.
        builder.reset();
        builder.SetTable(QStringLiteral("DQ_DATAQUALITY_DQ_ELEMENT"));
        builder.AddColumn(QStringLiteral("DATAQUAL_ID"), ID_FK);
        builder.AddColumn(QStringLiteral("DQELEMENT_ID"), elementId);
        builder.execute(db);
    }
}

void DQ_ElementCollection::Load(qint64 ID_FK)
{
    platform::Cursor links = qualityRows::connection(m_globals, kDQElementCollectionSource)
                                 .query(QStringLiteral("SELECT DQELEMENT_ID FROM DQ_DATAQUALITY_DQ_ELEMENT "
                                                       "WHERE DATAQUAL_ID = ? ORDER BY rowid"),
                                     {ID_FK});
    while (links.next()) {
        auto item = std::make_shared<DQ_Element>();
        item->Inicialitzar(m_globals);
        item->Load(qualityRows::requiredId(links.value(0), kDQElementCollectionSource));
        Add(item);
    }
}

void DQ_ElementCollection::Borrar(qint64 ID_FK)
{
    platform::Database &db = qualityRows::connection(m_globals, kDQElementCollectionSource);
    for (const ElementPtr &item : std::as_const(m_items)) {
        // Links are removed before the element they name, and the element then deletes its own
        // results and texts by its id.
        db.execute(QStringLiteral("DELETE FROM DQ_DATAQUALITY_DQ_ELEMENT WHERE DATAQUAL_ID = ?"), {ID_FK});
        item->Borrar();
    }
}

bool DQ_ElementCollection::Validar() const
{
    bool valid = true;
    // Validar comes before && so that a failed element does not keep later ones from reporting.
    for (const ElementPtr &item : m_items)
        valid = item->Validar(false, m_globals->CC->CT_QUALITY_REPORT) && valid;
    return valid;
}

void DQ_ElementCollection::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    for (const ElementPtr &item : m_items) {
        if (item->hasKnownKind()) {
            // Results beyond the two an element holds go into further elements of the same kind.
            for (int part = 0; part < std::max(1, item->reportCount()); ++part) {
                xml::Element report = xml::newElement(pare, tagName);
                item->fillXMLElement(report, item->tipusReport->name, part);
                xml::appendElement(pare, report);
            }
            continue;
        }
        xml::Element report = xml::newElement(pare, tagName);
        // An unused element loses nothing by an empty report, so only one with content is logged.
        // The message gives -1 when the kind is null.
        if (item->inUse()) {
            // One report of an unknown kind must not stop the export of the whole metaset.
            logErrors().append(QStringLiteral("DQ_ElementCollection.fillXMLElement()"), kDQElementCollectionSource, QString(),
                QStringLiteral("The report element %1 has no known kind (%2) and was written empty")
                    .arg(item->id)
                    .arg(item->tipusReport ? item->tipusReport->id : -1),
                false);
        }
        xml::appendElement(pare, report);
    }
}

} // namespace kelmo
