/*
 * Checks how a start completes Kelmo.ini, reads the per-user values, settles the interface
 * language and fixes the installation's number and GUID. Each test first puts a starting state
 * into the settings file or the per-user settings, then calls the app functions, then compares the
 * outcome in several places: the running program's values, the stored values and the dialogs
 * shown. The fixture resets variables() before each test, so what a test sets there or stores must
 * come before the app call that reads it. Two table-driven suites run one test per row for the
 * language and identity rules.
 */
#include "app/Settings.h"

#include "StartupFixture.h"
#include "app/Variables.h"
#include "core/RvCustomizer.h"
#include "core/RvLog.h"
#include "model/record/ExportSettings.h"

#include <QCoreApplication>
#include <QRegularExpression>

using namespace kelmo;
using namespace kelmo::test;

namespace {

// The per-user section that holds the language switches, the last interface language and, until it
// is moved, the publication key.
const QString kSettingsTestDistribucio = QStringLiteral("Distribucio");
const QString kRegistre = QStringLiteral("REGISTRE");

// Answers what the running program sees, not what the file holds. The two can differ when the file
// cannot be written, so tests that care about the file also check iniText() or the raw bytes.
QString setting(const char *section, const char *key)
{
    return configuracio().getClau(QLatin1String(section), QLatin1String(key));
}

class SettingsFileTest : public StartupTest {
protected:
    QString iniText() const { return QString::fromUtf8(readFile(QStringLiteral("Kelmo.ini"))); }
    void writeIni(const QString &text) const { writeFile(QStringLiteral("Kelmo.ini"), text.toUtf8()); }

    // Every setting of the file, customised.
    QString fullIni(const QString &showErrors = QStringLiteral("1")) const
    {
        // MAXIMITZAT is 0 here while its default is 1, and the paths and addresses are made up, so
        // a kept value cannot be mistaken for a filled-in default. Only SHOWERRORS equals its
        // default unless the caller passes another text.
        return QStringLiteral("[DEBUG]\nSHOWERRORS=%1\n[XML]\nXMLPATH=/data/xml\nXSLPATH=/data/style.xsl\n"
                              "ZIPPATH=/data/zip\n[PANTALLA]\nMAXIMITZAT=0\n[MDB]\nPATH=/data/my.mdb\n"
                              "[DEVOVEZOD]\nURLPUBLICACIO=http://a.example\nURLPUBLICACIO_DEFAULT=http://b.example\n")
            .arg(showErrors);
    }
};

TEST_F(SettingsFileTest, ANewFileGetsItsCommentAndEveryDefault)
{
    // Must be set before the file is completed: both publication addresses take their default from
    // it.
    variables().URLPublicacio = QStringLiteral("http://catalogue.example");
    app::completeSettingsFile();

    const QString text = iniText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("' ") + app::kSettingsFileComment + QLatin1Char('\n')));
    EXPECT_TRUE(text.contains(QStringLiteral("PATH=") + defaultDatabase()));
    // The stylesheet path has no default, so its key is not written at all.
    EXPECT_FALSE(text.contains(QStringLiteral("XSLPATH")));
    EXPECT_EQ(setting("DEBUG", "SHOWERRORS"), QStringLiteral("1"));
    EXPECT_EQ(setting("XML", "XMLPATH"), path(QStringLiteral("xml")));
    EXPECT_EQ(setting("XML", "ZIPPATH"), path(QStringLiteral("Zip")));
    EXPECT_EQ(setting("PANTALLA", "MAXIMITZAT"), QStringLiteral("1"));
    EXPECT_EQ(setting("MDB", "PATH"), defaultDatabase());
    EXPECT_EQ(setting("DEVOVEZOD", "URLPUBLICACIO"), QStringLiteral("http://catalogue.example"));
    EXPECT_EQ(setting("DEVOVEZOD", "URLPUBLICACIO_DEFAULT"), QStringLiteral("http://catalogue.example"));
    EXPECT_TRUE(mostrarErrors());
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
}

