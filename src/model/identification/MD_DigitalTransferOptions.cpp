/*
 * Saves, loads, checks and exports one transfer option with its online resources and its medium.
 * Inicialitzar must come before the other methods that use onLine and offLine, since it creates
 * them and they are used without a null test. The option's row names the medium, while the online
 * resources are stored under the option's identifier; this fixes the order of steps in saving and
 * deleting.
 */
#include "MD_DigitalTransferOptions.h"

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/TypedText.h"
#include "core/xml.h"
#include "model/citation/ModelSupport.h"

namespace kelmo {

namespace {

const QString kMDDigitalTransferOptionsSource = QStringLiteral("MD_DigitalTransferOptions");

QString table()
{
    return QString::fromLatin1(MD_DigitalTransferOptions::Table);
}

} // namespace

void MD_DigitalTransferOptions::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    // Only missing parts are created, so a repeated call keeps their content and just passes on
    // the globals.
    if (!onLine)
        onLine = std::make_shared<CI_OnlineResourceCollection>();
    if (!offLine)
        offLine = std::make_shared<MD_Medium>();
    onLine->Inicialitzar(m_globals);
    offLine->Inicialitzar(m_globals);
}

bool MD_DigitalTransferOptions::inUse() const
{
    return transferSize.has_value() || !unitsOfDistribution.isEmpty() || onLine->inUse() || offLine->inUse();
}

qint64 MD_DigitalTransferOptions::Gravar()
{
    if (!inUse())
        return -1;
    platform::Database &db = model::connectionOf(m_globals, kMDDigitalTransferOptionsSource);
    // Each save takes a new identifier, even for a loaded option; the row it was loaded from is
    // not updated.
    id = m_globals->SelectMax(QStringLiteral("ID"), table());
    // The row names its medium, so the medium is stored first.
    const qint64 mediumId = offLine->Gravar();
    RvSqlBuilder builder;
    builder.SetTable(table());
    builder.AddColumn(QStringLiteral("ID"), id);
    // A missing size or medium leaves its column out of the insert, and Load takes an empty
    // MEDIUM_ID as no medium.
    if (transferSize)
        builder.AddColumn(QStringLiteral("TRANSFERSIZE"), *transferSize);
    builder.AddColumn(QStringLiteral("UNITSOFDISTRIBUTION"), unitsOfDistribution);
    if (mediumId != -1)
        builder.AddColumn(QStringLiteral("MEDIUM_ID"), mediumId);
    builder.execute(db);
    onLine->Gravar(id);
    return id;
}

void MD_DigitalTransferOptions::Load(qint64 digtranops_id)
{
    platform::Cursor row
        = model::connectionOf(m_globals, kMDDigitalTransferOptionsSource)
              .query(QStringLiteral("SELECT * FROM MD_DIGITALTRANSFEROPTIONS WHERE ID = ?"), {digtranops_id});
    if (!row.next())
        return;
    id = digtranops_id;
    transferSize = readers::storedReal(row.value(QStringLiteral("TRANSFERSIZE")));
    unitsOfDistribution = row.value(QStringLiteral("UNITSOFDISTRIBUTION")).toString();
    if (const std::optional<qint64> mediumId = readers::storedInteger(row.value(QStringLiteral("MEDIUM_ID"))))
        offLine->Load(*mediumId);
    onLine->Load(id);
}

void MD_DigitalTransferOptions::Borrar()
{
    // Runs against the order of Gravar: the resources depend on the row, and the row names the
    // medium, so the medium goes last.
    onLine->Borrar(id);
    model::connectionOf(m_globals, kMDDigitalTransferOptionsSource)
        .execute(QStringLiteral("DELETE FROM MD_DIGITALTRANSFEROPTIONS WHERE ID = ?"), {id});
    offLine->Borrar();
}

bool MD_DigitalTransferOptions::Validar()
{
    // Both checks run before the results are joined, so a faulty medium does not hide errors in
    // the online resources.
    const bool mediumValid = offLine->Validar();
    const bool resourcesValid = onLine->Validar(false, m_globals->CC->CT_DISTRIBUTION_ONLINE);
    return mediumValid && resourcesValid;
}

void MD_DigitalTransferOptions::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    platform::XmlElement property = xml::newElement(pare, tagName);
    platform::XmlElement options = xml::newElement(property, QStringLiteral("MD_DigitalTransferOptions"));
    xml::addCharacterString(options, QStringLiteral("unitsOfDistribution"), unitsOfDistribution);
    // The setter refuses sizes of 0 or less, but Load takes what is stored. Such a size still
    // counts as in use, yet is not exported.
    if (transferSize && *transferSize > 0)
        xml::addReal(options, QStringLiteral("transferSize"), transferSize);
    onLine->fillXMLElement(options, QStringLiteral("onLine"));
    offLine->fillXMLElement(options, QStringLiteral("offLine"));
    xml::appendElement(property, options);
    xml::appendElement(pare, property);
}

bool MD_DigitalTransferOptions::setunitsOfDistribution(const QString &str)
{
    // A refused text leaves the previous units in place.
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    unitsOfDistribution = *text;
    return true;
}

bool MD_DigitalTransferOptions::settransferSize(const QString &str)
{
    // Stays empty for an empty text, which clears the size. "12,5" is stored as 12.5, while "0"
    // and "-3" answer false and leave the old size.
    std::optional<double> value;
    if (!readers::typedReal(str, value) || (value && *value <= 0))
        return false;
    transferSize = value;
    return true;
}

} // namespace kelmo
