/*
 * Applies the operations of a single bounding box to all boxes of one data identification, in list
 * order. Loading finds the identifiers and lets each box read its own row; saving adds rows
 * without removing those already stored.
 */
#include "EX_GeographicBoundingBoxC.h"

#include "core/Readers.h"

namespace kelmo {

using namespace identification;

bool EX_GeographicBoundingBoxC::Validar() const
{
    bool result = true;
    // The box is validated before result is consulted, so && cannot skip it.
    for (const BoundingBoxPtr &box : m_items)
        result = box->Validar() && result;
    return result;
}

void EX_GeographicBoundingBoxC::Gravar(qint64 ID_FK)
{
    for (const BoundingBoxPtr &box : std::as_const(m_items))
        box->Gravar(ID_FK);
}

void EX_GeographicBoundingBoxC::Load(qint64 dataIdent_id)
{
    platform::Cursor rows = connection().query(
        QStringLiteral("SELECT ID FROM EX_GEOGRAPHICBOUNDINGBOX WHERE DATAIDENT_ID = ? ORDER BY ID"), {dataIdent_id});
    while (rows.next()) {
        BoundingBoxPtr box = newItem();
        box->Load(readers::storedId(rows.value(0)));
        m_items.append(box);
    }
}

void EX_GeographicBoundingBoxC::Borrar(qint64 dataIdent_id)
{
    // One statement is enough because a box has no language versions; the boxes in memory stay.
    connection().execute(QStringLiteral("DELETE FROM EX_GEOGRAPHICBOUNDINGBOX WHERE DATAIDENT_ID = ?"), {dataIdent_id});
}

void EX_GeographicBoundingBoxC::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    for (const BoundingBoxPtr &box : m_items)
        box->fillXMLElement(pare, tagName);
}

} // namespace kelmo