// Removes one line at a time from a full file and checks that only that key is filled in. Each
// pass writes the whole file anew, so no case builds on the one before.
TEST_F(SettingsFileTest, MissingKeysGetTheirDefaultsAndTheOthersAreKept)
{
    struct Case {
        const char *name;
        const char *removedLine;
        const char *section;
        const char *key;
        QString expected;
    };
    // The publication address is expected empty because its default comes from
    // variables().URLPublicacio, which the fixture has reset and this test does not set.
    const Case cases[] = {
        {"only the stylesheet missing", "XSLPATH=/data/style.xsl\n", "XML", "XSLPATH", {}},
        {"zip folder missing", "ZIPPATH=/data/zip\n", "XML", "ZIPPATH", path(QStringLiteral("Zip"))},
        {"database missing", "PATH=/data/my.mdb\n", "MDB", "PATH", defaultDatabase()},
        {"publication address missing", "URLPUBLICACIO=http://a.example\n", "DEVOVEZOD", "URLPUBLICACIO", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The removed text includes the value and the line end, so "PATH=/data/my.mdb" takes out
        // the database line only and leaves XMLPATH, XSLPATH and ZIPPATH alone.
        const QString before = QString(fullIni()).remove(QLatin1String(c.removedLine));
        writeIni(before);
        app::completeSettingsFile();

        // A missing stylesheet is no reason to rewrite the file: its text must stay exactly as it
        // was.
        if (QLatin1String(c.key) == QLatin1String("XSLPATH")) {
            EXPECT_EQ(iniText(), before);
        }
        EXPECT_EQ(setting(c.section, c.key), c.expected);
        // The database and zip checks are skipped in the case that removed that very key, where
        // the default is expected instead of the custom value.
        if (QLatin1String(c.key) != QLatin1String("PATH")) {
            EXPECT_EQ(setting("MDB", "PATH"), QStringLiteral("/data/my.mdb"));
        }
        if (QLatin1String(c.key) != QLatin1String("ZIPPATH")) {
            EXPECT_EQ(setting("XML", "ZIPPATH"), QStringLiteral("/data/zip"));
        }
        EXPECT_EQ(setting("PANTALLA", "MAXIMITZAT"), QStringLiteral("0"));
        EXPECT_TRUE(m_dialogs->shown().isEmpty());
    }
}

TEST_F(SettingsFileTest, OnlyTheText1ShowsErrors)
{
    for (const char *value : {"1", "true", "yes", "2", "", " 1"}) {
        SCOPED_TRACE(value);
        writeIni(fullIni(QString::fromLatin1(value)));
        app::completeSettingsFile();
        // A leading space does not count, so " 1" shows errors just as "1" does. Words such as
        // "true", another number and an empty value do not.
        EXPECT_EQ(mostrarErrors(), qstrcmp(value, "1") == 0 || qstrcmp(value, " 1") == 0);
    }
}

// The defaults must come from memory here, since the file keeps its unreadable bytes to the end.
// The user gets one warning that names the section and key, and the event log gets a line as well.
TEST_F(SettingsFileTest, AFileThatCannotBeWrittenIsReportedAndTheDefaultsServeThisRun)
{
    // Not UTF-8 text: the store can neither read nor rewrite it.
    writeFile(QStringLiteral("Kelmo.ini"), QByteArray("[MDB]\nPATH=\xff\xfe\x01\n"));
    app::completeSettingsFile();

    EXPECT_EQ(setting("MDB", "PATH"), defaultDatabase());
    EXPECT_TRUE(mostrarErrors());
    const auto boxes = m_dialogs->messages();
    // Stops the test when the count is wrong, because the checks below index the first box.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].icon, platform::MessageIcon::Warning);
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("[MDB] PATH"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(readFile(QStringLiteral("events.log")).contains("could not be written"));
    EXPECT_EQ(readFile(QStringLiteral("Kelmo.ini")), QByteArray("[MDB]\nPATH=\xff\xfe\x01\n"));
}

TEST_F(SettingsFileTest, WriteSettingAnswersWhetherTheFileHoldsTheValue)
{
    app::completeSettingsFile();
    EXPECT_TRUE(app::writeSetting(QStringLiteral("MDB"), QStringLiteral("PATH"), QStringLiteral("/elsewhere.mdb")));
    EXPECT_TRUE(iniText().contains(QStringLiteral("PATH=/elsewhere.mdb")));

    // The byte 0xFF never occurs in UTF-8, so the write must fail and leave the answer false.
    writeFile(QStringLiteral("Kelmo.ini"), QByteArray("\xff\xfe"));
    EXPECT_FALSE(app::writeSetting(QStringLiteral("MDB"), QStringLiteral("PATH"), QStringLiteral("/other.mdb")));
    // The run still uses the value.
    EXPECT_EQ(setting("MDB", "PATH"), QStringLiteral("/other.mdb"));
}

using UserValuesTest = StartupTest;

TEST_F(UserValuesTest, AFirstStartReadsTheDefaults)
{
    app::carregarConfiguracioUsuari();
    const Variables &v = variables();
    EXPECT_EQ(v.comentariXML, app::kDefaultComentariXML);
    EXPECT_EQ(comentariXML(), app::kDefaultComentariXML) << "the comment the export writes";
    EXPECT_EQ(v.dretsAutor, app::kDefaultDretsAutor);
    EXPECT_TRUE(v.idiomaCAEnabled && v.idiomaESEnabled && v.idiomaENEnabled);
    EXPECT_EQ(v.URLPublicacio, QString());
    EXPECT_EQ(v.ultimIdiomaCarregat, QString());
    // Reading a default does not store it: the key is still absent after the load.
    EXPECT_EQ(userValue(kSettingsTestDistribucio, QStringLiteral("idiomaCAEnabled")), QStringLiteral("<absent>"));
}

TEST_F(UserValuesTest, ValuesAreConvertedOrLeftAtTheirInitialValue)
{
    struct Case {
        const char *enabledText;
        bool enabled;
    };
    // An empty stored text gives false, unlike an absent key, which gives true. The order of the
    // rows matters: "yes" follows "2", which left the switch true, so the false expected for "yes"
    // cannot be a leftover from the previous load.
    const Case cases[] = {
        {"true", true},
        {"FALSE", false},
        {"True", true},
        {"0", false},
        {"2", true},
        {"yes", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.enabledText);
        setUserValue(kSettingsTestDistribucio, QStringLiteral("idiomaESEnabled"), QString::fromLatin1(c.enabledText));
        app::carregarConfiguracioUsuari();
        EXPECT_EQ(variables().idiomaESEnabled, c.enabled);
    }
}

TEST_F(UserValuesTest, APublicationKeyInThePerUserSettingsMovesToTheSecretStore)
{
    setUserValue(kSettingsTestDistribucio, QStringLiteral("publishKey"), QStringLiteral("4711"));
    app::carregarConfiguracioUsuari();
    EXPECT_EQ(m_secrets->secrets().value(QStringLiteral("publishKey")), QStringLiteral("4711"));
    // The key is moved, not copied: nothing of it may stay in the per-user settings.
    EXPECT_EQ(userValue(kSettingsTestDistribucio, QStringLiteral("publishKey")), QStringLiteral("<absent>"));
}

// The first load leaves the three switches off in variables() but stores "true" for each, so only
// the second load finds them on.
TEST_F(UserValuesTest, ThreeDisabledLanguagesAreEnabledForTheNextStartOnly)
{
    for (const char *key : {"idiomaCAEnabled", "idiomaESEnabled", "idiomaENEnabled"})
        setUserValue(kSettingsTestDistribucio, QString::fromLatin1(key), QStringLiteral("false"));
    app::carregarConfiguracioUsuari();
    EXPECT_FALSE(variables().idiomaCAEnabled || variables().idiomaESEnabled || variables().idiomaENEnabled);
    for (const char *key : {"idiomaCAEnabled", "idiomaESEnabled", "idiomaENEnabled"})
        EXPECT_EQ(userValue(kSettingsTestDistribucio, QString::fromLatin1(key)), QStringLiteral("true"));

    app::carregarConfiguracioUsuari();
    EXPECT_TRUE(variables().idiomaCAEnabled && variables().idiomaESEnabled && variables().idiomaENEnabled);
}

struct LanguageCase {
    const char *name;
    const char *stored; // nullptr: no per-user value
    bool ca, es, en;
    const char *chosen;
    const char *storedAfter;
    // The LANGID of the texts really loaded, which differs from the chosen code when that code is
    // not matched exactly: "ca" and "FR" both load "CA".
    const char *langid;
};

// GoogleTest finds this overload through the type's namespace and prints the row's name on failure
// instead of the struct's raw bytes.
void PrintTo(const LanguageCase &value, std::ostream *out)
{
    *out << value.name;
}

// The correction takes one step and is not repeated: a disabled "CA" becomes "ES" even when
// Spanish is disabled too. It compares case-sensitively, so "ca" stays although Catalan is off. No
// row disables all three languages, since the load would then rewrite the stored switches.
const LanguageCase kLanguageCases[] = {
    {"FirstStartIsEnglish", nullptr, true, true, true, "EN", "EN", "EN"},
    {"EmptyIsEnglish", "", true, true, true, "EN", "EN", "EN"},
    {"CatalanEnabledStays", "CA", true, true, true, "CA", "CA", "CA"},
    {"CatalanDisabledIsSpanish", "CA", false, true, true, "ES", "ES", "ES"},
    {"CatalanDisabledIsSpanishEvenWhenDisabled", "CA", false, false, true, "ES", "ES", "ES"},
    {"SpanishDisabledIsEnglish", "ES", true, false, true, "EN", "EN", "EN"},
    {"EnglishDisabledIsSpanish", "EN", true, true, false, "ES", "ES", "ES"},
    {"SpanishEnabledStays", "ES", false, true, false, "ES", "ES", "ES"},
    {"LowerCaseIsCatalanAndKept", "ca", false, true, true, "ca", "ca", "CA"},
    {"OtherLanguageIsCatalanAndKept", "FR", true, true, true, "FR", "FR", "CA"},
};

class StoredInterfaceLanguageTest : public StartupTest, public ::testing::WithParamInterface<LanguageCase> { };

TEST_P(StoredInterfaceLanguageTest, IsCorrectedStoredAndLoaded)
{
    const LanguageCase &c = GetParam();
    // A null leaves the key unwritten, which is a different start from storing an empty text.
    if (c.stored)
        setUserValue(kSettingsTestDistribucio, QStringLiteral("ultimIdiomaCarregat"), QString::fromLatin1(c.stored));
    setUserValue(
        kSettingsTestDistribucio, QStringLiteral("idiomaCAEnabled"), c.ca ? QStringLiteral("true") : QStringLiteral("false"));
    setUserValue(
        kSettingsTestDistribucio, QStringLiteral("idiomaESEnabled"), c.es ? QStringLiteral("true") : QStringLiteral("false"));
    setUserValue(
        kSettingsTestDistribucio, QStringLiteral("idiomaENEnabled"), c.en ? QStringLiteral("true") : QStringLiteral("false"));
    // Fills variables() with the stored language and switches, so it has to run before the
    // language is chosen.
    app::carregarConfiguracioUsuari();

    const QString chosen = app::chooseInterfaceLanguage();
    EXPECT_EQ(chosen, QLatin1String(c.chosen));
    EXPECT_EQ(variables().ultimIdiomaCarregat, QLatin1String(c.chosen));
    EXPECT_EQ(userValue(kSettingsTestDistribucio, QStringLiteral("ultimIdiomaCarregat")), QLatin1String(c.storedAfter));

    app::loadInterfaceTexts(chosen);
    EXPECT_EQ(textosIdioma().Item(QStringLiteral("LANGID")), QLatin1String(c.langid));
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
    // Qt's own buttons and dialogs speak the interface language too.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"),
        QLatin1String(c.langid) == QLatin1String("EN") ? QStringLiteral("&Yes") : QStringLiteral("&Sí"));
}

// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, StoredInterfaceLanguageTest, ::testing::ValuesIn(kLanguageCases),
    [](const ::testing::TestParamInfo<LanguageCase> &info) { return std::string(info.param.name); });

