/*
 * Keeps one entry of the reference-system catalogue: it loads, validates, saves and deletes the
 * row and exports the entry as XML. The projection parameters live in a separate object but share
 * this row, and a single list of columns serves both insert and update. An id of 0 marks an entry
 * not yet stored, which decides between the two. Saving and deleting first check that this
 * computer may write, then work inside a transaction. Validar is not called by Gravar, so the
 * caller has to run it beforehand.
 */
#include "MD_ReferenceSystem.h"

#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "core/RvLog.h"
#include "core/RvSqlBuilder.h"
#include "core/TypedText.h"
#include "core/xml.h"
#include "model/citation/ModelSupport.h"
#include "platform/Database.h"
#include "platform/RuntimeError.h"

#include <QList>
#include <QPair>

namespace kelmo {

using platform::RuntimeError;
namespace ErrorNumber = platform::ErrorNumber;

namespace {

// The number of the error that readRow throws for a row whose name is null.
constexpr long mDReferenceSystemInvalidUseOfNull = 94;

const QString kMDReferenceSystemTable = QStringLiteral("MD_REFERENCESYSTEM");
const QString kMDReferenceSystemSource = QStringLiteral("referencesystem");

// Columns that a catalogue of an older database may lack; they then read as not given.
bool isOptionalColumn(const QString &column)
{
    // By position this covers parameters 15 to 18, such as OLA_AZIMUTHANGLE and
    // OLP_AZIMUTHLINELATITUDE. Any other column has to exist.
    return column == QLatin1String("EPSGCODE") || column.startsWith(QLatin1String("OLA_"))
        || column.startsWith(QLatin1String("OLP_"));
}

QVariant textValue(const QString &text)
{
    // Empty texts are kept as null, and textColumn turns null back into an empty text, so the two
    // agree.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant realValue(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant();
}

// Every column name is quoted, ZONE being a reserved word of standard SQL.
QString quoted(const QString &column)
{
    // The name is not escaped, so pass only fixed column names, never text typed by a user.
    return QLatin1Char('"') + column + QLatin1Char('"');
}

QVariant columnValue(const platform::Cursor &row, const QString &column)
{
    // Only the optional columns go through valueIfPresent; the rest use the plain read.
    if (isOptionalColumn(column))
        return row.valueIfPresent(column);
    return row.value(column);
}

QString textColumn(const platform::Cursor &row, const QString &column)
{
    const QVariant value = columnValue(row, column);
    return value.isNull() ? QString() : value.toString();
}

std::optional<double> realColumn(const platform::Cursor &row, const QString &column)
{
    return readers::storedReal(columnValue(row, column), column);
}

// The stored columns in the order of the table, the name and code first, each with its value (a
// null value for a field not given, so that an update clears its column).
QList<QPair<QString, QVariant>> storedColumns(const MD_ReferenceSystem &rs)
{
    // ID and PREFIXAT are left out on purpose of this list's users: insertRow adds the identifier
    // itself, updateRow uses it in the condition, and neither writes PREFIXAT.
    QList<QPair<QString, QVariant>> columns = {
        {QStringLiteral("REFERENCESYSTEMIDENTIFIER"), textValue(rs.referenceSystemIdentifier)},
        {QStringLiteral("EPSGCODE"), textValue(rs.epsgCode)},
        {QStringLiteral("PROJECTION"), textValue(rs.projection)},
        {QStringLiteral("ELLIPSOID"), textValue(rs.ellipsoid)},
        {QStringLiteral("DATUM"), textValue(rs.datum)},
        {QStringLiteral("SEMIMAJORAXIS"), realValue(rs.semiMajorAxis)},
        {QStringLiteral("AXISUNITS"), textValue(rs.axisUnits)},
        {QStringLiteral("DENOMINATOROFFLATTERINGRATIO"), realValue(rs.denominatorOfFlatteningRatio)},
    };
    // Adds the nineteen parameters to the eight fields above, 27 columns in all. A parameter added
    // to MD_ProjectionParameters is thus saved without a change here.
    for (int position = 0; position < MD_ProjectionParameters::ParameterCount; ++position)
        columns.append({MD_ProjectionParameters::columnName(position), rs.projectionParameters->storedValue(position)});
    return columns;
}

} // namespace

MD_ReferenceSystem::MD_ReferenceSystem()
    : projectionParameters(std::make_shared<MD_ProjectionParameters>())
{
}

void MD_ReferenceSystem::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    // The pointer may have been emptied by its holder; saving, inUse and readRow's successors all
    // expect an object.
    if (!projectionParameters)
        projectionParameters = std::make_shared<MD_ProjectionParameters>();
    projectionParameters->Inicialitzar(var_globals);
}

