#include "ExportSettings.h"
#include "core/RvLog.h"
#include "core/xml.h"
#include "iso19115.h"
#include "md_metadata.h"
#include "model/content/MD_ContentInformation.h"
#include "model/content/MD_FeatureCatalogueDescription.h"

#include <QDateTime>
#include <libxml/tree.h>

namespace kelmo {

namespace {

// A comment may hold no "--" and may not end in "-", which would end it early or badly: a blank
// goes between. The installation's comment is the user's own text.
void appendComment(platform::XmlDocument &document, const QString &text)
{
    QString safe = document.writable(text);
    while (safe.contains(QLatin1String("--")))
        safe.replace(QLatin1String("--"), QLatin1String("- -"));
    if (safe.endsWith(QLatin1Char('-')))
        safe += QLatin1Char(' ');
    document.appendComment(safe);
}

// The stylesheet instruction; a path holding an apostrophe is quoted with double quotes instead.
// The address is percent-encoded where it would end the instruction ("?>") or its quotes.
void appendStylesheet(platform::XmlDocument &document, const QString &pathXSL)
{
    QString href = document.writable(pathXSL);
    href.replace(QLatin1String("?>"), QLatin1String("?%3E"));
    const QChar quote = href.contains(QLatin1Char('\'')) ? QLatin1Char('"') : QLatin1Char('\'');
    if (quote == QLatin1Char('"'))
        href.replace(QLatin1Char('"'), QLatin1String("%22"));
    document.appendInstruction(
        QStringLiteral("xml-stylesheet"), QStringLiteral("type='text/xsl' href=") + quote + href + quote);
}

QString versionComment()
{
    return QStringLiteral(" Kelmo Ver. %1.%2.%3 ")
               .arg(KELMO_VERSION_MAJOR)
               .arg(KELMO_VERSION_MINOR)
               .arg(KELMO_VERSION_PATCH)
        + comentariXML();
}

// Written the same way whatever the computer's regional settings, so that two exports differ
// only in this comment's values.
QString dateComment()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QStringLiteral(" Date: ") + now.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" Time: ")
        + now.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

platform::XmlDocument md_metadata::getXMLDocument(const QString &pathXSL, const QString &fid, const QString &encoding)
{
    platform::XmlDocument document;
    // The serialiser writes the declaration; it names this encoding when the document is saved
    // without another.
    if (!encoding.isEmpty())
        document.doc()->encoding = xmlStrdup(reinterpret_cast<const xmlChar *>(encoding.toLatin1().constData()));
    appendComment(document, versionComment());
    appendComment(document, dateComment());
    if (!pathXSL.isEmpty())
        appendStylesheet(document, pathXSL);

    platform::XmlElement root = document.createRoot(QStringLiteral("MD_Metadata"), iso19139::rootNamespaces());
    root.setAttribute(QStringLiteral("xsi:schemaLocation"), iso19139::schemaLocation());
    root.setAttribute(QStringLiteral("id"), globals->getXMLId());

    const QString fileIdentifierText
        = fid.isEmpty() ? QString::number(fileIdentifier) : objecteArrel().identificadorGUID + QLatin1Char('_') + fid;
    xml::addCharacterString(root, QStringLiteral("fileIdentifier"), fileIdentifierText);
    if (globals->idiomaExportacio)
        xml::addCharacterString(root, QStringLiteral("language"), globals->idiomaExportacio->definition);
    if (!characterSet->name.isEmpty())
        characterSet->fillXMLElement(root, QStringLiteral("characterSet"), QStringLiteral("MD_CharacterSetCode"));
    if (!hierarchyLevel->name.isEmpty())
        hierarchyLevel->fillXMLElement(root, QStringLiteral("hierarchyLevel"), QStringLiteral("MD_ScopeCode"));
    contact->fillXMLElement(root, QStringLiteral("contact"));
    if (dateStamp.isValid())
        xml::addDate(root, QStringLiteral("dateStamp"), dateStamp);
    xml::addCharacterString(root, QStringLiteral("metadataStandardName"), metadataStandardName);
    xml::addCharacterString(root, QStringLiteral("metadataStandardVersion"), metadataStandardVersion);
    spatialRepresentationInfo->fillXMLElement(root, QStringLiteral("spatialRepresentationInfo"));
    referenceSystemInfo->fillXMLElement(root, QStringLiteral("referenceSystemInfo"));
    if (metadataExtensionInformation_OnLineResource->inUse()) {
        xml::Element extensionInfo = xml::newElement(root, QStringLiteral("metadataExtensionInfo"));
        xml::Element information = xml::newElement(root, QStringLiteral("MD_MetadataExtensionInformation"));
        metadataExtensionInformation_OnLineResource->fillXMLElement(
            information, QStringLiteral("extensionOnLineResource"));
        xml::appendElement(extensionInfo, information);
        xml::appendElement(root, extensionInfo);
    }
    platform::XmlElement identElement = root.createElement(QStringLiteral("identificationInfo"));
    identificationInfo->fillXMLElement(root, identElement, QString::number(fileIdentifier), hierarchyLevel->name);
    // A feature catalogue description whose types are the metaset's own cites the metaset.
    const std::shared_ptr<const CI_Citation> citation
        = identificationInfo->Count() > 0 ? identificationInfo->Item(1)->citation : nullptr;
    for (const ContentInformationPtr &content : contentInfo->items()) {
        if (auto features = std::dynamic_pointer_cast<MD_FeatureCatalogueDescription>(content->subClasse))
            features->metasetCitation = citation;
    }
    contentInfo->fillXMLElement(root, QStringLiteral("contentInfo"));
    distributionInfo->fillXMLElement(root, QStringLiteral("distributionInfo"));
    dataQualityInfo->fillXMLElement(root, QStringLiteral("dataQualityInfo"));
    metadataConstraints->fillXMLElement(root, QStringLiteral("metadataConstraints"));
    metadataMaintenance->fillXMLElement(root, QStringLiteral("metadataMaintenance"));

    // Stored texts may hold characters that no XML document can carry (typed before they were
    // refused, pasted or imported); they were left out of the document, which is said once.
    if (const qsizetype removed = document.droppedCharacters())
        logErrors().append(QStringLiteral("md_metadata.getXMLDocument()"), QStringLiteral("Kelmo.Export"), QString(),
            QStringLiteral("%1 characters that XML cannot carry were left out of the document %2")
                .arg(removed)
                .arg(fileIdentifierText),
            false);
    return document;
}

} // namespace kelmo