struct IdentityCase {
    const char *name;
    const char *id; // nullptr: absent
    const char *guid;
    const char *number;
    bool newGuid;
};

void PrintTo(const IdentityCase &value, std::ostream *out)
{
    *out << value.name;
}

// Must stay the same text as the GUID in the table below, since a kept identity is compared with
// it.
const QString kStoredGuid = QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000ABCD}");

// A numeric ID survives without a GUID: "7" stays and only the GUID is made. A non-numeric ID
// takes its GUID down with it: "abc" becomes "1" with a new GUID although a well-formed one was
// stored.
const IdentityCase kIdentityCases[] = {
    {"NoneStoredMakesANewOne", nullptr, nullptr, "1", true},
    {"StoredIdentityIsKept", "7", "{0A1B2C3D-0000-4000-8000-00000000ABCD}", "7", false},
    {"NumberWithoutGuidGetsANewGuid", "7", nullptr, "7", true},
    {"NotANumberIsReplacedWithItsGuid", "abc", "{0A1B2C3D-0000-4000-8000-00000000ABCD}", "1", true},
    {"EmptyNumberIsReplaced", "", nullptr, "1", true},
};

class InstallationIdentityTest : public StartupTest, public ::testing::WithParamInterface<IdentityCase> { };

TEST_P(InstallationIdentityTest, IsReadOrMadeAndStored)
{
    const IdentityCase &c = GetParam();
    if (c.id)
        setUserValue(kRegistre, QStringLiteral("ID"), QString::fromLatin1(c.id));
    if (c.guid)
        setUserValue(kRegistre, QStringLiteral("GUID"), QString::fromLatin1(c.guid));
    iso19115 root;

    ASSERT_TRUE(app::readInstallationIdentity(root));
    EXPECT_EQ(root.identificadorRegistre, QLatin1String(c.number));
    EXPECT_EQ(userValue(kRegistre, QStringLiteral("ID")), QLatin1String(c.number));
    // A new GUID cannot be known beforehand, so the stored one is compared with the one given to
    // the record.
    EXPECT_EQ(userValue(kRegistre, QStringLiteral("GUID")), root.identificadorGUID);
    if (c.newGuid) {
        static const QRegularExpression form(
            QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
        EXPECT_TRUE(form.match(root.identificadorGUID).hasMatch()) << root.identificadorGUID.toStdString();
        // The stored GUID has the right form too, so the pattern alone would not show that the
        // "abc" row replaced it.
        EXPECT_NE(root.identificadorGUID, kStoredGuid);
    } else {
        EXPECT_EQ(root.identificadorGUID, kStoredGuid);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InstallationIdentityTest, ::testing::ValuesIn(kIdentityCases),
    [](const ::testing::TestParamInfo<IdentityCase> &info) { return std::string(info.param.name); });

} // namespace
