#include "ExportSettings.h"
#include "core/xml.h"
#include "iso19115.h"
#include "md_metadata.h"

#include <QDateTime>
#include <libxml/tree.h>

namespace kelmo {

namespace {

void appendToDocument(xmlDocPtr doc, xmlNodePtr node)
{
    xmlAddChild(reinterpret_cast<xmlNodePtr>(doc), node);
}

void appendComment(xmlDocPtr doc, const QString &text)
{
    appendToDocument(doc, xmlNewDocComment(doc, reinterpret_cast<const xmlChar *>(text.toUtf8().constData())));
}

// The stylesheet instruction; a path holding an apostrophe is quoted with double quotes instead.
void appendStylesheet(xmlDocPtr doc, const QString &pathXSL)
{
    const QChar quote = pathXSL.contains(QLatin1Char('\'')) ? QLatin1Char('"') : QLatin1Char('\'');
    const QString data = QStringLiteral("type='text/xsl' href=") + quote + pathXSL + quote;
    appendToDocument(doc,
        xmlNewDocPI(doc, reinterpret_cast<const xmlChar *>("xml-stylesheet"),
            reinterpret_cast<const xmlChar *>(data.toUtf8().constData())));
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
    appendComment(document.doc(), versionComment());
    appendComment(document.doc(), dateComment());
    if (!pathXSL.isEmpty())
        appendStylesheet(document.doc(), pathXSL);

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
        xml::addDate(root, QStringLiteral("dateStamp"), dateStamp.toString(QStringLiteral("yyyy-MM-dd")));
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
    contentInfo->fillXMLElement(root, QStringLiteral("contentInfo"));
    distributionInfo->fillXMLElement(root, QStringLiteral("distributionInfo"));
    dataQualityInfo->fillXMLElement(root, QStringLiteral("dataQualityInfo"));
    metadataConstraints->fillXMLElement(root, QStringLiteral("metadataConstraints"));
    metadataMaintenance->fillXMLElement(root, QStringLiteral("metadataMaintenance"));
    return document;
}

} // namespace kelmo
