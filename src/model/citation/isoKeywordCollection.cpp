/*
 * Keeps thesaurus entries in three structures that must change together: the entries, the ids they
 * were added with, and a hash from each id to its 0-based position. Add appends to all three;
 * Remove takes one entry out of each and renumbers those behind it. Gravar and fillXMLElement walk
 * the entries in list order. Inicialitzar must have supplied the globals object before a name
 * lookup or the export of a filled list, since both read their language from it.
 */
#include "isoKeywordCollection.h"

#include "core/xml.h"
#include "platform/RuntimeError.h"

namespace kelmo {

using platform::RuntimeError;

namespace {

constexpr long SubscriptOutOfRange = 9;
const QString kSource = QStringLiteral("Kelmo.isoKeywordCollection");

QString keyOf(qint64 id)
{
    return QString::number(id);
}

} // namespace

int isoKeywordCollection::positionOf(const QString &key) const
{
    bool ok = false;
    const qint64 id = key.toLongLong(&ok);
    // The key is the id's own decimal text: "012" or " 12" names no entry.
    if (!ok || keyOf(id) != key)
        return -1;
    return m_positions.value(id, -1);
}

// Rewrites the hash from this 0-based position to the end. With ids 12, 15 and 20, removing
// position 2 calls reindexFrom(1), which moves id 20 from 2 to 1.
void isoKeywordCollection::reindexFrom(int position)
{
    for (int i = position; i < m_keys.size(); ++i)
        m_positions.insert(m_keys[i], i);
}

void isoKeywordCollection::Add(const KeywordPtr &elem)
{
    // Runs before the duplicate check, so an entry that is then turned away has still received
    // this globals object.
    elem->Inicialitzar(m_globals);
    if (m_positions.contains(elem->id))
        return;
    m_positions.insert(elem->id, int(m_items.size()));
    m_keys.append(elem->id);
    m_items.append(elem);
}

void isoKeywordCollection::Remove(int Index)
{
    // Called for its range check alone: it throws before the three structures are touched.
    Item(Index);
    m_positions.remove(m_keys[Index - 1]);
    m_keys.removeAt(Index - 1);
    m_items.removeAt(Index - 1);
    reindexFrom(Index - 1);
}

void isoKeywordCollection::Remove(const QString &Index)
{
    Item(Index);
    // positionOf counts from 0, the overload called here from 1.
    Remove(positionOf(Index) + 1);
}

KeywordPtr isoKeywordCollection::Item(int Index) const
{
    if (Index < 1 || Index > m_items.size())
        throw RuntimeError(SubscriptOutOfRange, kSource, QStringLiteral("No keyword at position %1").arg(Index));
    return m_items[Index - 1];
}

KeywordPtr isoKeywordCollection::Item(const QString &Index) const
{
    const int position = positionOf(Index);
    if (position < 0)
        throw RuntimeError(
            platform::ErrorNumber::InvalidArgument, kSource, QStringLiteral("No keyword with the key '%1'").arg(Index));
    return m_items[position];
}

void isoKeywordCollection::RemoveAll()
{
    m_items.clear();
    m_keys.clear();
    m_positions.clear();
}

void isoKeywordCollection::Gravar(qint64 dataIdent_id)
{
    for (const KeywordPtr &entry : std::as_const(m_items)) {
        // Entries are shared, so another collection may have handed them a different globals
        // object since Add.
        entry->Inicialitzar(m_globals);
        entry->Gravar(dataIdent_id);
    }
}

KeywordPtr isoKeywordCollection::getByName(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    const isoCodeListElement &language = *m_globals->idiomaDelMetaset;
    for (const KeywordPtr &entry : m_items) {
        if (entry->getKeyword(language) == name)
            return entry;
    }
    return nullptr;
}

KeywordPtr isoKeywordCollection::getbyId(qint64 id) const
{
    // Searches by the id held at Add; a later change of the entry's own id is not seen here.
    const int position = m_positions.value(id, -1);
    return position < 0 ? nullptr : m_items[position];
}

void isoKeywordCollection::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (m_items.isEmpty())
        return;
    const QString exportLanguage = m_globals->idiomaExportacio->definition;
    platform::XmlElement property = xml::newElement(pare, tagName);
    platform::XmlElement keywords = xml::newElement(property, QStringLiteral("MD_Keywords"));
    bool oneType = true;
    for (const KeywordPtr &entry : m_items) {
        xml::addCharacterString(keywords, QStringLiteral("keyword"),
            keywordForExport(exportLanguage, entry->keyword, entry->keyword_sp, entry->keyword_en));
        oneType = oneType && entry->type_id == m_items.first()->type_id;
    }
    // The type follows the keywords. It is left out when the entries differ in type or the code
    // list does not know the shared id.
    if (const CodeElementPtr type = m_globals->keywordTypeCode->getbyId(m_items.first()->type_id); oneType && type)
        type->fillXMLElement(keywords, QStringLiteral("type"), QStringLiteral("MD_KeywordTypeCode"));
    xml::appendElement(property, keywords);
    xml::appendElement(pare, property);
}

} // namespace kelmo
