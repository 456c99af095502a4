/*
 * Runs the program's start-up through frmSplash and checks what a user would see and what is left
 * behind: boxes, interface language, navigation tree, open database and settings. The fixtures
 * build a default database, a test then alters the files, settings, locks or key store, and
 * start() drives the splash form. The outcome is read back from process-wide state such as
 * textosIdioma(), arbreXML(), variables() and objecteArrel(), and from the dialogs that m_dialogs
 * recorded. Preparation therefore has to come before start(), and the checks after it. The
 * shortage of disk space is tried in separate processes, and a few text helpers are tested without
 * a start.
 */
#include "app/frmSplash.h"

#include "StartupFixture.h"
#include "app/Variables.h"
#include "app/frmWait.h"
#include "core/MessageTexts.h"
#include "core/RvCustomizer.h"
#include "platform/DatabaseFile.h"
#include "platform/UserSettingsFile.h"
#include "support/LockHolder.h"
#include "texts/Inicialitzadors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTimer>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// The settings group that these tests pass whenever they set or read a per-user value of the
// start-up, such as the last loaded language.
const QString kFrmSplashTestDistribucio = QStringLiteral("Distribucio");

// Gives the element name of the tree node with this id, which shows what language the loaded tree
// is in: i1001 is Hierarchy_level in the English tree and Livello_gerarchico in the Italian one.
// Returns an empty string when no tree is loaded or no node has the id.
QString nodeName(const char *id)
{
    // A lambda cannot name itself, so it receives itself as self in order to recurse. The search
    // goes depth first in document order and stops at the first match.
    const auto find = [&](const auto &self, const platform::XmlElement &parent) -> QString {
        for (const platform::XmlElement &child : parent.children()) {
            if (child.attribute(QStringLiteral("id")) == QLatin1String(id))
                return child.name();
            if (const QString found = self(self, child); !found.isEmpty())
                return found;
        }
        return {};
    };
    // The root's own id is not compared, only those of the nodes below it.
    return arbreXML().root().isNull() ? QString() : find(find, arbreXML().root());
}

// Fixture for a whole start-up on a freshly built default database. start() leaves the two label
// texts in members because the form that owns the labels is gone when it returns.
class SplashTest : public StartupTest {
protected:
    // A fixture that overrides this has to call it first, since the default database that the
    // tests copy, remove or open is built here.
    void SetUp() override
    {
        StartupTest::SetUp();
        buildDatabase();
    }

    // The start-up as the program runs it, without the timer's wait; true when the main window
    // opened.
    bool start()
    {
        // The form lives only as long as this call, so each start() begins with a new splash and
        // lets go of it at the end.
        frmSplash splash;
        if (!splash.Form_Load())
            return false;
        // Calling the timer's handler directly runs the second half of the start-up at once, with
        // no event loop needed. It must follow a Form_Load that returned true.
        splash.timerStart_Timer();
        // The labels are looked up by object name, so renaming them in the form breaks this line
        // and the next one.
        m_progress = splash.findChild<QLabel *>(QStringLiteral("lblInfo"))->text();
        m_version = splash.findChild<QLabel *>(QStringLiteral("lblSplashVersion"))->text();
        EXPECT_FALSE(splash.isVisible());
        return mainWindow() != nullptr;
    }

    // Replaces every occurrence of a text in a resource file of the test's folder, before the
    // start reads it.
    void editResource(const char *name, const QString &from, const QString &to) const
    {
        const QString relative = QStringLiteral("resource/") + QLatin1String(name);
        QString text = QString::fromUtf8(readFile(relative));
        // Without this check a reworded resource file would make the edit do nothing, and the
        // scenario would then test an unaltered start. The assertion leaves only this helper; the
        // calling test goes on, marked as failed.
        ASSERT_TRUE(text.contains(from));
        writeFile(relative, text.replace(from, to).toUtf8());
    }

    // Writes a Kelmo.ini that names the database to open. For a file /t/old.mdb the content is the
    // section line [MDB] followed by PATH=/t/old.mdb.
    void configureDatabase(const QString &file) const
    {
        writeFile(QStringLiteral("Kelmo.ini"), (QStringLiteral("[MDB]\nPATH=") + file + QLatin1Char('\n')).toUtf8());
    }

