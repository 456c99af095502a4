/*
 * Stores each quality section as a record of its own and ties it to the metaset by a link row,
 * then follows those links to read the sections back. Validation, deletion and export are passed
 * on to the sections held in memory. The list's globals supply the connection and are handed to
 * each section before it loads.
 */
#include "DQ_DataQualityCollection.h"

#include "QualityRows.h"
#include "core/RvSqlBuilder.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

namespace kelmo {

namespace {

const QString kDQDataQualityCollectionSource = QStringLiteral("DQ_DataQualityCollection");

} // namespace

void DQ_DataQualityCollection::Gravar(qint64 ID_FK)
{
    platform::Database &db = qualityRows::connection(m_globals, kDQDataQualityCollectionSource);
    RvSqlBuilder builder;
    for (const DataQualityPtr &item : std::as_const(m_items)) {
        const qint64 sectionId = item->Gravar();
        // A section answering -1 has no identifier to link, so it gets no link row and is absent
        // after the next Load.
        if (sectionId == -1)
            continue;
        builder.reset();
        builder.SetTable(QStringLiteral("DQ_DATAQUALITY_MD_METADATA"));
        builder.AddColumn(QStringLiteral("METADATA_FILEIDENTIFIER"), ID_FK);
        builder.AddColumn(QStringLiteral("DATAQUAL_ID"), sectionId);
        builder.execute(db);
    }
}

void DQ_DataQualityCollection::Load(qint64 ID_FK)
{
    platform::Cursor links = qualityRows::connection(m_globals, kDQDataQualityCollectionSource)
                                 .query(QStringLiteral("SELECT DATAQUAL_ID FROM DQ_DATAQUALITY_MD_METADATA "
                                                       "WHERE METADATA_FILEIDENTIFIER = ? ORDER BY rowid"),
                                     {ID_FK});
    while (links.next()) {
        auto item = std::make_shared<dq_dataquality>();
        item->Inicialitzar(m_globals);
        item->Load(qualityRows::requiredId(links.value(0), kDQDataQualityCollectionSource));
        Add(item);
    }
}

bool DQ_DataQualityCollection::Validar(const CodeElementPtr &hierarchyLevel)
{
    bool valid = true;
    // The call stands left of && so that it runs even after an earlier failure. With results false
    // then true, the second section is still checked and valid stays false.
    for (const DataQualityPtr &item : std::as_const(m_items))
        valid = item->Validar(hierarchyLevel) && valid;
    return valid;
}

void DQ_DataQualityCollection::Borrar(qint64 fileIdent)
{
    platform::Database &db = qualityRows::connection(m_globals, kDQDataQualityCollectionSource);
    for (const DataQualityPtr &item : std::as_const(m_items)) {
        // The link goes before the section it names. Only sections in memory are visited, so Load
        // has to come first.
        db.execute(
            QStringLiteral("DELETE FROM DQ_DATAQUALITY_MD_METADATA WHERE METADATA_FILEIDENTIFIER = ?"), {fileIdent});
        item->Borrar();
    }
}

void DQ_DataQualityCollection::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    for (const DataQualityPtr &item : m_items)
        item->fillXMLElement(pare, tagName);
}

} // namespace kelmo
