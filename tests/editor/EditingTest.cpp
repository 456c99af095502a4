#include "../model/record/FullRecordFixture.h"
#include "EditorFixture.h"
#include "editor/TabBinding.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTimer>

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
        {"an activation writes the visited tabs back before it refills, then validates",
            [&] {
                tabs->setCurrentIndex(2);
                editor->estatTabs[0] = frm_MD_Metadata::Stale;
                editor->Form_Activate();
            },
            {QStringLiteral("fill 0"), QStringLiteral("update 0 language"), QStringLiteral("update 2"),
                QStringLiteral("update 0 language"), QStringLiteral("update 2")}},
    };
    for (const auto &c : kCases) {
        if (QLatin1String(c.name) != QLatin1String(kCases[0].name))
            m_calls.clear();
        c.act();
        EXPECT_EQ(m_calls, c.calls) << c.name;
    }
}

TEST_F(EditingTest, ALanguageSwitchWritesTheVisitedTabsBackAsTheyStandAndRefillsTabZero)
{
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    auto *tabs = editor->control<QTabWidget>(QStringLiteral("tabMD"));
    auto *language = editor->control<QComboBox>(QStringLiteral("cb_Met_Language"));
    isoVariablesGlobals &globals = *editor->context().globals();
    // The filler of tab 0 is not at work here: the combo is given the names it would show.
    for (const CodeElementPtr &element : globals.languageCode->items())
        language->addItem(element->getName(*globals.idiomaDelMetaset));
    tabs->setCurrentIndex(2);
    tabs->setCurrentIndex(3);
    editor->estatTabs[3] = frm_MD_Metadata::Stale;
    tabs->setCurrentIndex(0);
    m_calls.clear();

    const CodeElementPtr spanish = globals.languageCode->getbyId(2);
    ASSERT_TRUE(spanish);
    language->setCurrentText(spanish->getName(*globals.idiomaDelMetaset));
    EXPECT_EQ(m_calls,
        (QStringList {QStringLiteral("fill 3"), QStringLiteral("update 0"), QStringLiteral("update 2"),
            QStringLiteral("update 3"), QStringLiteral("fill 0")}))
        << "the stale tab is refilled, the loaded ones go back as they stand";
    EXPECT_EQ(editor->context().dataset->language, spanish);
    EXPECT_EQ(globals.idiomaDelMetaset, spanish);
    EXPECT_EQ(editor->estatTabs[0], frm_MD_Metadata::Loaded);
    for (int tab : {2, 3})
        EXPECT_EQ(editor->estatTabs[tab], frm_MD_Metadata::Stale) << tab;

    // The user's choice of the language already shown runs the switch too, once.
    QCoreApplication::processEvents();
    m_calls.clear();
    Q_EMIT language->activated(language->currentIndex());
    EXPECT_EQ(m_calls.count(QStringLiteral("fill 0")), 1);
    EXPECT_EQ(m_calls.first(), QStringLiteral("fill 2"));

    // A user's choice of another language changes the selection and activates it: one switch.
    QCoreApplication::processEvents();
    m_calls.clear();
    language->setCurrentIndex(0);
    Q_EMIT language->activated(0);
    EXPECT_EQ(m_calls.count(QStringLiteral("fill 0")), 1);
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

TEST_F(EditingTest, AFailedStoreKeepsTheEditorsStateAndASecondClickStoresOnce)
{
    frm_MD_Metadata *editor = show(100001);
    ASSERT_TRUE(editor);
    EditContext &context = editor->context();
    context.dataset = FullRecordBuilder(context.globals()).build();
    context.metasetModificat = true;
    const QString before = db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toString();

    db().execute(QStringLiteral("CREATE TEMP TRIGGER injected_failure BEFORE INSERT ON MD_FULL "
                                "BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
    m_dialogs->clear();
    editor->cbGravar_Click();
    db().execute(QStringLiteral("DROP TRIGGER injected_failure"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toString(), before);
    EXPECT_TRUE(context.metasetModificat);
    EXPECT_FALSE(shownTexts().contains(textosIdioma().Item(QStringLiteral("MB060"))));
    EXPECT_TRUE(log().contains(QStringLiteral("frm_MD_Metadata.cbGravar_Click()")));
    EXPECT_TRUE(editor->control(QStringLiteral("cbGravar"))->isEnabled());

    // A click while the save runs (its yield lets it through) is no second save.
    int clicks = 0;
    QTimer::singleShot(0, editor, [&] {
        ++clicks;
        editor->cbGravar_Click();
    });
    m_dialogs->clear();
    editor->cbGravar_Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")).toLongLong(), before.toLongLong() + 1);
    EXPECT_FALSE(context.metasetModificat);
    EXPECT_EQ(shownTexts(), QStringList({textosIdioma().Item(QStringLiteral("MB060"))}));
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