    QString m_progress;
    QString m_version;
};

TEST_F(SplashTest, AFreshProgramFolderOpensTheMainWindowWithoutABox)
{
    // The folder has no banner picture either: the splash goes without it.
    ASSERT_TRUE(start());
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("events.log"))));

    MDI_Main *main = mainWindow();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Kelmo - Kelmo.mdb"));
    // While the comment is the program's own, the status bar names the organisation in English.
    EXPECT_EQ(
        main->findChild<QLabel *>(QStringLiteral("statusComment"))->text(), QStringLiteral("Vosk Organisation (Vosk)"));
    EXPECT_EQ(m_progress, QStringLiteral(">> OK <<"));
    EXPECT_EQ(m_version, frmSplash::versionText(KELMO_VERSION_MAJOR, KELMO_VERSION_MINOR, KELMO_VERSION_PATCH));

    // A user's first start is in English, with a new installation identity.
    EXPECT_EQ(textosIdioma().Item(QStringLiteral("LANGID")), QStringLiteral("EN"));
    EXPECT_EQ(nodeName("i1001"), QStringLiteral("Hierarchy_level"));
    EXPECT_EQ(variables().helpFile, path(QStringLiteral("resource/help/eng")));
    EXPECT_EQ(objecteArrel().identificadorRegistre, QStringLiteral("1"));
    // Asserted, not merely expected, because the next line dereferences the connection.
    ASSERT_TRUE(objecteArrel().globals->conn);
    EXPECT_EQ(objecteArrel().globals->conn->path(), defaultDatabase());
    // The pattern accepts any non-digit as separator, so 01/01/1900 and 01.01.1900 both pass and
    // the test does not depend on the date format in force.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^01\\D01\\D1900$")).match(variables().dataBuida).hasMatch());
    EXPECT_TRUE(readFile(QStringLiteral("Kelmo.ini")).contains("[MDB]"));
}

// A configured database that cannot be used: the program starts on the default database, names it in
// the main window's title, and keeps the setting when the user says No.
TEST_F(SplashTest, AnUnusableConfiguredDatabaseStartsOnTheDefaultAndKeepsTheSetting)
{
    // Nothing creates this file, so the start has to fall back on the default database.
    configureDatabase(path(QStringLiteral("share/Kelmo.mdb")));
    ASSERT_TRUE(start());
    const QByteArray settings = readFile(QStringLiteral("Kelmo.ini"));
    EXPECT_TRUE(settings.contains(path(QStringLiteral("share/Kelmo.mdb")).toUtf8()));
    const auto messages = m_dialogs->messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.contains(path(QStringLiteral("share/Kelmo.mdb"))));
    EXPECT_TRUE(messages[0].text.contains(textosIdioma().Item(QStringLiteral("globals.motiuNoExisteix"))));
    // The missing file and the default one are both called Kelmo.mdb, so the title alone could not
    // tell which is open; the path of the connection does.
    EXPECT_EQ(objecteArrel().globals->conn->path(), defaultDatabase());
    EXPECT_EQ(mainWindow()->windowTitle(), QStringLiteral("Kelmo - Kelmo.mdb"));
    EXPECT_TRUE(readFile(QStringLiteral("events.log")).contains("share/Kelmo.mdb"));
}

// Declared ahead because the two types need each other: Scenario holds a function that takes the
// fixture, and the fixture is parameterised by Scenario.
class SplashScenarioTest;

