// Pictures of the editor at work: tab 0 with each kind of metadata constraint, the editor after a
// validation that failed, and after a save. Saved into the folder KELMO_SCREENS names; run under a
// display: KELMO_SCREENS=/tmp/screens xvfb-run editor_screens
#include "EditorFixture.h"
#include "model/record/FullRecordFixture.h"

#include <QDir>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

using namespace kelmo;
using namespace kelmo::test;

namespace {

class EditingScreens : public EditorTest {
protected:
    void save(const QString &name)
    {
        QCoreApplication::processEvents();
        MDI_Main::current()->grab().save(QDir(m_screens).filePath(name + QStringLiteral(".png")));
    }
    static void discard(frm_MD_Metadata *editor)
    {
        delete editor;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString m_screens = qEnvironmentVariable("KELMO_SCREENS");
};

TEST_F(EditingScreens, ConstraintsValidationAndSave)
{
    if (m_screens.isEmpty())
        GTEST_SKIP() << "KELMO_SCREENS names no folder";
    QDir().mkpath(m_screens);
    MDI_Main::current();
    for (const char *language : {"CA", "EN"}) {
        useLanguage(QLatin1String(language));
        const QString prefix = QLatin1String(language) + QLatin1Char('-');

        frm_MD_Metadata *editor = show(100001);
        ASSERT_TRUE(editor);
        MDI_Main::current()->resize(1280, 860);
        for (int kind : {0, 1}) {
            editor->control<QRadioButton>(QStringLiteral("optButMDConstraintType(%1)").arg(kind))->click();
            save(prefix + (kind == 0 ? QStringLiteral("tab0-legal") : QStringLiteral("tab0-security")));
        }
        m_dialogs->clear();
        editor->cbValidar_Click();
        save(prefix + QStringLiteral("validated-invalid"));
        discard(editor);

        editor = show(100001);
        ASSERT_TRUE(editor);
        EditContext &context = editor->context();
        // A complete record in place of the stored one, so that validation passes.
        context.dataset = FullRecordBuilder(context.globals()).build();
        context.dataset->fileIdentifier = 100001;
        editor->estatTabs.fill(frm_MD_Metadata::NotLoaded);
        editor->Form_Activate();
        context.metasetModificat = true;
        m_dialogs->clear();
        editor->cbGravar_Click();
        EXPECT_EQ(shownTexts(), QStringList({textosIdioma().Item(QStringLiteral("MB060"))}));
        save(prefix + QStringLiteral("saved"));
        discard(editor);
    }
}

} // namespace
