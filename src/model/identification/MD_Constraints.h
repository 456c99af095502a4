#pragma once

#include "ConstraintSubClass.h"
#include "MD_LegalConstraints.h"
#include "MD_SecurityConstraints.h"
#include "core/isoVersioIdiomatica.h"

namespace kelmo {

// One constraint on a resource or on the metadata: a multilingual use limitation and a sub-class,
// legal or security, that says what kind of constraint it is. A constraint always holds a
// sub-class: a new one holds an empty legal sub-class.
class MD_Constraints {
public:
    MD_Constraints();

    qint64 id = 0;
    VersioIdiomaticaPtr useLimitation;
    // Scratch objects of the editor, which keep the texts of either kind while the user switches
    // between them; never stored.
    std::shared_ptr<MD_LegalConstraints> legalC_temp;
    std::shared_ptr<MD_SecurityConstraints> securityC_temp;

    const ConstraintSubClassPtr &subClasse() const { return m_subClasse; }
    // Makes the object the sub-class; answers false and keeps the one held for none.
    bool setsubClasse(const ConstraintSubClassPtr &subClasse);
    // A new, empty sub-class of that kind; the stored rows of the one held before stay.
    void setsubClasseAsLegalConstraints();
    void setsubClasseAsSecurityConstraints();

    void Inicialitzar(const GlobalsPtr &var_globals);
    // Saves the sub-class, then the constraint row, then the use limitation's language versions;
    // answers the new identifier, or -1 (nothing written) when the constraint is not in use.
    qint64 Gravar();
    // Throws RuntimeError 513 for a row that names neither a legal nor a security sub-class.
    void Load(qint64 consts_id);
    // The sub-class's rules, for a constraint in use.
    bool Validar(bool isMetadataConstraints) const;
    // Deletes the row, the use limitation's language versions and the sub-class.
    void Borrar();
    // tagName / MD_LegalConstraints or MD_SecurityConstraints with useLimitation first, then the
    // sub-class's content; nothing when not in use.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    // A multilingual text takes its texts through setTXT: this answers false.
    bool setuseLimitation(const QString &str);
    // True when the use limitation has a metaset-language text or the sub-class is in use.
    bool inUse() const;

    static constexpr const char *Table = "MD_CONSTRAINTS";
    static constexpr long ErrorNoSubClass = 513;

private:
    GlobalsPtr m_globals;
    ConstraintSubClassPtr m_subClasse;
};

using ConstraintsPtr = std::shared_ptr<MD_Constraints>;

} // namespace kelmo
