/*
 * Keeps an ordered list of attributes and the link rows that tie them to their owner, which is a
 * feature type or another attribute depending on the link table passed in. Link rows are handled
 * here, attribute rows by each attribute, which then calls its own nested collection. The two
 * classes thus recurse into each other until a collection is empty.
 */
#include "Feature_AttributeCollection.h"

#include "ContentSupport.h"
#include "Feature_Attribute.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"

namespace kelmo {

using platform::Database;

void Feature_AttributeCollection::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    for (qsizetype i = 0; i < m_items.count(); ++i)
        m_items.at(i)->Inicialitzar(var_globals);
}

void Feature_AttributeCollection::Add(const FeatureAttributePtr &elem)
{
    elem->Inicialitzar(m_globals);
    // The key is the node key of this moment. If it is not empty and an item was added under the
    // same key, ignoring case, add throws and the list stays as it was.
    m_items.add(elem, elem->getNodeKey());
}

void Feature_AttributeCollection::Remove(int Index)
{
    m_items.remove(Index);
}

void Feature_AttributeCollection::Remove(const QString &Index)
{
    m_items.remove(Index);
}

FeatureAttributePtr Feature_AttributeCollection::Item(int Index) const
{
    return m_items.item(Index);
}

FeatureAttributePtr Feature_AttributeCollection::Item(const QString &Index) const
{
    return m_items.item(Index);
}

void Feature_AttributeCollection::Load(qint64 left_id, const QString &nomTaulaNM)
{
    Database &db = content::connectionOf(m_globals, "Kelmo.Feature_AttributeCollection");
    // Ids are read in full first, so no cursor is open while each attribute loads its own nested
    // links.
    QList<qint64> attributeIds;
    {
        platform::Cursor links = db.query(QStringLiteral("SELECT RIGHT_ID FROM %1 WHERE LEFT_ID = ? ORDER BY rowid")
                                              .arg(Database::checkedName(nomTaulaNM)),
            {left_id});
        while (links.next()) {
            const qint64 right = readers::storedId(links.value(0));
            if (right != 0)
                attributeIds.append(right);
        }
    }
    for (qint64 attributeId : std::as_const(attributeIds)) {
        auto attribute = std::make_shared<Feature_Attribute>();
        attribute->Inicialitzar(m_globals);
        // If the linked row does not exist, the attribute stays empty with id 0 but is still
        // appended; Gravar later skips it as not in use.
        attribute->Load(attributeId);
        // A loaded attribute has no node key yet. Once it gets one through setNodeKey, Item finds
        // it by that key.
        m_items.add(attribute, QString());
    }
}

void Feature_AttributeCollection::Gravar(qint64 left_id, const QString &nomTaulaNM)
{
    Database &db = content::connectionOf(m_globals, "Kelmo.Feature_AttributeCollection");
    for (qsizetype i = 0; i < m_items.count(); ++i) {
        // The attribute is stored first, since its new id becomes RIGHT_ID.
        const qint64 rightId = m_items.at(i)->Gravar();
        if (rightId == 0)
            continue;
        RvSqlBuilder builder;
        builder.SetTable(nomTaulaNM);
        builder.AddColumn(QStringLiteral("LEFT_ID"), left_id);
        builder.AddColumn(QStringLiteral("RIGHT_ID"), rightId);
        builder.execute(db);
    }
}

void Feature_AttributeCollection::Borrar(qint64 left_id, const QString &nomTaulaNM)
{
    content::connectionOf(m_globals, "Kelmo.Feature_AttributeCollection")
        .execute(QStringLiteral("DELETE FROM %1 WHERE LEFT_ID = ?").arg(Database::checkedName(nomTaulaNM)), {left_id});
    // Deletes the attributes held in memory, which stay in the list afterwards.
    for (qsizetype i = 0; i < m_items.count(); ++i)
        m_items.at(i)->Borrar();
}

void Feature_AttributeCollection::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    for (qsizetype i = 0; i < m_items.count(); ++i)
        m_items.at(i)->fillXMLElement(pare, tagName);
}

} // namespace kelmo
