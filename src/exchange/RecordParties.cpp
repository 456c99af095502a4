#include "RecordParties.h"

#include "ComparisonKeys.h"
#include "core/Readers.h"
#include "core/isoString.h"
#include "model/citation/CI_Address.h"
#include "model/citation/CI_Contact.h"
#include "model/citation/CI_OnlineResource.h"
#include "model/citation/CI_ResponsibleParty.h"
#include "model/citation/CI_Telephone.h"
#include "model/citation/ModelSupport.h"
#include "model/record/md_metadata.h"
#include "platform/Database.h"

namespace kelmo {

namespace {

using comparisonkeys::caseFolded;
using comparisonkeys::characterCount;
using comparisonkeys::orEmpty;

// The blanks that QString::trimmed takes off, so that SQL's TRIM takes the same off a stored name.
QString trimmedBlanks()
{
    static const QString blanks = [] {
        QString all;
        for (char16_t c = 1; c != 0; ++c) {
            if (QChar::isSpace(c) && !QChar::isSurrogate(c))
                all += QChar(c);
        }
        return all;
    }();
    return blanks;
}

// A stored name as the reuse rule compares it, in SQL: trimmed of those blanks as the party's names
// are. The blanks are written into the statement, not bound, so that it is the very expression the
// directory's index of name lengths is made on.
QString trimmedColumn(const char *column)
{
    QStringList codes;
    for (const QChar c : trimmedBlanks())
        codes << QString::number(c.unicode());
    return QStringLiteral("TRIM(COALESCE(%1, ''), char(%2))")
        .arg(QLatin1String(column), codes.join(QStringLiteral(", ")));
}

const QString &trimmedIndividual()
{
    static const QString expression = trimmedColumn("INDIVIDUALNAME");
    return expression;
}

const QString &trimmedOrganisation()
{
    static const QString expression = trimmedColumn("ORGANISATIONNAME");
    return expression;
}

// Each of the party's names as every comparison of the reuse rule takes it: without blanks at
// either end, a missing name empty.
QString individualOf(const CI_ResponsibleParty &party)
{
    return orEmpty(party.individualName.trimmed());
}

QString organisationOf(const CI_ResponsibleParty &party)
{
    return orEmpty(party.organisationName.trimmed());
}

bool hasName(const CI_ResponsibleParty &party)
{
    return !individualOf(party).isEmpty() || !organisationOf(party).isEmpty();
}

QString namesKey(const QString &individual, const QString &organisation)
{
    return caseFolded(individual) + QChar(0) + caseFolded(organisation);
}

QString namesKey(const CI_ResponsibleParty &party)
{
    return namesKey(individualOf(party), organisationOf(party));
}

} // namespace

const DirectoryLookups &directoryLookups()
{
    static const DirectoryLookups lookups = [] {
        const QString &individual = trimmedIndividual();
        const QString &organisation = trimmedOrganisation();
        const QString lengths = QStringLiteral("LENGTH(%1) = ? AND LENGTH(%2) = ?").arg(individual, organisation);
        return DirectoryLookups {
            QStringLiteral("SELECT ID FROM CI_RESPONSIBLEPARTY WHERE %1 AND %2 = ? COLLATE UNICODE_NOCASE "
                           "AND %3 = ? COLLATE UNICODE_NOCASE ORDER BY ID")
                .arg(lengths, individual, organisation),
            QStringLiteral("SELECT ID, %1, %2 FROM CI_RESPONSIBLEPARTY WHERE %3 ORDER BY ID")
                .arg(individual, organisation, lengths),
        };
    }();
    return lookups;
}

namespace {

// The directory entries with the party's two names, in identifier order. Names equal without
// regard to case have as many characters: the lengths are compared first, so that the names are
// compared on the few rows that can match.
QList<qint64> entriesNamed(const CI_ResponsibleParty &party)
{
    const QString individual = individualOf(party);
    const QString organisation = organisationOf(party);
    platform::Cursor rows
        = model::connectionOf(party.globals(), QStringLiteral("RecordParties"))
              .query(directoryLookups().entriesNamed,
                  {characterCount(individual), characterCount(organisation), individual, organisation});
    QList<qint64> found;
    while (rows.next())
        found << readers::storedId(rows.value(0));
    return found;
}

// The stored entry, or null when there is none.
std::shared_ptr<CI_ResponsibleParty> storedEntry(const GlobalsPtr &globals, qint64 id)
{
    auto entry = std::make_shared<CI_ResponsibleParty>();
    entry->Inicialitzar(globals);
    entry->Load(id);
    return entry->id == id ? entry : nullptr;
}

void addDetails(QStringList &details, QChar kind, const isoStringCollection &list)
{
    for (const StringPtr &value : list.items()) {
        if (!value->str.isEmpty())
            details << kind + value->str;
    }
}

void addDetail(QStringList &details, QChar kind, const QString &value)
{
    if (!value.isEmpty())
        details << kind + value;
}

// Every detail the party gives, each marked with its kind: a party adds nothing to an entry
// exactly when the entry holds each of them.
QStringList detailsOf(const CI_ResponsibleParty &party)
{
    QStringList details;
    const CI_Contact &contact = *party.contactInfo;
    addDetail(details, QLatin1Char('p'), party.positionName);
    addDetails(details, QLatin1Char('v'), *contact.phone->VOICE);
    addDetails(details, QLatin1Char('f'), *contact.phone->FACSIMILE);
    addDetail(details, QLatin1Char('h'), contact.hoursOfService->getTXT());
    addDetail(details, QLatin1Char('i'), contact.contactInstructions->getTXT());
    addDetails(details, QLatin1Char('d'), *contact.address->deliveryPoint);
    addDetail(details, QLatin1Char('c'), contact.address->CITY);
    addDetail(details, QLatin1Char('a'), contact.address->administrativeArea);
    addDetail(details, QLatin1Char('z'), contact.address->postalCode);
    addDetail(details, QLatin1Char('n'), contact.address->COUNTRY);
    addDetails(details, QLatin1Char('e'), *contact.address->electronicMailAddress);
    addDetail(details, QLatin1Char('l'), contact.onlineResource->LINKAGE);
    return details;
}

bool addsText(const QString &file, const QString &entry)
{
    return !file.isEmpty() && file != entry;
}

bool addsEntries(const isoStringCollection &file, const isoStringCollection &entry)
{
    QStringList held;
    for (const StringPtr &value : entry.items())
        held << value->str;
    for (const StringPtr &value : file.items()) {
        if (!value->str.isEmpty() && !held.contains(value->str))
            return true;
    }
    return false;
}

thread_local DirectoryMatches *t_currentMatches = nullptr;

} // namespace

bool addsToEntry(const CI_ResponsibleParty &party, const CI_ResponsibleParty &entry)
{
    const CI_Contact &file = *party.contactInfo;
    const CI_Contact &held = *entry.contactInfo;
    return addsText(party.positionName, entry.positionName) || addsEntries(*file.phone->VOICE, *held.phone->VOICE)
        || addsEntries(*file.phone->FACSIMILE, *held.phone->FACSIMILE)
        || addsText(file.hoursOfService->getTXT(), held.hoursOfService->getTXT())
        || addsText(file.contactInstructions->getTXT(), held.contactInstructions->getTXT())
        || addsEntries(*file.address->deliveryPoint, *held.address->deliveryPoint)
        || addsText(file.address->CITY, held.address->CITY)
        || addsText(file.address->administrativeArea, held.address->administrativeArea)
        || addsText(file.address->postalCode, held.address->postalCode)
        || addsText(file.address->COUNTRY, held.address->COUNTRY)
        || addsEntries(*file.address->electronicMailAddress, *held.address->electronicMailAddress)
        || addsText(file.onlineResource->LINKAGE, held.onlineResource->LINKAGE);
}

bool givesContact(const CI_ResponsibleParty &party)
{
    return !party.individualName.trimmed().isEmpty() || !party.organisationName.trimmed().isEmpty()
        || !detailsOf(party).isEmpty();
}

bool hasDetailsButNoName(const CI_ResponsibleParty &party)
{
    return party.individualName.trimmed().isEmpty() && party.organisationName.trimmed().isEmpty()
        && party.positionName.trimmed().isEmpty() && !detailsOf(party).isEmpty();
}

// Beyond what it keeps the index starts afresh: a run whose files share names stays well within it,
// and one whose every file brings names of its own keeps no more.
DirectoryMatches::DirectoryMatches(qsizetype groupsKept, qsizetype namesKept)
    : m_groupsKept(groupsKept)
    , m_namesKept(namesKept)
    , m_previous(std::exchange(t_currentMatches, this))
{
}

DirectoryMatches::~DirectoryMatches()
{
    t_currentMatches = m_previous;
}

DirectoryMatches *DirectoryMatches::current()
{
    return t_currentMatches;
}

void DirectoryMatches::index(Group &group, int position)
{
    QStringList details = detailsOf(*group.entries[size_t(position)].party);
    details.removeDuplicates();
    for (const QString &detail : std::as_const(details))
        group.byDetail[detail].append(position);
}

QList<qint64> DirectoryMatches::entriesNamed(const CI_ResponsibleParty &party)
{
    // As the free entriesNamed finds them, from the names of each pair of lengths read once.
    const Lengths lengths {characterCount(individualOf(party)), characterCount(organisationOf(party))};
    auto named = m_named.find(lengths);
    if (named == m_named.end()) {
        QHash<QString, QList<qint64>> read;
        platform::Cursor rows = model::connectionOf(party.globals(), QStringLiteral("RecordParties"))
                                    .query(directoryLookups().namesOfLengths, {lengths.first, lengths.second});
        qsizetype count = 0;
        while (rows.next()) {
            read[namesKey(rows.value(1).toString(), rows.value(2).toString())] << readers::storedId(rows.value(0));
            ++count;
        }
        if (m_namesHeld + count > m_namesKept) {
            m_named.clear();
            m_namesHeld = 0;
        }
        m_namesHeld += count;
        named = m_named.insert(lengths, std::move(read));
    }
    return named->value(namesKey(party));
}

DirectoryMatches::Group &DirectoryMatches::group(const CI_ResponsibleParty &party)
{
    const QString key = namesKey(party);
    if (const auto found = m_groups.find(key); found != m_groups.end()) {
        found->soughtAgain = true;
        return *found;
    }
    // Full: the names not sought again since it was last full are let go of, so that names many
    // files share stay while those of one file go.
    if (m_groups.size() >= m_groupsKept) {
        for (auto it = m_groups.begin(); it != m_groups.end();) {
            if (it->soughtAgain) {
                it->soughtAgain = false;
                ++it;
            } else {
                it = m_groups.erase(it);
            }
        }
        if (m_groups.size() >= m_groupsKept)
            m_groups.clear();
    }
    // Read once: every stored entry of these names, in identifier order.
    Group read;
    for (const qint64 id : entriesNamed(party)) {
        if (std::shared_ptr<CI_ResponsibleParty> entry = storedEntry(party.globals(), id)) {
            read.entries.push_back({id, std::move(entry)});
            index(read, int(read.entries.size()) - 1);
        }
    }
    return *m_groups.insert(key, std::move(read));
}

qint64 DirectoryMatches::find(const CI_ResponsibleParty &party)
{
    // An entry without a name is never taken for another party.
    if (!hasName(party))
        return -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        Group &entries = group(party);
        // An entry the party adds nothing to holds every detail the party gives: the candidates are
        // the entries of the party's rarest detail.
        QList<int> all;
        const QList<int> *candidates = nullptr;
        for (const QString &detail : detailsOf(party)) {
            const auto found = entries.byDetail.constFind(detail);
            if (found == entries.byDetail.constEnd())
                return -1;
            if (!candidates || found->size() < candidates->size())
                candidates = &*found;
        }
        if (!candidates) {
            for (int i = 0; i < int(entries.entries.size()); ++i)
                all << i;
            candidates = &all;
        }
        for (const int position : *candidates) {
            const Entry &entry = entries.entries[size_t(position)];
            if (addsToEntry(party, *entry.party))
                continue;
            bool ours = false;
            for (const Added &pending : std::as_const(m_pending))
                ours = ours || pending.id == entry.id;
            // Another computer may have changed or deleted the entry since it was read: it is read
            // again, and when it no longer stands for the party, the names' entries are read afresh.
            if (ours)
                return entry.id;
            const std::shared_ptr<CI_ResponsibleParty> stored = storedEntry(party.globals(), entry.id);
            if (stored && namesKey(*stored) == namesKey(party) && !addsToEntry(party, *stored))
                return entry.id;
            m_groups.remove(namesKey(party));
            if (const auto named
                = m_named.find({characterCount(individualOf(party)), characterCount(organisationOf(party))});
                named != m_named.end()) {
                for (const QList<qint64> &ids : std::as_const(*named))
                    m_namesHeld -= ids.size();
                m_named.erase(named);
            }
            break;
        }
        if (m_groups.contains(namesKey(party)))
            return -1;
    }
    return -1;
}

