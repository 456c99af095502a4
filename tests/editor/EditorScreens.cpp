// Opens the editor in Catalan and English, at its design size and maximised, and saves a picture
// of the main window for every page and sub-page into the folder KELMO_SCREENS names. Run under a
// display: KELMO_SCREENS=/tmp/screens QT_QPA_PLATFORM=xcb xvfb-run editor_screens
#include "EditorFixture.h"
#include "core/isoVariablesGlobals.h"

#include <QDir>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

using namespace kelmo;
using namespace kelmo::test;

namespace {

class EditorScreens : public EditorTest {
protected:
    void save(const QString &name)
    {
        QCoreApplication::processEvents();
        MDI_Main::current()->grab().save(QDir(m_screens).filePath(name + QStringLiteral(".png")));
    }

    QString m_screens = qEnvironmentVariable("KELMO_SCREENS");
};

TEST_F(EditorScreens, EveryPage)
{
    if (m_screens.isEmpty())
        GTEST_SKIP() << "KELMO_SCREENS names no folder";
    QDir().mkpath(m_screens);
    MDI_Main::current();
    for (const char *language : {"CA", "EN"}) {
        useLanguage(QLatin1String(language));
        for (bool maximised : {false, true}) {
            frm_MD_Metadata *editor = show(100001);
            ASSERT_TRUE(editor);
            MDI_Main::current()->resize(1280, 860);
            if (maximised)
                editor->showMaximized();
            const QString prefix = QStringLiteral("%1-%2-").arg(
                QLatin1String(language), maximised ? QStringLiteral("max") : QStringLiteral("design"));
            // The marks and the error list of the record's own validation.
            md_metadata &record = *editor->context().dataset;
            const bool valid = record.Validar();
            const TreeNodesPtr entries = record.globals->Errors->getTreeNodes();
            editor->showValidation(valid ? nullptr : entries.get());
            editor->control<QTabBar>(QStringLiteral("TabStrip_Ajuda_Errors"))->setCurrentIndex(valid ? 0 : 1);
            auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
            for (int page = 0; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                const char *inner = page == 0 ? "tabMD_Metadata" : page == 1 ? "SSTab1" : nullptr;
                if (!inner) {
                    save(prefix + QString::number(page));
                    continue;
                }
                auto *subTabs = editor->control<QTabWidget>(QLatin1String(inner));
                for (int sub = 0; sub < subTabs->count(); ++sub) {
                    subTabs->setCurrentIndex(sub);
                    save(prefix + QStringLiteral("%1.%2").arg(page).arg(sub));
                }
            }
            editor->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

} // namespace
