/*
 * Holds one medium in memory and moves it between its table row, its format rows and XML, with
 * setters that check typed text before they store it. Inicialitzar has to run first, since it
 * creates the name and format list that the other methods read without a null check. An unused
 * medium is neither saved nor written to XML. The identifier set by saving or loading is the one
 * that deletion and the format rows rely on.
 */
#include "MD_Medium.h"

#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/TypedText.h"
#include "core/xml.h"
#include "model/citation/ModelSupport.h"

#include <limits>

namespace kelmo {

namespace {

const QString kMDMediumSource = QStringLiteral("MD_Medium");
const QString kOwnerColumn = QStringLiteral("MEDIUM_ID");
const QString kFormatColumn = QStringLiteral("MEDFORMCD_ID");

QString mDMediumTable()
{
    return QString::fromLatin1(MD_Medium::Table);
}

QString formatTable()
{
    return QString::fromLatin1(MD_Medium::FormatTable);
}

// The range is checked before the value is narrowed to 16 bits: a stored 40000 would otherwise
// turn into -25536. A value outside 1 to 32767 loads as not given.
std::optional<qint16> storedVolumes(const QVariant &value)
{
    const std::optional<qint64> number = readers::storedInteger(value);
    if (!number || *number < 1 || *number > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(*number);
}

} // namespace

// The name and format list are created only where missing, so a second call keeps what the medium
// already holds and just hands the globals on again.
void MD_Medium::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    if (!name)
        name = std::make_shared<isoCodeListElement>();
    if (!mediumFormat)
        mediumFormat = std::make_shared<isoCodeList>();
    mediumFormat->Inicialitzar(m_globals.get());
}

// Any one field is enough, so density units alone make the medium count as in use.
bool MD_Medium::inUse() const
{
    return name->id != -1 || mediumFormat->Count() > 0 || density.has_value() || !densityUnits.isEmpty()
        || !mediumNote.isEmpty() || volumes.has_value();
}

qint64 MD_Medium::Gravar()
{
    if (!inUse())
        return -1;
    platform::Database &db = model::connectionOf(m_globals, kMDMediumSource);
    id = m_globals->SelectMax(QStringLiteral("ID"), mDMediumTable());
    RvSqlBuilder builder;
    builder.SetTable(mDMediumTable());
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("MEDIUMNOTE"), mediumNote);
    // Density, volumes and name get a column only when set, so the insert names no value for the
    // ones that are missing.
    if (density)
        builder.AddColumn(QStringLiteral("DENSITY"), *density);
    builder.AddColumn(QStringLiteral("DENSITYUNITS"), densityUnits);
    if (volumes)
        builder.AddColumn(QStringLiteral("VOLUMES"), int(*volumes));
    if (name->id != -1)
        builder.AddColumn(QStringLiteral("MEDNAMECD_ID"), int(name->id));
    builder.execute(db);
    // The format rows carry the medium's identifier, so they can be written only once it has been
    // taken above.
    mediumFormat->Gravar(formatTable(), kOwnerColumn, kFormatColumn, id);
    return id;
}

void MD_Medium::Load(qint64 medium_id)
{
    if (medium_id == 0)
        return;
    platform::Cursor row = model::connectionOf(m_globals, kMDMediumSource)
                               .query(QStringLiteral("SELECT * FROM MD_MEDIUM WHERE ID = ?"), {medium_id});
    if (!row.next())
        return;
    id = medium_id;
    density = readers::storedReal(row.value(QStringLiteral("DENSITY")));
    densityUnits = row.value(QStringLiteral("DENSITYUNITS")).toString();
    mediumNote = row.value(QStringLiteral("MEDIUMNOTE")).toString();
    volumes = storedVolumes(row.valueIfPresent(QStringLiteral("VOLUMES")));
    const std::optional<qint64> nameId = readers::storedInteger(row.value(QStringLiteral("MEDNAMECD_ID")));
    CodeElementPtr element = nameId ? m_globals->MediumNameCode->getbyId(*nameId) : nullptr;
    // A missing or unknown code is replaced by a fresh element, which keeps name non-null for
    // inUse and Gravar, as both read name->id directly.
    name = element ? element : std::make_shared<isoCodeListElement>();
    mediumFormat->Load(formatTable(), kOwnerColumn, kFormatColumn, id, QStringLiteral("MD_MediumFormatCode"));
}

