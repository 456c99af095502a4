/*
 * Holds one text per metadata language in memory and moves those texts to and from rows of
 * TEXTIDIOMES, keyed by owner table, column and row identifier. Inicialitzar must run first: it
 * stores the globals object, which supplies the database connection and the languages, and makes
 * the empty texts that loading fills. One language's text lives in the owner's own column, so
 * saving leaves it out of the rows and the owner must store it. Loading also adds the languages it
 * meets to the globals' list of languages in use, which other texts of the same context share.
 */
#include "isoVersioIdiomatica.h"

#include "RvLog.h"
#include "RvSqlBuilder.h"
#include "isoVariablesGlobals.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace kelmo {

using platform::Database;
using platform::RuntimeError;
namespace ErrorNumber = platform::ErrorNumber;

namespace {

constexpr long isoVersioIdiomaticaSubscriptOutOfRange = 9;
const QString kSource = QStringLiteral("Kelmo.isoVersioIdiomatica");

// The lookup of held texts, the choice of the text left out of a save and the search for rows
// already read all compare codes here, so they agree that 'cat' and 'CAT' are one language.
bool sameCode(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

} // namespace

qsizetype isoStringKeyedCollection::find(const QString &key) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (sameCode(m_items[i].first, key))
            return i;
    }
    return -1;
}

void isoStringKeyedCollection::Add(const StringPtr &elem, const QString &key)
{
    // Keys differing only in case count as duplicates. Were both held, find would stop at the
    // first and the second could be reached by position only.
    if (find(key) >= 0)
        throw RuntimeError(ErrorNumber::DuplicateKey, QStringLiteral("Kelmo.isoStringKeyedCollection"),
            QStringLiteral("The key '%1' is already in the list").arg(key));
    m_items.append({key, elem});
}

StringPtr isoStringKeyedCollection::Item(int Index) const
{
    // Positions start at 1, so Item(1) reads m_items[0], and both 0 and Count() + 1 throw.
    if (Index < 1 || Index > m_items.size())
        throw RuntimeError(isoVersioIdiomaticaSubscriptOutOfRange, QStringLiteral("Kelmo.isoStringKeyedCollection"),
            QStringLiteral("No text at position %1").arg(Index));
    return m_items[Index - 1].second;
}

StringPtr isoStringKeyedCollection::Item(const QString &key) const
{
    const qsizetype found = find(key);
    if (found < 0)
        throw RuntimeError(ErrorNumber::InvalidArgument, QStringLiteral("Kelmo.isoStringKeyedCollection"),
            QStringLiteral("No text in the language '%1'").arg(key));
    return m_items[found].second;
}

bool isoStringKeyedCollection::Exists(const QString &key) const
{
    return find(key) >= 0;
}

QString isoStringKeyedCollection::Key(int Index) const
{
    // Called only for its range check, which throws before the list is read at Index - 1.
    Item(Index);
    return m_items[Index - 1].first;
}

void isoStringKeyedCollection::RemoveAll()
{
    m_items.clear();
}

// A repeated call changes the globals object but keeps the texts, so a filled or cloned text can
// be handed to another context without losing its content.
void isoVersioIdiomatica::Inicialitzar(std::shared_ptr<isoVariablesGlobals> var_globals)
{
    globals = std::move(var_globals);
    if (campIdiomatic.Count() > 0 || !globals)
        return;
    // Each text takes its language's position, counted from 1, as id and its definition as key.
    // List order matters later: heldCode, takeStoredTexts and getTXTforXML fall back on the first
    // suitable entry.
    const isoCodeList &languages = *globals->languageCode;
    campIdiomatic.reserve(languages.Count());
    for (int i = 1; i <= languages.Count(); ++i) {
        auto text = std::make_shared<isoString>();
        text->id = i;
        campIdiomatic.Add(text, languages.Item(i)->definition);
    }
}

