#include "../model/record/FullRecordFixture.h"
#include "EditorFixture.h"
#include "core/MessageTexts.h"
#include "editor/TabBinding.h"
#include "platform/Database.h"
#include "platform/DatabaseFile.h"
#include "support/ShellHolding.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QTest>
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
        {"a tab shown the first time is filled, with nothing written back", [&] { tabs->setCurrentIndex(2); },
            {QStringLiteral("fill 2")}},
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
    // The user picks a row of the selector, which shows it until the editor has answered.
    const auto choose = [&](qint64 fileIdentifier) {
        selector->setCurrentIndex(rowOf(fileIdentifier));
        editor->imgComboSelector_Click(rowOf(fileIdentifier));
    };

    // Cancelled at the save question: the editor keeps its own metaset, and the selector shows it.
    editor->context().metasetModificat = true;
    m_dialogs->enqueue(platform::MessageAnswer::Cancel);
    choose(100002);
    EXPECT_EQ(frm_MD_Metadata::current(), editor);
    EXPECT_EQ(selector->currentIndex(), rowOf(100001));

    // Refused at the closing question (a secondary connection asks no save question).
    editor->context().globals()->connexioSecundaria = true;
    m_dialogs->clear();
    m_dialogs->enqueue(platform::MessageAnswer::No);
    choose(100002);
    EXPECT_EQ(frm_MD_Metadata::current(), editor);
    EXPECT_EQ(editor->context().dataset->fileIdentifier, 100001);
    EXPECT_EQ(shownTexts(), QStringList({textosIdioma().Item(QStringLiteral("MB057"))}));
    EXPECT_EQ(selector->currentIndex(), rowOf(100001));
    editor->context().globals()->connexioSecundaria = false;

    // A metaset deleted meanwhile: told in words, no longer offered, and the editor stays on its own.
    editor->context().metasetModificat = false;
    db().execute(QStringLiteral("DELETE FROM MD_METADATA WHERE FILEIDENTIFIER = 100003"));
    m_dialogs->clear();
    choose(100003);
    EXPECT_EQ(frm_MD_Metadata::current(), editor);
    EXPECT_EQ(editor->context().dataset->fileIdentifier, 100001);
    EXPECT_EQ(shownTexts(), QStringList({messageText("llista.jaNoHiEs").arg(QStringLiteral("Altimetria"))}));
    EXPECT_FALSE(log().contains(QStringLiteral("frm_MD_Metadata.imgComboSelector_Click()")));
    EXPECT_EQ(rowOf(100003), -1);
    EXPECT_EQ(selector->currentIndex(), rowOf(100001));

    // Nothing touched: the editor reopens on the chosen metaset, captioned with its title as listed.
    choose(100002);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frm_MD_Metadata *reopened = frm_MD_Metadata::current();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->context().dataset->fileIdentifier, 100002);
    EXPECT_EQ(reopened->windowTitle(), QStringLiteral("Mapa de sòls"));
    EXPECT_TRUE(MDI_Main::current()->inEditMode);
}

// What a user reads of a refused save names the cause in words: no statement, no SQLite code.
void expectNoDatabaseJargon(const QStringList &texts)
{
    for (const QString &text : texts) {
        for (const char *jargon : {"SELECT", "INSERT", "COMMIT", "BEGIN", "[", "SQLite", "database is locked",
                 "readonly database", "513", "Gravant"})
            EXPECT_FALSE(text.contains(QLatin1String(jargon))) << text.toStdString();
    }
}

class SharedDatabaseTest : public EditingTest {
protected:
    void TearDown() override
    {
        platform::setBusyTimeout(platform::kDefaultBusyTimeout);
        EditingTest::TearDown();
    }

    // The editor on a metaset that validates (one given, or one built now), touched by the user.
    frm_MD_Metadata *editValidMetaset(MetadataPtr record = nullptr)
    {
        frm_MD_Metadata *editor = show(100001);
        if (editor) {
            editor->context().dataset = record ? record : FullRecordBuilder(editor->context().globals()).build();
            editor->context().metasetModificat = true;
        }
        return editor;
    }

    qint64 storedRows() const
    {
        return db()
            .scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM MD_METADATA) + (SELECT COUNT(*) FROM "
                                   "CI_CITATION) + (SELECT COUNT(*) FROM MD_DATAIDENTIFICATION)"))
            .toLongLong();
    }
};