bool MD_ReferenceSystem::Gravar()
{
    // Placed before the try block, so that its own message reaches the caller without the saving
    // prefix.
    refuseOnSecondaryConnection(QStringLiteral("saved"));
    const qint64 previousId = id;
    try {
        platform::Transaction transaction(*m_globals->conn);
        // The new identifier is put into id before the insert because insertRow reads it from
        // there; previousId allows it to be taken back.
        if (id == 0) {
            id = m_globals->SelectMax(QStringLiteral("ID"), kMDReferenceSystemTable);
            insertRow();
        } else {
            updateRow();
        }
        transaction.commit();
        return true;
    } catch (const RuntimeError &e) {
        // An entry whose insert failed is still a new one: a retry must insert it again.
        id = previousId;
        // A busy or read-only database passes unchanged, for the window to tell in words.
        if (isDatabaseRefusal(e))
            throw;
        // Other failures become one kind of error, with the original description kept at the end
        // of the text.
        throw RuntimeError(ErrorSaving, kMDReferenceSystemSource, QStringLiteral("Ha fallat el gravar..") + e.description());
    }
}

void MD_ReferenceSystem::insertRow()
{
    RvSqlBuilder builder;
    builder.SetTable(kMDReferenceSystemTable);
    builder.AddColumn(QStringLiteral("ID"), id);
    // Names and values come in pairs from storedColumns, so they cannot drift apart.
    for (const auto &[column, value] : storedColumns(*this))
        builder.AddColumn(quoted(column), value);
    builder.execute(*m_globals->conn);
}

void MD_ReferenceSystem::updateRow()
{
    QStringList assignments;
    QVariantList values;
    for (const auto &[column, value] : storedColumns(*this)) {
        // Placeholders and values grow together in the same order. With 27 columns the identifier
        // becomes value 28, matching the last placeholder, the one in the WHERE clause.
        assignments.append(quoted(column) + QStringLiteral(" = ?"));
        values.append(value);
    }
    values.append(id);
    const int changed = m_globals->conn->execute(
        QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(kMDReferenceSystemTable, assignments.join(QStringLiteral(", "))), values);
    // An update that finds no row is not an error in SQL, so without this test Gravar would report
    // success for an entry that is no longer in the catalogue. The exception also keeps the
    // transaction from being committed.
    if (changed == 0)
        throw RuntimeError(ErrorNumber::DatabaseFailure, kMDReferenceSystemSource,
            QStringLiteral("The catalogue holds no reference system with the identifier %1").arg(id));
}

void MD_ReferenceSystem::Load(qint64 refsystem_id)
{
    // Zero is the id of an entry not yet stored, so there is nothing to look up.
    if (refsystem_id == 0)
        return;
    try {
        platform::Cursor row
            = m_globals->conn->query(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(kMDReferenceSystemTable), {refsystem_id});
        // A missing row is not reported; the caller can tell by the id, which stays unchanged.
        if (!row.next())
            return;
        readRow(row);
    } catch (const RuntimeError &e) {
        // The failure is logged here and then passed on unchanged, so the caller still has to
        // handle it.
        logErrors().append(QStringLiteral("MD_ReferenceSystem.Load()"), e.source(), QString::number(e.number()),
            e.description(), false);
        throw;
    }
}

