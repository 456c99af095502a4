#pragma once

#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <QString>
#include <memory>
#include <optional>

namespace kelmo {

// A geographic bounding box: west and east bound longitude, south and north bound latitude in
// decimal degrees. A bound that is not given is empty; 0 (the Greenwich meridian, the equator)
// is a value.
class EX_GeographicBoundingBox {
public:
    GlobalsPtr globals;
    qint64 id = 0;
    std::optional<double> westBoundLongitude;
    std::optional<double> eastBoundLongitude;
    std::optional<double> southBoundLatitude;
    std::optional<double> northBoundLatitude;
    qint16 extentTypeCode = 0; // 0 or 1; stored, never exported

    void Inicialitzar(const GlobalsPtr &var_globals) { globals = var_globals; }
    // A box in use needs its four bounds, north not south of south, east not west of west unless
    // the box crosses the 180° meridian with every bound in range, and a type code of 0 or 1; each
    // failure is reported as EXTENT_1.
    bool Validar() const;
    // Reads the row; nothing changes when there is none.
    void Load(qint64 ident);
    // Inserts the box under a new identifier when it is in use.
    void Gravar(qint64 ID_FK);
    // True when at least one bound is given.
    bool inUse() const;
    // tagName / EX_GeographicBoundingBox with the four bounds as gco:Decimal; nothing when not in use.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    // The same globals object, bounds and type code; not yet stored (id 0).
    std::shared_ptr<EX_GeographicBoundingBox> Clone() const;

    // Each reads a typed number (readers::typedReal): the empty text is not given, any other text
    // that is not a number answers false and leaves the bound as it was.
    bool setwestBoundLongitude(const QString &str);
    bool seteastBoundLongitude(const QString &str);
    bool setsouthBoundLatitude(const QString &str);
    bool setnorthBoundLatitude(const QString &str);
    // Sets the type code when it is 0 or 1.
    bool setextentTypeCode(qint16 bol);

    // A bound as written in XML: the value as stored, every decimal it has, "." as decimal sign.
    static QString boundText(double value);

    static constexpr const char *Table = "EX_GEOGRAPHICBOUNDINGBOX";

private:
    bool allBoundsGiven() const;
    // Longitudes within ±180°, latitudes within ±90°.
    bool boundsInRange() const;
};

using BoundingBoxPtr = std::shared_ptr<EX_GeographicBoundingBox>;

} // namespace kelmo
