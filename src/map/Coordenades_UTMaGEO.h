#pragma once

namespace kelmo {

// UTM easting and northing to longitude and latitude by the classic transverse-Mercator power
// series (scale factor 0.9996), without the projection library. Inicialitzar stores one point;
// the result functions and the intermediate quantities are computed from it at each call.
class Coordenades_UTMaGEO {
public:
    // a: semi-major axis in metres; inverseFlattening: 1/f, whose 0 raises a RuntimeError and
    // leaves the earlier point as it was; north: false adds the southern false northing.
    void Inicialitzar(double a, double inverseFlattening, double zone, bool north, double X, double Y);

    // Decimal degrees.
    double CalcularLatitud() const;
    double CalcularLongitud() const;

    double E1() const;
    double MI() const;
    double M() const;
    double M0() const;
    double x() const;
    double Y() const;
    double Eprima2() const;
    double C1() const;
    double T1() const;
    double N1() const;
    double R1() const;
    double D() const;
    double FI1() const;

private:
    double m_a = 0;
    double m_e = 0;
    double m_centralMeridian = 0; // degrees
    double m_falseNorthing = 0;
    double m_X = 0;
    double m_Y = 0;
};

} // namespace kelmo
