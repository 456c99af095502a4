#include "MainWindowFixture.h"
#include "app/MDI_Main.h"
#include "editor/frm_MD_Metadata.h"
#include "model/record/MD_Identification.h"
#include "support/ModalAnswer.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace kelmo;
using namespace kelmo::test;

namespace {

using NewMetasetTest = MainWindowTest;

TEST_F(NewMetasetTest, TheListAndTheFileMenuOpenTheEditorOnTheCompletedRecord)
{
    addMetasets({{100001, QStringLiteral("Ortofoto"), 5, QVariant()}});
    const qint64 stored = db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toLongLong();
    for (const char *from : {"list", "menu"}) {
        SCOPED_TRACE(from);
        MDI_Main *main = mainWindow() ? mainWindow() : openMainWindow();
        if (!main->metasetList())
            main->mnu_Arxiu_Consulta_Metaset_Click();
        ASSERT_NE(main->metasetList(), nullptr);
        QString title;
        ModalAnswer answer([&](QWidget *dialog) {
            title = dialog->windowTitle();
            // Preset in the interface language, Catalan.
            auto *language = dialog->findChild<QComboBox *>(QStringLiteral("cb_Language"));
            EXPECT_EQ(language->currentText(), QStringLiteral("Català"));
            language->setCurrentIndex(language->findText(QStringLiteral("Anglès")));
            dialog->findChild<QLineEdit *>(QStringLiteral("txtTitle"))->setText(QStringLiteral("New map"));
            dialog->findChild<QPushButton *>(QStringLiteral("bOK"))->click();
        });
        if (QLatin1String(from) == QLatin1String("list")) {
            QPushButton *button = main->metasetList()->findChild<QPushButton *>(QStringLiteral("bNouDataset"));
            ASSERT_TRUE(button->isEnabled());
            button->click();
        } else {
            Q_EMIT main->findChild<QMenu *>(QStringLiteral("mnu_Archivo"))->aboutToShow();
            QAction *item = main->findChild<QAction *>(QStringLiteral("mnu_Arxiu_Nou_Metaset"));
            ASSERT_TRUE(item->isEnabled());
            item->trigger();
        }
        ASSERT_TRUE(answer.answered());
        EXPECT_EQ(title, QStringLiteral("Camps obligatoris"));
        frm_MD_Metadata *editor = frm_MD_Metadata::current();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Editant un nou registre de metadades"));
        EXPECT_EQ(main->metasetList(), nullptr);
        const EditContext &context = editor->context();
        EXPECT_EQ(context.dataset->fileIdentifier, 0);
        EXPECT_EQ(objecteArrel().dataset, context.dataset);
        // The record is shown in the language under which the dialog stored its title.
        EXPECT_EQ(context.globals()->idiomaDelMetaset->definition, QStringLiteral("en"));
        EXPECT_EQ(context.dataset->identificationInfo->Item(1)->citation->title->getTXT(), QStringLiteral("New map"));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toLongLong(), stored);
        editor->context().metasetModificat = false;
        editor->close();
        EXPECT_EQ(frm_MD_Metadata::current(), nullptr);
    }
    EXPECT_TRUE(log().isEmpty()) << log().toStdString();
}

} // namespace
