#pragma once

#include "core/isoCodeListElement.h"
#include "core/isoVariablesGlobals.h"

namespace kelmo {

// One entry of a shared feature list (a FEATURESLIST row) and, when it is part of a description's
// selection, the attribute text of that selection.
class isoFeature {
public:
    qint64 id = 0;
    QString name; // Catalan
    QString name_en;
    QString name_sp;
    qint64 CITATION_ID = 0;
    QString attribs;

    void Inicialitzar(const GlobalsPtr &var_globals) { m_globals = var_globals; }
    // Fills everything but attribs from the entry; nothing changes when there is no such row.
    void Load(qint64 feature_id);
    // Inserts one FEATURES row selecting this entry for the description.
    void Gravar(qint64 fetcatdesc_id);
    // The name in the language whose code is idioma.definition ("ca", "es", "en"; Catalan for any
    // other code).
    QString getFeature(const isoCodeListElement &idioma) const;

private:
    GlobalsPtr m_globals;
};

using FeaturePtr = std::shared_ptr<isoFeature>;

} // namespace kelmo
