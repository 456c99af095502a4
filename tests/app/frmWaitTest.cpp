/*
 * Checks the wait window in three parts: which of its two pictures it shows, its cursor, and its
 * message. The window reads its clip and its texts while it is being constructed, so each test
 * arranges the program folder and the loaded texts first. The tests then look only at the finished
 * child widgets, found by object name.
 */
#include "app/frmWait.h"

#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "support/TestSupport.h"
#include "texts/Inicialitzadors.h"

#include <QFile>
#include <QLabel>

using namespace kelmo;

namespace {

class WaitTest : public test::ProgramFolderTest {
protected:
    static QLabel *label(const frmWait &window, const char *name)
    {
        return window.findChild<QLabel *>(QLatin1String(name));
    }
};

TEST_F(WaitTest, TheAnimationShowsOnlyWhenItsFileIsIntact)
{
    QFile shipped(QStringLiteral(KELMO_SOURCE_DIR "/resource/wait.mvf"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray clip = shipped.readAll();
    ASSERT_EQ(clip.size(), frmWait::kAnimationSize);

    struct Case {
        const char *name;
        std::optional<QByteArray> file;
        bool animated;
    };
    const Case cases[] = {
        {"the shipped clip", clip, true},
        {"one byte longer", clip + 'x', false},
        {"one byte shorter", clip.left(clip.size() - 1), false},
        {"no file", std::nullopt, false},
    };
    Inicialitzadors::LoadLangCAT();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path(QStringLiteral("resource/wait.mvf")));
        if (c.file)
            writeFile(QStringLiteral("resource/wait.mvf"), *c.file);
        frmWait window;
        // The window is never shown here, so isVisible() would be false for both labels;
        // isHidden() still tells which one was hidden on purpose.
        EXPECT_EQ(!label(window, "Animation1")->isHidden(), c.animated);
        EXPECT_EQ(!label(window, "picBola")->isHidden(), !c.animated);
        EXPECT_EQ(label(window, "Animation1")->movie() != nullptr, c.animated);
        EXPECT_EQ(label(window, "lblWaitMsg")->text(), QStringLiteral("Gravant..."));
    }
}

TEST_F(WaitTest, ShowsTheHourglassWhileOpen)
{
    Inicialitzadors::LoadLangCAT();
    frmWait window;
    window.show();
    EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
    window.close();
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(WaitTest, AMissingTextIsLoggedAndTheWindowStaysAsDesigned)
{
    // No language texts are loaded before this construction, so the lookup fails, the label keeps
    // its built-in message and the failure is logged under Form_Load.
    frmWait window;
    EXPECT_EQ(label(window, "lblWaitMsg")->text(), messageText("espera.espereu"));
    EXPECT_TRUE(readFile(QStringLiteral("events.log")).contains("frmWait.Form_Load()"));
}

} // namespace
