#pragma once

#include "core/isoVariablesGlobals.h"
#include "core/isoVersioIdiomatica.h"
#include "platform/XmlDocument.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>

namespace kelmo {

class EX_GeographicBoundingBoxC;

// The extent of a data identification apart from its bounding boxes: a multilingual description,
// a temporal extent and a vertical extent. Dates not set are invalid dates; values not given are
// empty (0 m is a value).
class EX_Extent {
public:
    EX_Extent();

    qint64 id = 0;
    VersioIdiomaticaPtr description;
    QDate temporalExtent_begin;
    QDate temporalExtent_end;
    std::optional<double> verticalExtent_minimum;
    std::optional<double> verticalExtent_maximum;
    QString verticalExtent_units;
    QString verticalExtent_epsgCode; // the code only; written after "EPSG:"

    void Inicialitzar(const GlobalsPtr &var_globals);
    // A vertical extent needs both values and a reference system (IDENTIFICATION_12) and a minimum
    // not above the maximum (IDENTIFICATION_11).
    bool Validar() const;
    // Reads the row and the description's language versions.
    void Load(qint64 ident);
    // Inserts the extent under a new identifier, with its description's language versions, when
    // it is in use; nothing otherwise.
    void Gravar(qint64 ID_FK);
    // True when the description has a metaset-language text, a date is set or a vertical value is
    // given.
    bool inUse() const;
    // Writes the extent's content into elem, an EX_Extent element: the description, the boxes of
    // geoElem, the temporal and the vertical element; nothing when not in use.
    void fillXMLElement(
        const platform::XmlElement &elem, const QString &tagName, const EX_GeographicBoundingBoxC &geoElem) const;
    // Deletes the description's language versions; the row is deleted by the list.
    void Borrar();
    // A multilingual text takes its texts through setTXT: this answers false.
    bool setdescription(const QString &str);
    bool setverticalExtent_minimum(const QString &str);
    bool setverticalExtent_maximum(const QString &str);

    static constexpr const char *Table = "EX_EXTENT";

private:
    void addTemporalElement(const platform::XmlElement &elem) const;
    void addVerticalElement(const platform::XmlElement &elem) const;

    GlobalsPtr m_globals;
};

using ExtentPtr = std::shared_ptr<EX_Extent>;

} // namespace kelmo
