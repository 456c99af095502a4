/*
 * Reads, stores, checks and exports a coverage description and the image details that belong to
 * it. One table row holds the plain fields, while the attribute description also has texts per
 * language that are kept through its own object under the same table, row identifier and column.
 * Whether a field is filled in decides much of the flow: an unused description writes no XML, and
 * the image part is written only when one of its fields is set. The globals object supplies the
 * connection, the code lists and the error reporting, so it must be set first.
 */
#include "MD_CoverageDescription.h"

#include "ContentSupport.h"
#include "core/Readers.h"
#include "core/RvSqlBuilder.h"
#include "core/TypedText.h"
#include "core/xml.h"
#include "platform/RuntimeError.h"

namespace kelmo {

using platform::XmlElement;

namespace {

// Names the column in the row and also serves as the key under which the language texts are
// loaded, stored and deleted. The uses must agree, or the texts are no longer found.
const QString kColumn = QStringLiteral("ATTRIBUTEDESCRIPTION");

// A null pointer and an element that is not set both give -1, so callers need a single test for a
// missing code.
qint16 idOf(const CodeElementPtr &element)
{
    return element ? element->id : qint16(-1);
}

// A code that is not in the list, or a list that is not there, gives a fresh default element and
// not null. Load therefore always leaves an element in the two code fields.
CodeElementPtr elementOr(const CodeListPtr &list, qint64 id)
{
    CodeElementPtr found = list ? list->getbyId(id) : nullptr;
    return found ? found : std::make_shared<isoCodeListElement>();
}

} // namespace

MD_CoverageDescription::MD_CoverageDescription()
    : attributeDescription(std::make_shared<isoVersioIdiomatica>())
    , contentType(std::make_shared<isoCodeListElement>())
    , imagingCondition(std::make_shared<isoCodeListElement>())
{
}

void MD_CoverageDescription::Inicialitzar(const GlobalsPtr &var_globals)
{
    m_globals = var_globals;
    attributeDescription->Inicialitzar(var_globals);
}

platform::Database &MD_CoverageDescription::connection() const
{
    return content::connectionOf(m_globals, "Kelmo.MD_CoverageDescription");
}

void MD_CoverageDescription::Load(qint64 covdesc_id)
{
    platform::Cursor row
        = connection().query(QStringLiteral("SELECT * FROM MD_COVERAGEDESCRIPTION WHERE ID = ?"), {covdesc_id});
    if (!row.next())
        return;
    // The identifier is taken over only once the row is known to exist, so a failed search leaves
    // the object as it was.
    id = covdesc_id;
    attributeDescription->setTXT(isoVariablesGlobals::TreureNull(row.value(kColumn)).toString());
    contentType
        = elementOr(m_globals->coverageContentTypeCode, readers::storedId(row, QStringLiteral("CONTENTTYP_ID")));
    // An older table may lack the image columns: they then read as not given.
    const auto field = [&](const char *column) { return row.valueIfPresent(QString::fromLatin1(column)); };
    illuminationElevationAngle = readers::storedReal(field("ID_ILLUMINATIONELEVATIONANGLE"));
    illuminationAzimuthAngle = readers::storedReal(field("ID_ILLUMINATIONAZIMUTHANGLE"));
    // NULL and a missing column both end in an element that is not set; without this test the
    // empty value would be turned into an identifier and looked up in the list.
    const QVariant condition = field("ID_IMAGINGCONDITION_ID");
    imagingCondition = condition.isNull() ? std::make_shared<isoCodeListElement>()
                                          : elementOr(m_globals->imagingConditionCode, readers::storedId(condition));
    imageQualityCode = field("ID_IMAGEQUALITYCODE").toString();
    cloudCoverPercentage = readers::storedReal(field("ID_CLOUDCOVERPERCENTAGE"));
    processingLevelCode = field("ID_PROCESSINGLEVELCODE").toString();
    // The quantity stays optional, so a stored 0 differs from no value. The flags below have no
    // such third state: a missing value becomes 0, the same as no.
    compressionGenerationQuantity = readers::storedInteger(field("ID_COMPRESSIONGENERATIONQUANTITY"));
    triangulationIndicator = qint16(readers::storedInteger(field("ID_TRIANGULATIONINDICATOR")).value_or(0));
    radiometricCalibrationDataAvailability
        = qint16(readers::storedInteger(field("ID_RADIOMETRICCALIBRATIONDATAAVAILABILITY")).value_or(0));
    cameraCalibrationInformationAvilability
        = qint16(readers::storedInteger(field("ID_CAMERACALIBRATIONINFORMATIONAVAILABILITY")).value_or(0));
    filmDistortionInformationAvailability
        = qint16(readers::storedInteger(field("ID_FILMDISTORTIONINFORMATIONAVAILABILITY")).value_or(0));
    lensDistortionInformationAvailability
        = qint16(readers::storedInteger(field("ID_LENSDISTORTIONINFORMATIONAVAILABILITY")).value_or(0));
    // The language texts are looked up by the row identifier, so this comes after id has been set.
    attributeDescription->LoadTXTIdiomes(QString::fromLatin1(Table), id, kColumn);
}

qint64 MD_CoverageDescription::Gravar()
{
    platform::Database &db = connection();
    // Storing takes a new identifier on each call and overwrites id. Borrar deletes by id, so an
    // earlier row has to be deleted before this runs, or the object no longer knows which one it
    // was.
    id = m_globals->SelectMax(QStringLiteral("ID"), QString::fromLatin1(Table));
    RvSqlBuilder builder;
    builder.SetTable(QString::fromLatin1(Table));
    builder.AddColumn(QStringLiteral("ID"), id);
    // An unset content type is written as -1, whereas an unset imaging condition leaves its column
    // out of the statement.
    builder.AddColumn(QStringLiteral("CONTENTTYP_ID"), idOf(contentType));
    builder.AddColumn(kColumn, attributeDescription->getTXT());
    builder.AddColumn(QStringLiteral("ID_ILLUMINATIONELEVATIONANGLE"), readers::boundValue(illuminationElevationAngle));
    builder.AddColumn(QStringLiteral("ID_ILLUMINATIONAZIMUTHANGLE"), readers::boundValue(illuminationAzimuthAngle));
    // The test also covers a null pointer, for which idOf gives -1, so the element is only
    // dereferenced when it exists.
    if (idOf(imagingCondition) != -1)
        builder.AddColumn(QStringLiteral("ID_IMAGINGCONDITION_ID"), imagingCondition->id);
    builder.AddColumn(QStringLiteral("ID_IMAGEQUALITYCODE"), imageQualityCode);
    builder.AddColumn(QStringLiteral("ID_CLOUDCOVERPERCENTAGE"), readers::boundValue(cloudCoverPercentage));
    builder.AddColumn(QStringLiteral("ID_PROCESSINGLEVELCODE"), processingLevelCode);
    builder.AddColumn(
        QStringLiteral("ID_COMPRESSIONGENERATIONQUANTITY"), readers::boundValue(compressionGenerationQuantity));
    builder.AddColumn(QStringLiteral("ID_TRIANGULATIONINDICATOR"), triangulationIndicator);
    builder.AddColumn(
        QStringLiteral("ID_RADIOMETRICCALIBRATIONDATAAVAILABILITY"), radiometricCalibrationDataAvailability);
    builder.AddColumn(
        QStringLiteral("ID_CAMERACALIBRATIONINFORMATIONAVAILABILITY"), cameraCalibrationInformationAvilability);
    builder.AddColumn(
        QStringLiteral("ID_FILMDISTORTIONINFORMATIONAVAILABILITY"), filmDistortionInformationAvailability);
    builder.AddColumn(
        QStringLiteral("ID_LENSDISTORTIONINFORMATIONAVAILABILITY"), lensDistortionInformationAvailability);
    builder.execute(db);
    // The language texts are filed under the identifier of the new row, so they follow it.
    attributeDescription->GravarTXTIdiomes(QString::fromLatin1(Table), id, kColumn);
    return id;
}

void MD_CoverageDescription::Borrar()
{
    // Both deletions go by id, which must come from a Load or Gravar; the row goes first, then its
    // language texts.
    connection().execute(QStringLiteral("DELETE FROM MD_COVERAGEDESCRIPTION WHERE ID = ?"), {id});
    attributeDescription->Borrar(QString::fromLatin1(Table), id, kColumn);
}

bool MD_CoverageDescription::Validar()
{
    // Both mandatory fields are checked before returning, so a user who left out both sees both
    // messages at once. The image fields are optional and not checked here.
    bool valid = true;
    if (attributeDescription->getTXT().isEmpty()) {
        m_globals->Errors->generarErrorValidacio(
            QStringLiteral("CONTENTINFORMATION_1"), m_globals->CC->CT_CONTENT_ATTRIBUTE_DESCRIPTION);
        valid = false;
    }
    if (idOf(contentType) == -1) {
        m_globals->Errors->generarErrorValidacio(
            QStringLiteral("CONTENTINFORMATION_1"), m_globals->CC->CT_CONTENT_COVERAGE_CONTENT_TYPE);
        valid = false;
    }
    return valid;
}

bool MD_CoverageDescription::inUse() const
{
    // One filled field is enough. A description holding just an image quality code is in use and
    // gets stored, although Validar would then report both mandatory fields.
    return !attributeDescription->getTXT().isEmpty() || idOf(contentType) != -1 || imageDescription_inUse();
}

bool MD_CoverageDescription::imageDescription_inUse() const
{
    // The optional numbers are tested for presence, not for their value: a cloud cover of 0 counts
    // as given. The flags can only count when they are not 0, as 0 is also their starting value.
    return illuminationElevationAngle || illuminationAzimuthAngle || idOf(imagingCondition) != -1
        || !imageQualityCode.isEmpty() || cloudCoverPercentage || !processingLevelCode.isEmpty()
        || compressionGenerationQuantity || triangulationIndicator != 0 || radiometricCalibrationDataAvailability != 0
        || cameraCalibrationInformationAvilability != 0 || filmDistortionInformationAvailability != 0
        || lensDistortionInformationAvailability != 0;
}

void MD_CoverageDescription::fillXMLElement(const XmlElement &pare, const QString &tagName)
{
    if (!inUse())
        return;
    XmlElement element = xml::newElement(pare, tagName);
    xml::addRecordType(element, QStringLiteral("attributeDescription"), attributeDescription->getTXTforXML());
    if (contentType)
        contentType->fillXMLElement(
            element, QStringLiteral("contentType"), QStringLiteral("MD_CoverageContentTypeCode"));
    // The image part is written as a group. If only a cloud cover of 20 is set, the five flags are
    // passed on as well, each with its value 0.
    if (imageDescription_inUse()) {
        xml::addReal(element, QStringLiteral("illuminationElevationAngle"), illuminationElevationAngle);
        xml::addReal(element, QStringLiteral("illuminationAzimuthAngle"), illuminationAzimuthAngle);
        if (imagingCondition)
            imagingCondition->fillXMLElement(
                element, QStringLiteral("imagingCondition"), QStringLiteral("MD_ImagingConditionCode"));
        xml::addRSIdentifier(element, QStringLiteral("imageQualityCode"), imageQualityCode);
        xml::addReal(element, QStringLiteral("cloudCoverPercentage"), cloudCoverPercentage);
        xml::addRSIdentifier(element, QStringLiteral("processingLevelCode"), processingLevelCode);
        // The quantity is dereferenced below, which is only allowed when it holds a value.
        if (compressionGenerationQuantity)
            xml::addTypedValue(element, QStringLiteral("compressionGenerationQuantity"), QStringLiteral("gco:Integer"),
                QString::number(*compressionGenerationQuantity));
        xml::addBoolean(element, QStringLiteral("triangulationIndicator"), triangulationIndicator);
        xml::addBoolean(
            element, QStringLiteral("radiometricCalibrationDataAvailability"), radiometricCalibrationDataAvailability);
        xml::addBoolean(element, QStringLiteral("cameraCalibrationInformationAvailability"),
            cameraCalibrationInformationAvilability);
        xml::addBoolean(
            element, QStringLiteral("filmDistortionInformationAvailability"), filmDistortionInformationAvailability);
        xml::addBoolean(
            element, QStringLiteral("lensDistortionInformationAvailability"), lensDistortionInformationAvailability);
    }
    xml::appendElement(pare, element);
}

bool MD_CoverageDescription::setattributeDescription(const QString &str)
{
    // Text that typedText does not accept is refused before the attribute description is touched,
    // so the old text stays.
    const std::optional<QString> text = typedText(str);
    if (!text)
        return false;
    try {
        attributeDescription->setTXT(*text);
        return true;
    } catch (const platform::RuntimeError &) {
        // A failure while setting the text is turned into the same false as refused input; the
        // caller cannot tell the two apart and nothing is logged here.
        return false;
    }
}

} // namespace kelmo
