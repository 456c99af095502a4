#pragma once

#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <QString>
#include <memory>

namespace kelmo {

// The quantitative result of a report element: what was measured, in which unit, by which
// statistic, and the values, all plain text as entered.
class DQ_QuantitativeResult {
public:
    qint64 id = 0;
    GlobalsPtr globals;
    QString valueType;
    QString valueUnit;
    QString errorStatistic;
    QString values;

    void Inicialitzar(const GlobalsPtr &var_globals);
    // Stores the result whatever it holds, with its link to the report element ID_FK; answers the
    // new identifier.
    qint64 Gravar(qint64 ID_FK);
    // Reads the result linked to the report element ID_FK (the first link, when there are more). A
    // database without the quantitative-result tables leaves it empty.
    void Load(qint64 ID_FK);
    void Borrar();
    bool Validar(bool isMsgBox, const QString &const_del_camp) const;
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    bool inUse() const;
    std::shared_ptr<DQ_QuantitativeResult> Clone() const;
};

using QuantitativeResultPtr = std::shared_ptr<DQ_QuantitativeResult>;

} // namespace kelmo
