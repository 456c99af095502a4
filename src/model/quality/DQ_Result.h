#pragma once

#include "DQ_ConformanceResult.h"

#include <memory>

namespace kelmo {

// One entry of the conformance results of a report element; it wraps one conformance result.
class DQ_Result {
public:
    GlobalsPtr globals;
    ConformanceResultPtr confResult = std::make_shared<DQ_ConformanceResult>();

    void Inicialitzar(const GlobalsPtr &var_globals);
    qint64 Gravar() { return confResult->Gravar(); }
    void Load(qint64 conresult_id) { confResult->Load(conresult_id); }
    void Borrar() { confResult->Borrar(); }
    bool Validar(bool isMsgBox, const QString &const_del_camp) const
    {
        return confResult->Validar(isMsgBox, const_del_camp);
    }
    // True when the explanation (metaset language) or the specification is given.
    bool inUse() const;
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const
    {
        confResult->fillXMLElement(pare, tagName);
    }
    std::shared_ptr<DQ_Result> Clone() const;
};

using ResultPtr = std::shared_ptr<DQ_Result>;

} // namespace kelmo
