#pragma once

#include "DistributionSupport.h"
#include "core/isoVersioIdiomatica.h"

#include <QDate>
#include <QString>
#include <memory>

namespace kelmo {

// How a distributor's data is ordered: fees, planned availability, and the ordering instructions
// and turnaround in every metadata language. Its row carries the distributor's identifier.
class MD_StandardOrderProcess {
public:
    qint64 id = 0;
    QString fees;
    QDate plannedAvailableDateTime; // invalid: not given
    VersioIdiomaticaPtr orderingInstructions;
    VersioIdiomaticaPtr turnaround;

    void Inicialitzar(const GlobalsPtr &var_globals);
    // Inserts the order process, with its texts' other language versions, under a new identifier;
    // nothing when it is not in use.
    void Gravar(qint64 distributo_id);
    void Load(qint64 standard_id);
    // No rule applies to an order process.
    bool Validar() const { return true; }
    // Only texts in the metaset language count.
    bool inUse() const;
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    // Deletes the language versions of the two texts; the list deletes the row.
    void Borrar();
    bool setfees(const QString &str);
    // A date as "yyyy-mm-dd" or in the regional short form with a four-digit year; the empty text
    // clears it. Any other text is refused.
    bool setplannedAvailableDateTime(const QString &str);
    // Multilingual texts are set language by language, through setTXT.
    bool setturnaround(const QString &) { return false; }
    bool setorderingInstructions(const QString &) { return false; }

    static constexpr const char *Table = "MD_STANDARDORDERPROCESS";

private:
    GlobalsPtr m_globals;
};

using StandardOrderProcessPtr = std::shared_ptr<MD_StandardOrderProcess>;

} // namespace kelmo
