/*
 * Reads and edits the thesaurus entries of KEYWORDLIST and links them to data identifications
 * through KEYWORDS. Gravar stores only a link to the entry's id, never its texts, so the entry
 * must already have a row, from Load or Alta. Alta, Modificar and Baixa change the shared entries
 * themselves, each in a transaction of its own. A database refusal passes through all three; after
 * any other error the first two log it and answer false, while Baixa throws.
 */
#include "isoKeyword.h"

#include "ModelSupport.h"
#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "core/RvLog.h"
#include "core/RvSqlBuilder.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

namespace kelmo {

using platform::RuntimeError;

namespace {

constexpr long ErrorBaixa = 513;

// An invalid QVariant is bound as NULL, so a text the user empties is stored as NULL and not as an
// empty string; Load reads it back as empty.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A write of the user's thesaurus that failed: a busy or read-only database passes on, for the
// window to tell in words; any other error is logged and answered as a failure (false). Only
// inside a catch block.
bool keywordWriteFailed(const QString &where, const std::exception &e)
{
    // Rethrows the exception being handled with its own type. With none being handled this would
    // end the program, hence the rule about the catch block.
    if (isDatabaseRefusal(e))
        throw;
    const auto *runtime = dynamic_cast<const RuntimeError *>(&e);
    logErrors().append(where, runtime ? runtime->source() : QStringLiteral("isoKeyword"),
        runtime ? QString::number(runtime->number()) : QString(),
        runtime ? runtime->description() : QString::fromLocal8Bit(e.what()), false);
    return false;
}

} // namespace

void isoKeyword::Load(qint64 keyword_id)
{
    platform::Cursor row = m_globals->conn->query(
        QStringLiteral("SELECT ID, KEYWORD, KEYWORD_EN, KEYWORD_SP, CITATION_ID, KEYTYPCD_ID FROM KEYWORDLIST "
                       "WHERE ID = ?"),
        {keyword_id});
    // A missing row changes nothing, so an object used before would still show its former entry.
    if (!row.next())
        return;
    id = readers::storedId(row, QStringLiteral("ID"));
    keyword = row.value(QStringLiteral("KEYWORD")).toString();
    keyword_en = row.value(QStringLiteral("KEYWORD_EN")).toString();
    keyword_sp = row.value(QStringLiteral("KEYWORD_SP")).toString();
    CITATION_ID = readers::storedId(row, QStringLiteral("CITATION_ID"));
    // A type that cannot be read becomes 0, for which MD_Keywords has no list.
    type_id = qint16(readers::storedInteger(row, QStringLiteral("KEYTYPCD_ID")).value_or(0));
}

void isoKeyword::Gravar(qint64 dataIdent_id)
{
    // Throws before the link is inserted when the entry is gone, unless the connection is marked
    // by SharedEntriesTakenAsGiven.
    model::requireSharedEntry(*m_globals->conn, QStringLiteral("KEYWORDLIST"), id,
        QStringLiteral("The thesaurus keyword '%1'").arg(keyword), QStringLiteral("isoKeyword"));
    RvSqlBuilder builder;
    builder.SetTable(QString::fromLatin1(LinkTable));
    builder.AddColumn(QStringLiteral("ID"), m_globals->SelectMax(QStringLiteral("ID"), QString::fromLatin1(LinkTable)));
    builder.AddColumn(QStringLiteral("DATAIDENT_ID"), dataIdent_id);
    builder.AddColumn(QStringLiteral("KEYWORDLIS_ID"), id);
    builder.execute(*m_globals->conn);
}

// Gives the text of that one language even when it is empty; keywordForExport is the one that
// falls back.
QString isoKeyword::getKeyword(const isoCodeListElement &idioma) const
{
    if (idioma.definition == QLatin1String("es"))
        return keyword_sp;
    if (idioma.definition == QLatin1String("en"))
        return keyword_en;
    return keyword;
}

bool isoKeyword::Alta(const isoCodeListElement &tipus)
{
    try {
        platform::Database &db = *m_globals->conn;
        platform::Transaction transaction(db);
        const qint64 newId = m_globals->SelectMax(QStringLiteral("ID"), QString::fromLatin1(Table));
        RvSqlBuilder builder;
        builder.SetTable(QString::fromLatin1(Table));
        builder.AddColumn(QStringLiteral("ID"), newId);
        // A new entry goes to the user's thesaurus whatever CITATION_ID the object held.
        builder.AddColumn(QStringLiteral("CITATION_ID"), UserThesaurus);
        builder.AddColumn(QStringLiteral("KEYTYPCD_ID"), tipus.id);
        builder.AddColumn(QStringLiteral("KEYWORD"), keyword);
        builder.AddColumn(QStringLiteral("KEYWORD_EN"), keyword_en);
        builder.AddColumn(QStringLiteral("KEYWORD_SP"), keyword_sp);
        builder.execute(db);
        // The members change only after the commit, so a failed Alta leaves id, thesaurus and type
        // as they were.
        transaction.commit();
        // The entry now stands for its row, so that it can be chosen for a metaset at once.
        id = newId;
        CITATION_ID = UserThesaurus;
        type_id = tipus.id;
        return true;
    } catch (const std::exception &e) {
        return keywordWriteFailed(QStringLiteral("isoKeyword.Alta()"), e);
    }
}

bool isoKeyword::Modificar()
{
    try {
        platform::Database &db = *m_globals->conn;
        platform::Transaction transaction(db);
        // Thesaurus and type are not among the columns set, so changes to those members are not
        // stored here.
        const int changed = db.execute(
            QStringLiteral("UPDATE KEYWORDLIST SET KEYWORD = ?, KEYWORD_SP = ?, KEYWORD_EN = ? WHERE ID = ?"),
            {textOrNull(keyword), textOrNull(keyword_sp), textOrNull(keyword_en), id});
        transaction.commit();
        // No row with this id also gives false, but with nothing logged, unlike an error.
        return changed > 0;
    } catch (const std::exception &e) {
        return keywordWriteFailed(QStringLiteral("isoKeyword.Modificar()"), e);
    }
}

bool isoKeyword::Baixa()
{
    try {
        platform::Database &db = *m_globals->conn;
        platform::Transaction transaction(db);
        bool deleted = false;
        // Counted in the same transaction as the delete. An entry with 2 links stays and the
        // answer is false; with none the answer is true, even if the row was already gone.
        if (usos() == 0) {
            db.execute(QStringLiteral("DELETE FROM KEYWORDLIST WHERE ID = ?"), {id});
            deleted = true;
        }
        transaction.commit();
        return deleted;
    } catch (const std::exception &e) {
        if (isDatabaseRefusal(e))
            throw;
        const auto *runtime = dynamic_cast<const RuntimeError *>(&e);
        // Other errors reach the caller under the single number ErrorBaixa, with the first error's
        // description kept in the text.
        throw RuntimeError(ErrorBaixa, QStringLiteral("BaixaKeywrods"),
            QStringLiteral(" Error donant de baixa un KEYWORD: ")
                + (runtime ? runtime->description() : QString::fromLocal8Bit(e.what())));
    }
}

qint64 isoKeyword::usos() const
{
    // Counts the stored links of every data identification; a keyword chosen in a record not yet
    // saved does not count.
    return m_globals->conn->scalar(QStringLiteral("SELECT COUNT(*) FROM KEYWORDS WHERE KEYWORDLIS_ID = ?"), {id})
        .toLongLong();
}

QString keywordForExport(const QString &exportLanguage, const QString &ca, const QString &sp, const QString &en)
{
    // The export language goes first and the other two follow as fallbacks. For "es" with ca
    // "Aigua", sp empty and en "Water" the order is sp, ca, en and the answer "Aigua"; any code
    // but "es" and "en" keeps ca, sp, en.
    const QString *order[3] = {&ca, &sp, &en};
    if (exportLanguage == QLatin1String("es"))
        order[0] = &sp, order[1] = &ca, order[2] = &en;
    else if (exportLanguage == QLatin1String("en"))
        order[0] = &en, order[1] = &ca, order[2] = &sp;
    for (const QString *text : order) {
        if (!text->isEmpty())
            return *text;
    }
    // Reached only when all three texts are empty.
    return {};
}

} // namespace kelmo