void MD_ReferenceSystem::readRow(const platform::Cursor &row)
{
    // Everything is read before anything is assigned, so that a row that cannot be read leaves
    // the entry as it was.
    const QVariant name = row.value(QStringLiteral("REFERENCESYSTEMIDENTIFIER"));
    // Only a null name is refused here; an empty text loads and is left for Validar to report.
    if (name.isNull())
        throw RuntimeError(mDReferenceSystemInvalidUseOfNull, QStringLiteral("MD_ReferenceSystem"),
            QStringLiteral("The reference system %1 has no name").arg(readers::storedId(row, QStringLiteral("ID"))));
    // The parameters are filled in a new object that replaces the old one at the end. Code that
    // kept the earlier pointer goes on seeing the earlier values.
    auto parameters = std::make_shared<MD_ProjectionParameters>();
    parameters->Inicialitzar(m_globals);
    for (int position = 0; position < MD_ProjectionParameters::ParameterCount; ++position) {
        const QString column = MD_ProjectionParameters::columnName(position);
        parameters->setStoredValue(position, columnValue(row, column));
    }
    // These two conversions can throw on a value that is not a number, so they come before the
    // first assignment.
    const std::optional<double> axis = realColumn(row, QStringLiteral("SEMIMAJORAXIS"));
    const std::optional<double> flattening = realColumn(row, QStringLiteral("DENOMINATOROFFLATTERINGRATIO"));

    id = readers::storedId(row, QStringLiteral("ID"));
    // Read from the row but not among the columns of storedColumns, so saving leaves the stored
    // value alone.
    m_fixed = isoVariablesGlobals::TreureNull(row.value(QStringLiteral("PREFIXAT"))).toBool();
    referenceSystemIdentifier = name.toString();
    epsgCode = textColumn(row, QStringLiteral("EPSGCODE"));
    projection = textColumn(row, QStringLiteral("PROJECTION"));
    ellipsoid = textColumn(row, QStringLiteral("ELLIPSOID"));
    datum = textColumn(row, QStringLiteral("DATUM"));
    semiMajorAxis = axis;
    axisUnits = textColumn(row, QStringLiteral("AXISUNITS"));
    denominatorOfFlatteningRatio = flattening;
    projectionParameters = parameters;
}

bool MD_ReferenceSystem::Validar()
{
    QString failed;
    if (referenceSystemIdentifier.isEmpty()) {
        failed = QStringLiteral("REFERENCESYSTEM_1");
    } else {
        // Looks for another entry with the same name, ignoring case through the collation, which
        // the connection must know. The entry's own row is excluded by its id; a new entry, with
        // id 0, is compared with the stored ones.
        const QVariant other = m_globals->conn->scalar(
            QStringLiteral("SELECT ID FROM %1 WHERE REFERENCESYSTEMIDENTIFIER = ? COLLATE UNICODE_NOCASE AND ID <> ?")
                .arg(kMDReferenceSystemTable),
            {referenceSystemIdentifier, id});
        if (!other.isNull())
            failed = QStringLiteral("REFERENCESYSTEM_2");
    }
    if (failed.isEmpty())
        return true;
    // At most one rule is reported per call, as the search for a duplicate runs only when there is
    // a name.
    m_globals->Errors->generarErrorValidacio(failed, m_globals->CC->CT_REFERENCE_SYSTEM, false);
    return false;
}

bool MD_ReferenceSystem::Borrar()
{
    refuseOnSecondaryConnection(QStringLiteral("deleted"));
    // Opened before the usage check, so that the check and the delete belong to the same
    // transaction. When the entry is in use the method leaves without a commit, having changed
    // nothing.
    platform::Transaction transaction(*m_globals->conn);
    if (usedByStoredMetasets())
        return false;
    m_globals->conn->execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(kMDReferenceSystemTable), {id});
    transaction.commit();
    return true;
}

