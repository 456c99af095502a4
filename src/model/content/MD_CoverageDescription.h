#pragma once

#include "ContentDescription.h"
#include "core/isoCodeListElement.h"
#include "core/isoVersioIdiomatica.h"

#include <optional>

namespace kelmo {

// A coverage description with the fields of an image description: what the cells of a coverage
// hold and the conditions of the image it comes from. Written as "MD_ImageDescription".
class MD_CoverageDescription : public ContentDescription {
public:
    MD_CoverageDescription();

    qint64 id = 0;
    VersioIdiomaticaPtr attributeDescription;
    CodeElementPtr contentType; // id -1: not set
    std::optional<double> illuminationElevationAngle;
    std::optional<double> illuminationAzimuthAngle;
    CodeElementPtr imagingCondition; // id -1: not set
    QString imageQualityCode;
    std::optional<double> cloudCoverPercentage;
    QString processingLevelCode;
    std::optional<qint64> compressionGenerationQuantity;
    // Flags: 1 yes, 0 no.
    qint16 triangulationIndicator = 0;
    qint16 radiometricCalibrationDataAvailability = 0;
    qint16 cameraCalibrationInformationAvilability = 0;
    qint16 filmDistortionInformationAvailability = 0;
    qint16 lensDistortionInformationAvailability = 0;

    static constexpr const char *Type = "COVE";
    static constexpr const char *Table = "MD_COVERAGEDESCRIPTION";

    QString getType() const override { return QString::fromLatin1(Type); }
    // Keeps the globals object; the texts already held stay.
    void Inicialitzar(const GlobalsPtr &var_globals) override;
    // Nothing changes when there is no such row.
    void Load(qint64 covdesc_id) override;
    qint64 Gravar() override;
    void Borrar() override;
    bool Validar() override;
    bool inUse() const override;
    bool imageDescription_inUse() const;
    // Nothing when the description is not in use.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) override;
    // Sets the metaset-language text of the attribute description.
    bool setattributeDescription(const QString &str);

private:
    platform::Database &connection() const;

    GlobalsPtr m_globals;
};

using CoverageDescriptionPtr = std::shared_ptr<MD_CoverageDescription>;

} // namespace kelmo
