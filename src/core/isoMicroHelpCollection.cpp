/*
 * Reads the help texts into a list, with a hash from case-folded field key to position, and
 * answers lookups by field and language. init fills local containers and moves them into the
 * members after the last row, so getHelp sees the old set or the new one, never a mixture.
 */
#include "isoMicroHelpCollection.h"

#include "LanguageTexts.h"
#include "isoVariablesGlobals.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

namespace kelmo {

void isoMicroHelpCollection::init(const std::shared_ptr<isoVariablesGlobals> &var_globals)
{
    // The texts of the database read replace those of any database read before; a failure keeps them.
    QList<isoMicrohelp> entries;
    QHash<QString, qsizetype> byField;
    platform::Cursor rows = var_globals->conn->query(QStringLiteral("SELECT * FROM MICROHELP ORDER BY rowid"));
    while (rows.next()) {
        isoMicrohelp entry;
        entry.camp = isoVariablesGlobals::TreureNull(rows.value(QStringLiteral("CAMP"))).toString();
        entry.def = isoVariablesGlobals::TreureNull(rows.value(QStringLiteral("DEF"))).toString();
        entry.def_ca = isoVariablesGlobals::TreureNull(rows.value(QStringLiteral("DEF_CA"))).toString();
        entry.def_sp = isoVariablesGlobals::TreureNull(rows.value(QStringLiteral("DEF_SP"))).toString();
        const QString key = entry.camp.toCaseFolded();
        // "Title" and "TITLE" fold to the same key, so the second row throws.
        if (byField.contains(key))
            throw platform::RuntimeError(platform::ErrorNumber::DuplicateKey,
                QStringLiteral("Kelmo.isoMicroHelpCollection"),
                QStringLiteral("Two help texts for the field '%1'").arg(entry.camp));
        // The size before the append is the position the entry is about to take: 0 for the first.
        byField.insert(key, entries.size());
        entries.append(entry);
    }
    m_globals = var_globals;
    m_entries = std::move(entries);
    m_byField = std::move(byField);
}

QString isoMicroHelpCollection::getHelp(const QString &camp, const isoCodeListElement &language) const
{
    const auto it = m_byField.constFind(camp.toCaseFolded());
    // A known field whose text is empty does not come here; it answers the empty text.
    if (it == m_byField.constEnd() || !m_globals)
        return textosIdioma().Item(QStringLiteral("help.noajuda"));
    const isoMicrohelp &entry = m_entries[*it];
    const QString &code = language.definition;
    // Codes not matched here get English, whereas nameLanguageOf gives Catalan for unknown ones.
    if (code == QLatin1String("ca"))
        return entry.def_ca;
    if (code == QLatin1String("es") || code == QLatin1String("it"))
        return entry.def_sp;
    return entry.def;
}

} // namespace kelmo
