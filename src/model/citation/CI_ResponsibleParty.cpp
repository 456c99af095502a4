/*
 * Keeps the contact parties of the shared directory: checks, inserts, rewrites, deletes, reads and
 * exports them as XML. A party owns a contact with two multilingual texts, four value lists and an
 * online resource, so each write runs in one transaction over CI_RESPONSIBLEPARTY, TEXTIDIOMES,
 * the list tables and CI_ONLINERESOURCE. Inicialitzar must come first, since the connection is
 * taken from the globals object. Load reads one party, through the innermost PartyReadCache if one
 * lives, while LoadDirectory reads them all with one pass per table. A file-wide EditorUse lets
 * the open editor keep a party from being deleted.
 */
#include "CI_ResponsibleParty.h"

#include "ModelSupport.h"
#include "core/EditorUse.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/TypedText.h"
#include "core/xml.h"

namespace kelmo {

using platform::Database;
using platform::RuntimeError;

namespace {

const QString kCIResponsiblePartySource = QStringLiteral("Kelmo.CI_ResponsibleParty");
// Stands in the TAULA column of TEXTIDIOMES for the contact's texts; the party's identifier goes
// with it in TAULA_PK.
const QString kContact = QString::fromLatin1(CI_ResponsibleParty::ContactTextTable);
// Serves twice: as a column of CI_RESPONSIBLEPARTY and as the COLUMNA value that marks the same
// text's rows in TEXTIDIOMES. kInstructions below works alike, so neither can change on one side
// only.
const QString kHours = QStringLiteral("HOURSOFSERVICE");
const QString kInstructions = QStringLiteral("CONTACTINSTRUCTIONS");
const QString kColumnLanguage = QString::fromLatin1(CI_ResponsibleParty::TextColumnLanguage);

// The four lists of a party: table and value column.
const QList<QPair<QString, QString>> &partyLists()
{
    // The order is a contract: Load and LoadDirectory pair entry i with the i-th of voice,
    // facsimile, delivery point and electronic mail lists. Moving an entry here without moving it
    // there would load values into the wrong list.
    static const QList<QPair<QString, QString>> lists {{QStringLiteral("CI_TEL_VOICE"), QStringLiteral("VOICE")},
        {QStringLiteral("CI_TEL_FACSIMILE"), QStringLiteral("FACSIMILE")},
        {QStringLiteral("DELIVERYPOINT"), QStringLiteral("DELIVERYPOINT")},
        {QStringLiteral("ELECTRONICMAILADDRESS"), QStringLiteral("ELECTRONICMAILADDRESS")}};
    return lists;
}

// The directory's own error for a failed write; a busy or read-only database passes unchanged, so
// that the window can tell it in words. Called in the handler of `cause`: the refusal passed on is
// the very object thrown, of its own kind (a lock held by programs that only read is told as such).
[[noreturn]] void throwDirectoryError(const QString &source, const QString &description, const RuntimeError &cause)
{
    if (isDatabaseRefusal(cause))
        throw;
    throw RuntimeError(CI_ResponsibleParty::ErrorDirectory, source, description + cause.description());
}

// Built on first call, so it exists whenever another part of the program registers its test. The
// three static methods below share this one object.
EditorUse &editorUse()
{
    static EditorUse uses;
    return uses;
}

} // namespace

void CI_ResponsibleParty::setHeldByEditor(std::function<bool(qint64)> held)
{
    editorUse().set(std::move(held));
}

bool CI_ResponsibleParty::heldByEditor(qint64 id)
{
    return editorUse()(id);
}

EditorUse::Shown CI_ResponsibleParty::holdWhileShown(std::function<bool(qint64)> shows)
{
    return EditorUse::Shown(editorUse(), std::move(shows));
}

// Both pointers are filled from the start, so the other methods use contactInfo and role without
// testing them for null.
CI_ResponsibleParty::CI_ResponsibleParty()
    : contactInfo(std::make_shared<CI_Contact>())
    , role(std::make_shared<isoCodeListElement>())
{
}

// Needed before any database work and before Validar reports an error. The contact shares
// ownership of the globals, while the role is handed only the bare pointer.
void CI_ResponsibleParty::Inicialitzar(GlobalsPtr var_globals)
{
    m_globals = std::move(var_globals);
    contactInfo->Inicialitzar(m_globals);
    role->Inicialitzar(m_globals.get());
}

// Opens no transaction: Borrar and Update call it inside theirs. A table name cannot be bound as a
// parameter, so it is put into the statement, and it comes only from the constants of partyLists.
void CI_ResponsibleParty::deleteLists(Database &db) const
{
    for (const auto &[table, column] : partyLists())
        db.execute(QStringLiteral("DELETE FROM %1 WHERE RESPARTY_ID = ?").arg(table), {id});
}

bool CI_ResponsibleParty::esPotBorrar()
{
    // The editor is asked first because its record may not be saved yet, in which case no table
    // would show the reference.
    if (heldByEditor(id))
        return false;
    Database &db = model::connectionOf(m_globals, kCIResponsiblePartySource);
    // Stops at the first table that refers to the party. With no ROLEREL row and one MD_METADATA
    // row, the second count gives 1 and the answer is False without asking the last two tables.
    for (const char *table : {"ROLEREL", "MD_METADATA", "MD_DISTRIBUTOR", "LI_PROCESSSTEP"}) {
        const QVariant count = db.scalar(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RESPARTY_ID = ?").arg(QLatin1String(table)), {id});
        if (count.toLongLong() != 0)
            return false;
    }
    return true;
}

bool CI_ResponsibleParty::Borrar()
{
    const QString source = QStringLiteral("CI_RESPONSIBLEPARTY.Borrar()");
    if (m_globals && m_globals->conn)
        refuseOnReadOnlyDatabase(m_globals->conn->path(), source);
    // These checks stand before the try block, so their errors reach the caller with their own
    // numbers instead of being turned into ErrorDirectory.
    model::refuseOnSecondaryConnection(m_globals, source, QStringLiteral("Deleting a contact of the directory"));
    Database &db = model::connectionOf(m_globals, source);
    try {
        platform::Transaction transaction(db);
        // Asked inside the transaction, so that the counts and the deletions belong to one unit of
        // work. The commit on refusal only closes a transaction that has written nothing.
        if (!esPotBorrar()) {
            transaction.commit();
            return false;
        }
        deleteLists(db);
        // The link has to be read from the table before the row goes, as nothing else in the
        // database leads to the resource. The stored value is used rather than the object's, which
        // may have changed since it was read.
        const QVariant stored
            = db.scalar(QStringLiteral("SELECT ONLINERES_ID FROM CI_RESPONSIBLEPARTY WHERE ID = ?"), {id});
        contactInfo->contactInstructions->Borrar(kContact, id, kInstructions);
        contactInfo->hoursOfService->Borrar(kContact, id, kHours);
        db.execute(QStringLiteral("DELETE FROM CI_RESPONSIBLEPARTY WHERE ID = ?"), {id});
        // The resource goes after the party's row, so no stored party points at a missing resource
        // on the way. A party with a NULL link has none to delete.
        if (!stored.isNull())
            db.execute(QStringLiteral("DELETE FROM CI_ONLINERESOURCE WHERE ID = ?"), {stored});
        transaction.commit();
    } catch (const RuntimeError &e) {
        throwDirectoryError(source, QStringLiteral("Error Borrant CI_RESPONSIBLEPARTY "), e);
    }
    // The object now stands for a party that is not in the directory.
    id = 0;
    contactInfo->onlineResource->id = 0;
    return true;
}

// Always makes a new row, even for a party that already has an identifier; Modificar is what
// chooses between this and Update. The resource is written first, then the party's row, then the
// texts and the rest of the contact, which need the new identifier.
qint64 CI_ResponsibleParty::Gravar()
{
    const QString source = QStringLiteral("CI_RESPONSIBLEPARTY.Gravar()");
    if (m_globals && m_globals->conn)
        refuseOnReadOnlyDatabase(m_globals->conn->path(), source);
    model::refuseOnSecondaryConnection(m_globals, source, QStringLiteral("Saving a contact of the directory"));
    Database &db = model::connectionOf(m_globals, source);
    // Both identifiers change before the outcome is known, so the old ones are kept for the
    // handler to put back.
    const qint64 formerId = id;
    const qint64 formerResourceId = contactInfo->onlineResource->id;
    try {
        platform::Transaction transaction(db);
        const qint64 resourceId = contactInfo->onlineResource->Gravar();
        // The identifier is taken inside the transaction that inserts the row, and is set on the
        // object at once because the steps below use it.
        id = m_globals->SelectMax(QStringLiteral("ID"), QString::fromLatin1(Table));
        RvSqlBuilder builder;
        builder.SetTable(QString::fromLatin1(Table));
        builder.AddColumn(QStringLiteral("ID"), id);
        // An answer of -1 means there is no resource to link, so the column is left out of the
        // insert.
        if (resourceId != -1)
            builder.AddColumn(QStringLiteral("ONLINERES_ID"), resourceId);
        builder.AddColumn(QStringLiteral("COUNTRY"), contactInfo->address->COUNTRY);
        builder.AddColumn(QStringLiteral("POSITIONNAME"), positionName);
        builder.AddColumn(QStringLiteral("ORGANISATIONNAME"), organisationName);
        builder.AddColumn(QStringLiteral("POSTALCODE"), contactInfo->address->postalCode);
        builder.AddColumn(QStringLiteral("CITY"), contactInfo->address->CITY);
        // Only the text in kColumnLanguage goes into the row itself; GravarTXTIdiomes takes the
        // same language below and deals with the rows of TEXTIDIOMES.
        builder.AddColumn(kInstructions, contactInfo->contactInstructions->columnText(kColumnLanguage));
        builder.AddColumn(QStringLiteral("INDIVIDUALNAME"), individualName);
        builder.AddColumn(QStringLiteral("ADMINISTRATIVEAREA"), contactInfo->address->administrativeArea);
        builder.AddColumn(kHours, contactInfo->hoursOfService->columnText(kColumnLanguage));
        builder.execute(db);
        contactInfo->contactInstructions->GravarTXTIdiomes(kContact, id, kInstructions, kColumnLanguage);
        contactInfo->hoursOfService->GravarTXTIdiomes(kContact, id, kHours, kColumnLanguage);
        contactInfo->Gravar(id);
        transaction.commit();
    } catch (const RuntimeError &e) {
        // Nothing of the failed insert is stored: the object must not keep its identifiers.
        id = formerId;
        contactInfo->onlineResource->id = formerResourceId;
        throwDirectoryError(source, QStringLiteral("Error Gravant CI_RESPONSIBLEPARTY"), e);
    }
    return id;
}

// Rewrites the row and replaces the texts and lists wholesale instead of comparing them with what
// is stored. Failure is told by an exception, never by the result.
bool CI_ResponsibleParty::Update()
{
    const QString source = QStringLiteral("CI_RESPONSIBLEPARTY");
    if (m_globals && m_globals->conn)
        refuseOnReadOnlyDatabase(m_globals->conn->path(), source);
    model::refuseOnSecondaryConnection(m_globals, source, QStringLiteral("Saving a contact of the directory"));
    Database &db = model::connectionOf(m_globals, source);
    // Updating the resource may give it a new identifier, which would stand for nothing once the
    // transaction fails.
    const qint64 formerResourceId = contactInfo->onlineResource->id;
    try {
        platform::Transaction transaction(db);
        const qint64 resourceId = contactInfo->onlineResource->Update();
        // Both -1 and 0 mean there is no identifier to link, and then ONLINERES_ID keeps the value
        // it has in the table.
        if (resourceId != -1 && resourceId != 0)
            db.execute(
                QStringLiteral("UPDATE CI_RESPONSIBLEPARTY SET ONLINERES_ID = ? WHERE ID = ?"), {resourceId, id});
        const CI_Address &address = *contactInfo->address;
        const int changed = db.execute(
            QStringLiteral("UPDATE CI_RESPONSIBLEPARTY SET ORGANISATIONNAME = ?, HOURSOFSERVICE = ?, COUNTRY = ?, "
                           "INDIVIDUALNAME = ?, CITY = ?, ADMINISTRATIVEAREA = ?, POSITIONNAME = ?, "
                           "CONTACTINSTRUCTIONS = ?, POSTALCODE = ? WHERE ID = ?"),
            {model::storedText(organisationName),
                model::storedText(contactInfo->hoursOfService->columnText(kColumnLanguage)),
                model::storedText(address.COUNTRY), model::storedText(individualName), model::storedText(address.CITY),
                model::storedText(address.administrativeArea), model::storedText(positionName),
                model::storedText(contactInfo->contactInstructions->columnText(kColumnLanguage)),
                model::storedText(address.postalCode), id});
        // Without this test, an update that matches no row would pass as a success, and the steps
        // below would store texts and lists for a party that does not exist. The throw stays
        // inside the try, so the handler adds its prefix; hence the leading space: "Error al fer
        // Update. The contact 7 is not in the directory: nothing was rewritten."
        if (changed == 0)
            throw RuntimeError(platform::ErrorNumber::DatabaseFailure, source,
                QStringLiteral(" The contact %1 is not in the directory: nothing was rewritten.").arg(id));
        // The old language rows go before the new ones are written. Otherwise a language removed
        // from the object would stay in TEXTIDIOMES, and a kept one would be stored beside its
        // former text.
        contactInfo->hoursOfService->Borrar(kContact, id, kHours);
        contactInfo->contactInstructions->Borrar(kContact, id, kInstructions);
        contactInfo->hoursOfService->GravarTXTIdiomes(kContact, id, kHours, kColumnLanguage);
        contactInfo->contactInstructions->GravarTXTIdiomes(kContact, id, kInstructions, kColumnLanguage);
        // The lists follow the same pattern: emptied in all four tables, then written again with
        // the contact, so entries removed from the object do not survive.
        deleteLists(db);
        contactInfo->Gravar(id);
        transaction.commit();
    } catch (const RuntimeError &e) {
        contactInfo->onlineResource->id = formerResourceId;
        throwDirectoryError(source, QStringLiteral("Error al fer Update."), e);
    }
    return false;
}

// The identifier decides: 0 is a party not yet stored and is inserted, any other value is
// rewritten in place. Nothing is written when validation fails, and a failed write leaves as an
// exception, which is why neither result is looked at.
bool CI_ResponsibleParty::Modificar()
{
    if (!Validar())
        return false;
    if (id == 0)
        Gravar();
    else
        Update();
    return true;
}

bool CI_ResponsibleParty::Validar()
{
    // The outcome is kept instead of returned at the first failure. In the final expression the
    // contact's check stands left of &&, so it runs and reports even when the names have already
    // failed.
    bool valid = true;
    if (organisationName.isEmpty() && individualName.isEmpty()) {
        m_globals->Errors->generarErrorValidacio(QStringLiteral("RESPONSIBLEPARTY_1"), QString(), true);
        valid = false;
    }
    // The directory has no field to point at: what the contact lacks is told at once.
    return contactInfo->Validar(true) && valid;
}

bool CI_ResponsibleParty::ValidarContacte(const QString &const_del_camp)
{
    return contactInfo->Validar(false, const_del_camp);
}

// Appends to the list without emptying it, in identifier order. The names go into the statement
// text, so they pass through checkedName, while the party's identifier is bound.
void CI_ResponsibleParty::loadList(isoStringCollection &list, const QString &table, const QString &column)
{
    platform::Cursor rows = model::connectionOf(m_globals, kCIResponsiblePartySource)
                                .query(QStringLiteral("SELECT ID, %1 FROM %2 WHERE RESPARTY_ID = ? ORDER BY ID")
                                           .arg(Database::checkedName(column), Database::checkedName(table)),
                                    {id});
    while (rows.next()) {
        auto entry = std::make_shared<isoString>();
        entry->id = readers::storedId(rows, QStringLiteral("ID"));
        entry->str = model::textOf(rows, column);
        list.Add(entry);
    }
}

namespace {
// The innermost living cache, or null when none lives, in which case Load goes straight to the
// database.
PartyReadCache *g_partyCache = nullptr;
}

// Caches nest: the new one becomes current and remembers the one before it. It starts empty and
// does not look into the outer one, so a party already read there is read once more.
PartyReadCache::PartyReadCache()
    : m_outer(g_partyCache)
{
    g_partyCache = this;
}

// Puts the outer cache back, which is right only if caches end in the reverse order of their
// creation, as local variables do.
PartyReadCache::~PartyReadCache()
{
    g_partyCache = m_outer;
}

// Fills this object from one directory row, or from the cached copy of it. The role is left alone
// on both paths, so a caller may set it before or after.
void CI_ResponsibleParty::Load(qint64 RP_ID)
{
    if (g_partyCache) {
        // An identifier not cached yet gives a null pointer, and the reading below goes on.
        if (const ResponsiblePartyPtr read = g_partyCache->m_parties.value(RP_ID)) {
            id = read->id;
            individualName = read->individualName;
            organisationName = read->organisationName;
            positionName = read->positionName;
            // Cloned, so that changing this party's contact alters neither the cached one nor
            // other parties loaded from it.
            contactInfo = read->contactInfo->Clone();
            // A copied contact does not go through LoadTXTIdiomes, so the languages of its two
            // texts are noted here.
            contactInfo->contactInstructions->noteLanguagesInUse();
            contactInfo->hoursOfService->noteLanguagesInUse();
            return;
        }
    }
    platform::Cursor row = model::connectionOf(m_globals, kCIResponsiblePartySource)
                               .query(QStringLiteral("SELECT * FROM CI_RESPONSIBLEPARTY WHERE ID = ?"), {RP_ID});
    // With no such row this keeps its defaults, so the resource is asked for with identifier 0.
    StoredRow stored;
    if (row.next()) {
        // Has to come before the texts and lists are read, because it sets the id they are looked
        // up by.
        stored = readRow(row);
        contactInfo->contactInstructions->LoadTXTIdiomes(
            kContact, id, kInstructions, stored.instructions, kColumnLanguage);
        contactInfo->hoursOfService->LoadTXTIdiomes(kContact, id, kHours, stored.hours, kColumnLanguage);
    } else {
        contactInfo->contactInstructions->LoadTXTIdiomes(kContact, id, kInstructions);
        contactInfo->hoursOfService->LoadTXTIdiomes(kContact, id, kHours);
    }
    // Same order as partyLists, which the loop below relies on.
    const QList<isoStringCollection *> lists {contactInfo->phone->VOICE.get(), contactInfo->phone->FACSIMILE.get(),
        contactInfo->address->deliveryPoint.get(), contactInfo->address->electronicMailAddress.get()};
    for (int i = 0; i < lists.size(); ++i)
        loadList(*lists[i], partyLists()[i].first, partyLists()[i].second);
    contactInfo->onlineResource->Load(stored.resourceId);
    // The identifiers agree once the row has been found and read. For a missing row a fresh object
    // still has id 0, so nothing is kept. A clone is stored, as the caller is free to edit this
    // object afterwards.
    if (g_partyCache && id == RP_ID)
        g_partyCache->m_parties.insert(RP_ID, Clone());
}

// Looks each position up by name, so the reading does not depend on the column order that SELECT *
// gives. LoadDirectory builds it once and uses it for every row.
CI_ResponsibleParty::Columns::Columns(const platform::Cursor &row)
    : id(row.column(QStringLiteral("ID")))
    , individualName(row.column(QStringLiteral("INDIVIDUALNAME")))
    , organisationName(row.column(QStringLiteral("ORGANISATIONNAME")))
    , positionName(row.column(QStringLiteral("POSITIONNAME")))
    , country(row.column(QStringLiteral("COUNTRY")))
    , postalCode(row.column(QStringLiteral("POSTALCODE")))
    , administrativeArea(row.column(QStringLiteral("ADMINISTRATIVEAREA")))
    , city(row.column(QStringLiteral("CITY")))
    , resource(row.column(QStringLiteral("ONLINERES_ID")))
    , hours(row.column(kHours))
    , instructions(row.column(kInstructions))
{
}

// Sets the plain values directly and hands back what needs further reading: the resource's
// identifier and the raw contents of the two text columns. Lists, texts, resource and role stay
// untouched.
CI_ResponsibleParty::StoredRow CI_ResponsibleParty::readRow(const platform::Cursor &row, const Columns &columns)
{
    id = readers::storedId(row, columns.id);
    individualName = model::textOf(row, columns.individualName);
    organisationName = model::textOf(row, columns.organisationName);
    positionName = model::textOf(row, columns.positionName);
    CI_Address &address = *contactInfo->address;
    address.COUNTRY = model::textOf(row, columns.country);
    address.postalCode = model::textOf(row, columns.postalCode);
    address.administrativeArea = model::textOf(row, columns.administrativeArea);
    address.CITY = model::textOf(row, columns.city);
    return {readers::storedId(row, columns.resource), model::textOf(row, columns.hours),
        model::textOf(row, columns.instructions)};
}

QList<ResponsiblePartyPtr> CI_ResponsibleParty::LoadDirectory(const GlobalsPtr &globals)
{
    // One statement per table for the whole directory: the result is what Load gives party by
    // party, in the order of the individual names.
    Database &db = model::connectionOf(globals, kCIResponsiblePartySource);
    QList<ResponsiblePartyPtr> parties;
    QHash<qint64, ResponsiblePartyPtr> byId;
    // Several parties may name the same resource, so one key can hold more than one party.
    QMultiHash<qint64, ResponsiblePartyPtr> byResource;
    // What a party's texts are read from: its two columns, then its rows of TEXTIDIOMES.
    struct PendingTexts {
        StoredRow stored;
        QList<QPair<QString, QString>> hours, instructions;
    };
    QHash<qint64, PendingTexts> pending;
    // Sized for the whole directory at once: growing them party by party costs more than reading.
    const qint64 expected = db.scalar(QStringLiteral("SELECT COUNT(*) FROM CI_RESPONSIBLEPARTY")).toLongLong();
    parties.reserve(expected);
    byId.reserve(expected);
    byResource.reserve(expected);
    pending.reserve(expected);
    // The identifier settles the order among equal names, so the list comes out the same each
    // time.
    platform::Cursor rows = db.query(
        QStringLiteral("SELECT * FROM CI_RESPONSIBLEPARTY ORDER BY INDIVIDUALNAME COLLATE UNICODE_NOCASE, ID"));
    const Columns columns(rows);
    while (rows.next()) {
        auto party = std::make_shared<CI_ResponsibleParty>();
        party->Inicialitzar(globals);
        // The party's own id is set here, before it is used as a key below.
        StoredRow stored = party->readRow(rows, columns);
        parties.append(party);
        byId.insert(party->id, party);
        byResource.insert(stored.resourceId, party);
        pending.insert(party->id, {std::move(stored), {}, {}});
    }
    if (parties.isEmpty())
        return parties;

    platform::Cursor texts = db.query(QStringLiteral("SELECT TAULA_PK, COLUMNA, \"LANGUAGE\", TXT FROM TEXTIDIOMES "
                                                     "WHERE TAULA = ? ORDER BY rowid"),
        {kContact});
    while (texts.next()) {
        // Looked up with find, since the [] operator would add an entry for a party that is not in
        // the directory.
        const auto owner = pending.find(readers::storedId(texts, 0));
        const QString column = model::textOf(texts, 1);
        // Skips rows whose party no longer exists and rows of the contact's other columns, if
        // there are any.
        if (owner == pending.end() || (column != kHours && column != kInstructions))
            continue;
        (column == kHours ? owner->hours : owner->instructions)
            .append({model::textOf(texts, 2), model::textOf(texts, 3)});
    }
    // Runs for each party, also one without language rows, because its texts may stand in the two
    // columns alone. This step waits until all the rows have been gathered, as they come in stored
    // order and not grouped by party.
    for (const ResponsiblePartyPtr &party : std::as_const(parties)) {
        const PendingTexts &texts = pending[party->id];
        party->contactInfo->contactInstructions->takeStoredTexts(
            kContact, party->id, kInstructions, texts.stored.instructions, kColumnLanguage, texts.instructions);
        party->contactInfo->hoursOfService->takeStoredTexts(
            kContact, party->id, kHours, texts.stored.hours, kColumnLanguage, texts.hours);
    }

    for (int i = 0; i < partyLists().size(); ++i) {
        const auto &[table, column] = partyLists()[i];
        // Sorted by identifier over the whole table, which leaves each party's own entries in the
        // same order as loadList gives them.
        platform::Cursor entries = db.query(QStringLiteral("SELECT ID, RESPARTY_ID, %1 FROM %2 ORDER BY ID")
                                                .arg(Database::checkedName(column), Database::checkedName(table)));
        while (entries.next()) {
            // An entry whose party is not in the directory gives a null pointer and is passed
            // over.
            const ResponsiblePartyPtr party = byId.value(readers::storedId(entries, 1));
            if (!party)
                continue;
            auto entry = std::make_shared<isoString>();
            entry->id = readers::storedId(entries, 0);
            entry->str = model::textOf(entries, 2);
            CI_Contact &contact = *party->contactInfo;
            // Must follow the order of partyLists, as i picks both the table read and the list
            // filled.
            isoStringCollection *const lists[] = {contact.phone->VOICE.get(), contact.phone->FACSIMILE.get(),
                contact.address->deliveryPoint.get(), contact.address->electronicMailAddress.get()};
            lists[i]->Add(entry);
        }
    }

    platform::Cursor resources = db.query(
        QStringLiteral("SELECT * FROM CI_ONLINERESOURCE WHERE ID IN (SELECT ONLINERES_ID FROM CI_RESPONSIBLEPARTY)"));
    const CI_OnlineResource::Columns resourceColumns(resources);
    while (resources.next()) {
        // Gives the row to each party that names it: if parties 4 and 9 both hold ONLINERES_ID 3,
        // resource row 3 is read into both, each into its own object.
        const QList<ResponsiblePartyPtr> owners = byResource.values(readers::storedId(resources, resourceColumns.id));
        for (const ResponsiblePartyPtr &party : owners)
            party->contactInfo->onlineResource->readRow(resources, resourceColumns);
    }
    return parties;
}

// Both names given as "Curator" and "Map Library" make "Curator-[Map Library]". With only one of
// them, that name stands alone without brackets.
QString CI_ResponsibleParty::getDescription() const
{
    if (!individualName.isEmpty() && !organisationName.isEmpty())
        return individualName + QStringLiteral("-[") + organisationName + QLatin1Char(']');
    if (!individualName.isEmpty())
        return individualName;
    if (!organisationName.isEmpty())
        return organisationName;
    // The key is looked for before Item is called, so a missing text gives an empty string.
    const QString nameless = QStringLiteral("CI_ResponsibleParty.senseNom");
    return textosIdioma().contains(nameless) ? textosIdioma().Item(nameless) : QString();
}

// Builds the two nested elements, fills the inner one, then attaches it to the property and the
// property to its parent. The children follow the sequence of the ISO 19139 schema, so their order
// matters to a validating reader.
void CI_ResponsibleParty::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    const xml::Element property = xml::newElement(pare, tagName);
    const xml::Element party = xml::newElement(property, QStringLiteral("CI_ResponsibleParty"));
    xml::addCharacterString(party, QStringLiteral("individualName"), individualName);
    xml::addCharacterString(party, QStringLiteral("organisationName"), organisationName);
    xml::addCharacterString(party, QStringLiteral("positionName"), positionName);
    contactInfo->fillXMLElement(party, QStringLiteral("contactInfo"));
    role->fillXMLElement(party, QStringLiteral("role"), QStringLiteral("CI_RoleCode"));
    xml::appendElement(property, party);
    xml::appendElement(pare, property);
}

// Takes the text as typedText gives it back, which need not be the text passed in. When it gives
// none, the field keeps its value and the answer is False; the two setters below work the same
// way.
bool CI_ResponsibleParty::setindividualName(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    individualName = *text;
    return true;
}

bool CI_ResponsibleParty::setorganisationName(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    organisationName = *text;
    return true;
}

bool CI_ResponsibleParty::setpositionName(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    positionName = *text;
    return true;
}

// The copy constructor alone would leave both objects pointing at one contact and one role, so
// these two are replaced by copies. The globals object stays shared, and a party without one
// copies its role with no code list.
ResponsiblePartyPtr CI_ResponsibleParty::Clone() const
{
    auto copy = std::make_shared<CI_ResponsibleParty>(*this);
    copy->contactInfo = contactInfo->Clone();
    copy->role = model::copyOfCode(role, m_globals ? m_globals->rolecode : nullptr);
    return copy;
}

} // namespace kelmo
