/*
 * Keeps a content description of one of two kinds behind a common base pointer, together with the
 * link row that ties it to a metaset. Loading reads the link row, creates the matching kind and
 * lets it read itself; storing runs the other way, description first and link row second. The kind
 * is told apart by the type text of the description. The globals object must be set before any
 * database work, because the connection is taken from it.
 */
#include "MD_ContentInformation.h"

#include "ContentSupport.h"
#include "core/RvLog.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/xml.h"
#include "platform/RuntimeError.h"

namespace kelmo {

using platform::XmlElement;

MD_ContentInformation::MD_ContentInformation()
    : coverageDesc_temp(std::make_shared<MD_CoverageDescription>())
    , featureCatalogueDesc_temp(std::make_shared<MD_FeatureCatalogueDescription>())
{
}

void MD_ContentInformation::setsubClasseAsCoverageDescription()
{
    // The new description gets the globals object before it becomes current, as its own Load and
    // Gravar need it. Whatever subClasse pointed to before is let go, not copied.
    auto description = std::make_shared<MD_CoverageDescription>();
    description->Inicialitzar(m_globals);
    subClasse = description;
}

void MD_ContentInformation::setsubClasseAsFeatureCatalogueDescription()
{
    auto description = std::make_shared<MD_FeatureCatalogueDescription>();
    description->Inicialitzar(m_globals);
    subClasse = description;
}

void MD_ContentInformation::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    // The holder fields are public and may have been emptied, so a missing candidate is made anew
    // before it is used. The current subClasse is not touched here; Validar hands it the globals
    // object itself.
    if (!coverageDesc_temp)
        coverageDesc_temp = std::make_shared<MD_CoverageDescription>();
    if (!featureCatalogueDesc_temp)
        featureCatalogueDesc_temp = std::make_shared<MD_FeatureCatalogueDescription>();
    coverageDesc_temp->Inicialitzar(var_globals);
    featureCatalogueDesc_temp->Inicialitzar(var_globals);
}

platform::Database &MD_ContentInformation::connection() const
{
    return content::connectionOf(m_globals, "Kelmo.MD_ContentInformation");
}

void MD_ContentInformation::Load(qint64 continfo_id)
{
    qint64 coverageId = 0;
    qint64 catalogueId = 0;
    {
        // The block ends the cursor before the description runs its own queries; only the two
        // identifiers are carried out of it.
        platform::Cursor row = connection().query(
            QStringLiteral("SELECT COVDESC_ID, FETCATDESC_ID FROM MD_CONTENTINFORMATION WHERE ID = ?"), {continfo_id});
        if (!row.next())
            return;
        id = continfo_id;
        coverageId = readers::storedId(row.value(0));
        catalogueId = readers::storedId(row.value(1));
    }
    // An identifier of 0 counts as absent. A row with 7 and 0 loads coverage 7, one with 0 and 4
    // loads catalogue 4, and if both were set the coverage would win.
    if (coverageId != 0) {
        setsubClasseAsCoverageDescription();
        subClasse->Load(coverageId);
    } else if (catalogueId != 0) {
        setsubClasseAsFeatureCatalogueDescription();
        subClasse->Load(catalogueId);
    } else {
        // The collection's Load recognises this case by the number together with the source text,
        // so the two must change in both places at once.
        throw platform::RuntimeError(
            ErrorNeitherKind, QStringLiteral("MD_CONTENTINFORMATION"), QStringLiteral("NO ES NI FEA NI COVE!!! "));
    }
}

void MD_ContentInformation::Gravar(qint64 ID_FK)
{
    if (!subClasse || !subClasse->inUse())
        return;
    platform::Database &db = connection();
    id = m_globals->SelectMax(QStringLiteral("ID"), QStringLiteral("MD_CONTENTINFORMATION"));
    // The description is stored before the link row because the row carries the identifier that
    // this call returns.
    const qint64 descriptionId = subClasse->Gravar();
    RvSqlBuilder builder;
    builder.SetTable(QStringLiteral("MD_CONTENTINFORMATION"));
    builder.AddColumn(QStringLiteral("ID"), id);
    // A file identifier of 0 is stored as NULL, not as a reference to a row 0.
    builder.AddColumn(QStringLiteral("METADATA_FILEIDENTIFIER"), ID_FK != 0 ? QVariant(ID_FK) : QVariant());
    const QString type = subClasse->getType();
    if (type == QLatin1String(MD_CoverageDescription::Type))
        builder.AddColumn(QStringLiteral("COVDESC_ID"), descriptionId);
    else if (type == QLatin1String(MD_FeatureCatalogueDescription::Type))
        builder.AddColumn(QStringLiteral("FETCATDESC_ID"), descriptionId);
    builder.execute(db);
}

void MD_ContentInformation::Borrar()
{
    if (subClasse)
        subClasse->Borrar();
}

bool MD_ContentInformation::Validar()
{
    if (!subClasse || !subClasse->inUse())
        return true;
    // A subClasse assigned from outside may not have met the globals object yet, and validation
    // reports its errors through it.
    subClasse->Inicialitzar(m_globals);
    return subClasse->Validar();
}

void MD_ContentInformation::fillXMLElement(const XmlElement &pare, const QString &tagName)
{
    XmlElement element = xml::newElement(pare, tagName);
    // Without a description the type is an empty string that matches neither kind; the last branch
    // tests subClasse so that this case is not logged as an unknown kind.
    const QString type = subClasse ? subClasse->getType() : QString();
    if (type == QLatin1String(MD_FeatureCatalogueDescription::Type))
        subClasse->fillXMLElement(element, QStringLiteral("MD_FeatureCatalogueDescription"));
    else if (type == QLatin1String(MD_CoverageDescription::Type))
        subClasse->fillXMLElement(element, QStringLiteral("MD_ImageDescription"));
    else if (subClasse) {
        // A writer shows no box: the document goes on without the description, and the log says so.
        logErrors().append(QStringLiteral("MD_ContentInformation.fillXMLElement()"), QStringLiteral("Kelmo"),
            QString::number(platform::ErrorNumber::InvalidArgument),
            QStringLiteral("A content description of the unknown kind '%1' is not written").arg(type), false);
    }
    xml::appendElement(pare, element);
}

} // namespace kelmo