TEST_F(SharedDatabaseTest, ASaveWhileAnotherComputerReadsIsToldInWordsAndTheMetasetStaysOpenUnsaved)
{
    frm_MD_Metadata *editor = editValidMetaset();
    ASSERT_TRUE(editor);
    const qint64 before = storedRows();
    platform::setBusyTimeout(300);
    {
        platform::Database other(db().path());
        platform::ReadTransaction read(other);
        platform::Cursor reading = other.query(QStringLiteral("SELECT FILEIDENTIFIER FROM MD_METADATA"));
        ASSERT_TRUE(reading.next());
        m_dialogs->clear();
        editor->cbGravar_Click();
        EXPECT_EQ(shownTexts(), QStringList({messageText("bdd.ocupadaDesant")}));
        expectNoDatabaseJargon(shownTexts());
        EXPECT_TRUE(log().contains(QStringLiteral("database is locked"))) << "the log keeps what SQLite said";
        EXPECT_EQ(frm_MD_Metadata::current(), editor);
        EXPECT_TRUE(editor->context().metasetModificat);
        EXPECT_TRUE(editor->control(QStringLiteral("cbGravar"))->isEnabled());
    }
    EXPECT_EQ(storedRows(), before);

    // Once the other computer has read what it wanted, the same save goes through.
    m_dialogs->clear();
    editor->cbGravar_Click();
    EXPECT_EQ(shownTexts(), QStringList({textosIdioma().Item(QStringLiteral("MB060"))})) << log().toStdString();
    EXPECT_FALSE(editor->context().metasetModificat);
}

// A save refused because another program of this computer kept its lock past the wait says why: a
// program that only reads the database (as a copy of it being made does) is told as a reading, with
// the wait it outlasted, and one that writes as another program of this computer; the metaset stays
// open and unsaved either way.
TEST_F(SharedDatabaseTest, ASaveRefusedForAnotherProgramsReadingSaysTheDatabaseIsBeingRead)
{
    frm_MD_Metadata *editor = editValidMetaset();
    ASSERT_TRUE(editor);
    const qint64 before = storedRows();
    platform::setBusyTimeout(1000);
    const struct {
        const char *name;
        const char *holds;
        QString told;
    } cases[] = {
        {"a program reading", "BEGIN; SELECT COUNT(*) FROM MD_METADATA;", messageText("bdd.llegidaDesant").arg(1)},
        {"a program writing", "BEGIN IMMEDIATE; SELECT COUNT(*) FROM MD_METADATA;",
            messageText("bdd.programaLocalDesant")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::ShellHolding other(db().path(), QString::fromLatin1(c.holds));
        m_dialogs->clear();
        editor->cbGravar_Click();
        EXPECT_EQ(shownTexts(), QStringList({c.told}));
        expectNoDatabaseJargon(shownTexts());
        EXPECT_EQ(frm_MD_Metadata::current(), editor);
        EXPECT_TRUE(editor->context().metasetModificat);
    }
    EXPECT_EQ(storedRows(), before);
}

// A save while another program of this computer holds the whole database: the validation's own
// reads meet the lock before any write, and the user reads the save's refusal in the interface
// language, never the log's box nor that the metaset is not valid.
TEST_F(SharedDatabaseTest, ASaveWhileAnotherProgramHoldsTheWholeDatabaseIsToldAsTheSavesRefusal)
{
    frm_MD_Metadata *editor = editValidMetaset();
    ASSERT_TRUE(editor);
    const qint64 before = storedRows();
    platform::setBusyTimeout(300);
    for (const char *language : {"CA", "ES", "EN"}) {
        SCOPED_TRACE(language);
        const QString langid = QString::fromLatin1(language);
        useLanguage(langid);
        {
            test::ShellHolding other(db().path(), QStringLiteral("BEGIN EXCLUSIVE;"));
            m_dialogs->clear();
            QTest::mouseClick(editor->control(QStringLiteral("cbGravar")), Qt::LeftButton);
        }
        EXPECT_EQ(shownTexts(), QStringList({messageText("bdd.programaLocalDesant", langid)})) << log().toStdString();
        EXPECT_EQ(frm_MD_Metadata::current(), editor);
        EXPECT_TRUE(editor->context().metasetModificat);
        EXPECT_TRUE(editor->control(QStringLiteral("cbGravar"))->isEnabled());
    }
    EXPECT_EQ(storedRows(), before);
}

// Another computer can always finish its write: what the windows read ends with the reading.
TEST_F(SharedDatabaseTest, NoOpenWindowKeepsAReadOpen)
{
    frm_MD_Metadata *editor = editValidMetaset();
    ASSERT_TRUE(editor);
    editor->cbValidar_Click();
    EXPECT_EQ(db().transactionDepth(), 0);
    platform::setBusyTimeout(0);
    platform::Database other(db().path());
    platform::Transaction write(other);
    other.execute(QStringLiteral("UPDATE MD_METADATA SET DATESTAMP = DATESTAMP"));
    EXPECT_NO_THROW(write.commit());
}

struct ReadOnlyCase {
    const char *name;
    bool folder; // the database's folder cannot be written, else the file itself
};

class ReadOnlyDatabaseTest : public SharedDatabaseTest, public ::testing::WithParamInterface<ReadOnlyCase> {
protected:
    void TearDown() override
    {
        if (!m_locked.isEmpty())
            QFile::setPermissions(m_locked, m_permissions);
        SharedDatabaseTest::TearDown();
    }

    // Takes the write permission away and starts on the database again, as the next start does.
    void makeReadOnlyAndReopen(const QString &path)
    {
        m_locked = path;
        m_permissions = QFile::permissions(path);
        db().close();
        QFile::setPermissions(
            path, m_permissions & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther));
        objecteArrel().Inicialitzar();
    }

    QString m_locked;
    QFile::Permissions m_permissions;
};

