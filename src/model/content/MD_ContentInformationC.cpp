/*
 * Handles the content descriptions of one metaset as a group, passing storing, deleting,
 * validating and XML writing on to each item. Loading first gathers the identifiers of the
 * metaset's link rows, then builds one item for each, and it adds to whatever the list already
 * holds. The globals object must be in place before loading or deleting.
 */
#include "MD_ContentInformationC.h"

#include "ContentSupport.h"
#include "core/Readers.h"
#include "core/RvLog.h"
#include "platform/RuntimeError.h"

namespace kelmo {

void MD_ContentInformationC::Load(qint64 fileIdent)
{
    QList<qint64> ids;
    {
        platform::Cursor rows = content::connectionOf(m_globals, "Kelmo.MD_ContentInformationC")
                                    .query(QStringLiteral("SELECT ID FROM MD_CONTENTINFORMATION "
                                                          "WHERE METADATA_FILEIDENTIFIER = ? ORDER BY ID"),
                                        {fileIdent});
        while (rows.next())
            ids.append(readers::storedId(rows.value(0)));
    }
    for (qint64 contentId : std::as_const(ids)) {
        auto item = std::make_shared<MD_ContentInformation>();
        item->Inicialitzar(m_globals);
        try {
            item->Load(contentId);
        } catch (const platform::RuntimeError &e) {
            // Only the error for a row that names neither kind is forgiven, and it is matched by
            // number and source. Another RuntimeError, such as a failing query, goes on to the
            // caller.
            if (e.number() != MD_ContentInformation::ErrorNeitherKind
                || e.source() != QLatin1String("MD_CONTENTINFORMATION"))
                throw;
            // One bad link row must not make the metaset unopenable, nor undeletable.
            logErrors().append(QStringLiteral("MD_ContentInformationC.Load()"), e.source(), QString::number(e.number()),
                e.description() + QStringLiteral("(ID %1)").arg(contentId), false);
            // The item is left out of the list; the rows after it are still read.
            continue;
        }
        m_items.append(item);
    }
}

void MD_ContentInformationC::Gravar(qint64 ID_FK)
{
    for (const ContentInformationPtr &item : std::as_const(m_items))
        item->Gravar(ID_FK);
}

void MD_ContentInformationC::Borrar(qint64 fileIdentifier)
{
    // Deleting by file identifier also removes link rows that Load skipped, which no item in the
    // list stands for.
    content::connectionOf(m_globals, "Kelmo.MD_ContentInformationC")
        .execute(
            QStringLiteral("DELETE FROM MD_CONTENTINFORMATION WHERE METADATA_FILEIDENTIFIER = ?"), {fileIdentifier});
    for (const ContentInformationPtr &item : std::as_const(m_items))
        item->Borrar();
}

bool MD_ContentInformationC::Validar()
{
    bool valid = true;
    // The call stands to the left of the operator on purpose: the other way round,
    // short-circuiting would skip the items after the first failure and their messages would be
    // lost.
    for (const ContentInformationPtr &item : std::as_const(m_items))
        valid = item->Validar() && valid;
    return valid;
}

void MD_ContentInformationC::fillXMLElement(const platform::XmlElement &pare, const QString &tagName)
{
    for (const ContentInformationPtr &item : std::as_const(m_items))
        item->fillXMLElement(pare, tagName);
}

} // namespace kelmo
