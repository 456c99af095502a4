/*
 * Keeps the source of a lineage: a description, an optional scale denominator and a citation
 * stored as its own record. Saving runs from the citation to the source row, which holds the
 * citation's identifier, and then to the other-language descriptions, keyed by the source's new
 * identifier. The identifier that Gravar answers is what the lineage stores, with -1 for a source
 * not in use. Inicialitzar must run first, as the database, the messages and the parts depend on
 * the globals.
 */
#include "LI_Source.h"

#include "QualityRows.h"
#include "core/MessageTexts.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "platform/Database.h"

#include <limits>

namespace kelmo {

namespace {

const QString kLISourceSource = QStringLiteral("LI_Source");
const QString kLISourceTable = QStringLiteral("LI_SOURCE");
const QString kLISourceDescription = QStringLiteral("DESCRIPTION");

} // namespace

void LI_Source::Inicialitzar(const GlobalsPtr &var_globals)
{
    globals = var_globals;
    description->Inicialitzar(globals);
    sourceCitation->Inicialitzar(globals);
}

bool LI_Source::inUse() const
{
    // A scale denominator of 0 still counts as use, since the test is for a value being present.
    return !description->getTXT().isEmpty() || scaleDenominator.has_value() || sourceCitation->inUse();
}

qint64 LI_Source::Gravar()
{
    // The citation is saved before the source row because that row needs its identifier.
    const qint64 citationId = sourceCitation->Gravar();
    if (!inUse())
        return -1;
    platform::Database &db = qualityRows::connection(globals, kLISourceSource);
    id = globals->SelectMax(QStringLiteral("ID"), kLISourceTable);
    RvSqlBuilder builder;
    builder.SetTable(kLISourceTable);
    builder.AddColumn(QStringLiteral("ID"), id);
    // An absent scale leaves the column out, which keeps "not given" apart from a stored 0.
    if (scaleDenominator)
        builder.AddColumn(QStringLiteral("SCALEDENOMINATOR"), *scaleDenominator);
    builder.AddColumn(kLISourceDescription, description->getTXT());
    // The column is filled only with a real identifier; any other answer means there is no
    // citation to refer to.
    if (citationId > 0)
        builder.AddColumn(QStringLiteral("SOURCE_CITATION_ID"), citationId);
    builder.execute(db);
    description->GravarTXTIdiomes(kLISourceTable, id, kLISourceDescription);
    return id;
}

void LI_Source::Load(qint64 source_id)
{
    if (source_id == 0)
        return;
    platform::Cursor row = qualityRows::connection(globals, kLISourceSource)
                               .query(QStringLiteral("SELECT * FROM LI_SOURCE WHERE ID = ?"), {source_id});
    qint64 citationId = 0;
    if (row.next()) {
        id = source_id;
        description->setTXT(readers::storedText(row.value(kLISourceDescription)));
        // Cleared first, so a row without a scale does not keep the value of an earlier load.
        scaleDenominator.reset();
        if (const std::optional<qint64> denominator = readers::storedInteger(row, QStringLiteral("SCALEDENOMINATOR")))
            scaleDenominator = qint32(*denominator);
        // Older tables have no citation column.
        citationId = readers::storedId(row.valueIfPresent(QStringLiteral("SOURCE_CITATION_ID")));
    }
    description->LoadTXTIdiomes(kLISourceTable, id, kLISourceDescription);
    // When the row is missing, the citation is asked to load identifier 0.
    sourceCitation->Load(citationId);
}

void LI_Source::Borrar()
{
    qualityRows::connection(globals, kLISourceSource).execute(QStringLiteral("DELETE FROM LI_SOURCE WHERE ID = ?"), {id});
    description->Borrar(kLISourceTable, id, kLISourceDescription);
    sourceCitation->Borrar();
}

bool LI_Source::Validar(bool isMsgBox, const QString & /*const_del_camp*/) const
{
    // A source is optional, so an empty one is valid. Once anything is given the description is
    // required: a scale of 25000 alone fails with DATAQUALITY_10.
    if (!inUse())
        return true;
    bool valid = true;
    if (description->getTXT().isEmpty()) {
        globals->Errors->generarErrorValidacio(
            QStringLiteral("DATAQUALITY_10"), globals->CC->CT_QUALITY_FONT_DESCRIPTION, isMsgBox);
        valid = false;
    }
    // An unused citation is not checked, so a source may stand on its description alone.
    if (sourceCitation->inUse()) {
        const ValidationPlace place(globals->Errors, messageText("val.citacio"));
        if (!sourceCitation->Validar(isMsgBox, globals->CC->CT_QUALITY_FONT_CITATION))
            valid = false;
    }
    return valid;
}

void LI_Source::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    xml::Element property = xml::newElement(pare, tagName);
    xml::Element source = xml::newElement(property, QStringLiteral("LI_Source"));
    xml::addCharacterString(source, QStringLiteral("description"), description->getTXTforXML());
    // The scale is nested three deep, and each level is attached after its content is complete. A
    // denominator of 25000 ends up as the integer in MD_RepresentativeFraction.
    if (scaleDenominator) {
        xml::Element scale = xml::newElement(source, QStringLiteral("scaleDenominator"));
        xml::Element fraction = xml::newElement(scale, QStringLiteral("MD_RepresentativeFraction"));
        xml::addTypedValue(
            fraction, QStringLiteral("denominator"), QStringLiteral("gco:Integer"), QString::number(*scaleDenominator));
        xml::appendElement(scale, fraction);
        xml::appendElement(source, scale);
    }
    sourceCitation->fillXMLElement(source, QStringLiteral("sourceCitation"), QString());
    xml::appendElement(property, source);
    xml::appendElement(pare, property);
}

bool LI_Source::setscaleDenominator(const QString &text)
{
    std::optional<qint64> value;
    // The limits are those of qint32, so the narrowing below cannot change the number. For
    // "3000000000", above 2147483647, the answer is false and the old scale stays.
    if (!readers::typedInteger(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), value))
        return false;
    // An accepted text without a value clears the scale instead of setting it to 0.
    scaleDenominator = value ? std::optional<qint32>(qint32(*value)) : std::nullopt;
    return true;
}

bool LI_Source::setdescription(const QString &text)
{
    return qualityRows::setMetasetText(*description, text);
}

} // namespace kelmo
