#include "isoDatasetSummaryCollection.h"

#include "core/LanguageTexts.h"
#include "core/Readers.h"
#include "md_metadata.h"
#include "model/citation/ModelSupport.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include "platform/NameOrder.h"

#include <QCollator>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <numeric>
#include <vector>

namespace kelmo {

using platform::Database;
using platform::RuntimeError;

namespace {

constexpr long SubscriptOutOfRange = 9;
const QString kSource = QStringLiteral("Kelmo.isoDatasetSummaryCollection");

// The four columns of a summary, one row per metaset: a metaset with several identifications is
// listed under its first one (the lowest identifier). The joins are outer so that a metaset whose
// identification or citation is missing is still listed, with an empty title.
const QString kEveryMetaset = QStringLiteral(
    "SELECT MD_METADATA.FILEIDENTIFIER, MD_METADATA.SCOPECD_ID, CI_CITATION.TITLE, MD_METADATA.DATESTAMP "
    "FROM MD_METADATA "
    "LEFT JOIN MD_DATAIDENTIFICATION ON MD_DATAIDENTIFICATION.ID = (SELECT MIN(FIRST.ID) "
    "FROM MD_DATAIDENTIFICATION AS FIRST WHERE FIRST.METADATA_FILEIDENTIFIER = MD_METADATA.FILEIDENTIFIER) "
    "LEFT JOIN CI_CITATION ON CI_CITATION.ID = MD_DATAIDENTIFICATION.CITATION_ID ");

const QString kByFileIdentifier = QStringLiteral(" ORDER BY MD_METADATA.FILEIDENTIFIER");

// The user's text as a LIKE pattern that finds it anywhere, its own % and _ taken literally.
QString containing(const QString &text)
{
    return QLatin1Char('%') + Database::escapeLike(text) + QLatin1Char('%');
}

// The dates of many metasets are few: each is held once, shared by the summaries that carry it.
constexpr qsizetype kSharedDates = 1 << 16;

} // namespace

QHash<int, QString> isoDatasetSummaryCollection::levelTexts(const isoVariablesGlobals &globals)
{
    QHash<int, QString> texts;
    const isoCodeListElement language = interfaceLanguageElement();
    if (const CodeListPtr &levels = globals.scopeCode) {
        for (const CodeElementPtr &level : levels->items())
            texts.insert(level->id, level->getName(language));
    }
    texts.insert(md_metadata::DatasetLevel, uiText("conjuntDeDades"));
    texts.insert(md_metadata::SeriesLevel, uiText("listView.serie"));
    return texts;
}

void isoDatasetSummaryCollection::Add(const isoDatasetSummary &elem)
{
    m_items.append(elem);
    m_eachMetasetOnce = false;
    m_byTitle = false;
}

void isoDatasetSummaryCollection::Remove(int Index)
{
    Item(Index);
    m_items.removeAt(Index - 1);
}

void isoDatasetSummaryCollection::RemoveAll()
{
    m_items.clear();
    m_eachMetasetOnce = true;
    m_byTitle = false;
}

const isoDatasetSummary &isoDatasetSummaryCollection::Item(int Index) const
{
    if (Index < 1 || Index > m_items.size())
        throw RuntimeError(SubscriptOutOfRange, kSource, QStringLiteral("No metaset at position %1").arg(Index));
    return m_items[Index - 1];
}

std::shared_ptr<Database> isoDatasetSummaryCollection::connection() const
{
    const GlobalsPtr globals = m_globals.lock();
    if (!globals || !globals->conn)
        throw RuntimeError(platform::ErrorNumber::DatabaseFailure, kSource,
            QStringLiteral("No database connection: the list was not initialised or its globals object is gone"));
    return globals->conn;
}

void isoDatasetSummaryCollection::loadRows(
    Database &db, const QString &sql, const QVariantList &params, bool byTitle, qsizetype expected)
{
    RemoveAll();
    m_items.squeeze();
    m_items.reserve(expected);
    {
        // The few scope codes are held once, shared by the summaries that carry them.
        QHash<qint64, QString> scopes;
        QSet<QString> dates;
        platform::Cursor rows = db.query(sql, params);
        while (rows.next()) {
            isoDatasetSummary &summary = m_items.emplaceBack();
            summary.fileIdentifier = readers::storedId(rows, 0);
            if (rows.kind(1) == platform::Cursor::Kind::Integer) {
                const qint64 scope = rows.integer(1);
                auto known = scopes.constFind(scope);
                if (known == scopes.constEnd())
                    known = scopes.insert(scope, QString::number(scope));
                summary.scopeCode = *known;
            } else {
                summary.scopeCode = model::textOf(rows, 1);
            }
            summary.title = model::textOf(rows, 2);
            summary.data = model::textOf(rows, 3);
            if (summary.data.isEmpty())
                continue;
            const auto date = dates.constFind(summary.data);
            if (date != dates.constEnd())
                summary.data = *date;
            else if (dates.size() < kSharedDates)
                dates.insert(summary.data);
        }
    }
    if (byTitle)
        sortByTitle();
    m_byTitle = byTitle;
}

void isoDatasetSummaryCollection::sortByTitle()
{
    // Titles in the interface language's order, without regard to case (platform::compareNames);
    // ties keep the order of reading, and metasets without a title come first. Each title gets its
    // collation key once, for as long as the sort lasts, rather than at each of the comparisons.
    const QList<isoDatasetSummary> &items = m_items;
    const std::size_t count = std::size_t(items.size());
    std::vector<int> order;
    order.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (items[qsizetype(i)].title.isNull())
            order.push_back(int(i));
    }
    const std::size_t untitled = order.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!items[qsizetype(i)].title.isNull())
            order.push_back(int(i));
    }
    {
        const QCollator &collator = platform::nameCollator();
        std::vector<QCollatorSortKey> keys;
        keys.reserve(count);
        for (const isoDatasetSummary &summary : items)
            keys.push_back(collator.sortKey(summary.title));
        std::stable_sort(order.begin() + std::ptrdiff_t(untitled), order.end(), [&](int a, int b) {
            const int byKey = keys[std::size_t(a)].compare(keys[std::size_t(b)]);
            return byKey != 0 ? byKey < 0
                              : items[a].title.compare(items[b].title, Qt::CaseInsensitive) < 0;
        });
    }
    // The summaries are moved into their places along the cycles of the order, without a second
    // list of them.
    std::vector<bool> placed(count);
    for (std::size_t start = 0; start < count; ++start) {
        if (placed[start])
            continue;
        isoDatasetSummary held = std::move(m_items[qsizetype(start)]);
        std::size_t at = start;
        while (true) {
            placed[at] = true;
            const std::size_t from = std::size_t(order[at]);
            if (from == start) {
                m_items[qsizetype(at)] = std::move(held);
                break;
            }
            m_items[qsizetype(at)] = std::move(m_items[qsizetype(from)]);
            at = from;
        }
    }
}