// One row of the table below: how to disturb the start, and what is expected after it.
struct Scenario {
    const char *name;
    std::function<void(SplashScenarioTest &)> prepare;
    // The expected result of start().
    bool mainWindowOpens;
    QStringList boxes; // the start of each box, in order
    const char *langid;
    const char *i1001;
    // The last folder of the expected help path; null leaves the help path unchecked.
    const char *help;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Scenario.
// Failure messages then show the scenario's name instead of the raw bytes of the struct.
void PrintTo(const Scenario &value, std::ostream *out)
{
    *out << value.name;
}

// The helpers are protected in the base fixtures. The using declarations make them public here,
// because the prepare functions are lambdas outside the class and could not call them otherwise.
class SplashScenarioTest : public SplashTest, public ::testing::WithParamInterface<Scenario> {
public:
    using SplashTest::configureDatabase;
    using SplashTest::editResource;
    using SplashTest::path;
    using SplashTest::writeFile;
    QString database() const { return defaultDatabase(); }
};

// Each row's boxes are matched by their beginning and in order, and their number must be exact, so
// a new box anywhere in the start-up fails the row. The language and tree are checked even where
// the main window does not open.
const Scenario kScenarios[] = {
    {"BrokenSettingsFile", [](SplashScenarioTest &s) { s.writeFile(QStringLiteral("Kelmo.ini"), "\xff\xfe"); }, true,
        // Told before the interface texts are read: from the program's own texts, in Catalan.
        {messageText("cfg.noDesats", QStringLiteral("CA")).section(QStringLiteral("%1"), 0, 0)
            + QStringLiteral("[DEBUG] SHOWERRORS, [XML] XMLPATH")},
        "EN", "Hierarchy_level", "eng"},
    {"MissingDatabase", [](SplashScenarioTest &s) { s.configureDatabase(s.path(QStringLiteral("mdb/gone.mdb"))); },
        true, {QStringLiteral("The database could not be opened:")}, "EN", "Hierarchy_level", "eng"},
    {"OldSchemaDatabase",
        [](SplashScenarioTest &s) {
            // The file is a full copy of the default database lacking one table, so it opens as a
            // database and is turned down for its content. The temporary Database object is
            // destroyed at the end of its statement, before the start opens the file.
            const QString old = s.path(QStringLiteral("old.mdb"));
            QFile::copy(s.database(), old);
            platform::Database(old).execute(QStringLiteral("DROP TABLE VERTICAL_EXTENTS"));
            s.configureDatabase(old);
        },
        true, {QStringLiteral("The database could not be opened:")}, "EN", "Hierarchy_level", "eng"},
    {"NoDatabaseAtAll",
        [](SplashScenarioTest &s) {
            // With both the configured and the default file gone there is nothing to fall back on,
            // which is why two boxes are expected and no main window.
            QFile::remove(s.database());
            s.configureDatabase(s.path(QStringLiteral("mdb/gone.mdb")));
        },
        false,
        {QStringLiteral("Error connecting to the database:"), QStringLiteral("Error initialising Kelmo. Cause:\n")},
        "EN", "Hierarchy_level", nullptr},
    {"LanguageFileMissingAKey",
        [](SplashScenarioTest &s) {
            // Removes the whole line, newline included. One missing key is enough to expect
            // Catalan in place of the English file: LANGID, tree and help are then all the Catalan
            // ones.
            s.editResource("english.ini", QStringLiteral("frmSplash.inic=Initialising...\n"), QString());
        },
        // Read after the log box's own texts: the log box comes first, in the file's language.
        true, {QStringLiteral("An error has occurred."), messageTextInEveryLanguage("inici.fitxerIdiomaErroni")}, "CA",
        "Nivell_jeràrquic", "cat"},
    {"UnsupportedLanguageId",
        [](SplashScenarioTest &s) {
            // The declared id stays in the texts as FR, while the tree and the help, which have no
            // French variant, are the Catalan ones.
            s.editResource("english.ini", QStringLiteral("LangID=EN"), QStringLiteral("LangID=FR"));
        },
        true, {messageText("inici.idiomaNoAdmes", QStringLiteral("FR")).arg(QStringLiteral("FR"))}, "FR",
        "Nivell_jeràrquic", "cat"},
    {"SpanishFileDeclaringItalian",
        [](SplashScenarioTest &s) {
            // The file and the id it declares are two separate things: the remembered language ES
            // selects espanyol.ini, and the IT inside it then selects the Italian tree. Italian
            // shares the Spanish help, so esp is expected, and no box.
            s.editResource("espanyol.ini", QStringLiteral("LangID=ES"), QStringLiteral("LangID=IT"));
            platform::UserSettings::set(
                kFrmSplashTestDistribucio, QStringLiteral("ultimIdiomaCarregat"), QStringLiteral("ES"));
        },
        true, {}, "IT", "Livello_gerarchico", "esp"},
};

TEST_P(SplashScenarioTest, ReportsAsTheStartUpGoes)
{
    const Scenario &s = GetParam();
    s.prepare(*this);
    // An expectation, not an assertion, so that the boxes and texts are still checked in the row
    // where the start is meant to fail.
    EXPECT_EQ(start(), s.mainWindowOpens);

    const auto boxes = m_dialogs->messages();
    // The loop indexes both lists with the same i, so their sizes must agree before it runs.
    ASSERT_EQ(boxes.size(), s.boxes.size()) << shownTexts().join(QLatin1Char('|')).toStdString();
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(boxes[i].text.startsWith(s.boxes[i])) << boxes[i].text.toStdString();
        EXPECT_EQ(boxes[i].title, QStringLiteral("Kelmo"));
    }
    EXPECT_EQ(textosIdioma().Item(QStringLiteral("LANGID")), QLatin1String(s.langid));
    EXPECT_EQ(nodeName("i1001"), QString::fromUtf8(s.i1001));
    if (s.help) {
        EXPECT_EQ(variables().helpFile, path(QStringLiteral("resource/help/") + QLatin1String(s.help)));
    }
}

