/*
 * Keeps the extents of one data identification in step with their rows and writes the XML element
 * they share with the bounding boxes. Validation, saving and loading pass through the list item by
 * item, while deletion works from the stored identifiers and leaves the list in memory as it is.
 * Saving only adds rows, so extents stored earlier stay until Borrar is called.
 */
#include "EX_ExtentCollection.h"

#include "EX_GeographicBoundingBoxC.h"
#include "core/Readers.h"
#include "core/xml.h"

namespace kelmo {

using namespace identification;

bool EX_ExtentCollection::Validar() const
{
    bool result = true;
    // Validar stands left of && so that a failed extent does not stop the later ones from being
    // checked and reported.
    for (const ExtentPtr &extent : m_items)
        result = extent->Validar() && result;
    return result;
}

void EX_ExtentCollection::Gravar(qint64 ID_FK)
{
    for (const ExtentPtr &extent : std::as_const(m_items))
        extent->Gravar(ID_FK);
}

void EX_ExtentCollection::Load(qint64 dataIdent_id)
{
    platform::Cursor rows = connection().query(
        QStringLiteral("SELECT ID FROM EX_EXTENT WHERE DATAIDENT_ID = ? ORDER BY ID"), {dataIdent_id});
    while (rows.next()) {
        // The item joins the list only after its row is read, so a Load that throws leaves no
        // half-read extent behind.
        ExtentPtr extent = newItem();
        extent->Load(readers::storedId(rows.value(0)));
        m_items.append(extent);
    }
}

void EX_ExtentCollection::Borrar(qint64 dataIdent_id)
{
    platform::Database &db = connection();
    // The identifiers must be collected before the DELETE, because afterwards nothing links the
    // language versions to this data identification.
    QList<qint64> stored;
    platform::Cursor rows
        = db.query(QStringLiteral("SELECT ID FROM EX_EXTENT WHERE DATAIDENT_ID = ? ORDER BY ID"), {dataIdent_id});
    while (rows.next())
        stored.append(readers::storedId(rows.value(0)));
    db.execute(QStringLiteral("DELETE FROM EX_EXTENT WHERE DATAIDENT_ID = ?"), {dataIdent_id});
    for (qint64 extentId : std::as_const(stored)) {
        EX_Extent extent;
        extent.Inicialitzar(m_globals);
        extent.id = extentId;
        extent.Borrar();
    }
}

void EX_ExtentCollection::fillXMLElement(
    const platform::XmlElement &pare, const QString &tagName, const EX_GeographicBoundingBoxC &geoElem) const
{
    if (m_items.isEmpty() && geoElem.Count() == 0)
        return;
    platform::XmlElement outer = xml::newElement(pare, tagName);
    platform::XmlElement extent = xml::addEmptyElement(outer, QStringLiteral("EX_Extent"));
    // Only the first extent is written; it places the boxes right after its description.
    if (!m_items.isEmpty() && m_items.first()->inUse())
        m_items.first()->fillXMLElement(extent, tagName, geoElem);
    else
        geoElem.fillXMLElement(extent, QStringLiteral("geographicElement"));
    xml::appendElement(pare, outer);
}

} // namespace kelmo