Database &isoVersioIdiomatica::connection() const
{
    if (!globals || !globals->conn)
        throw RuntimeError(ErrorNumber::DatabaseFailure, kSource,
            QStringLiteral("No database connection: the multilingual text was not initialised"));
    return *globals->conn;
}

// Returns the code list's own element, not a copy, or null when the code is not a metadata
// language; callers rely on the null to tell the two cases apart.
CodeElementPtr isoVersioIdiomatica::getElementIdioma(const QString &codi) const
{
    for (const CodeElementPtr &language : globals->languageCode->items()) {
        if (language->definition == codi)
            return language;
    }
    return nullptr;
}

bool isoVersioIdiomatica::esIdiomaUtilitzat(const QString &codi) const
{
    for (const CodeElementPtr &language : globals->idiomesUtilitzats->items()) {
        if (language->definition == codi)
            return true;
    }
    return false;
}

// Only languages with a row are touched: the others keep the string they held. If a language has
// several rows, the one stored last wins, because each overwrites the one before.
void isoVersioIdiomatica::LoadTXTIdiomes(const QString &table, qint64 tablePK, const QString &column)
{
    // Rows of one field have no identifier: they come in the order they were stored.
    platform::Cursor rows = connection().query(
        QStringLiteral("SELECT \"LANGUAGE\" AS IDIOMA, TXT FROM TEXTIDIOMES WHERE TAULA = ? AND COLUMNA = ? "
                       "AND TAULA_PK = ? ORDER BY rowid"),
        {table, column, tablePK});
    while (rows.next())
        takeStoredText(table, tablePK, column, rows.value(QStringLiteral("IDIOMA")).toString(),
            rows.value(QStringLiteral("TXT")).toString());
}

void isoVersioIdiomatica::takeStoredText(
    const QString &table, qint64 tablePK, const QString &column, const QString &codi, const QString &txt)
{
    const CodeElementPtr language = getElementIdioma(codi);
    // Both tests are needed: after Inicialitzar has swapped the globals object, its code list may
    // name a language for which no text was made here.
    if (language && campIdiomatic.Exists(language->definition)) {
        campIdiomatic.Item(language->definition)->str = txt;
        // The list of languages in use is shared by the texts of this context, so another text may
        // already have added this one.
        if (!esIdiomaUtilitzat(codi))
            globals->idiomesUtilitzats->Add(language);
        return;
    }
    // A language taken off the metadata languages must not make its owner unopenable; its
    // text stays stored and comes back when the language is a metadata language again.
    m_otherLanguages.removeIf([&](const auto &kept) { return kept.first == codi; });
    m_otherLanguages.append({codi, txt});
    logErrors().append(QStringLiteral("isoVersioIdiomatica.LoadTXTIdiomes()"), kSource,
        QString::number(ErrorNumber::InvalidArgument),
        QStringLiteral("The text of %1.%2 %3 in the language '%4' was skipped: '%4' is not a metadata "
                       "language")
            .arg(table, column)
            .arg(tablePK)
            .arg(codi),
        false);
}

void isoVersioIdiomatica::noteLanguagesInUse() const
{
    if (!globals || !globals->idiomesUtilitzats)
        return;
    for (int i = 1; i <= campIdiomatic.Count(); ++i) {
        const QString codi = campIdiomatic.Key(i);
        if (campIdiomatic.Item(i)->str.isEmpty() || esIdiomaUtilitzat(codi))
            continue;
        // The code may be missing from the current code list if the globals object was replaced
        // after the texts were made; such a language is passed over.
        if (const CodeElementPtr language = getElementIdioma(codi))
            globals->idiomesUtilitzats->Add(language);
    }
}

void isoVersioIdiomatica::GravarTXTIdiomes(const QString &table, qint64 tablePK, const QString &column)
{
    // The metaset language is read at the moment of saving, so the text left out is that of the
    // language current now, and the owner must store that same text, as getTXT gives it.
    writeRows(table, tablePK, column,
        globals && globals->idiomaDelMetaset ? globals->idiomaDelMetaset->definition : QString());
}

