/*
 * Holds the texts of one distribution format and moves them between an MD_FORMAT row, the edit
 * fields and the XML export. A format with all four texts empty counts as absent: it is not saved
 * or exported, and it passes validation. The row knows nothing of its distributor; that link is
 * kept by MD_FormatCollection, which relies on the identifier Gravar answers.
 */
#include "MD_Format.h"

#include "core/RvSqlBuilder.h"
#include "core/TypedText.h"
#include "core/xml.h"
#include "model/citation/ModelSupport.h"

namespace kelmo {

namespace {

const QString kMDFormatSource = QStringLiteral("MD_Format");

} // namespace

bool MD_Format::inUse() const
{
    return !name.isEmpty() || !version.isEmpty() || !fileDecompressionTechnique.isEmpty() || !specification.isEmpty();
}

qint64 MD_Format::Gravar()
{
    if (!inUse())
        return -1;
    platform::Database &db = model::connectionOf(m_globals, kMDFormatSource);
    // A new identifier is taken at each save, so a loaded format is inserted again as another row.
    id = m_globals->SelectMax(QStringLiteral("ID"), QString::fromLatin1(Table));
    RvSqlBuilder builder;
    builder.SetTable(QString::fromLatin1(Table));
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("NAME"), name);
    builder.AddColumn(QStringLiteral("VERSION"), version);
    builder.AddColumn(QStringLiteral("SPECIFICATION"), specification);
    builder.AddColumn(QStringLiteral("FILEDECOMPRESSIONTECHNIQUE"), fileDecompressionTechnique);
    builder.execute(db);
    return id;
}

void MD_Format::Load(qint64 format_id)
{
    platform::Cursor row = model::connectionOf(m_globals, kMDFormatSource)
                               .query(QStringLiteral("SELECT * FROM MD_FORMAT WHERE ID = ?"), {format_id});
    if (!row.next())
        return;
    id = format_id;
    name = isoVariablesGlobals::TreureNull(row.value(QStringLiteral("NAME"))).toString();
    version = isoVariablesGlobals::TreureNull(row.value(QStringLiteral("VERSION"))).toString();
    // Tables of older databases lack the last two columns.
    specification = row.valueIfPresent(QStringLiteral("SPECIFICATION")).toString();
    fileDecompressionTechnique = row.valueIfPresent(QStringLiteral("FILEDECOMPRESSIONTECHNIQUE")).toString();
}

void MD_Format::Borrar()
{
    model::connectionOf(m_globals, kMDFormatSource).execute(QStringLiteral("DELETE FROM MD_FORMAT WHERE ID = ?"), {id});
}

// A format with the name "GML" and no version gets DISTRIBUTION_2, and so does one with just a
// specification. The version "unknown" is a text like any other here, so it satisfies the rule.
bool MD_Format::Validar() const
{
    if (!inUse() || (!name.isEmpty() && !version.isEmpty()))
        return true;
    m_globals->Errors->generarErrorValidacio(
        QStringLiteral("DISTRIBUTION_2"), m_globals->CC->CT_DISTRIBUTION_VERSION, false);
    return false;
}

void MD_Format::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    platform::XmlElement property = xml::newElement(pare, tagName);
    platform::XmlElement format = xml::newElement(property, QStringLiteral("MD_Format"));
    xml::addCharacterString(format, QStringLiteral("name"), name);
    // The version is mandatory in the ISO 19139 schema, so an unknown one cannot simply be left
    // out: the element stays, empty, and gco:nilReason says why.
    if (versionUnknown()) {
        platform::XmlElement unknown = xml::addEmptyElement(format, QStringLiteral("version"));
        xml::addAttribute(unknown, QStringLiteral("gco:nilReason"), QStringLiteral("unknown"));
    } else {
        xml::addCharacterString(format, QStringLiteral("version"), version);
    }
    xml::addCharacterString(format, QStringLiteral("specification"), specification);
    xml::addCharacterString(format, QStringLiteral("fileDecompressionTechnique"), fileDecompressionTechnique);
    // Both elements join their parents only after they are filled, the inner one first.
    xml::appendElement(property, format);
    xml::appendElement(pare, property);
}

// Text that typedText refuses gives false and leaves the earlier name as it was.
bool MD_Format::setname(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    name = *text;
    return true;
}

// Blanks around the text and letter case do not matter: " Unknown " is a match, "unknown 2" is
// not.
bool MD_Format::versionUnknown() const
{
    return version.trimmed().compare(unknownVersion(), Qt::CaseInsensitive) == 0;
}

// Works as setname does: refused text gives false and the earlier version stays.
bool MD_Format::setversion(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    version = *text;
    return true;
}

} // namespace kelmo
