/*
 * Holds a list of feature types and carries each operation over to them in list order. The globals
 * object is the shared state: it is passed to the types already held and to those added or loaded
 * later. Loading reads the identifiers of a catalogue first, then builds and fills one type for
 * each, while storing, deleting and XML writing simply visit the types held.
 */
#include "Feature_TypeCollection.h"

#include "ContentSupport.h"
#include "core/Readers.h"

namespace kelmo {

void Feature_TypeCollection::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    for (qsizetype i = 0; i < m_items.count(); ++i)
        m_items.at(i)->Inicialitzar(var_globals);
}

void Feature_TypeCollection::Add(const FeatureTypePtr &elem)
{
    elem->Inicialitzar(m_globals);
    m_items.add(elem, elem->getNodeKey());
}

void Feature_TypeCollection::Remove(int Index)
{
    m_items.remove(Index);
}

void Feature_TypeCollection::Remove(const QString &Index)
{
    m_items.remove(Index);
}

FeatureTypePtr Feature_TypeCollection::Item(int Index) const
{
    return m_items.item(Index);
}

FeatureTypePtr Feature_TypeCollection::Item(const QString &Index) const
{
    return m_items.item(Index);
}

void Feature_TypeCollection::Load(qint64 feaCatalog_id)
{
    const int before = m_items.count();
    try {
        // The inner block destroys the cursor before any type is loaded, so the queries of the
        // types do not run while this one is open.
        QList<qint64> typeIds;
        {
            platform::Cursor rows
                = content::connectionOf(m_globals, "Kelmo.Feature_TypeCollection")
                      .query(QStringLiteral("SELECT ID FROM FEA_TYPE WHERE FEA_CATALOG_ID = ? ORDER BY ID"),
                          {feaCatalog_id});
            while (rows.next())
                typeIds.append(readers::storedId(rows.value(0)));
        }
        for (qint64 typeId : std::as_const(typeIds)) {
            auto type = std::make_shared<Feature_Type>();
            type->Inicialitzar(m_globals);
            type->Load(typeId);
            m_items.add(type, QString());
        }
    } catch (const platform::RuntimeError &e) {
        // The count taken at the start marks where this load began. With 2 types held and a
        // failure on the third row, the two just added are dropped and the 2 remain. The exception
        // is raised again after logging, so the caller still learns of the failure.
        m_items.truncate(before);
        logErrors().append(QStringLiteral("Feature_TypeCollection.Load()"), e.source(), QString::number(e.number()),
            e.description(), mostrarErrors());
        throw;
    }
}

void Feature_TypeCollection::Gravar(qint64 ID_FK)
{
    for (qsizetype i = 0; i < m_items.count(); ++i)
        m_items.at(i)->Gravar(ID_FK);
}

void Feature_TypeCollection::Borrar(qint64)
{
    for (qsizetype i = 0; i < m_items.count(); ++i)
        m_items.at(i)->Borrar();
}

void Feature_TypeCollection::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    for (qsizetype i = 0; i < m_items.count(); ++i)
        m_items.at(i)->fillXMLElement(pare, tagName);
}

} // namespace kelmo
