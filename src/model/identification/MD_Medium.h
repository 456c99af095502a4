#pragma once

#include "DistributionSupport.h"
#include "core/isoCodeList.h"

#include <QString>
#include <memory>
#include <optional>

namespace kelmo {

// The offline medium of a digital transfer option: its name code, recording density, number of
// volumes, medium formats and a note.
class MD_Medium {
public:
    qint64 id = 0;
    CodeElementPtr name; // id -1: not set
    std::optional<double> density;
    QString densityUnits;
    std::optional<qint16> volumes;
    CodeListPtr mediumFormat;
    QString mediumNote;

    void Inicialitzar(const GlobalsPtr &var_globals);
    // Inserts the medium and its formats under a new identifier and answers it; -1, writing
    // nothing, when the medium holds nothing.
    qint64 Gravar();
    // Nothing is read for the identifier 0 or a missing row.
    void Load(qint64 medium_id);
    void Borrar();
    bool inUse() const;
    // No rule applies to a medium.
    bool Validar() const { return true; }
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    // A density greater than 0, with either decimal sign; the empty text clears it.
    bool setdensity(const QString &str);
    // A whole number of volumes from 1 to 32767 (a fraction is rounded, a half to the even one);
    // the empty text clears it.
    bool setvolumes(const QString &str);
    bool setdensityUnits(const QString &str);
    bool setmediumNote(const QString &str);

    // A copy that shares nothing that can be changed with this medium.
    std::shared_ptr<MD_Medium> Clone() const;

    static constexpr const char *Table = "MD_MEDIUM";
    static constexpr const char *FormatTable = "MD_MEDIUM_MD_MEDIUMFORMATCODE";

private:
    GlobalsPtr m_globals;
};

using MediumPtr = std::shared_ptr<MD_Medium>;

} // namespace kelmo
