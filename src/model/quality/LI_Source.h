#pragma once

#include "core/isoVariablesGlobals.h"
#include "core/isoVersioIdiomatica.h"
#include "model/citation/CI_Citation.h"
#include "platform/XmlDocument.h"

#include <memory>
#include <optional>

namespace kelmo {

// The source of a lineage: a description, the denominator of the source's scale and the citation
// of the source.
class LI_Source {
public:
    GlobalsPtr globals;
    qint64 id = 0;
    VersioIdiomaticaPtr description = std::make_shared<isoVersioIdiomatica>();
    std::optional<qint32> scaleDenominator;
    std::shared_ptr<CI_Citation> sourceCitation = std::make_shared<CI_Citation>();

    void Inicialitzar(const GlobalsPtr &var_globals);
    // Stores the citation (when it has a title) and, when the source is in use, the source;
    // answers its new identifier, or -1 when it is not in use.
    qint64 Gravar();
    void Load(qint64 source_id);
    void Borrar();
    bool inUse() const;
    // Its rules go to the source's own fields, whatever const_del_camp says.
    bool Validar(bool isMsgBox, const QString &const_del_camp) const;
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    // A whole number; the empty text clears it.
    bool setscaleDenominator(const QString &text);
    bool setdescription(const QString &text);
};

using SourcePtr = std::shared_ptr<LI_Source>;

} // namespace kelmo
