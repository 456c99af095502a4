#pragma once

#include "app/MainWindowFixture.h"
#include "core/RvCustomizer.h"
#include "editor/frm_MD_Metadata.h"
#include "support/InterfaceLanguage.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>

namespace kelmo::test {

// The main window over a database of a few metasets, and the editor opened on one of them by the
// list's Show, as the user opens it.
class EditorTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        addMetasets({{100001, QStringLiteral("Ortofoto de Girona"), 5, QStringLiteral("2020-03-01")},
            {100002, QStringLiteral("Mapa de sòls"), 6, QVariant()},
            {100003, QStringLiteral("Altimetria"), 5, QVariant()}});
    }

    void TearDown() override
    {
        if (frm_MD_Metadata *editor = frm_MD_Metadata::current())
            delete editor;
        MainWindowTest::TearDown();
    }

    static void useLanguage(const QString &language) { test::useInterfaceLanguage(language); }

    // Opens the list when it is not open, selects the metaset's row and clicks Show.
    static frm_MD_Metadata *show(qint64 fileIdentifier)
    {
        selectInList(fileIdentifier)->findChild<QPushButton *>(QStringLiteral("bMostrar"))->click();
        return frm_MD_Metadata::current();
    }

    // Opens the list when it is not open and selects the metaset's row.
    static frm_Seleccio_Datasets *selectInList(qint64 fileIdentifier)
    {
        frm_Seleccio_Datasets *list = openList();
        if (!list) {
            MDI_Main::current()->mnu_Arxiu_Consulta_Metaset_Click();
            list = MDI_Main::current()->metasetList();
        }
        auto *view = list->findChild<QTreeView *>(QStringLiteral("listViewDatasets"));
        const QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 3).data().toString() == QString::number(fileIdentifier))
                view->selectionModel()->select(
                    model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        return list;
    }
};

} // namespace kelmo::test
