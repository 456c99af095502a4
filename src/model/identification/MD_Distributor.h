#pragma once

#include "DistributionSupport.h"
#include "MD_DigitalTransferOptionsC.h"
#include "MD_FormatCollection.h"
#include "MD_StandardOrderProcessCollection.h"
#include "model/citation/CI_ResponsibleParty.h"

#include <memory>

namespace kelmo {

// One distributor of a metaset: a party of the contact directory with the role it plays, and the
// formats, transfer options and order processes it offers. The party is only referred to: it is
// never stored, changed or deleted here.
class MD_Distributor {
public:
    qint64 id = 0;
    ResponsiblePartyPtr distributorContact; // id 0: no party chosen; its role is the distributor's
    FormatCollectionPtr distributorFormat;
    DigitalTransferOptionsCPtr distributorTransferOptions;
    StandardOrderProcessCollectionPtr distributionOrderProcess;

    void Inicialitzar(const GlobalsPtr &var_globals);
    // Inserts the distributor and its three lists under new identifiers and answers its own; -1,
    // writing nothing, when it holds nothing.
    qint64 Gravar();
    // Nothing changes when there is no such row.
    void Load(qint64 distributo_id);
    // Deletes the three lists and the row; the party stays in the directory.
    void Borrar();
    // A chosen party or any list in use; the role alone is not.
    bool inUse() const;
    // The lists' rules, then a party is needed ("DISTRIBUTION_4") and, once chosen, its role
    // ("DISTRIBUTION_3").
    bool Validar();
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

    static constexpr const char *Table = "MD_DISTRIBUTOR";

private:
    GlobalsPtr m_globals;
};

using DistributorPtr = std::shared_ptr<MD_Distributor>;

} // namespace kelmo