void isoVersioIdiomatica::GravarTXTIdiomes(
    const QString &table, qint64 tablePK, const QString &column, const QString &columnLanguage)
{
    // The code goes through heldCode, as it does in takeStoredTexts and columnText, so that
    // loading, saving and the owner's column agree on which language the column holds.
    writeRows(table, tablePK, column, heldCode(columnLanguage));
}

void isoVersioIdiomatica::writeRows(
    const QString &table, qint64 tablePK, const QString &column, const QString &storedInColumn)
{
    Database &db = connection();
    // An owner above the largest owner with texts of the column has none to delete. Every text
    // row of a save is written here, so that nothing raises either largest below unseen.
    // An owner whose identifier lies above every one that its table's rows, links and texts held
    // when the transaction looked that identifier up was made since: its texts are only those
    // written here, whose largest owner is followed from nothing. For any other owner, the largest
    // owner among the column's stored texts is read once per write transaction and followed.
    QString note;
    // This is the exact length of the longer note: the literal's terminating byte pays for one of
    // its three spaces and the added 1 for another.
    note.reserve(qsizetype(sizeof "TEXTIDIOMES written") + table.size() + 1 + column.size());
    note.append(QLatin1String(Table)).append(QLatin1Char(' ')).append(table).append(QLatin1Char(' ')).append(column);
    // There is one note for each table and column. Without a note the pointer is null,
    // withoutTexts stays false and the delete runs.
    std::optional<qint64> *largestStored = db.transactionNote(note);
    note.append(QLatin1String(" written"));
    // largestStored is still used after this second call, which relies on transactionNote leaving
    // earlier entries in place.
    std::optional<qint64> *largestWritten = db.transactionNote(note);
    std::optional<qint64> heldWhenLookedUp;
    // If the largest identifier was 100 at the look-up, owner 101 counts as made since and owner
    // 100 does not. When the look-up found none, every owner does.
    const bool madeSince = db.largestWhenLookedUp(table, QStringLiteral("ID"), heldWhenLookedUp)
        && (!heldWhenLookedUp || tablePK > *heldWhenLookedUp);
    bool withoutTexts = false;
    if (madeSince) {
        // The first new owner, say 101, finds the note empty and skips the delete. Saving 101
        // again finds 101 noted, and since 101 is not above it, the rows just written are deleted
        // first.
        withoutTexts = largestWritten && (!largestWritten->has_value() || tablePK > **largestWritten);
    } else {
        if (largestStored && !largestStored->has_value()) {
            const QVariant stored
                = db.scalar(QStringLiteral("SELECT MAX(TAULA_PK) FROM TEXTIDIOMES WHERE TAULA = ? AND COLUMNA = ?"),
                    {table, column});
            *largestStored = stored.isNull() ? std::numeric_limits<qint64>::min() : stored.toLongLong();
        }
        // With 40 as the largest stored owner, 41 has nothing to delete while 40 and below may
        // have. A gap below 40 only costs a delete that finds no row.
        withoutTexts = largestStored && tablePK > **largestStored;
    }
    if (!withoutTexts)
        Borrar(table, tablePK, column);
    // Raised even if no row is inserted below, which at worst causes a needless delete later;
    // leaving it too low would leave old rows beside the new ones.
    if (largestWritten && (!largestWritten->has_value() || tablePK > **largestWritten))
        *largestWritten = tablePK;
    // An unread note stays empty here, since the query that fills it later will count the rows
    // written now.
    if (largestStored && largestStored->has_value() && tablePK > **largestStored)
        **largestStored = tablePK;
    static const QString textTable = QString::fromLatin1(Table);
    RvSqlBuilder builder;
    const auto insert = [&](const QString &codi, const QString &txt) {
        builder.reset();
        builder.SetTable(textTable);
        builder.AddColumn(QStringLiteral("TAULA"), table);
        builder.AddColumn(QStringLiteral("COLUMNA"), column);
        builder.AddColumn(QStringLiteral("TAULA_PK"), tablePK);
        builder.AddColumn(QStringLiteral("\"LANGUAGE\""), codi);
        builder.AddColumn(QStringLiteral("TXT"), txt);
        builder.execute(db);
    };
    for (int i = 1; i <= campIdiomatic.Count(); ++i) {
        const QString codi = campIdiomatic.Key(i);
        // The reference stays valid after the returned pointer is gone because the list still owns
        // the string.
        const QString &txt = campIdiomatic.Item(i)->str;
        if (!txt.isEmpty() && !sameCode(codi, storedInColumn))
            insert(codi, txt);
    }
    // The delete removed these languages' rows too, so they are written back here. A code that has
    // a text in campIdiomatic is left out, which avoids a second row for that language.
    for (const auto &[codi, txt] : std::as_const(m_otherLanguages)) {
        if (!txt.isEmpty() && !campIdiomatic.Exists(codi) && !sameCode(codi, storedInColumn))
            insert(codi, txt);
    }
}

