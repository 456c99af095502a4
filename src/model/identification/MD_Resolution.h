#pragma once

#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <QString>
#include <memory>
#include <optional>

namespace kelmo {

// The spatial resolution of a data identification as the denominator of an equivalent scale
// (25000 for 1:25000), one row of MD_RESOLUTION.
class MD_Resolution {
public:
    qint64 id = 0;
    std::optional<qint64> denominator; // not given when empty; always positive when given

    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    // A resolution is under no rule.
    bool Validar() const { return true; }
    // Inserts the row under a new identifier and answers it; -1 (nothing written) when not given.
    qint64 Gravar();
    // Reads the row; nothing changes when there is none.
    void Load(qint64 equscale_id);
    void Borrar();
    // tagName / MD_Resolution / equivalentScale / MD_RepresentativeFraction / denominator /
    // gco:Integer; nothing when not given.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    // A whole positive number, plain ("25000") or grouped in thousands by "." or "," ("25.000",
    // "25,000"); the empty text clears the value. Any other text answers false and changes nothing.
    bool setdenominator(const QString &str);
    bool inUse() const { return denominator.has_value(); }

    static constexpr const char *Table = "MD_RESOLUTION";

private:
    GlobalsPtr m_globals;
};

using ResolutionPtr = std::shared_ptr<MD_Resolution>;

} // namespace kelmo