// The row's name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Scenarios, SplashScenarioTest, ::testing::ValuesIn(kScenarios),
    [](const ::testing::TestParamInfo<Scenario> &info) { return std::string(info.param.name); });

// Holds the instance lock as a running program would. The second start must end in Form_Load with
// a popup, and a start after the lock's release must succeed.
TEST_F(SplashTest, ASecondStartShowsOnlyTheNoticeAndEnds)
{
    QLockFile running(app::instanceLockPath());
    // Zero means that the lock is not treated as stale because of its age, so the start cannot
    // take it over.
    running.setStaleLockTime(0);
    ASSERT_TRUE(running.tryLock(0));
    for (const char *key : {"idiomaCAEnabled", "idiomaESEnabled", "idiomaENEnabled"})
        setUserValue(kFrmSplashTestDistribucio, QString::fromLatin1(key), QStringLiteral("false"));

    frmSplash splash;
    EXPECT_FALSE(splash.Form_Load());
    EXPECT_FALSE(splash.isVisible());

    ASSERT_EQ(m_dialogs->shown().size(), 1);
    const auto &notice = m_dialogs->shown().front();
    EXPECT_EQ(notice.kind, platform::ScriptedDialogs::Kind::Popup);
    EXPECT_EQ(notice.text, messageTextInEveryLanguage("inici.jaEnMarxa"));
    EXPECT_EQ(notice.seconds, 3);
    EXPECT_EQ(notice.popupIcon, 1);
    // The per-user values were read first: the three disabled languages are enabled for next time.
    EXPECT_EQ(userValue(kFrmSplashTestDistribucio, QStringLiteral("idiomaENEnabled")), QStringLiteral("true"));
    // The start ended before the program's settings file was written.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("Kelmo.ini"))));

    running.unlock();
    EXPECT_TRUE(start());
}

// By default Qt ends the event loop when the last window that counts for it closes, and a splash
// window may not count. A dialog closed over the splash could therefore end the program in the
// middle of its start.
TEST_F(SplashTest, ABoxClosingOverTheSplashLeavesTheProgramRunning)
{
    frmSplash splash;
    ASSERT_TRUE(splash.Form_Load());
    // Stopped so that the start-up does not go on by itself to the main window while the event
    // loop runs.
    splash.findChild<QTimer *>(QStringLiteral("timerStart"))->stop();
    bool splashOpen = false;
    // The event loop ends at the latest here, so that the test cannot hang.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    deadline.start(10000);
    QTimer::singleShot(0, &splash, [&] {
        QDialog box;
        box.show();
        box.close();
        // The delay gives a quit set off by the closed dialog time to end the loop first. In that
        // case this function does not run and splashOpen stays false.
        QTimer::singleShot(100, &splash, [&] {
            splashOpen = splash.isVisible();
            QCoreApplication::exit(0);
        });
    });
    // An unwanted quit would return 0 as well, so this tells only the deadline apart; the check of
    // splashOpen catches the early quit.
    EXPECT_EQ(QApplication::exec(), 0) << "the event loop ran to its deadline";
    EXPECT_TRUE(splashOpen);
}

