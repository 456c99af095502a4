/*
 * Keeps selected feature-list entries in order and finds them by position or by identifier.
 * Entries, keys and the position index are three views of the same list, so Add, removeAt and
 * RemoveAll change them together. Load and Gravar move a description's selection between the
 * FEATURES table and the list.
 */
#include "isoFeatureCollection.h"

#include "ContentSupport.h"
#include "core/Readers.h"
#include "core/RootGlobals.h"
#include "platform/RuntimeError.h"

namespace kelmo {

using platform::RuntimeError;

namespace {

const QString kSource = QStringLiteral("Kelmo.isoFeatureCollection");

RuntimeError outOfRange(int Index)
{
    return RuntimeError(9, kSource, QStringLiteral("No feature at position %1").arg(Index));
}

RuntimeError missingKey(const QString &key)
{
    return RuntimeError(
        platform::ErrorNumber::InvalidArgument, kSource, QStringLiteral("No feature with the key '%1'").arg(key));
}

} // namespace

// Answers the zero-based position, or -1 when the text is no number, is out of range for 64 bits
// or names no held entry.
qsizetype isoFeatureCollection::positionOf(const QString &key) const
{
    bool ok = false;
    const qint64 id = key.toLongLong(&ok);
    // The key is the id's own decimal text: "012" or " 12" names no entry.
    if (!ok || QString::number(id) != key)
        return -1;
    return m_positions.value(id, -1);
}

// The key is read from m_keys and not from the entry, whose public id may have changed since it
// was added. Entries behind the gap move up and are indexed again: removing position 0 from keys
// 10, 20, 30 leaves 20 at 0 and 30 at 1.
void isoFeatureCollection::removeAt(qsizetype position)
{
    m_positions.remove(m_keys[position]);
    m_keys.removeAt(position);
    m_items.removeAt(position);
    for (qsizetype i = position; i < m_keys.size(); ++i)
        m_positions.insert(m_keys[i], i);
}

void isoFeatureCollection::Add(const FeaturePtr &elem)
{
    elem->Inicialitzar(m_globals);
    if (m_positions.contains(elem->id))
        throw RuntimeError(platform::ErrorNumber::DuplicateKey, kSource,
            QStringLiteral("The key '%1' is already in the list").arg(elem->id));
    // The size before the append is the new zero-based position: the third entry is indexed as 2
    // and is answered by Item(3).
    m_positions.insert(elem->id, m_items.size());
    m_keys.append(elem->id);
    m_items.append(elem);
}

void isoFeatureCollection::Remove(int Index)
{
    if (Index < 1 || Index > m_items.size())
        throw outOfRange(Index);
    removeAt(Index - 1);
}

void isoFeatureCollection::Remove(const QString &Index)
{
    const qsizetype position = positionOf(Index);
    if (position < 0)
        throw missingKey(Index);
    removeAt(position);
}

void isoFeatureCollection::RemoveAll()
{
    m_items.clear();
    m_keys.clear();
    m_positions.clear();
}

FeaturePtr isoFeatureCollection::Item(int Index) const
{
    if (Index < 1 || Index > m_items.size())
        throw outOfRange(Index);
    return m_items[Index - 1];
}

FeaturePtr isoFeatureCollection::Item(const QString &Index) const
{
    const qsizetype position = positionOf(Index);
    if (position < 0)
        throw missingKey(Index);
    return m_items[position];
}

void isoFeatureCollection::Load(qint64 fetcatdesc_id)
{
    // The selection is read completely and the cursor ended before the entries are loaded, since
    // each of them runs a query of its own.
    QList<QPair<qint64, QString>> selection;
    {
        platform::Cursor rows = content::connectionOf(m_globals, "Kelmo.isoFeatureCollection")
                                    .query(QStringLiteral("SELECT FEATURESLI_ID, ATRIBUTS FROM FEATURES "
                                                          "WHERE FETCATDESC_ID = ? ORDER BY ID"),
                                        {fetcatdesc_id});
        while (rows.next())
            selection.append({readers::storedId(rows.value(0)), rows.value(1).toString()});
    }
    for (const auto &[featureListId, attribs] : std::as_const(selection)) {
        auto feature = std::make_shared<isoFeature>();
        feature->Inicialitzar(m_globals);
        feature->Load(featureListId);
        // The attribute text belongs to the selection and not to the list entry, so
        // isoFeature::Load leaves it to be set here. Add comes after the load because it takes the
        // loaded id as key.
        feature->attribs = attribs;
        Add(feature);
    }
}

void isoFeatureCollection::Gravar(qint64 fetcatdesc_id)
{
    for (const FeaturePtr &feature : std::as_const(m_items)) {
        // Handed over again because Inicialitzar of the collection does not pass a new globals
        // object on to entries already held.
        feature->Inicialitzar(m_globals);
        feature->Gravar(fetcatdesc_id);
    }
}

FeaturePtr isoFeatureCollection::getByName(const QString &name) const
{
    // Without this test an empty name would match the first entry that has no name in the metaset
    // language.
    if (name.isEmpty())
        return nullptr;
    const QString language = m_globals->idiomaDelMetaset->definition;
    for (const FeaturePtr &feature : m_items) {
        const QString &compared = language == QLatin1String("es") ? feature->name_sp
            : language == QLatin1String("en")                     ? feature->name_en
                                                                  : feature->name;
        if (compared == name)
            return feature;
    }
    return nullptr;
}

} // namespace kelmo
