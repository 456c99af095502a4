/*
 * Holds the parties that a record refers to and links them to it through rows of ROLEREL. Gravar
 * writes one link per stored party, and Load follows the links back, reading each party from the
 * directory and its role from CI_ROLECODE. The parties' own data are not written here.
 */
#include "CI_ResponsiblePartyCollection.h"

#include "ModelSupport.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"

#include <limits>

namespace kelmo {

using platform::Database;
using platform::RuntimeError;

namespace {

const QString kCIResponsiblePartyCollectionSource = QStringLiteral("Kelmo.CI_ResponsiblePartyCollection");

} // namespace

// Opens no transaction, so links already inserted stay if a later party fails, unless the caller's
// transaction undoes them. Each link gets the rolecode_id passed in, not the party's own role.
void CI_ResponsiblePartyCollection::Gravar(const QString &nomCamp, qint64 nomCamp_id, qint64 rolecode_id)
{
    Database &db = model::connectionOf(m_globals, kCIResponsiblePartyCollectionSource);
    RvSqlBuilder builder;
    for (const ResponsiblePartyPtr &party : std::as_const(m_items)) {
        // A party with id 0 has no directory row to link to.
        if (party->id == 0)
            continue;
        model::requireSharedEntry(db, QStringLiteral("CI_RESPONSIBLEPARTY"), party->id,
            QStringLiteral("The contact '%1'").arg(party->getDescription()), kCIResponsiblePartyCollectionSource);
        // The builder is shared by all the passes; without the reset it would carry over the
        // previous party's columns.
        builder.reset();
        builder.SetTable(QStringLiteral("ROLEREL"));
        builder.AddColumn(nomCamp, nomCamp_id);
        builder.AddColumn(QStringLiteral("RESPARTY_ID"), party->id);
        builder.AddColumn(QStringLiteral("ROLECODE_ID"), rolecode_id);
        builder.execute(db);
    }
}

// Puts the chosen party in place of the first one and drops its other occurrences. With
// identifiers 5, 8, 3 and 3 chosen, 5 is replaced, 8 stays and the old 3 is skipped, leaving 3, 8.
bool CI_ResponsiblePartyCollection::chooseFirst(const ResponsiblePartyPtr &chosen)
{
    // Parties not yet stored all have id 0, so they count as the same only when they are the same
    // object.
    const auto sameEntry = [&chosen](const ResponsiblePartyPtr &party) {
        return party == chosen || (party->id != 0 && party->id == chosen->id);
    };
    // The null test stands first because sameEntry reads chosen->id.
    if (!chosen || (!m_items.isEmpty() && sameEntry(m_items.first())))
        return false;
    const QList<ResponsiblePartyPtr> others = m_items.mid(1);
    m_items.clear();
    m_items.append(chosen);
    for (const ResponsiblePartyPtr &party : others) {
        if (!sameEntry(party))
            m_items.append(party);
    }
    return true;
}

// The role of a ROLEREL row read from CI_ROLECODE; unset when the row names none (NULL, -1, or an
// identifier without a code).
CodeElementPtr CI_ResponsiblePartyCollection::roleOf(const QVariant &rolecode_id) const
{
    auto role = std::make_shared<isoCodeListElement>();
    const std::optional<qint64> roleId = readers::storedInteger(rolecode_id, u"ROLECODE_ID");
    if (!roleId)
        return role;
    platform::Cursor code = model::connectionOf(m_globals, kCIResponsiblePartyCollectionSource)
                                .query(QStringLiteral("SELECT ID, NAME, DEF FROM CI_ROLECODE WHERE ID = ?"), {*roleId});
    if (!code.next())
        return role;
    const qlonglong id = readers::storedId(code.value(0));
    // The code is held in 16 bits. An identifier of 40000 would wrap to -25536 in the conversion
    // and name another role, so it leaves the role unset.
    if (id < std::numeric_limits<qint16>::min() || id > std::numeric_limits<qint16>::max())
        return role;
    role->posarValorsSenseIdiomes(
        qint16(id), model::textOf(code, QStringLiteral("NAME")), model::textOf(code, QStringLiteral("DEF")));
    return role;
}

// Appends to the parties already held, so loading twice doubles them.
void CI_ResponsiblePartyCollection::Load(const QString &nomCamp, qint64 nomCamp_id)
{
    // A link table has no identifier: its rows come in the order they were stored.
    platform::Cursor links = model::connectionOf(m_globals, kCIResponsiblePartyCollectionSource)
                                 .query(QStringLiteral("SELECT RESPARTY_ID, ROLECODE_ID FROM ROLEREL WHERE %1 = ? "
                                                       "ORDER BY rowid")
                                            .arg(Database::checkedName(nomCamp)),
                                     {nomCamp_id});
    while (links.next()) {
        auto party = std::make_shared<CI_ResponsibleParty>();
        // Load needs the globals for its connection, so they are set first. The role belongs to
        // the link and is read separately below.
        party->Inicialitzar(m_globals);
        party->Load(readers::storedId(links, QStringLiteral("RESPARTY_ID")));
        party->role = roleOf(links.value(QStringLiteral("ROLECODE_ID")));
        m_items.append(party);
    }
}

void CI_ResponsiblePartyCollection::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    for (const ResponsiblePartyPtr &party : m_items)
        party->fillXMLElement(pare, tagName);
}

// Each party is cloned, so edits to the copy do not reach this collection; only the globals object
// is shared.
ResponsiblePartyCollectionPtr CI_ResponsiblePartyCollection::Clone() const
{
    auto copy = std::make_shared<CI_ResponsiblePartyCollection>();
    copy->m_globals = m_globals;
    for (const ResponsiblePartyPtr &party : m_items)
        copy->m_items.append(party->Clone());
    return copy;
}

} // namespace kelmo