QString isoVersioIdiomatica::heldCode(const QString &codi) const
{
    // With languages cat, spa and eng, 'spa' is returned as it is and 'fra' becomes 'cat'. An
    // empty list returns the code unchanged because Key(1) would throw.
    if (campIdiomatic.Exists(codi) || campIdiomatic.Count() == 0)
        return codi;
    return campIdiomatic.Key(1);
}

void isoVersioIdiomatica::LoadTXTIdiomes(const QString &table, qint64 tablePK, const QString &column,
    const QString &columnText, const QString &columnLanguage)
{
    // All rows are gathered before any is taken, since placing the column's text depends on
    // knowing every language that has a row.
    QList<QPair<QString, QString>> rows;
    platform::Cursor stored = connection().query(
        QStringLiteral("SELECT \"LANGUAGE\" AS IDIOMA, TXT FROM TEXTIDIOMES WHERE TAULA = ? AND COLUMNA = ? "
                       "AND TAULA_PK = ? ORDER BY rowid"),
        {table, column, tablePK});
    while (stored.next())
        rows.append({stored.value(QStringLiteral("IDIOMA")).toString(), stored.value(QStringLiteral("TXT")).toString()});
    takeStoredTexts(table, tablePK, column, columnText, columnLanguage, rows);
}

// Suppose the languages are cat, spa and eng and the column's is cat. With a row for eng only, the
// column's text becomes cat's. With rows for cat and eng, cat keeps its row's text and the
// column's goes to spa. With rows for all three, it is logged and dropped.
void isoVersioIdiomatica::takeStoredTexts(const QString &table, qint64 tablePK, const QString &column,
    const QString &columnText, const QString &columnLanguage, const QList<QPair<QString, QString>> &rows)
{
    const QString code = heldCode(columnLanguage);
    for (const auto &[codi, txt] : rows)
        takeStoredText(table, tablePK, column, codi, txt);
    // A row counts as read even when its text is empty, so its language is not offered to the
    // column's text.
    const auto wasRead = [&](const QString &codi) {
        return std::any_of(rows.cbegin(), rows.cend(), [&](const auto &row) { return sameCode(row.first, codi); });
    };
    QString target = code;
    if (wasRead(code)) {
        target.clear();
        for (int i = 1; i <= campIdiomatic.Count() && target.isEmpty(); ++i) {
            if (!wasRead(campIdiomatic.Key(i)))
                target = campIdiomatic.Key(i);
        }
        // Nothing needs a place then, so no language is overwritten or marked as in use and
        // nothing is logged.
        if (columnText.isEmpty())
            return;
        if (target.isEmpty()) {
            logErrors().append(QStringLiteral("isoVersioIdiomatica.LoadTXTIdiomes()"), kSource,
                QString::number(ErrorNumber::InvalidArgument),
                QStringLiteral("The text in the column of %1.%2 %3 was skipped: every metadata language has a text "
                               "of its own")
                    .arg(table, column)
                    .arg(tablePK),
                false);
            return;
        }
    }
    // Only a text without any languages gets here with a code it does not hold, since heldCode and
    // the search above otherwise yield an existing key.
    if (!campIdiomatic.Exists(target))
        return;
    campIdiomatic.Item(target)->str = columnText;
    if (const CodeElementPtr language = getElementIdioma(target); language && !columnText.isEmpty()) {
        if (!esIdiomaUtilitzat(language->definition))
            globals->idiomesUtilitzats->Add(language);
    }
}

