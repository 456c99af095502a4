#pragma once

#include "ConstraintSubClass.h"
#include "core/isoCodeListElement.h"
#include "core/isoVersioIdiomatica.h"

namespace kelmo {

// A security classification with its multilingual user note, classification system and handling
// description.
class MD_SecurityConstraints : public ConstraintSubClass {
public:
    MD_SecurityConstraints();

    CodeElementPtr classification; // an element of the classification codes; id -1 when none is chosen
    VersioIdiomaticaPtr userNote;
    QString classificationSystem;
    QString handlingDescription;

    void Inicialitzar(const GlobalsPtr &var_globals) override;
    QString getType() const override { return QString::fromLatin1(Security); }
    // A stored classification that names no code (NULL included) loads as none chosen.
    void Load(qint64 securityC_id) override;
    // -1 and nothing written when nothing is held.
    qint64 Gravar() override;
    void Borrar() override;
    // A classification must be chosen (CONSTRAINTS_2).
    bool Validar(bool isMetadataConstraints) const override;
    bool inUse() const override;
    void fillXMLElement(platform::XmlElement elem) const override;
    // A multilingual text takes its texts through setTXT: this answers false.
    bool setuserNote(const QString &str);
    bool setclassificationSystem(const QString &str);
    bool sethandlingDescription(const QString &str);

    static constexpr const char *Table = "MD_SECURITYCONSTRAINTS";
};

} // namespace kelmo