bool MD_ReferenceSystem::usedByStoredMetasets() const
{
    // Counts links from stored metadata only; a record being edited that has not been saved yet
    // does not show up here.
    return m_globals->conn
               ->scalar(
                   QStringLiteral("SELECT COUNT(*) FROM MD_METADATA_MD_REFERENCESYSTEM WHERE REFSYSTEM_ID = ?"), {id})
               .toLongLong()
        != 0;
}

void MD_ReferenceSystem::refuseOnSecondaryConnection(const QString &what) const
{
    // An entry without globals or a connection has no path to test, so this check is skipped for
    // it.
    if (m_globals && m_globals->conn)
        refuseOnReadOnlyDatabase(m_globals->conn->path(), kMDReferenceSystemSource);
    // The word passed in what completes the message, as in "cannot be saved" or "cannot be
    // deleted".
    if (model::writeRefusedOnSecondary(m_globals))
        throw RuntimeError(ErrorNumber::PermissionDenied, kMDReferenceSystemSource,
            QStringLiteral("The reference system '%1' cannot be %2: the database is open on another computer, and "
                           "this one may only read the catalogue")
                .arg(referenceSystemIdentifier, what));
}

bool MD_ReferenceSystem::inUse() const
{
    // The axis units and the EPSG code do not count: an entry with only those is treated as blank
    // and fillXMLElement writes nothing for it.
    return !referenceSystemIdentifier.isEmpty() || semiMajorAxis || denominatorOfFlatteningRatio
        || !projection.isEmpty() || !ellipsoid.isEmpty() || !datum.isEmpty() || projectionParameters->inUse();
}

void MD_ReferenceSystem::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    platform::XmlElement property = xml::newElement(pare, tagName);
    platform::XmlElement system = xml::newElement(property, QStringLiteral("MD_ReferenceSystem"));
    xml::addAttribute(system, QStringLiteral("id"), m_globals->getXMLId());
    // With the code 4326 and the name WGS 84 this gives "EPSG:4326 - WGS 84"; without a code, the
    // name alone. Both arguments go into one arg call, so a percent sign in the name is not taken
    // for a placeholder.
    const QString code = epsgCode.isEmpty() ? referenceSystemIdentifier
                                            : QStringLiteral("EPSG:%1 - %2").arg(epsgCode, referenceSystemIdentifier);
    xml::addRSIdentifier(system, QStringLiteral("referenceSystemIdentifier"), code);
    xml::appendElement(property, system);
    xml::appendElement(pare, property);
}

bool MD_ReferenceSystem::setreferenceSystemIdentifier(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    // Uniqueness is not tested while typing; Validar does that against the catalogue.
    referenceSystemIdentifier = *text;
    return true;
}

bool MD_ReferenceSystem::setprojection(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    // Reached only for an accepted text, so a refused one leaves the earlier projection in place.
    projection = *text;
    return true;
}

bool MD_ReferenceSystem::setellipsoid(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    ellipsoid = *text;
    return true;
}

bool MD_ReferenceSystem::setdatum(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    datum = *text;
    return true;
}

bool MD_ReferenceSystem::setEpsgCode(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    // Give the bare code, since fillXMLElement puts "EPSG:" in front of it.
    epsgCode = *text;
    return true;
}

bool MD_ReferenceSystem::setsemiMajorAxis(const QString &str)
{
    // Parsed straight into the optional field, where a typed 0 stays distinct from no value and is
    // stored as 0, not null.
    return readers::typedReal(str, semiMajorAxis);
}

bool MD_ReferenceSystem::setaxisUnits(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    // An accepted empty text clears the units, and the next save then writes null to their column.
    axisUnits = *text;
    return true;
}

bool MD_ReferenceSystem::setdenominatorOfFlatteningRatio(const QString &str)
{
    // No relation to the semi-major axis is checked; either may be given without the other.
    return readers::typedReal(str, denominatorOfFlatteningRatio);
}

} // namespace kelmo