TEST_F(SplashTest, ATreeTextThatDoesNotParseIsReportedWithTheParserReason)
{
    // There is no start-up in this test, so the interface texts have to be loaded by hand before
    // the message can be compared with them.
    Inicialitzadors::LoadLangCAT();
    // Both elements are left open, which makes the text ill-formed. It holds no newline, so the
    // box splits into exactly four lines: the message, the parser's reason, the number 1 and the
    // text itself.
    frmSplash::parseNavigationTreeText(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><Metadata img=\"img_mon\"><Metadada id=\"i1000\">"));

    const auto boxes = m_dialogs->messages();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Warning);
    const QStringList lines = boxes[0].text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], textosIdioma().Item(QStringLiteral("frmSplash.problemesParsejantArbre")));
    EXPECT_FALSE(lines[1].isEmpty());
    EXPECT_EQ(lines[2], QStringLiteral("1"));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("<?xml")));
    EXPECT_TRUE(arbreXML().root().isNull());
}

TEST(SplashTexts, VersionText)
{
    EXPECT_EQ(frmSplash::versionText(0, 1, 0), QStringLiteral("Ver. Beta 0.1.0"));
    EXPECT_EQ(frmSplash::versionText(3, 0, 4), QStringLiteral("Ver. 3.0.4"));
    EXPECT_EQ(frmSplash::versionText(10, 12, 7), QStringLiteral("Ver. 10.12.7"));
}

// Ids are compared with their case: EN gives the English tree, while en and an empty id give no
// tree language and the Catalan help.
TEST(SplashTexts, TreeAndHelpOfEachLanguageId)
{
    struct Case {
        const char *langid;
        std::optional<TreeLanguage> tree;
        const char *help;
    };
    const Case cases[] = {
        {"CA", TreeLanguage::Catalan, "cat"},
        {"ES", TreeLanguage::Spanish, "esp"},
        {"IT", TreeLanguage::Italian, "esp"},
        {"EN", TreeLanguage::English, "eng"},
        {"en", std::nullopt, "cat"},
        {"", std::nullopt, "cat"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.langid);
        EXPECT_EQ(frmSplash::treeLanguageFor(QLatin1String(c.langid)), c.tree);
        EXPECT_TRUE(frmSplash::helpFileFor(QLatin1String(c.langid))
                        .endsWith(QStringLiteral("/resource/help/") + QLatin1String(c.help)));
        // Each language's help has its start page.
        EXPECT_TRUE(QFile::exists(QStringLiteral(KELMO_SOURCE_DIR "/resource/help/") + QLatin1String(c.help)
            + QStringLiteral("/portada.htm")));
    }
}

