/*
 * Turns one longitude and latitude into UTM metres by summing a truncated series. Inicialitzar has
 * to run first: it puts the angles into radians and keeps them with the ellipsoid and zone values
 * that the other functions read. CalcularX and CalcularY build on the same terms, A, T and C, and
 * add the false offsets last.
 */
#include "Coordenades_GEOaUTM.h"

#include "TransverseMercatorSeries.h"

#include <QString>
#include <cmath>

namespace kelmo {

using namespace utmseries;

void Coordenades_GEOaUTM::Inicialitzar(
    double a, double inverseFlattening, double zone, bool north, double longitude, double latitude)
{
    // Comes before the assignments because it can throw; no member has changed by then.
    m_e = eccentricity(inverseFlattening, QStringLiteral("Coordenades_GEOaUTM.Inicialitzar"));
    m_a = a;
    m_centralMeridian = centralMeridianDegrees(zone) * DegreesToRadians;
    m_falseNorthing = falseNorthing(north);
    m_longitude = longitude * DegreesToRadians;
    m_latitude = latitude * DegreesToRadians;
}

double Coordenades_GEOaUTM::Eprima2() const
{
    return m_e * m_e / (1 - m_e * m_e);
}

double Coordenades_GEOaUTM::N() const
{
    const double s = std::sin(m_latitude);
    return m_a / std::sqrt(1 - m_e * m_e * s * s);
}

double Coordenades_GEOaUTM::T() const
{
    const double t = std::tan(m_latitude);
    return t * t;
}

double Coordenades_GEOaUTM::C() const
{
    const double c = std::cos(m_latitude);
    return Eprima2() * c * c;
}

double Coordenades_GEOaUTM::A() const
{
    // Signed offset from the central meridian: 1 degree east at latitude 60 gives 0.01745 * 0.5 =
    // 0.0087.
    return (m_longitude - m_centralMeridian) * std::cos(m_latitude);
}

double Coordenades_GEOaUTM::M(double latitude) const
{
    return meridianDistance(m_a, m_e, latitude);
}

double Coordenades_GEOaUTM::M0() const
{
    return M(0);
}

double Coordenades_GEOaUTM::CalcularX() const
{
    const double a = A();
    const double t = T();
    const double c = C();
    return ScaleFactor * N()
        * (a + (1 - t + c) * std::pow(a, 3) / 6 + (5 - 18 * t + t * t + 72 * c - 58 * Eprima2()) * std::pow(a, 5) / 120)
        + FalseEasting;
}

double Coordenades_GEOaUTM::CalcularY() const
{
    const double a = A();
    const double t = T();
    const double c = C();
    // Even powers of a only, so points equally far east and west of the central meridian get the
    // same northing. The false northing stays outside the scale factor.
    return ScaleFactor
        * (M(m_latitude) - M0()
            + N() * std::tan(m_latitude)
                * (a * a / 2 + (5 - t + 9 * c + 4 * c * c) * std::pow(a, 4) / 24
                    + (61 - 58 * t + t * t + 600 * c - 330 * Eprima2()) * std::pow(a, 6) / 720))
        + m_falseNorthing;
}

} // namespace kelmo
