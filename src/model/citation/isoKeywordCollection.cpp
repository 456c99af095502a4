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
    for (int i = 0; i < m_items.size(); ++i) {
        if (keyOf(m_items[i]->id) == key)
            return i;
    }
    return -1;
}

void isoKeywordCollection::Add(const KeywordPtr &elem)
{
    elem->Inicialitzar(m_globals);
    if (positionOf(keyOf(elem->id)) >= 0)
        return;
    m_items.append(elem);
}

void isoKeywordCollection::Remove(int Index)
{
    Item(Index);
    m_items.removeAt(Index - 1);
}

void isoKeywordCollection::Remove(const QString &Index)
{
    Item(Index);
    m_items.removeAt(positionOf(Index));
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
}

void isoKeywordCollection::Gravar(qint64 dataIdent_id)
{
    for (const KeywordPtr &entry : std::as_const(m_items)) {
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
    const int position = positionOf(keyOf(id));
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
    if (const CodeElementPtr type = m_globals->keywordTypeCode->getbyId(m_items.first()->type_id); oneType && type)
        type->fillXMLElement(keywords, QStringLiteral("type"), QStringLiteral("MD_KeywordTypeCode"));
    xml::appendElement(property, keywords);
    xml::appendElement(pare, property);
}

} // namespace kelmo
