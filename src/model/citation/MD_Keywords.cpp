/*
 * Keeps the keywords chosen for a data identification in five lists, one per type, and carries
 * them between those lists, the KEYWORDS link rows and XML. Load reads the links, loads the entry
 * behind each and files it through llistaDelTipus. It adds to the lists without emptying them, so
 * a second Load on the same object repeats the entries. Gravar deletes no earlier links itself;
 * that is left to Borrar.
 */
#include "MD_Keywords.h"

#include "core/Readers.h"
#include "core/xml.h"
#include "platform/Database.h"

#include <QMap>
#include <QPair>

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
    // Sorting by ID gives the lists the same order at every load.
    platform::Cursor rows = m_globals->conn->query(
        QStringLiteral("SELECT ID, KEYWORDLIS_ID FROM KEYWORDS WHERE DATAIDENT_ID = ? ORDER BY ID"), {dataIdent_id});
    while (rows.next()) {
        // Taken before the NULL test, so id also follows a row that points to no entry.
        id = readers::storedId(rows, QStringLiteral("ID"));
        const QVariant entryId = rows.value(QStringLiteral("KEYWORDLIS_ID"));
        if (entryId.isNull())
            continue;
        auto entry = std::make_shared<isoKeyword>();
        entry->Inicialitzar(m_globals);
        entry->Load(readers::storedId(entryId, u"KEYWORDLIS_ID"));
        // The type comes from the entry, not from the link row. A type such as 0 or 6 gets no
        // list, and the entry is left out while its KEYWORDS row stays stored.
        if (const KeywordCollectionPtr list = llistaDelTipus(entry->type_id))
            list->Add(entry);
    }
}

void MD_Keywords::Borrar(qint64 dataIdent_id)
{
    // Only the links go; the entries in KEYWORDLIST are shared with other records and stay.
    m_globals->conn->execute(QStringLiteral("DELETE FROM KEYWORDS WHERE DATAIDENT_ID = ?"), {dataIdent_id});
}

void MD_Keywords::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    // One block per keyword type and thesaurus, by type and then thesaurus; within a block the
    // keywords keep the order in which they were chosen.
    QMap<QPair<qint64, qint64>, QList<KeywordPtr>> blocks;
    for (const KeywordCollectionPtr &list :
        {keyword_discipline, keyword_place, keyword_stratum, keyword_temporal, keyword_theme}) {
        // The key uses the entry's own type, whichever list holds it. Entries keyed (5, 12), (2,
        // 30) and (5, 7) come out as the blocks (2, 30), (5, 7), (5, 12), since QMap sorts its
        // keys.
        for (const KeywordPtr &entry : list->items())
            blocks[{entry->type_id, entry->CITATION_ID}].append(entry);
    }
    const QString exportLanguage = m_globals->idiomaExportacio->definition;
    for (auto block = blocks.cbegin(); block != blocks.cend(); ++block) {
        platform::XmlElement property = xml::newElement(pare, tagName);
        platform::XmlElement keywords = xml::newElement(property, QStringLiteral("MD_Keywords"));
        // An entry with no text in the export language is written with another of its texts.
        for (const KeywordPtr &entry : block.value())
            xml::addCharacterString(keywords, QStringLiteral("keyword"),
                keywordForExport(exportLanguage, entry->keyword, entry->keyword_sp, entry->keyword_en));
        // MD_Keywords needs a keyword: a block whose keywords have no text at all is left out (the
        // document frees the elements never attached).
        if (keywords.firstChild(QStringLiteral("keyword")).isNull())
            continue;
        // A type that is not in the code list leaves out only the type element; the block is still
        // written.
        if (const CodeElementPtr type = m_globals->keywordTypeCode->getbyId(block.key().first))
            type->fillXMLElement(keywords, QStringLiteral("type"), QStringLiteral("MD_KeywordTypeCode"));
        xml::appendElement(property, keywords);
        xml::appendElement(pare, property);
    }
}

} // namespace kelmo
