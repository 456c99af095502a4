#pragma once

#include "core/isoVariablesGlobals.h"
#include "model/citation/CI_Citation.h"

#include <QString>

namespace kelmo {

// An identifier of a resource with the authority that issued it. Not stored and not written.
class MD_Identifier {
public:
    qint64 id = 0;
    CitationPtr authority; // not created here
    QString code;

    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    const GlobalsPtr &globals() const { return m_globals; }
    bool setcode(const QString &str)
    {
        code = str;
        return true;
    }

private:
    GlobalsPtr m_globals;
};

} // namespace kelmo
