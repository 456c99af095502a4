/*
 * Stores, checks and exports one graphic overview. File name, file type and the main description
 * text sit in the graphic's row, while the description's other language versions are kept
 * separately, found by table, identifier and column. That is why the identifier must be set before
 * those versions are saved, loaded or deleted. Inicialitzar has to run before any of these, as it
 * hands the globals object to both the graphic and its description.
 */
#include "MD_BrowseGraphic.h"

#include "IdentificationSupport.h"
#include "core/RvSqlBuilder.h"
#include "core/TypedText.h"
#include "core/xml.h"

namespace kelmo {

using namespace identification;

namespace {

const char *const kMDBrowseGraphicSource = "Kelmo.MD_BrowseGraphic";
// Serves both as a column of the row and as part of the key of the language versions, so saving,
// loading and deleting must use the same text.
const QString kMDBrowseGraphicDescription = QStringLiteral("FILEDESCRIPTION");

} // namespace

MD_BrowseGraphic::MD_BrowseGraphic()
    : fileDescription(std::make_shared<isoVersioIdiomatica>())
{
}

void MD_BrowseGraphic::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    fileDescription->Inicialitzar(var_globals);
}

bool MD_BrowseGraphic::inUse() const
{
    // Only the text from getTXT counts for the description: a graphic that has nothing but a
    // translation is neither stored nor exported.
    return !FileName.isEmpty() || !fileType.isEmpty() || !fileDescription->getTXT().isEmpty();
}

bool MD_BrowseGraphic::Validar() const
{
    // A graphic with only the file type "png" is in use but has no name, so it is reported; an
    // entirely empty one passes.
    if (!inUse() || !FileName.isEmpty())
        return true;
    m_globals->Errors->generarErrorValidacio(
        QStringLiteral("IDENTIFICATION_7"), m_globals->CC->CT_IDENT_GRAPHIC_FILE, false);
    return false;
}

void MD_BrowseGraphic::Gravar(qint64 ID_FK)
{
    if (!inUse())
        return;
    platform::Database &db = connectionOf(m_globals, kMDBrowseGraphicSource);
    id = m_globals->SelectMax(QStringLiteral("ID"), QString::fromLatin1(Table));
    RvSqlBuilder builder;
    builder.SetTable(QString::fromLatin1(Table));
    builder.AddColumn(QStringLiteral("ID"), id);
    builder.AddColumn(QStringLiteral("DATAIDENT_ID"), ID_FK);
    builder.AddColumn(QStringLiteral("FILENAME"), FileName);
    builder.AddColumn(kMDBrowseGraphicDescription, fileDescription->getTXT());
    builder.AddColumn(QStringLiteral("FILETYPE"), fileType);
    builder.execute(db);
    // Runs after the identifier is assigned, because the language versions are stored under it.
    fileDescription->GravarTXTIdiomes(QString::fromLatin1(Table), id, kMDBrowseGraphicDescription);
}

void MD_BrowseGraphic::Load(qint64 browsegraphic_id)
{
    platform::Cursor row
        = connectionOf(m_globals, kMDBrowseGraphicSource)
              .query(QStringLiteral("SELECT * FROM MD_BROWSEGRAPHIC WHERE ID = ?"), {browsegraphic_id});
    if (row.next()) {
        // Set before the language versions are read, since they are looked up by this member and
        // not by the argument.
        id = browsegraphic_id;
        FileName = row.value(QStringLiteral("FILENAME")).toString();
        fileDescription->setTXT(row.value(kMDBrowseGraphicDescription).toString());
        fileType = row.value(QStringLiteral("FILETYPE")).toString();
    }
    fileDescription->LoadTXTIdiomes(QString::fromLatin1(Table), id, kMDBrowseGraphicDescription);
}

void MD_BrowseGraphic::fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
{
    if (!inUse())
        return;
    platform::XmlElement outer = xml::newElement(pare, tagName);
    platform::XmlElement graphic = xml::addEmptyElement(outer, QStringLiteral("MD_BrowseGraphic"));
    xml::addCharacterString(graphic, QStringLiteral("fileName"), FileName);
    xml::addCharacterString(graphic, QStringLiteral("fileDescription"), fileDescription->getTXTforXML());
    xml::addCharacterString(graphic, QStringLiteral("fileType"), fileType);
    // The element is attached to its parent only once its content is complete.
    xml::appendElement(pare, outer);
}

void MD_BrowseGraphic::Borrar()
{
    // Needs just the globals object and the identifier, so the list can call it on a graphic that
    // was never loaded.
    fileDescription->Borrar(QString::fromLatin1(Table), id, kMDBrowseGraphicDescription);
}

bool MD_BrowseGraphic::setfileName(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    // Text that typedText refuses leaves the earlier file name untouched.
    if (!text)
        return false;
    FileName = *text;
    return true;
}

bool MD_BrowseGraphic::setfileDescription(const QString &str)
{
    Q_UNUSED(str)
    return false;
}

bool MD_BrowseGraphic::setfileType(const QString &str)
{
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    fileType = *text;
    return true;
}

} // namespace kelmo