// A disk without room for the upgrade of the identifiers' indexes, and three starts of the program,
// each a process of its own, on a small disk that these starts alone see (a mount of their own):
// the first tells the want of room; the second, on the same file with no more room, neither tells it
// again nor makes its copy again; once the disk has room, the third makes the indexes and the want of
// room is forgotten. Before, a start read back only the settings it checks: the second made its copy
// again, to the disk's last byte, and told the want of room again.
TEST_F(SplashTest, AWantOfRoomForTheIndexesIsToldOnceAcrossStartsAndForgottenOnceThereIsRoom)
{
    const QString old = path(QStringLiteral("old.mdb"));
    ASSERT_TRUE(QFile::copy(defaultDatabase(), old));
    // Takes away the indexes that the start will want to make again, which is what sets off the
    // upgrade.
    test::dropKeyIndexes(old);
    const qint64 size = QFileInfo(old).size();
    const QString disk = path(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString file = disk + QStringLiteral("/Kelmo.mdb");
    configureDatabase(file);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELMO_SPLASH_PROBE"), path(QStringLiteral("settings")));
    environment.insert(QStringLiteral("KELMO_SPLASH_PROBE_WATCH"), disk);
    // The program run in the script is this same test executable. It is started with the
    // KELMO_SPLASH_PROBE variable set, and prints one line beginning with start| for each run.
    environment.insert(QStringLiteral("KELMO_PROBE"), QCoreApplication::applicationFilePath());
    environment.insert(QStringLiteral("KELMO_DISK"), disk);
    environment.insert(QStringLiteral("KELMO_OLD"), old);
    // Room for the file and half of it, where the copy needs the whole: then room for all.
    environment.insert(QStringLiteral("KELMO_DISK_SIZE"), QString::number(size + size / 2));
    environment.insert(QStringLiteral("KELMO_ROOMY_SIZE"), QString::number(size * 4 + (qint64(8) << 20)));
    // Each step has its own exit code, so a failure can be placed: 90 for the mount, 91 for the
    // copy, 92 for either of the first two starts, 93 for the enlargement. The third start comes
    // last, so its exit code is that of the script.
    const QString script
        = QStringLiteral("mount -t tmpfs -o size=$KELMO_DISK_SIZE kelmo-disk \"$KELMO_DISK\" || exit 90\n"
                         "cp \"$KELMO_OLD\" \"$KELMO_DISK/Kelmo.mdb\" || exit 91\n"
                         "\"$KELMO_PROBE\" && \"$KELMO_PROBE\" || exit 92\n"
                         "mount -o remount,size=$KELMO_ROOMY_SIZE \"$KELMO_DISK\" || exit 93\n"
                         "\"$KELMO_PROBE\"\n");
    // Mounting needs root's rights. An ordinary user gets them inside a user namespace in which he
    // is mapped to root.
    const QStringList ownMount = ::geteuid() == 0
        ? QStringList {QStringLiteral("--mount")}
        : QStringList {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount")};
    QProcess starts;
    starts.setProcessEnvironment(environment);
    starts.start(
        QStringLiteral("unshare"), ownMount + QStringList {QStringLiteral("sh"), QStringLiteral("-c"), script});
    ASSERT_TRUE(starts.waitForFinished(100000));
    const QByteArray errors = starts.readAllStandardError();
    // Some systems do not allow such a namespace or mount; that says nothing about the program, so
    // the test is skipped there.
    if (starts.exitCode() == 90 || errors.startsWith("unshare:"))
        GTEST_SKIP() << "no disk of its own can be mounted here: " << errors.toStdString();
    ASSERT_EQ(starts.exitCode(), 0) << errors.toStdString();
    struct Start {
        QString boxes;
        QStringList made;
        QString remembered;
    };
    QList<Start> said;
    // The small disk is mounted only in the namespace of the script, so its files cannot be looked
    // at from here. What the starts found comes back on standard output, as start|boxes|files
    // made|value remembered.
    for (const QByteArray &line : starts.readAllStandardOutput().split('\n')) {
        if (line.startsWith("start|")) {
            const QStringList parts = QString::fromUtf8(line).split(QLatin1Char('|'));
            ASSERT_EQ(parts.size(), 4) << line.toStdString();
            said.append({parts[1], parts[2].split(QLatin1Char(' '), Qt::SkipEmptyParts), parts[3]});
        }
    }
    ASSERT_EQ(said.size(), 3) << errors.toStdString();
    const auto copies = [](const QStringList &names) { return names.filter(QStringLiteral("before-upgrade")); };

    // The want of room told, with the room needed and the room free in whole megabytes.
    QString told = QRegularExpression::escape(
        messageText("bdd.indexosSenseEspai", QStringLiteral("EN"))
            .arg(QStringLiteral("zzFILEzz"), QStringLiteral("zzMBzz"), QStringLiteral("zzMBzz"))
            .simplified());
    told.replace(QStringLiteral("zzFILEzz"), QRegularExpression::escape(file));
    told.replace(QStringLiteral("zzMBzz"), QStringLiteral("\\d+"));
    EXPECT_TRUE(QRegularExpression(QLatin1Char('^') + told + QLatin1Char('$')).match(said[0].boxes).hasMatch())
        << said[0].boxes.toStdString();
    const QStringList remembered = said[0].remembered.split(QLatin1Char(' '));
    // The value is four fields separated by spaces; the checks below read the third and the
    // fourth.
    ASSERT_EQ(remembered.size(), 4) << said[0].remembered.toStdString();
    EXPECT_EQ(remembered[2], QString::number(size)) << "the file's size";
    EXPECT_GT(remembered[3].toLongLong(), size) << "the room needed: a copy and the indexes";

    EXPECT_EQ(said[1].boxes, QString()) << "told once";
    EXPECT_EQ(copies(said[1].made), QStringList()) << "no copy made again while the room is wanting";
    // The second start must leave the remembered value as it was.
    EXPECT_EQ(said[1].remembered, said[0].remembered);

    EXPECT_EQ(said[2].boxes, QString());
    EXPECT_TRUE(copies(said[2].made).contains(QStringLiteral("Kelmo.mdb.before-upgrade")))
        << said[2].made.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(said[2].remembered, QStringLiteral("<absent>")) << "forgotten once the indexes are made";
}

} // namespace

namespace {

// Fixture whose configured database is a second, usable file, distinct from the default one, so
// that the tests can lock it and see from the connection's path or the messages whether the start
// waited or gave up.
class LockedAtStartTest : public SplashTest {
protected:
    void SetUp() override
    {
        SplashTest::SetUp();
        QDir(m_folder.path()).mkpath(QStringLiteral("share"));
        ASSERT_TRUE(QFile::copy(defaultDatabase(), shared()));
        configureDatabase(shared());
    }
    void TearDown() override
    {
        // The timeout is set through a free function and outlives the test, so a shortened one
        // would carry over to the tests that follow.
        platform::setBusyTimeout(platform::kDefaultBusyTimeout);
        SplashTest::TearDown();
    }
    QString shared() const { return path(QStringLiteral("share/Kelmo.mdb")); }
};

// Another tool writing the configured database for a few seconds while the program starts.
TEST_F(LockedAtStartTest, ALockOfAFewSecondsIsWaitedFor)
{
    {
        // The lock lasts 3000 ms and the timeout is left at its default. The block ends the
        // holder's life before the checks.
        test::LockHolder writer(shared(), QStringLiteral("BEGIN EXCLUSIVE"), QStringLiteral("MD_METADATA"), 3000);
        ASSERT_TRUE(start());
    }
    EXPECT_TRUE(m_dialogs->messages().isEmpty()) << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(objecteArrel().globals->conn->path(), shared());
    EXPECT_FALSE(objecteArrel().globals->connexioSecundaria);
}

// The wait window of the start, while another program upgrades the database, says what it waits
// for (not that something is being saved), whole, in each interface language.
TEST_F(LockedAtStartTest, TheWaitWindowSaysThatItWaitsForAnotherProgram)
{
    QStringList shown;
    QTimer look;
    // With an interval of 0 the timer fires whenever the event loop is turned, so the wait window
    // is seen if the start processes events while it waits. A window that stays up is recorded
    // many times.
    QObject::connect(&look, &QTimer::timeout, [&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *wait = qobject_cast<frmWait *>(window); wait && wait->isVisible()) {
                const auto *label = wait->findChild<QLabel *>(QStringLiteral("lblWaitMsg"));
                const QFontMetrics metrics(label->font());
                // Measures the text wrapped to the label's width in a rectangle 10000 high, in
                // effect without a limit. When the result is higher than the label, the text would
                // be cut, and the added mark makes the comparison below fail.
                const QRect needed = metrics.boundingRect(
                    QRect(0, 0, label->width(), 10000), int(Qt::TextWordWrap | label->alignment()), label->text());
                shown << label->text() + (needed.height() <= label->height() ? QString() : QStringLiteral(" (cut)"));
            }
        }
    });
    const QString langids[] = {QStringLiteral("CA"), QStringLiteral("ES"), QStringLiteral("EN")};
    for (const QString &langid : langids) {
        SCOPED_TRACE(langid.toStdString());
        shown.clear();
        platform::UserSettings::set(kFrmSplashTestDistribucio, QStringLiteral("ultimIdiomaCarregat"), langid);
        look.start(0);
        // Another program upgrading the file holds the locks that say so for a second.
        const int other = ::open(QFile::encodeName(shared()).constData(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        // The two bytes lie far beyond the end of the file, which is allowed for locks, so no data
        // of the database is covered.
        for (const off_t at : {off_t(1) << 62, (off_t(1) << 62) + 2}) {
            struct flock lock = {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_start = at;
            lock.l_len = 1;
            // Locks of this kind belong to the open file description and not to the process. They
            // therefore conflict with the program's own locks even though both are in this
            // process, and closing the descriptor releases them.
            ASSERT_EQ(fcntl(other, F_OFD_SETLK, &lock), 0);
        }
        std::thread upgrade([other] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            ::close(other);
        });
        const bool started = start();
        // Joined before the assertions, because an assertion that returns with the thread still
        // joinable would end the whole test process.
        upgrade.join();
        look.stop();
        ASSERT_TRUE(started);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.first(), messageText("bdd.esperantUnAltrePrograma", langid));
        // Each language needs a fresh start, so the fixture is taken down and set up again by
        // hand. The copy is removed in between because QFile::copy does not overwrite, and SetUp
        // would fail. The last SetUp is matched by the framework's own TearDown.
        TearDown();
        QFile::remove(shared());
        SetUp();
    }
}

TEST_F(LockedAtStartTest, ALockKeptPastTheWaitIsNamedAsTheReason)
{
    // The lock of 1500 ms outlasts this wait of 200 ms, so the start has to give up on the
    // configured file.
    platform::setBusyTimeout(200);
    {
        test::LockHolder writer(shared(), QStringLiteral("BEGIN EXCLUSIVE"), QStringLiteral("MD_METADATA"), 1500);
        ASSERT_TRUE(start());
    }
    const auto messages = m_dialogs->messages();
    ASSERT_EQ(messages.size(), 1) << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messages[0].text.contains(messageText("bdd.motiuOcupada"))) << messages[0].text.toStdString();
    // SQLite's own wording must not reach the user; the reason is given in the interface's
    // language.
    EXPECT_FALSE(messages[0].text.contains(QLatin1String("database is locked"))) << messages[0].text.toStdString();
    EXPECT_TRUE(readFile(QStringLiteral("Kelmo.ini")).contains(shared().toUtf8())) << "the setting is kept";
}

} // namespace

