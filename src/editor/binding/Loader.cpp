/*
 * Turns a tab index into the call for that tab, LoadTab towards the controls and updateTab back
 * into the record, with the same number meaning the same tab in both. connectAll hooks up the
 * commands of the whole editor, one group after another.
 */
#include "Loader.h"

#include "Commands.h"

namespace kelmo {

void Loader::LoadTab(int tab, frm_MD_Metadata &editor)
{
    switch (tab) {
    case 0:
        refreshMetadata(editor);
        break;
    case 1:
        LoadIdentification(editor);
        break;
    case 2:
        LoadQuality(editor);
        break;
    case 3:
        LoadSpatialRepresentation(editor);
        break;
    case 4:
        LoadReferenceSystem(editor);
        break;
    case 5:
        LoadContent(editor);
        break;
    case 6:
        LoadDistribution(editor);
        break;
    case 7:
        LoadFulls(editor);
        break;
    default:
        break;
    }
}

void updateTab(int tab, frm_MD_Metadata &editor, bool takeLanguage)
{
    switch (tab) {
    case 0:
        // The flag matters to this tab alone: with any other index takeLanguage has no effect.
        Funcions_Metadata::MetUpdate(editor, takeLanguage);
        break;
    case 1:
        Funcions_Identification::IdUpdate(editor);
        break;
    case 2:
        Funcions_DataQuality::DQUpdate(editor);
        break;
    case 3:
        Funcions_SpatialRepresentation::SRUpdate(editor);
        break;
    case 4:
        Funcions_ReferenceSystem::RSUpdate(editor);
        break;
    case 5:
        Funcions_Content::ContentUpdate(editor);
        break;
    case 6:
        Funcions_Distribution::DistUpdate(editor);
        break;
    // Index 7 ends here and writes nothing, although LoadTab has a loader for it.
    default:
        break;
    }
}

void Commands::connectAll(frm_MD_Metadata &editor)
{
    connectMetadata(editor);
    connectIdentification(editor);
    connectQuality(editor);
    connectSpatialRepresentation(editor);
    connectReferenceSystem(editor);
    connectContent(editor);
    connectDistribution(editor);
    connectSheets(editor);
    connectLanguageButtons(editor);
}

} // namespace kelmo
