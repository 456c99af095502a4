#pragma once

#include "core/isoVariablesGlobals.h"
#include "core/isoVersioIdiomatica.h"
#include "model/citation/CI_Citation.h"
#include "platform/XmlDocument.h"

#include <memory>

namespace kelmo {

// The conformance result of a report element: the specification the data were tested against,
// an explanation, and whether the test passed.
class DQ_ConformanceResult {
public:
    qint64 id = 0;
    GlobalsPtr globals;
    std::shared_ptr<CI_Citation> specification = std::make_shared<CI_Citation>();
    VersioIdiomaticaPtr explanation = std::make_shared<isoVersioIdiomatica>();
    qint16 pass = 0; // 1 passed, 0 not passed; any other value is not stated

    void Inicialitzar(const GlobalsPtr &var_globals);
    // Stores the result whatever it holds, its specification first; answers the new identifier.
    qint64 Gravar();
    void Load(qint64 conresult_id);
    void Borrar();
    bool Validar(bool isMsgBox, const QString &const_del_camp) const;
    // Written only when it has an explanation and its specification is in use.
    bool writesXML() const;
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    std::shared_ptr<DQ_ConformanceResult> Clone() const;
    bool setexplanation(const QString &text);
    // A whole number; the empty text is 0.
    bool setpass(const QString &text);
};

using ConformanceResultPtr = std::shared_ptr<DQ_ConformanceResult>;

} // namespace kelmo
