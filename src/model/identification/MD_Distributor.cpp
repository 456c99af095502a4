/*
 * Stores, reads, checks and exports one distributor as an MD_DISTRIBUTOR row with three lists tied
 * to its identifier. Inicialitzar has to run first, because it creates the parts that the other
 * methods use without a null check. Saving inserts the row and then hands its new identifier to
 * the lists, loading fills the lists by that identifier, and deleting clears the lists before the
 * row. The contact is kept as a reference to the party directory, while its role is stored in the
 * distributor's own row.
 */
#include "MD_Distributor.h"

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "model/citation/ModelSupport.h"

namespace kelmo {

namespace {

const QString kMDDistributorSource = QStringLiteral("MD_Distributor");

QString table()
{
    return QString::fromLatin1(MD_Distributor::Table);
}

} // namespace

// Creates just the parts that are still missing, so a repeated call keeps what is held and only
// hands the globals on again.
void MD_Distributor::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    if (!distributorContact)
        distributorContact = std::make_shared<CI_ResponsibleParty>();
    if (!distributorFormat)
        distributorFormat = std::make_shared<MD_FormatCollection>();
    if (!distributorTransferOptions)
        distributorTransferOptions = std::make_shared<MD_DigitalTransferOptionsC>();
    if (!distributionOrderProcess)
        distributionOrderProcess = std::make_shared<MD_StandardOrderProcessCollection>();
    distributorContact->Inicialitzar(m_globals);
    distributorFormat->Inicialitzar(m_globals);
    distributorTransferOptions->Inicialitzar(m_globals);
    distributionOrderProcess->Inicialitzar(m_globals);
}

// While this is false, Gravar writes no row, Validar reports no error and the export leaves the
// distributor out.
bool MD_Distributor::inUse() const
{
    return distributorTransferOptions->inUse() || distributionOrderProcess->inUse() || distributorFormat->inUse()
        || distributorContact->id != 0;
}

qint64 MD_Distributor::Gravar()
{
    if (!inUse())
        return -1;
    platform::Database &db = model::connectionOf(m_globals, kMDDistributorSource);
    // The new identifier replaces the one held, so saving a loaded distributor adds another row
    // and does not update the old one.
    id = m_globals->SelectMax(QStringLiteral("ID"), table());
    RvSqlBuilder builder;
    builder.SetTable(table());
    builder.AddColumn(QStringLiteral("ID"), id);
    // The role is written even without a party, so it is kept when only the lists are filled in.
    builder.AddColumn(QStringLiteral("ROLECODE_ID"), int(distributorContact->role->id));
    // Without a party the column is left out of the insert; 0 is never written as a reference.
    if (distributorContact->id != 0) {
        model::requireSharedEntry(db, QStringLiteral("CI_RESPONSIBLEPARTY"), distributorContact->id,
            QStringLiteral("The distributor contact '%1'").arg(distributorContact->getDescription()), kMDDistributorSource);
        builder.AddColumn(QStringLiteral("RESPARTY_ID"), distributorContact->id);
    }
    builder.execute(db);
    // The lists are stored under this distributor's identifier, so they can only follow the lines
    // that assign it.
    distributorFormat->Gravar(id);
    distributorTransferOptions->Gravar(id);
    distributionOrderProcess->Gravar(id);
    return id;
}

void MD_Distributor::Load(qint64 distributo_id)
{
    platform::Cursor row = model::connectionOf(m_globals, kMDDistributorSource)
                               .query(QStringLiteral("SELECT * FROM MD_DISTRIBUTOR WHERE ID = ?"), {distributo_id});
    if (!row.next())
        return;
    id = distributo_id;
    const std::optional<qint64> partyId = readers::storedInteger(row.value(QStringLiteral("RESPARTY_ID")));
    const std::optional<qint64> roleId = readers::storedInteger(row.value(QStringLiteral("ROLECODE_ID")));
    distributorTransferOptions->Load(id);
    distributionOrderProcess->Load(id);
    distributorFormat->Load(id);
    if (partyId && *partyId != 0)
        distributorContact->Load(*partyId);
    // The role is set after the party is loaded, so the one from this row prevails over whatever
    // that load left there. An absent or unknown code gives a fresh element, because Gravar and
    // Validar read role->id without a null check.
    const CodeElementPtr role = roleId ? m_globals->rolecode->getbyId(*roleId) : nullptr;
    distributorContact->role = role ? role : std::make_shared<isoCodeListElement>();
}

void MD_Distributor::Borrar()
{
    distributorTransferOptions->Borrar(id);
    distributionOrderProcess->Borrar(id);
    distributorFormat->Borrar(id);
    model::connectionOf(m_globals, kMDDistributorSource).execute(QStringLiteral("DELETE FROM MD_DISTRIBUTOR WHERE ID = ?"), {id});
}

bool MD_Distributor::Validar()
{
    if (!inUse())
        return true;
    bool valid = distributorTransferOptions->Validar();
    // The call stands before "&& valid" so that it runs even after an earlier failure; the other
    // way round, the first invalid list would hide the errors of the later ones.
    valid = distributionOrderProcess->Validar() && valid;
    valid = distributorFormat->Validar() && valid;
    // A distributor with one format and no party gets DISTRIBUTION_4 alone: the role and the
    // contact's own rules are checked only once a party is chosen.
    if (distributorContact->id == 0) {
        m_globals->Errors->generarErrorValidacio(
            QStringLiteral("DISTRIBUTION_4"), m_globals->CC->CT_DISTRIBUTION_DISTRIBUTOR, false);
        valid = false;
    } else {
        if (distributorContact->role->id == -1) {
            m_globals->Errors->generarErrorValidacio(
                QStringLiteral("DISTRIBUTION_3"), m_globals->CC->CT_DISTRIBUTION_POSITION, false);
            valid = false;
        }
        valid = distributorContact->ValidarContacte(m_globals->CC->CT_DISTRIBUTION_DISTRIBUTOR) && valid;
    }
    return valid;
}

void MD_Distributor::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    platform::XmlElement property = xml::newElement(pare, tagName);
    platform::XmlElement distributor = xml::newElement(property, QStringLiteral("MD_Distributor"));
    // The four parts follow the element order that the ISO 19139 schema fixes for MD_Distributor,
    // so these calls cannot be rearranged.
    distributorContact->fillXMLElement(distributor, QStringLiteral("distributorContact"));
    distributionOrderProcess->fillXMLElement(distributor, QStringLiteral("distributionOrderProcess"));
    distributorFormat->fillXMLElement(distributor, QStringLiteral("distributorFormat"));
    distributorTransferOptions->fillXMLElement(distributor, QStringLiteral("distributorTransferOptions"));
    xml::appendElement(property, distributor);
    xml::appendElement(pare, property);
}

} // namespace kelmo
