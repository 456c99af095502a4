#pragma once

#include "core/isoVariablesGlobals.h"
#include "frm_Importacio_Metadades.h"

#include <QPointer>

class QMdiArea;
class QWidget;

namespace kelmo {

// The import dialog's FGDC import: the program's mapping file, and each file imported into the
// database of the globals object, with the editor opened in the area when the user chooses to edit
// a metaset that did not validate.
class FgdcFileImporter : public FgdcImporter {
public:
    FgdcFileImporter(GlobalsPtr globals, QMdiArea *area);

    // The dialog hidden before the editor opens.
    void setImportDialog(QWidget *dialog) { m_dialog = dialog; }

    bool CarregarImportINI() override;
    QString ImportarXML(const QString &path) override;

private:
    GlobalsPtr m_globals;
    QPointer<QMdiArea> m_area;
    QPointer<QWidget> m_dialog;
};

} // namespace kelmo
