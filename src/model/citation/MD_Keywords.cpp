#include "MD_Keywords.h"

#include "core/Readers.h"
#include "core/xml.h"
#include "platform/Database.h"

#include <QPair>
#include <optional>

namespace kelmo {

void MD_Keywords::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    for (const KeywordCollectionPtr &list :
        {keyword_discipline, keyword_place, keyword_stratum, keyword_temporal, keyword_theme})
        list->Inicialitzar(m_globals);
}

KeywordCollectionPtr MD_Keywords::llistaDelTipus(qint64 type_id) const
{
    switch (type_id) {
    case 1:
        return keyword_discipline;
    case 2:
        return keyword_place;
    case 3:
        return keyword_stratum;
    case 4:
        return keyword_temporal;
    case 5:
        return keyword_theme;
    default:
        return nullptr;
    }
}

void MD_Keywords::Gravar(qint64 dataIdent_id)
{
    for (const KeywordCollectionPtr &list :
        {keyword_discipline, keyword_place, keyword_stratum, keyword_temporal, keyword_theme})
        list->Gravar(dataIdent_id);
}

void MD_Keywords::Load(qint64 dataIdent_id)
{
    platform::Cursor rows = m_globals->conn->query(
        QStringLiteral("SELECT ID, KEYWORDLIS_ID FROM KEYWORDS WHERE DATAIDENT_ID = ? ORDER BY ID"), {dataIdent_id});
    while (rows.next()) {
        id = readers::storedId(rows, QStringLiteral("ID"));
        const QVariant entryId = rows.value(QStringLiteral("KEYWORDLIS_ID"));
        if (entryId.isNull())
            continue;
        auto entry = std::make_shared<isoKeyword>();
        entry->Inicialitzar(m_globals);
        entry->Load(readers::storedId(entryId, u"KEYWORDLIS_ID"));
        if (const KeywordCollectionPtr list = llistaDelTipus(entry->type_id))
            list->Add(entry);
    }
}

void MD_Keywords::Borrar(qint64 dataIdent_id)
{
    m_globals->conn->execute(QStringLiteral("DELETE FROM KEYWORDS WHERE DATAIDENT_ID = ?"), {dataIdent_id});
}

bool MD_Keywords::hiHaKeywords() const
{
    for (const KeywordCollectionPtr &list :
        {keyword_discipline, keyword_place, keyword_stratum, keyword_temporal, keyword_theme}) {
        if (list->Count() > 0)
            return true;
    }
    return false;
}

QString MD_Keywords::triarKeyword(
    const QString &exportLanguage, const QVariant &ca, const QVariant &sp, const QVariant &en)
{
    return keywordForExport(exportLanguage, ca.toString(), sp.toString(), en.toString());
}

void MD_Keywords::fillXMLElement(const platform::XmlElement &pare, const QString &tagName, qint64 dataIdent_id) const
{
    if (!hiHaKeywords())
        return;
    const QString exportLanguage = m_globals->idiomaExportacio->definition;
    // Within one type and thesaurus the keywords keep the order in which they were chosen.
    platform::Cursor rows = m_globals->conn->query(
        QStringLiteral(
            "SELECT KEYWORD, KEYWORD_EN, KEYWORD_SP, KEYTYPCD_ID, KEYWORDLIST.CITATION_ID AS THESAURUS "
            "FROM KEYWORDLIST INNER JOIN (KEYWORDS INNER JOIN MD_DATAIDENTIFICATION "
            "ON MD_DATAIDENTIFICATION.ID = KEYWORDS.DATAIDENT_ID) ON KEYWORDLIST.ID = KEYWORDS.KEYWORDLIS_ID "
            "WHERE MD_DATAIDENTIFICATION.ID = ? "
            "ORDER BY KEYTYPCD_ID, KEYWORDLIST.CITATION_ID, KEYWORDS.ID"),
        {dataIdent_id});

    platform::XmlElement property;
    platform::XmlElement keywords;
    std::optional<QPair<QVariant, QVariant>> block;
    const auto closeBlock = [&] {
        if (!block)
            return;
        // MD_Keywords needs a keyword: a block whose keywords have no text at all is left out.
        if (keywords.firstChild(QStringLiteral("keyword")).isNull()) {
            xmlFreeNode(keywords.node());
            xmlFreeNode(property.node());
            return;
        }
        const std::optional<qint64> typeId = readers::storedInteger(block->first, u"KEYTYPCD_ID");
        if (const CodeElementPtr type = typeId ? m_globals->keywordTypeCode->getbyId(*typeId) : nullptr)
            type->fillXMLElement(keywords, QStringLiteral("type"), QStringLiteral("MD_KeywordTypeCode"));
        xml::appendElement(property, keywords);
        xml::appendElement(pare, property);
    };
    while (rows.next()) {
        const QPair<QVariant, QVariant> key {
            rows.value(QStringLiteral("KEYTYPCD_ID")), rows.value(QStringLiteral("THESAURUS"))};
        if (!block || *block != key) {
            closeBlock();
            block = key;
            property = xml::newElement(pare, tagName);
            keywords = xml::newElement(property, QStringLiteral("MD_Keywords"));
        }
        xml::addCharacterString(keywords, QStringLiteral("keyword"),
            triarKeyword(exportLanguage, rows.value(QStringLiteral("KEYWORD")),
                rows.value(QStringLiteral("KEYWORD_SP")), rows.value(QStringLiteral("KEYWORD_EN"))));
    }
    closeBlock();
}

} // namespace kelmo