void DirectoryMatches::added(const CI_ResponsibleParty &party)
{
    const QString key = namesKey(party);
    const Added addition {key, {characterCount(individualOf(party)), characterCount(organisationOf(party))}, party.id};
    m_pending.append(addition);
    // Lengths not read yet are read with the new entry when they are.
    if (const auto named = m_named.find(addition.lengths); named != m_named.end()) {
        (*named)[key] << party.id;
        ++m_namesHeld;
    }
    const auto found = m_groups.find(key);
    // Names not read yet are read with the new entry when they are.
    if (found == m_groups.end())
        return;
    for (const Entry &entry : found->entries) {
        if (entry.id == party.id)
            return;
    }
    std::shared_ptr<CI_ResponsibleParty> copy = party.Clone();
    found->entries.push_back({party.id, std::move(copy)});
    index(*found, int(found->entries.size()) - 1);
}

void DirectoryMatches::committed()
{
    m_pending.clear();
}

void DirectoryMatches::forget(const Added &added)
{
    if (const auto named = m_named.find(added.lengths); named != m_named.end()) {
        if (const auto ids = named->find(added.key); ids != named->end())
            m_namesHeld -= ids->removeAll(added.id);
    }
    const auto found = m_groups.find(added.key);
    if (found == m_groups.end())
        return;
    std::vector<Entry> kept;
    for (Entry &entry : found->entries) {
        if (entry.id != added.id)
            kept.push_back(std::move(entry));
    }
    Group rebuilt;
    rebuilt.entries = std::move(kept);
    for (int i = 0; i < int(rebuilt.entries.size()); ++i)
        index(rebuilt, i);
    *found = std::move(rebuilt);
}

