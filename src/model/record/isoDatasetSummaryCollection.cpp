#include "isoDatasetSummaryCollection.h"

#include "core/Readers.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QHash>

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

// Titles in the interface language's order, without regard to case; ties keep the database's order.
const QString kByTitle = QStringLiteral(" ORDER BY CI_CITATION.TITLE COLLATE UNICODE_NOCASE");
const QString kByFileIdentifier = QStringLiteral(" ORDER BY MD_METADATA.FILEIDENTIFIER");

// The user's text as a LIKE pattern that finds it anywhere, its own % and _ taken literally.
QString containing(const QString &text)
{
    return QLatin1Char('%') + Database::escapeLike(text) + QLatin1Char('%');
}

QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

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
    // The few scope codes are held once, shared by the summaries that carry them.
    QHash<qint64, QString> scopes;
    platform::Cursor rows = db.query(sql, params);
    while (rows.next()) {
        isoDatasetSummary &summary = m_items.emplaceBack();
        summary.fileIdentifier = readers::storedId(rows.value(0));
        const QVariant scope = rows.value(1);
        if (scope.typeId() == QMetaType::LongLong) {
            auto known = scopes.constFind(scope.toLongLong());
            if (known == scopes.constEnd())
                known = scopes.insert(scope.toLongLong(), scope.toString());
            summary.scopeCode = *known;
        } else {
            summary.scopeCode = textOf(scope);
        }
        summary.title = textOf(rows.value(2));
        summary.data = textOf(rows.value(3));
    }
    m_byTitle = byTitle;
}

void isoDatasetSummaryCollection::Load(Database &conn)
{
    // One row per metaset: the list takes its size at once rather than growing row by row.
    const qsizetype metasets = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toLongLong();
    loadRows(conn, kEveryMetaset + kByTitle, {}, true, metasets);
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
    loadRows(*connection(), kEveryMetaset + QStringLiteral("WHERE MD_METADATA.RESPARTY_ID = ?") + kByTitle,
        {resparty_id}, true);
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
