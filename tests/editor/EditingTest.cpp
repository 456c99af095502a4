#include "EditorFixture.h"
#include "editor/TabBinding.h"

#include <QComboBox>
#include <QTabWidget>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// Records what the editor asks of the tab binding, in order: "fill N" and "update N".
class RecordingBinding : public TabBinding {
public:
    explicit RecordingBinding(QStringList &calls)
        : m_calls(calls)
    {
    }
    void LoadTab(int tab, frm_MD_Metadata &) override { m_calls << QStringLiteral("fill %1").arg(tab); }
    void update(int tab, frm_MD_Metadata &, bool takeLanguage) override
    {
        m_calls << QStringLiteral("update %1%2").arg(tab).arg(takeLanguage ? QStringLiteral(" language") : QString());
    }

private:
    QStringList &m_calls;
};

class EditingTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        setTabBinding(std::make_unique<RecordingBinding>(m_calls));
    }
    void TearDown() override
    {
        EditorTest::TearDown();
        setTabBinding(nullptr);
    }
    QStringList m_calls;
};

TEST_F(EditingTest, TabsAreFilledWhenFirstShownAndWrittenBackByValidation)
{
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
    const struct {
        const char *name;
        std::function<void()> act;
        QStringList calls;
    } kCases[] = {
        {"the opening's activation fills tab 0 and writes it back", [] {},
            {QStringLiteral("fill 0"), QStringLiteral("update 0 language")}},
        {"a tab shown the first time is filled", [&] { tabs->setCurrentIndex(2); }, {QStringLiteral("fill 2")}},
        {"a loaded tab shown again is not refilled",
            [&] {
                tabs->setCurrentIndex(0);
                tabs->setCurrentIndex(2);
            },
            {}},
        {"validation writes back the visited tabs in order", [&] { editor->cbValidar_Click(); },
            {QStringLiteral("update 0 language"), QStringLiteral("update 2")}},
        {"the series sheets are filled but never written back",
            [&] {
                tabs->setTabEnabled(7, true);
                tabs->setCurrentIndex(7);
                editor->Validar();
            },
            {QStringLiteral("fill 7"), QStringLiteral("update 0 language"), QStringLiteral("update 2")}},
        {"an activation with another tab showing goes to tab 0, refilled, and validates",
            [&] {
                tabs->setCurrentIndex(2);
                editor->estatTabs[0] = frm_MD_Metadata::Stale;
                editor->Form_Activate();
            },
            {QStringLiteral("fill 0"), QStringLiteral("update 0 language"), QStringLiteral("update 2")}},
    };
    for (const auto &c : kCases) {
        if (QLatin1String(c.name) != QLatin1String(kCases[0].name))
            m_calls.clear();
        c.act();
        EXPECT_EQ(m_calls, c.calls) << c.name;
    }
}

TEST_F(EditingTest, AnInvalidMetasetIsToldAndNotStored)
{
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    editor->context().metasetModificat = true;
    const QString before = db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toString();
    m_dialogs->clear();
    editor->cbValidar_Click();
    editor->cbGravar_Click();
    EXPECT_EQ(shownTexts(),
        QStringList({textosIdioma().Item(QStringLiteral("MB059")), textosIdioma().Item(QStringLiteral("MB062"))}));
    EXPECT_TRUE(editor->context().metasetModificat);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toString(), before);
    // The error pane shows after a failed validation, and the commands are back.
    EXPECT_TRUE(editor->control(QStringLiteral("ListView_Errors"))->isVisibleTo(editor));
    EXPECT_TRUE(editor->control(QStringLiteral("cbGravar"))->isEnabled());
}

TEST_F(EditingTest, ClosingATouchedMetasetAsksAndNoKeepsTheEditor)
{
    for (auto answer : {platform::MessageAnswer::No, platform::MessageAnswer::Yes}) {
        frm_MD_Metadata *editor = show(100001);
        ASSERT_TRUE(editor);
        editor->context().metasetModificat = true;
        m_dialogs->clear();
        m_dialogs->enqueue(answer);
        editor->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(shownTexts(), QStringList({textosIdioma().Item(QStringLiteral("MB057"))}));
        EXPECT_EQ(frm_MD_Metadata::current() == editor, answer == platform::MessageAnswer::No);
        EXPECT_EQ(MDI_Main::current()->inEditMode, answer == platform::MessageAnswer::No);
    }
}

TEST_F(EditingTest, ASwitchEndsOnTheChosenMetasetOrLeavesTheEditorOnItsOwn)
{
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    auto *selector = editor->control<QComboBox>(QStringLiteral("imgComboSelector"));
    const auto rowOf
        = [&](qint64 fileIdentifier) { return selector->findData(QStringLiteral("%1K").arg(fileIdentifier)); };

    // Refused at the closing question (a secondary connection asks no save question): the editor
    // keeps its own metaset.
    editor->context().globals()->connexioSecundaria = true;
    editor->context().metasetModificat = true;
    m_dialogs->enqueue(platform::MessageAnswer::No);
    editor->imgComboSelector_Click(rowOf(100002));
    EXPECT_EQ(frm_MD_Metadata::current(), editor);
    EXPECT_EQ(editor->context().dataset->fileIdentifier, 100001);
    EXPECT_EQ(shownTexts(), QStringList({textosIdioma().Item(QStringLiteral("MB057"))}));
    editor->context().globals()->connexioSecundaria = false;

    // A metaset deleted meanwhile: logged, and the editor stays on its own.
    editor->context().metasetModificat = false;
    db().execute(QStringLiteral("DELETE FROM MD_METADATA WHERE FILEIDENTIFIER = 100003"));
    editor->imgComboSelector_Click(rowOf(100003));
    EXPECT_EQ(frm_MD_Metadata::current(), editor);
    EXPECT_EQ(editor->context().dataset->fileIdentifier, 100001);
    EXPECT_TRUE(log().contains(QStringLiteral("frm_MD_Metadata.imgComboSelector_Click()")));

    // Nothing touched: the editor reopens on the chosen metaset, captioned with its identifier.
    editor->imgComboSelector_Click(rowOf(100002));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frm_MD_Metadata *reopened = frm_MD_Metadata::current();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->context().dataset->fileIdentifier, 100002);
    EXPECT_EQ(reopened->windowTitle(), QStringLiteral("100002"));
    EXPECT_TRUE(MDI_Main::current()->inEditMode);
}

} // namespace