// Both deletions go by the identifier currently held, so it must come from an earlier Load or
// Gravar or be set by the caller.
void MD_Medium::Borrar()
{
    mediumFormat->Borrar(formatTable(), kOwnerColumn, id);
    model::connectionOf(m_globals, kMDMediumSource).execute(QStringLiteral("DELETE FROM MD_MEDIUM WHERE ID = ?"), {id});
}

void MD_Medium::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    platform::XmlElement property = xml::newElement(pare, tagName);
    platform::XmlElement medium = xml::newElement(property, QStringLiteral("MD_Medium"));
    name->fillXMLElement(medium, QStringLiteral("name"), QStringLiteral("MD_MediumNameCode"));
    // Load accepts any stored real, so the sign is tested again here: a stored density of 0 is
    // left out of the XML although it still counts for inUse.
    if (density && *density > 0)
        xml::addReal(medium, QStringLiteral("density"), density);
    xml::addCharacterString(medium, QStringLiteral("densityUnits"), densityUnits);
    if (volumes)
        xml::addTypedValue(medium, QStringLiteral("volumes"), QStringLiteral("gco:Integer"), QString::number(*volumes));
    mediumFormat->fillXMLElement(medium, QStringLiteral("mediumFormat"), QStringLiteral("MD_MediumFormatCode"));
    xml::addCharacterString(medium, QStringLiteral("mediumNote"), mediumNote);
    xml::appendElement(property, medium);
    xml::appendElement(pare, property);
}

bool MD_Medium::setdensity(const QString &str)
{
    std::optional<double> value;
    // An empty value passes the sign test and clears the density below, whereas "0" or "-3" is
    // refused and the old density stays.
    if (!readers::typedReal(str, value) || (value && *value <= 0))
        return false;
    density = value;
    return true;
}

bool MD_Medium::setvolumes(const QString &str)
{
    std::optional<qint64> value;
    if (!readers::typedInteger(str, 1, std::numeric_limits<qint16>::max(), value))
        return false;
    // The cast cannot overflow because typedInteger was given the limits of the 16-bit type.
    volumes = value ? std::optional<qint16>(qint16(*value)) : std::nullopt;
    return true;
}

bool MD_Medium::setdensityUnits(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    densityUnits = *text;
    return true;
}

bool MD_Medium::setmediumNote(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    mediumNote = *text;
    return true;
}

// The name and each format are copied through copyOfCode and the format list is new, so adding a
// format to one medium leaves the other alone. The identifier is copied too: until Gravar gives
// the copy a new one, Borrar on it deletes the same rows as on the original.
std::shared_ptr<MD_Medium> MD_Medium::Clone() const
{
    auto copy = std::make_shared<MD_Medium>();
    copy->m_globals = m_globals;
    copy->id = id;
    copy->name = model::copyOfCode(name, m_globals ? m_globals->MediumNameCode : nullptr);
    copy->density = density;
    copy->densityUnits = densityUnits;
    copy->volumes = volumes;
    copy->mediumFormat = std::make_shared<isoCodeList>();
    copy->mediumFormat->Inicialitzar(m_globals.get());
    if (mediumFormat) {
        for (const CodeElementPtr &format : mediumFormat->items())
            copy->mediumFormat->Add(model::copyOfCode(format, m_globals ? m_globals->MediumFormatCode : nullptr));
    }
    copy->mediumNote = mediumNote;
    return copy;
}

} // namespace kelmo
