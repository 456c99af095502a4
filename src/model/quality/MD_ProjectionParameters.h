#pragma once

#include "core/isoVariablesGlobals.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace kelmo {

// The nineteen projection parameters of one entry of the reference-system catalogue. The
// parameters have a fixed order (positions 0 to 18), which the editor's detail follows box by box
// and the catalogue table follows column by column. They are stored by their owner,
// MD_ReferenceSystem, in its own row.
class MD_ProjectionParameters {
public:
    static constexpr int ParameterCount = 19;

    qint64 id = 0; // not used
    std::optional<qint64> zone; // 0
    std::optional<double> standardParallel1; // 1
    std::optional<double> standardParallel2; // 2
    std::optional<double> longitudeOfCentralMeridian; // 3
    std::optional<double> latitudeOfProjectionOrigin; // 4
    std::optional<double> falseEasting; // 5
    std::optional<double> falseNorthing; // 6
    QString falseEastingNorthingUnits; // 7
    std::optional<double> scaleFactorAtEquator; // 8
    std::optional<double> heightOfProspectivePointAboveSurface; // 9
    std::optional<double> longitudeOfProjectionCenter; // 10
    std::optional<double> latitudeOfProjectionCenter; // 11
    std::optional<double> scaleFactorAtCenterLine; // 12
    std::optional<double> straightVerticalLongitudeFromPole; // 13
    std::optional<double> scaleFactorAtProjectionOrigin; // 14
    std::optional<double> azimuthAngle; // 15
    std::optional<double> azimuthMeasurePointLongitude; // 16
    std::optional<double> azimuthLineLatitude; // 17
    std::optional<double> azimuthLineLongitude; // 18

    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    // True when any parameter is given.
    bool inUse() const;

    // The zone: a whole number from -32768 to 32767 (a fraction is rounded); an empty text is
    // refused.
    bool setzone(const QString &str);
    // The other numbers: either decimal sign; an empty text clears the parameter.
    bool setstandardParallel1(const QString &str);
    bool setstandardParallel2(const QString &str);
    bool setlongitudeOfCentralMeridian(const QString &str);
    bool setlatitudeOfProjectionOrigin(const QString &str);
    bool setfalseEasting(const QString &str);
    bool setfalseNorthing(const QString &str);
    // Any text, unchanged.
    bool setfalseEastingNorthingUnits(const QString &str);
    bool setscaleFactorAtEquator(const QString &str);
    bool setheightOfProspectivePointAboveSurface(const QString &str);
    bool setlongitudeOfProjectionCenter(const QString &str);
    bool setlatitudeOfProjectionCenter(const QString &str);
    bool setscaleFactorAtCenterLine(const QString &str);
    bool setstraightVerticalLongitudeFromPole(const QString &str);
    bool setscaleFactorAtProjectionOrigin(const QString &str);
    bool setazimuthAngle(const QString &str);
    bool setazimuthMeasurePointLongitude(const QString &str);
    bool setazimuthLineLatitude(const QString &str);
    bool setazimuthLineLongitude(const QString &str);

    // The parameter at a position as the user reads it, and its setter by position. Throws
    // RuntimeError 9 for a position outside 0 to 18.
    QString getText(int position) const;
    bool setText(int position, const QString &str);

    // The catalogue column of the parameter at a position, and its value as stored there (a null
    // value when not given).
    static QString columnName(int position);
    QVariant storedValue(int position) const;
    // Takes the stored value of a column; a null value is a parameter not given. Throws
    // RuntimeError 13 when a numeric column holds something that is not a number.
    void setStoredValue(int position, const QVariant &value);

private:
    GlobalsPtr m_globals;
};

} // namespace kelmo
