#pragma once

#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <QString>
#include <optional>

namespace kelmo {

// One axis of a grid: its name, its number of cells and the resolution along it.
class MD_Dimension {
public:
    MD_Dimension();

    qint64 id = 0;
    CodeElementPtr dimensionName; // of dimensionNameTypeCode; id -1 until chosen
    qint32 dimensionSize = 0; // 0: not given; 32 bits, for the rows and columns of large rasters
    std::optional<double> resolution;
    QString resolutionUom;

    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    void Load(qint64 dimension_id);
    // Inserts the dimension under a new identifier and answers it; -1, and nothing written, when
    // the dimension is not in use.
    qint64 Gravar();
    void Borrar();
    // Reports each failed rule against the grid's fields, or as a pop-up with generarMsgBox.
    bool Validar(bool generarMsgBox = false);
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

    // A whole number from -32768 to 32767 (a fraction is rounded); an empty text gives 0.
    bool setdimensionSize(const QString &str);
    // Either decimal sign; an empty text clears the resolution.
    bool setresolution(const QString &str);

    // True when the name, the size or the resolution is given; the unit alone does not count.
    bool inUse() const;

private:
    void addMeasure(const platform::XmlElement &pare, const QString &tagName) const;

    GlobalsPtr m_globals;
};

} // namespace kelmo
