/*
 * Applies validation, saving, loading, deletion and XML output to a metaset's identifications in
 * list order, leaving the content to each item. Load builds the items and hands them the
 * collection's globals, so the collection must have its own before that. Borrar reaches only what
 * the list holds, so stored identifications have to be loaded before they are deleted.
 */
#include "MD_IdentificationCollection.h"

#include "core/Readers.h"
#include "core/xml.h"
#include "model/citation/ModelSupport.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

namespace kelmo {

bool MD_IdentificationCollection::Validar(const isoCodeListElement &hierarchyLevel) const
{
    if (m_items.isEmpty()) {
        // Without a node the user would not see why the metaset cannot be saved.
        m_globals->Errors->generarErrorValidacio(QStringLiteral("IDENTIFICATION_8"), m_globals->CC->CT_IDENT_CITATION);
        return false;
    }
    bool valid = true;
    // The item is validated before valid is looked at, so one failing identification does not keep
    // the errors of the next from being reported.
    for (const IdentificationPtr &item : m_items)
        valid = item->Validar(hierarchyLevel) && valid;
    return valid;
}

void MD_IdentificationCollection::Gravar(qint64 ID_FK)
{
    for (const IdentificationPtr &item : std::as_const(m_items))
        item->Gravar(ID_FK);
}

void MD_IdentificationCollection::Load(qint64 fileIdentifier)
{
    // The IDs are gathered first so that the cursor is closed before each item runs its own
    // queries.
    QList<qint64> ids;
    {
        platform::Cursor rows
            = model::connectionOf(m_globals, QStringLiteral("MD_IdentificationCollection"))
                  .query(QStringLiteral("SELECT ID FROM MD_DATAIDENTIFICATION WHERE METADATA_FILEIDENTIFIER = ? "
                                        "ORDER BY ID"),
                      {fileIdentifier});
        while (rows.next())
            ids.append(readers::storedId(rows.value(0)));
    }
    // Items are added to those already held, so a second Load without emptying the list would hold
    // each identification twice. Inicialitzar must precede the item's Load, which gets its
    // connection from the globals.
    for (const qint64 id : std::as_const(ids)) {
        auto item = std::make_shared<MD_Identification>();
        item->Inicialitzar(m_globals);
        item->Load(id);
        m_items.append(item);
    }
}

void MD_IdentificationCollection::Borrar(qint64 fileIdent)
{
    // The first item already removes the main rows of the whole metaset; the others still have to
    // run, because the rows below each identification are found by its own ID.
    for (const IdentificationPtr &item : std::as_const(m_items))
        item->Borrar(fileIdent);
}

void MD_IdentificationCollection::fillXMLElement(const platform::XmlElement &pare,
    const platform::XmlElement &identElement, const QString &fileidentifierPerAlternateTitle,
    const QString &hierarchyLevelName) const
{
    for (const IdentificationPtr &item : m_items) {
        platform::XmlElement element = identElement.createElement(QStringLiteral("MD_DataIdentification"));
        element.setAttribute(QStringLiteral("id"), m_globals->getXMLId());
        item->fillXMLElement(element, fileidentifierPerAlternateTitle, hierarchyLevelName);
        xml::appendElement(identElement, element);
    }
    xml::appendElement(pare, identElement);
}

} // namespace kelmo
