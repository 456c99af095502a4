#pragma once

#include "core/isoVariablesGlobals.h"

#include <QString>

namespace kelmo {

// One vertical reference system offered for the vertical extent of a dataset (a row of the
// read-only table VERTICAL_EXTENTS).
class MD_VerticalReferenceSystem {
public:
    qint64 id = 0;
    QString interfaceDesc; // the text getDescription built last
    QString epsgCode;
    QString description;

    bool isFixed() const { return false; }
    // "description, EPSG:code", the text the user chooses from; kept in interfaceDesc as well.
    QString getDescription();
    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }

private:
    GlobalsPtr m_globals;
};

} // namespace kelmo