namespace {

TEST_F(SplashTest, AGarbledUserSettingsFileIsSetAsideAndTheStartGoesOnWithDefaults)
{
    const QString file = platform::userSettingsFile();
    // The length is given because the first byte is zero, where a plain C string would end. The 25
    // bytes are the 24 written ones and the terminating zero.
    const QByteArray garbage("\x00\x01[Distribucio\n=\xff\xfe]]]\n[\n", 25);
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(garbage);
    }
    ASSERT_TRUE(start());
    const QString copy = file + QStringLiteral(".broken");
    const auto messages = m_dialogs->messages();
    ASSERT_EQ(messages.size(), 1) << shownTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(messages[0].text, messageText("cfg.configuracioMalmesa").arg(file, copy));
    QFile kept(copy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The set-aside copy has to match byte for byte, so the user's old content is not lost when
    // the start goes on with defaults.
    EXPECT_EQ(kept.readAll(), garbage);
    EXPECT_EQ(textosIdioma().Item(QStringLiteral("LANGID")), QStringLiteral("EN")) << "a first start's defaults";
    EXPECT_EQ(userValue(QStringLiteral("REGISTRE"), QStringLiteral("ID")), QStringLiteral("1"));
}

// The key lies in the settings and no store is available to take it. The whole list of shown texts
// is compared, so exactly one message may appear, and the key must be gone from the settings all
// the same.
TEST_F(SplashTest, WithoutASecretStoreTheStartSaysOnceThatTheKeyLeftTheSettings)
{
    m_secrets->setAvailable(false);
    setUserValue(kFrmSplashTestDistribucio, QStringLiteral("publishKey"), QStringLiteral("4711"));
    ASSERT_TRUE(start());
    EXPECT_EQ(shownTexts(), QStringList({messageText("pub.senseMagatzem")}));
    EXPECT_EQ(userValue(kFrmSplashTestDistribucio, QStringLiteral("publishKey")), QStringLiteral("<absent>"));
}

TEST_F(SplashTest, AStoreThatRefusesTheKeyIsToldAtTheStartAndTheKeyLeavesTheSettings)
{
    // Unlike in the test before, the store is there but turns the write down, which has a message
    // of its own. The outcome for the settings is the same.
    m_secrets->setRefusesWrites(true);
    setUserValue(kFrmSplashTestDistribucio, QStringLiteral("publishKey"), QStringLiteral("4711"));
    ASSERT_TRUE(start());
    EXPECT_EQ(shownTexts(), QStringList({messageText("pub.magatzemNoLaGuarda")}));
    EXPECT_EQ(userValue(kFrmSplashTestDistribucio, QStringLiteral("publishKey")), QStringLiteral("<absent>"));
}

} // namespace
