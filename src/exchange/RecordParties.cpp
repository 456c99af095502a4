#include "RecordParties.h"

#include "model/identification/MD_DataIdentification.h"
#include "model/identification/MD_Distributor.h"
#include "model/quality/DQ_ConformanceResult.h"
#include "model/quality/DQ_Element.h"
#include "model/quality/DQ_Result.h"
#include "model/quality/LI_ProcessStep.h"
#include "model/quality/LI_Source.h"
#include "model/quality/dq_dataquality.h"
#include "model/record/MD_Identification.h"
#include "model/record/md_metadata.h"

namespace kelmo {

namespace {

using Visit = std::function<void(CI_ResponsibleParty &)>;

void visitParty(const ResponsiblePartyPtr &party, const Visit &visit)
{
    if (party)
        visit(*party);
}

void visitParties(const ResponsiblePartyCollectionPtr &parties, const Visit &visit)
{
    if (!parties)
        return;
    for (const ResponsiblePartyPtr &party : parties->items())
        visitParty(party, visit);
}

void visitCitation(const std::shared_ptr<CI_Citation> &citation, const Visit &visit)
{
    if (citation)
        visitParties(citation->citedResponsibleParty, visit);
}

} // namespace

void forEachParty(md_metadata &record, const Visit &visit)
{
    visitParty(record.contact, visit);
    for (const IdentificationPtr &identification : record.identificationInfo->items()) {
        visitCitation(identification->citation, visit);
        visitParties(identification->pointOfContact, visit);
        if (identification->dataid)
            visitCitation(identification->dataid->aggregateDataSetName, visit);
    }
    for (const DataQualityPtr &quality : record.dataQualityInfo->items()) {
        for (const ProcessStepPtr &step : quality->lineage->processStep->items())
            visitParty(step->processor, visit);
        for (const ElementPtr &element : quality->Report->items()) {
            for (const ResultPtr &result : element->result->items())
                visitCitation(result->confResult->specification, visit);
        }
        visitCitation(quality->lineage->source->sourceCitation, visit);
    }
    if (record.distributionInfo && record.distributionInfo->distributor) {
        for (const DistributorPtr &distributor : record.distributionInfo->distributor->items())
            visitParty(distributor->distributorContact, visit);
    }
}

} // namespace kelmo
