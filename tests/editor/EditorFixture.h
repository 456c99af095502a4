#pragma once

#include "app/MainWindowFixture.h"
#include "core/RvCustomizer.h"
#include "editor/frm_MD_Metadata.h"
#include "model/record/EditContext.h"
#include "model/record/FullRecordFixture.h"
#include "support/InterfaceLanguage.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>

#include <memory>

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

// The editor on a stored metaset that sets every field of every section: built in an editor's
// context, which has a metaset language, and stored as its save does.
class FullRecordStoredTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        frm_MD_Metadata *first = show(100001);
        ASSERT_TRUE(first);
        const MetadataPtr record = FullRecordBuilder(first->context().globals()).build();
        delete first;
        objecteArrel().dataset = record;
        ASSERT_TRUE(objecteArrel().GravarMetaset(0));
        m_stored = record->fileIdentifier;
        objecteArrel().dataset.reset();
    }

    // Opens the stored metaset in an editor of its own, as the selector and the list open one.
    frm_MD_Metadata *open() const
    {
        auto context = std::make_unique<EditContext>(objecteArrel().globals);
        context->Load(m_stored);
        return frm_MD_Metadata::ObrirMetasetEditor(
            MDI_Main::current()->mdiArea(), std::move(context), QStringLiteral("metaset"));
    }

    qint64 m_stored = 0;
};

} // namespace kelmo::test