void DirectoryMatches::rolledBack()
{
    for (const Added &added : std::as_const(m_pending))
        forget(added);
    m_pending.clear();
}

DirectoryAdditions::~DirectoryAdditions()
{
    if (!m_committed && DirectoryMatches::current())
        DirectoryMatches::current()->rolledBack();
}

void DirectoryAdditions::commit()
{
    m_committed = true;
    if (DirectoryMatches::current())
        DirectoryMatches::current()->committed();
}

namespace {

// The stored entry that stands for the party by the reuse rule; -1 for none.
qint64 entryFor(const CI_ResponsibleParty &party)
{
    if (DirectoryMatches *matches = DirectoryMatches::current())
        return matches->find(party);
    for (const qint64 found : entriesNamed(party)) {
        const std::shared_ptr<CI_ResponsibleParty> entry = storedEntry(party.globals(), found);
        if (entry && !addsToEntry(party, *entry))
            return found;
    }
    return -1;
}

// The steps of the reuse rule that only read the directory: true when they settle the party's id,
// 0 for a party that gives nothing, or the stored entry that stands for it.
bool settledByTheDirectory(CI_ResponsibleParty &party)
{
    party.id = 0;
    // Asked before any lookup: a party with nothing to reach and no name stands for no entry.
    if (!givesContact(party))
        return true;
    // An entry without a name is never taken for another party: a nameless party gets its own.
    if (hasName(party)) {
        if (const qint64 found = entryFor(party); found > 0) {
            party.id = found;
            return true;
        }
    }
    return false;
}

} // namespace

void reuseOrAddParty(CI_ResponsibleParty &party)
{
    if (settledByTheDirectory(party))
        return;
    party.Gravar();
    if (DirectoryMatches *matches = DirectoryMatches::current(); matches && hasName(party))
        matches->added(party);
}

void reuseOrBringParty(md_metadata &record, CI_ResponsibleParty &party)
{
    if (settledByTheDirectory(party))
        return;
    if (hasName(party)) {
        // A party of the record that an entry brought before stands for.
        for (const md_metadata::BroughtEntry &entry : record.broughtEntries()) {
            if (namesKey(*entry.party) == namesKey(party) && !addsToEntry(party, *entry.party)) {
                party.id = entry.id;
                return;
            }
        }
    }
    party.id = record.bringEntry(party);
}

} // namespace kelmo
