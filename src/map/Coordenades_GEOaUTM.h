#pragma once

namespace kelmo {

// Longitude and latitude to UTM easting and northing by the classic transverse-Mercator power
// series (scale factor 0.9996), without the projection library. Inicialitzar stores one point;
// the result functions and the intermediate quantities are computed from it at each call.
class Coordenades_GEOaUTM {
public:
    // a: semi-major axis in metres; inverseFlattening: 1/f, whose 0 raises a RuntimeError and
    // leaves the earlier point as it was; north: false adds the southern false northing; longitude
    // and latitude in decimal degrees.
    void Inicialitzar(double a, double inverseFlattening, double zone, bool north, double longitude, double latitude);

    // Metres.
    double CalcularX() const;
    double CalcularY() const;

    double Eprima2() const;
    double N() const;
    double T() const;
    double C() const;
    double A() const;
    double M0() const;
    // The meridian distance to a latitude in radians.
    double M(double latitude) const;

private:
    double m_a = 0;
    double m_e = 0;
    double m_centralMeridian = 0; // radians
    double m_falseNorthing = 0;
    double m_longitude = 0; // radians
    double m_latitude = 0; // radians
};

} // namespace kelmo