TEST_P(ReadOnlyDatabaseTest, TheStartSaysWhyTheDatabaseCanOnlyBeReadAndASaveIsRefusedWithThatReason)
{
    const QString file = db().path();
    const QString folder = QFileInfo(file).absolutePath();
    const QString reason
        = GetParam().folder ? messageText("bdd.carpetaNomesLectura").arg(folder) : messageText("bdd.arxiuNomesLectura");
    // Building the record stores its contacts in the directory: before the database becomes read-only.
    frm_MD_Metadata *first = show(100001);
    ASSERT_TRUE(first);
    const MetadataPtr record = FullRecordBuilder(first->context().globals()).build();
    delete first;
    const qint64 before = storedRows();
    m_dialogs->clear();
    makeReadOnlyAndReopen(GetParam().folder ? folder : file);
    EXPECT_EQ(shownTexts(), QStringList({messageText("bdd.nomesLectura").arg(file, reason)}));
    EXPECT_EQ(objecteArrel().globals->conn->path(), file) << "the database is still the one configured";
    EXPECT_TRUE(objecteArrel().globals->connexioSecundaria);

    frm_MD_Metadata *editor = editValidMetaset(record);
    ASSERT_TRUE(editor);
    // The commands that would write are off, and each says why in its tip.
    for (const char *name : {"cbGravar", "b_RS_NouRS", "b_RS_EditarRS", "b_RS_GravarRS", "b_RS_EliminarRS"}) {
        const QWidget *command = editor->control(QString::fromLatin1(name));
        EXPECT_FALSE(command->isEnabled()) << name;
        EXPECT_EQ(command->toolTip(), uiText("bdd.nomesLecturaOrdre")) << name;
    }
    m_dialogs->clear();
    editor->cbGravar_Click();
    EXPECT_EQ(shownTexts(), QStringList({messageText("bdd.desarNomesLectura").arg(reason)}));
    expectNoDatabaseJargon(shownTexts());
    EXPECT_TRUE(editor->context().metasetModificat);
    EXPECT_EQ(storedRows(), before);
    EXPECT_EQ(QFileInfo(file).dir().entryList({QStringLiteral("*-journal")}, QDir::Files), QStringList());
}

const ReadOnlyCase kReadOnlyCases[] = {{"ReadOnlyFile", false}, {"ReadOnlyFolder", true}};
INSTANTIATE_TEST_SUITE_P(Places, ReadOnlyDatabaseTest, ::testing::ValuesIn(kReadOnlyCases),
    [](const ::testing::TestParamInfo<ReadOnlyCase> &info) { return std::string(info.param.name); });

} // namespace
