#pragma once

#include "DistributionSupport.h"
#include "MD_Medium.h"
#include "model/citation/CI_OnlineResourceCollection.h"

#include <QString>
#include <memory>
#include <optional>

namespace kelmo {

// One way a distributor transfers the data: units of distribution, transfer size, online
// resources and an offline medium.
class MD_DigitalTransferOptions {
public:
    qint64 id = 0;
    OnlineResourceCollectionPtr onLine;
    QString unitsOfDistribution;
    std::optional<double> transferSize; // megabytes
    MediumPtr offLine;

    void Inicialitzar(const GlobalsPtr &var_globals);
    // Inserts the medium, then the transfer option's row, then its online resources, and answers
    // the new identifier; -1, writing nothing, when the option holds nothing.
    qint64 Gravar();
    // Nothing changes when there is no such row.
    void Load(qint64 digtranops_id);
    // Deletes the online resources, the row and the medium.
    void Borrar();
    // The online resources' rules, reported without a field.
    bool Validar();
    bool inUse() const;
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;
    bool setunitsOfDistribution(const QString &str);
    // A size greater than 0, with either decimal sign; the empty text clears it.
    bool settransferSize(const QString &str);

    static constexpr const char *Table = "MD_DIGITALTRANSFEROPTIONS";

private:
    GlobalsPtr m_globals;
};

using DigitalTransferOptionsPtr = std::shared_ptr<MD_DigitalTransferOptions>;

} // namespace kelmo
