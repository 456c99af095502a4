#pragma once

#include "model/citation/CI_OnlineResourceCollection.h"
#include "model/identification/MD_Distributor.h"

class QListWidget;

namespace kelmo {

class frm_MD_Metadata;

// What the distribution tab's loader, update and commands share. The tab shows the first
// distributor of the metaset, with its first transfer option, format and order process.
namespace Funcions_Distribution {

// The first distributor, appended (empty) when the distribution has none.
DistributorPtr firstDistributor(frm_MD_Metadata &editor);
// The first transfer option of the first distributor, each appended (empty) when missing.
DigitalTransferOptionsPtr firstTransferOption(frm_MD_Metadata &editor);

// The text of an online resource's row: its linkage, or the interface language's "[no linkage]".
QString onlineRowText(const CI_OnlineResource &resource);
// Empties the list and adds one row per resource, in the collection's order: row n stands for
// resource n + 1.
void fillOnlineList(QListWidget &list, const CI_OnlineResourceCollection &resources);
// The text of the offline medium's box: its name, or the interface language's "[no name]".
QString offLineText(const MD_Medium &medium);

} // namespace Funcions_Distribution

} // namespace kelmo