QString isoVersioIdiomatica::columnText(const QString &columnLanguage) const
{
    const QString code = heldCode(columnLanguage);
    return campIdiomatic.Exists(code) ? campIdiomatic.Item(code)->str : QString();
}

// The metaset language must be chosen beforehand, as its element is dereferenced directly; a
// language with no text here makes Item throw.
QString isoVersioIdiomatica::getTXT() const
{
    if (!globals)
        throw RuntimeError(ErrorNumber::InvalidArgument, kSource,
            QStringLiteral("The multilingual text was not initialised: it has no metaset language"));
    return campIdiomatic.Item(globals->idiomaDelMetaset->definition)->str;
}

// Naming a language works even without a globals object. Neither path marks the language as in
// use; noteLanguagesInUse does that.
void isoVersioIdiomatica::setTXT(const QString &value, const QString &codiIdioma)
{
    if (!codiIdioma.isEmpty()) {
        campIdiomatic.Item(codiIdioma)->str = value;
        return;
    }
    if (!globals)
        throw RuntimeError(ErrorNumber::InvalidArgument, kSource,
            QStringLiteral("The multilingual text was not initialised: it has no metaset language"));
    campIdiomatic.Item(globals->idiomaDelMetaset->definition)->str = value;
}

QString isoVersioIdiomatica::getTXTforXML() const
{
    if (!globals)
        throw RuntimeError(ErrorNumber::InvalidArgument, kSource,
            QStringLiteral("The multilingual text was not initialised: it has no export language"));
    // The fallback covers empty texts only: an export language that has no entry here throws, even
    // if other languages have text.
    const QString &exportText = campIdiomatic.Item(globals->idiomaExportacio->definition)->str;
    if (!exportText.isEmpty())
        return exportText;
    const QString &metasetText = campIdiomatic.Item(globals->idiomaDelMetaset->definition)->str;
    if (!metasetText.isEmpty())
        return metasetText;
    for (int i = 1; i <= campIdiomatic.Count(); ++i) {
        if (!campIdiomatic.Item(i)->str.isEmpty())
            return campIdiomatic.Item(i)->str;
    }
    return {};
}

// Texts kept aside for languages that are not metadata languages do not count.
bool isoVersioIdiomatica::anyText() const
{
    for (int i = 1; i <= campIdiomatic.Count(); ++i) {
        if (!campIdiomatic.Item(i)->str.isEmpty())
            return true;
    }
    return false;
}

// Removes the rows of every language, including those kept aside at loading, so a save that calls
// it must write those back.
void isoVersioIdiomatica::Borrar(const QString &taula, qint64 taulaID, const QString &columna)
{
    connection().execute(QStringLiteral("DELETE FROM TEXTIDIOMES WHERE TAULA = ? AND COLUMNA = ? AND TAULA_PK = ?"),
        {taula, columna, taulaID});
}

VersioIdiomaticaPtr isoVersioIdiomatica::Clone() const
{
    auto copy = std::make_shared<isoVersioIdiomatica>();
    copy->globals = globals;
    // Each string is cloned, since sharing the pointers would let an edit of the copy change this
    // text too.
    for (int i = 1; i <= campIdiomatic.Count(); ++i)
        copy->campIdiomatic.Add(campIdiomatic.Item(i)->Clone(), campIdiomatic.Key(i));
    // Without these, saving the copy over the same owner would lose the stored texts of languages
    // that are not metadata languages.
    copy->m_otherLanguages = m_otherLanguages;
    return copy;
}

} // namespace kelmo