void isoDatasetSummaryCollection::Load(Database &conn)
{
    // One row per metaset: the list takes its size at once rather than growing row by row.
    const qsizetype metasets = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toLongLong();
    loadRows(conn, kEveryMetaset, {}, true, metasets);
}

void isoDatasetSummaryCollection::LoadFiltreKeyword(const QString &keywordString)
{
    // From the few thesaurus entries that match to the identifications that chose them, rather than
    // through every keyword row of the database.
    const QString pattern = containing(keywordString);
    loadRows(*connection(),
        kEveryMetaset
            + QStringLiteral("WHERE MD_METADATA.FILEIDENTIFIER IN (SELECT MATCHED.METADATA_FILEIDENTIFIER "
                             "FROM MD_DATAIDENTIFICATION AS MATCHED WHERE MATCHED.ID IN "
                             "(SELECT KEYWORDS.DATAIDENT_ID FROM KEYWORDS "
                             "WHERE KEYWORDS.KEYWORDLIS_ID IN (SELECT KEYWORDLIST.ID FROM KEYWORDLIST "
                             "WHERE KEYWORDLIST.KEYWORD LIKE ? ESCAPE '\\' "
                             "OR KEYWORDLIST.KEYWORD_SP LIKE ? ESCAPE '\\' "
                             "OR KEYWORDLIST.KEYWORD_EN LIKE ? ESCAPE '\\')))")
            + kByFileIdentifier,
        {pattern, pattern, pattern}, false);
}

void isoDatasetSummaryCollection::LoadFiltreResponsibleParty(qint64 resparty_id)
{
    loadRows(*connection(), kEveryMetaset + QStringLiteral("WHERE MD_METADATA.RESPARTY_ID = ?"), {resparty_id}, true);
}

void isoDatasetSummaryCollection::LoadFiltreTitolFull(const QString &titolString)
{
    loadRows(*connection(),
        kEveryMetaset
            + QStringLiteral("WHERE MD_METADATA.FILEIDENTIFIER IN (SELECT MD_FULL.METADATA_FILEIDENTIFIER FROM MD_FULL "
                             "WHERE MD_FULL.TITOL LIKE ? ESCAPE '\\')")
            + kByFileIdentifier,
        {containing(titolString)}, false);
}

} // namespace kelmo
