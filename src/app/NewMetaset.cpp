#include "NewMetaset.h"

#include "core/LanguageTexts.h"
#include "dialogs/frm_Mandatory_Fields.h"
#include "editor/frm_MD_Metadata.h"
#include "model/record/EditContext.h"
#include "model/record/MD_Identification.h"
#include "model/record/iso19115.h"

#include <QCoreApplication>
#include <QWidget>

namespace kelmo::app {

frm_MD_Metadata *NouMetaset(QWidget *owner, QMdiArea *area, QWidget *metasetList)
{
    // The open editor is asked first: one that keeps its change keeps its record the program's
    // current record, and the list stays open.
    if (!frm_MD_Metadata::closeCurrent())
        return nullptr;
    auto context = std::make_unique<EditContext>(objecteArrel().globals);
    context->NouDataset();
    objecteArrel().dataset = context->dataset;
    objecteArrel().CarregarValorsPredefinits(textosIdioma().Item(QStringLiteral("LANGID")));
    context->dataset->identificationInfo->Add(std::make_shared<MD_Identification>());
    {
        frm_Mandatory_Fields dialog(owner);
        dialog.CarregarValors(context->dataset);
        dialog.exec();
    }
    QCoreApplication::processEvents();
    // The dialog stored title and abstract under the metadata language chosen there: the editor
    // shows the record in that language.
    const CodeElementPtr &language = context->dataset->language;
    if (language && language->id != -1)
        context->globals()->idiomaDelMetaset = language;
    if (metasetList) {
        metasetList->close();
        QCoreApplication::processEvents();
    }
    // A record never stored counts as changed: closing the editor asks before it is thrown away.
    return frm_MD_Metadata::ObrirMetasetEditor(
        area, std::move(context), textosIdioma().Item(QStringLiteral("frm_Seleccio_Datasets.editantNova")));
}

} // namespace kelmo::app
