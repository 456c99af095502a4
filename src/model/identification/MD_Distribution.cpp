/*
 * Stores, loads and exports a distribution, which serves as the anchor for its distributors. Its
 * row is written with nothing but an identifier, and the content is left to the distributor
 * collection. Inicialitzar must run first, as it creates that collection.
 */
#include "MD_Distribution.h"

#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "model/citation/ModelSupport.h"

namespace kelmo {

namespace {

const QString kSource = QStringLiteral("MD_Distribution");

} // namespace

void MD_Distribution::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    if (!distributor)
        distributor = std::make_shared<MD_DistributorCollection>();
    distributor->Inicialitzar(m_globals);
}

qint64 MD_Distribution::Gravar()
{
    if (!inUse())
        return -1;
    platform::Database &db = model::connectionOf(m_globals, kSource);
    const QString table = QString::fromLatin1(Table);
    // The identifier is settled and the row inserted before the distributors are saved, because
    // they are stored under it.
    id = m_globals->SelectMax(QStringLiteral("ID"), table);
    RvSqlBuilder builder;
    builder.SetTable(table);
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.execute(db);
    distributor->Gravar(id);
    return id;
}

void MD_Distribution::Load(qint64 distrib_id)
{
    // The row itself is not queried, so an identifier without a row goes unnoticed here.
    id = distrib_id;
    distributor->Load(distrib_id);
}

void MD_Distribution::Borrar()
{
    // The distributors go first, while the row they belong to still exists.
    distributor->Borrar(id);
    model::connectionOf(m_globals, kSource).execute(QStringLiteral("DELETE FROM MD_DISTRIBUTION WHERE ID = ?"), {id});
}

bool MD_Distribution::Validar()
{
    return distributor->Validar();
}

void MD_Distribution::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    platform::XmlElement property = xml::newElement(pare, tagName);
    platform::XmlElement distribution = xml::newElement(property, QStringLiteral("MD_Distribution"));
    distributor->fillXMLElement(distribution, QStringLiteral("distributor"));
    xml::appendElement(property, distribution);
    xml::appendElement(pare, property);
}

} // namespace kelmo
