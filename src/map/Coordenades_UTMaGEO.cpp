/*
 * Works back from UTM metres to degrees. Inicialitzar keeps the raw coordinates; x and Y strip the
 * false offsets, M and MI turn the northing into an angle, and FI1 makes of it the latitude on the
 * central meridian with that northing. CalcularLatitud and CalcularLongitud then start from FI1
 * and correct by a series in D, the distance from the meridian relative to the ellipsoid's radius.
 */
#include "Coordenades_UTMaGEO.h"

#include "TransverseMercatorSeries.h"

#include <QString>
#include <cmath>

namespace kelmo {

using namespace utmseries;

void Coordenades_UTMaGEO::Inicialitzar(double a, double inverseFlattening, double zone, bool north, double X, double Y)
{
    m_e = eccentricity(inverseFlattening, QStringLiteral("Coordenades_UTMaGEO.Inicialitzar"));
    m_a = a;
    // Stays in degrees, because CalcularLongitud adds it to an offset already converted from
    // radians.
    m_centralMeridian = centralMeridianDegrees(zone);
    m_falseNorthing = falseNorthing(north);
    m_X = X;
    m_Y = Y;
}

double Coordenades_UTMaGEO::x() const
{
    return m_X - FalseEasting;
}

double Coordenades_UTMaGEO::Y() const
{
    return m_Y - m_falseNorthing;
}

double Coordenades_UTMaGEO::M0() const
{
    return meridianDistance(m_a, m_e, 0);
}

double Coordenades_UTMaGEO::M() const
{
    // Dividing by the scale factor undoes the reduction of the grid, which gives the true distance
    // along the meridian.
    return M0() + Y() / ScaleFactor;
}

double Coordenades_UTMaGEO::MI() const
{
    const double e2 = m_e * m_e;
    return M() / (m_a * (1 - e2 / 4 - 3 * e2 * e2 / 64 - 5 * e2 * e2 * e2 / 256));
}

double Coordenades_UTMaGEO::E1() const
{
    // For a squared eccentricity of 0.0067 the root is 0.99664 and the result 0.00168, small
    // enough for FI1 to stop at its fourth power.
    const double root = std::sqrt(1 - m_e * m_e);
    return (1 - root) / (1 + root);
}

double Coordenades_UTMaGEO::FI1() const
{
    const double mu = MI();
    const double e1 = E1();
    return mu + (3 * e1 / 2 - 27 * std::pow(e1, 3) / 32) * std::sin(2 * mu)
        + (21 * e1 * e1 / 16 - 55 * std::pow(e1, 4) / 32) * std::sin(4 * mu)
        + (151 * std::pow(e1, 3) / 96) * std::sin(6 * mu) + (1097 * std::pow(e1, 4) / 512) * std::sin(8 * mu);
}

double Coordenades_UTMaGEO::Eprima2() const
{
    return m_e * m_e / (1 - m_e * m_e);
}

double Coordenades_UTMaGEO::C1() const
{
    const double c = std::cos(FI1());
    return Eprima2() * c * c;
}

double Coordenades_UTMaGEO::T1() const
{
    const double t = std::tan(FI1());
    return t * t;
}

double Coordenades_UTMaGEO::N1() const
{
    const double s = std::sin(FI1());
    return m_a / std::sqrt(1 - m_e * m_e * s * s);
}

double Coordenades_UTMaGEO::R1() const
{
    const double s = std::sin(FI1());
    return m_a * (1 - m_e * m_e) / std::pow(1 - m_e * m_e * s * s, 1.5);
}

double Coordenades_UTMaGEO::D() const
{
    return x() / (N1() * ScaleFactor);
}

double Coordenades_UTMaGEO::CalcularLatitud() const
{
    const double fi1 = FI1();
    const double t1 = T1();
    const double c1 = C1();
    const double ep2 = Eprima2();
    const double d = D();
    // On the central meridian d is 0 and fi1 is the answer; elsewhere the even powers of d correct
    // it alike to the east and west.
    return RadiansToDegrees
        * (fi1
            - (N1() * std::tan(fi1) / R1())
                * (d * d / 2 - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * ep2) * std::pow(d, 4) / 24
                    + (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * ep2 - 3 * c1 * c1) * std::pow(d, 6) / 720));
}

double Coordenades_UTMaGEO::CalcularLongitud() const
{
    const double t1 = T1();
    const double c1 = C1();
    const double d = D();
    // The cosine divides only the converted series, not the central meridian, which is already a
    // longitude.
    return m_centralMeridian
        + RadiansToDegrees
        * (d - (1 + 2 * t1 + c1) * std::pow(d, 3) / 6
            + (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * Eprima2() + 24 * t1 * t1) * std::pow(d, 5) / 120)
        / std::cos(FI1());
}

} // namespace kelmo
