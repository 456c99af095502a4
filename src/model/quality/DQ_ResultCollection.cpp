/*
 * Stores, reads, checks and exports the conformance results of one report element, using a link
 * table between element and result. Saving writes a result first and then a link row with its
 * identifier; loading follows the links back and appends one initialised entry per row. The list
 * needs its globals before Gravar, Load or Borrar, as the connection comes from them.
 */
#include "DQ_ResultCollection.h"

#include "QualityRows.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <algorithm>

namespace kelmo {

namespace {

const QString kDQResultCollectionSource = QStringLiteral("DQ_ResultCollection");

} // namespace

void DQ_ResultCollection::Gravar(qint64 ID_FK)
{
    platform::Database &db = qualityRows::connection(m_globals, kDQResultCollectionSource);
    RvSqlBuilder builder;
    for (const ResultPtr &item : std::as_const(m_items)) {
        const qint64 resultId = item->Gravar();
        // One builder serves the whole loop, so it is reset for each link row; otherwise the
        // columns of the previous result would still be in it.
        builder.reset();
        builder.SetTable(QStringLiteral("DQ_CONFORMANCERESULTDQ_ELEMENT"));
        builder.AddColumn(QStringLiteral("DQELEMENT_ID"), ID_FK);
        builder.AddColumn(QStringLiteral("CONRESULT_ID"), resultId);
        builder.execute(db);
    }
}

void DQ_ResultCollection::Load(qint64 ID_FK)
{
    // Gravar inserts the links in list order, and sorting by rowid lets the positions follow that
    // order.
    platform::Cursor links = qualityRows::connection(m_globals, kDQResultCollectionSource)
                                 .query(QStringLiteral("SELECT CONRESULT_ID FROM DQ_CONFORMANCERESULTDQ_ELEMENT "
                                                       "WHERE DQELEMENT_ID = ? ORDER BY rowid"),
                                     {ID_FK});
    while (links.next()) {
        auto item = std::make_shared<DQ_Result>();
        // The globals must be in place before Load, which reads through them.
        item->Inicialitzar(m_globals);
        item->Load(readers::storedId(links.value(0)));
        Add(item);
    }
}

void DQ_ResultCollection::Borrar(qint64 ID_FK)
{
    platform::Database &db = qualityRows::connection(m_globals, kDQResultCollectionSource);
    for (const ResultPtr &item : std::as_const(m_items)) {
        // The link goes before the result it points to, so no link is left naming a deleted
        // result.
        db.execute(QStringLiteral("DELETE FROM DQ_CONFORMANCERESULTDQ_ELEMENT WHERE DQELEMENT_ID = ?"), {ID_FK});
        item->Borrar();
    }
}

bool DQ_ResultCollection::Validar(bool isMsgBox, const QString &const_del_camp) const
{
    bool valid = true;
    // The item is validated before valid is tested, so a failure does not short-circuit the rest:
    // with a bad second result of three, the third still reports.
    for (const ResultPtr &item : m_items)
        valid = item->Validar(isMsgBox, const_del_camp) && valid;
    return valid;
}

bool DQ_ResultCollection::inUse() const
{
    return std::any_of(m_items.cbegin(), m_items.cend(), [](const ResultPtr &item) { return item->inUse(); });
}

void DQ_ResultCollection::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    for (const ResultPtr &item : m_items)
        item->fillXMLElement(pare, tagName);
}

ResultCollectionPtr DQ_ResultCollection::Clone() const
{
    auto copy = std::make_shared<DQ_ResultCollection>();
    copy->Inicialitzar(m_globals);
    for (const ResultPtr &item : m_items)
        copy->Add(item->Clone());
    return copy;
}

} // namespace kelmo
