/*
 * Manages the online resources of one digital transfer option, whose rows are tied to the owner by
 * a link table. Loading follows the links to the resources; saving inserts each used resource
 * first and then its link. Deletion works from the resources held in memory, so the list has to
 * reflect what is stored before Borrar is called.
 */
#include "CI_OnlineResourceCollection.h"

#include "ModelSupport.h"
#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/isoTractamentErrorsValidacio.h"
#include "core/isoVariablesGlobals.h"

namespace kelmo {

using platform::RuntimeError;

namespace {

const QString kCIOnlineResourceCollectionSource = QStringLiteral("Kelmo.CI_OnlineResourceCollection");

} // namespace

void CI_OnlineResourceCollection::Load(qint64 digtransops_id)
{
    // A link table has no identifier: its rows come in the order they were stored.
    platform::Cursor links = model::connectionOf(m_globals, kCIOnlineResourceCollectionSource)
                                 .query(QStringLiteral("SELECT ONLINERES_ID FROM CI_ONMD_DIGITALTRANSFEROPTIONS "
                                                       "WHERE DIGTRANOPS_ID = ? ORDER BY rowid"),
                                     {digtransops_id});
    while (links.next()) {
        auto resource = std::make_shared<CI_OnlineResource>();
        // CI_OnlineResource::Load needs the connection and the function list, so the globals come
        // first.
        resource->Inicialitzar(m_globals);
        resource->Load(readers::storedId(links, QStringLiteral("ONLINERES_ID")));
        m_items.append(resource);
    }
}

void CI_OnlineResourceCollection::Gravar(qint64 ID_FK)
{
    platform::Database &db = model::connectionOf(m_globals, kCIOnlineResourceCollectionSource);
    RvSqlBuilder builder;
    for (const OnlineResourcePtr &resource : std::as_const(m_items)) {
        // The resource goes in before its link because the link row needs the new identifier. An
        // unused resource answers -1 and gets no link.
        const qint64 resourceId = resource->Gravar();
        if (resourceId == -1)
            continue;
        // One builder serves the whole loop; without the reset, the table and columns of the
        // previous link would still be in it.
        builder.reset();
        builder.SetTable(QStringLiteral("CI_ONMD_DIGITALTRANSFEROPTIONS"));
        builder.AddColumn(QStringLiteral("DIGTRANOPS_ID"), ID_FK);
        builder.AddColumn(QStringLiteral("ONLINERES_ID"), resourceId);
        builder.execute(db);
    }
}

void CI_OnlineResourceCollection::Borrar(qint64 ID_FK)
{
    // The links go first, so that none is left pointing at a deleted resource. They are found by
    // owner, the resources by the id each one holds.
    model::connectionOf(m_globals, kCIOnlineResourceCollectionSource)
        .execute(QStringLiteral("DELETE FROM CI_ONMD_DIGITALTRANSFEROPTIONS WHERE DIGTRANOPS_ID = ?"), {ID_FK});
    for (const OnlineResourcePtr &resource : std::as_const(m_items))
        resource->Borrar();
}

bool CI_OnlineResourceCollection::Validar(bool isMsgBox, const QString &const_del_camp)
{
    bool valid = true;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // Skipped resources still count in the position: if the first is empty and the second
        // fails, the message says 2.
        if (!m_items[i]->inUse())
            continue;
        // Of several resources in one list, the one a rule fails for is told by its position and
        // its name.
        const QString &name = m_items[i]->name;
        // At i = 1 a resource named "Map" is told as "2 (Map)", and one without a name as "2".
        const ValidationPlace place(m_globals->Errors,
            messageText("val.recursEnLinia")
                .arg(name.isEmpty() ? QString::number(i + 1) : QStringLiteral("%1 (%2)").arg(i + 1).arg(name)));
        // The call stands left of &&, so it also runs once valid is false. Swapping the operands
        // would silence the resources after the first failure.
        valid = m_items[i]->Validar(isMsgBox, const_del_camp) && valid;
    }
    return valid;
}

bool CI_OnlineResourceCollection::inUse() const
{
    for (const OnlineResourcePtr &resource : m_items) {
        if (resource->inUse())
            return true;
    }
    return false;
}

void CI_OnlineResourceCollection::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    // A resource whose linkage gives no address adds nothing, so the document may hold fewer
    // elements than the list.
    for (const OnlineResourcePtr &resource : m_items)
        resource->fillXMLElement(pare, tagName);
}

OnlineResourceCollectionPtr CI_OnlineResourceCollection::Clone() const
{
    auto copy = std::make_shared<CI_OnlineResourceCollection>();
    copy->m_globals = m_globals;
    for (const OnlineResourcePtr &resource : m_items)
        copy->m_items.append(resource->Clone());
    return copy;
}

} // namespace kelmo
