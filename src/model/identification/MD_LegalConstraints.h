#pragma once

#include "ConstraintSubClass.h"
#include "core/isoCodeList.h"
#include "core/isoVersioIdiomatica.h"

namespace kelmo {

// Legal restrictions on access and use (restriction codes) and a multilingual text of other
// constraints.
class MD_LegalConstraints : public ConstraintSubClass {
public:
    MD_LegalConstraints();

    CodeListPtr accessConstraints;
    CodeListPtr useConstraints;
    VersioIdiomaticaPtr otherConstraints;

    void Inicialitzar(const GlobalsPtr &var_globals) override;
    QString getType() const override { return QString::fromLatin1(Legal); }
    void Load(qint64 legalC_id) override;
    // Always writes a row, also when nothing is held.
    qint64 Gravar() override;
    void Borrar() override;
    // The code otherRestrictions in either list needs other constraints (CONSTRAINTS_3, once per list).
    bool Validar(bool isMetadataConstraints) const override;
    bool inUse() const override;
    void fillXMLElement(platform::XmlElement elem) const override;

    static constexpr qint16 OtherRestrictions = 8;
    static constexpr const char *Table = "MD_LEGALCONSTRAINTS";
    static constexpr const char *AccessTable = "MD_LEGALCONSMD_RESTRICTIONCODE";
    static constexpr const char *UseTable = "MD_LEGALCONSMD_RESTRICTIONCO_1";
};

} // namespace kelmo
