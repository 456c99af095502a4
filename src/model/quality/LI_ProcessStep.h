#pragma once

#include "core/isoVariablesGlobals.h"
#include "core/isoVersioIdiomatica.h"
#include "model/citation/CI_ResponsibleParty.h"
#include "platform/XmlDocument.h"

#include <QDate>
#include <memory>

namespace kelmo {

// One event of the processing history of the data: what was done, when, and which party of the
// contact directory did it in which role. Only the party's identifier and role are stored with
// the step; the party itself is never written here.
class LI_ProcessStep {
public:
    GlobalsPtr globals;
    qint64 id = 0;
    VersioIdiomaticaPtr description = std::make_shared<isoVersioIdiomatica>();
    QDate dateTime; // invalid: not given
    ResponsiblePartyPtr processor = std::make_shared<CI_ResponsibleParty>(); // id 0: no processor

    void Inicialitzar(const GlobalsPtr &var_globals);
    // Stores the step under the lineage when it is in use.
    void Gravar(qint64 lineage_id);
    void Load(qint64 processstep_id);
    bool Validar(bool isMsgBox, const QString &const_del_camp) const;
    bool inUse() const;
    // Deletes the description's other-language texts; the lineage's steps delete the row.
    void Borrar();
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    bool setdescription(const QString &text);
    // "yyyy-mm-dd" or the system's short format; the empty text clears it.
    bool setdateTime(const QString &text);
};

using ProcessStepPtr = std::shared_ptr<LI_ProcessStep>;

} // namespace kelmo
