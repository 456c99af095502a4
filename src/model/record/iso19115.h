#pragma once

#include "core/isoMicroHelpCollection.h"
#include "core/isoVariablesGlobals.h"

#include <QString>
#include <memory>

namespace kelmo {

// The root object: one for the whole run. It holds the globals object of the open database and
// the field-help texts.
class iso19115 {
public:
    iso19115();

    GlobalsPtr globals;
    std::shared_ptr<isoMicroHelpCollection> microhelp;
    QString identificadorRegistre; // the installation number
    QString identificadorGUID; // the installation GUID

    // Opens the database of the installation's range (number x 100000) and reads the field help.
    void Inicialitzar();
    // The file identifier a metaset will be saved under: the next one of the installation's range
    // for a new metaset (0), else its own.
    qint64 getPrevisioFID(qint64 fileIdent_ANTERIOR);
};

// The program's root object, created on first use.
iso19115 &objecteArrel();

} // namespace kelmo
