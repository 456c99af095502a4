/*
 * Checks the reading and writing of an ini file through RvCustomizer, and the smaller
 * RvINIhandling that works on one group. The customizer has two sides: getClauFromDisk looks in
 * the file at each call and throws when a key is missing, while getClau answers from a cache that
 * checkClau, loadFile and setClau fill. Failures are observed through exceptions, the checkOK flag
 * and the records in events.log. Each test works on its own small Kelmo.ini and often compares the
 * file byte for byte after a change.
 */
#include "core/RvCustomizer.h"

#include "core/RvLog.h"
#include "platform/RuntimeError.h"
#include "support/TestSupport.h"

#include <QDate>

using namespace kelmo;
using platform::RuntimeError;

namespace {

class RvCustomizerTest : public test::ProgramFolderTest {
protected:
    // Writes the file before pointing the customizer at it. Setting the path loads nothing into
    // the cache, so a test starts with an empty one and has to call checkClau or loadFile itself.
    RvCustomizer customizerOn(const QByteArray &content)
    {
        writeFile(QStringLiteral("Kelmo.ini"), content);
        RvCustomizer customizer;
        customizer.setPathFitxerIni(path(QStringLiteral("Kelmo.ini")));
        return customizer;
    }
};

// The order of the steps shows in the results. Blanks and quotes are taken off first and
// underscores turned into blanks last, so _Title:_ keeps a blank at each end; trimming last would
// remove them. The value ##-## marks a key as missing, but ##_## differs from it and reads as "##
// ##".
TEST_F(RvCustomizerTest, LanguageFileReadingRules)
{
    const QByteArray longValue(600, 'x');
    RvCustomizer file = customizerOn("[LANG]\nLangID=ES\n"
                                     "[LABEL]\n"
                                     "lbl_Title=_Title:_\n"
                                     "lbl_Quoted=\"_quoted_\"\n"
                                     "lbl_Under=a_b__c\n"
                                     "lbl_Empty=\n"
                                     "lbl_Marker=##-##\n"
                                     "lbl_NearMarker=##_##\n"
                                     "lbl_Long="
        + longValue
        + "\n"
          "lbl_Padded =   padded   \n");
    const struct {
        const char *what;
        const char *section;
        const char *key;
        QString expected;
    } found[] = {
        {"key without regard to case", "lang", "LANGID", QStringLiteral("ES")},
        {"underscores at the ends become blanks", "LABEL", "lbl_Title", QStringLiteral(" Title: ")},
        {"quotes removed before underscores turn blank", "LABEL", "lbl_Quoted", QStringLiteral(" quoted ")},
        {"every underscore is a blank", "LABEL", "lbl_Under", QStringLiteral("a b  c")},
        {"empty value is present", "LABEL", "lbl_Empty", QString()},
        {"near the marker is a value", "LABEL", "lbl_NearMarker", QStringLiteral("## ##")},
        {"long value cut to 511 characters", "LABEL", "lbl_Long", QString(511, QLatin1Char('x'))},
        {"blanks trimmed", "LABEL", "LBL_PADDED", QStringLiteral("padded")},
    };
    for (const auto &c : found)
        EXPECT_EQ(file.getClauFromDisk(QString::fromLatin1(c.section), QString::fromLatin1(c.key)), c.expected)
            << c.what;

    const struct {
        const char *what;
        const char *section;
        const char *key;
    } missing[] = {
        {"the marker value", "LABEL", "lbl_Marker"},
        {"a missing key", "LABEL", "lbl_None"},
        {"a key of another section", "LANG", "lbl_Title"},
        {"a missing section", "TEXTES", "LangID"},
    };
    for (const auto &c : missing)
        EXPECT_THROW(file.getClauFromDisk(QString::fromLatin1(c.section), QString::fromLatin1(c.key)), RuntimeError)
            << c.what;
    const QByteArray log = readFile(QStringLiteral("events.log"));
    // One record for each of the four failed lookups. The eight that succeeded, the empty value
    // among them, must log nothing.
    EXPECT_EQ(log.count('\n'), 4);
    EXPECT_TRUE(
        log.contains("RvCustomizer.getClauFromDisk() - Clau no trobada al fitxer ini idiomatic: [LABEL]:[lbl_Marker]"));
}

TEST_F(RvCustomizerTest, SettingsCacheRules)
{
    RvCustomizer settings = customizerOn("[MDB]\nPATH=/data/a.mdb\n[XML]\nXMLPATH=\nMARK=#errNotExists#\n"
                                         "[DEBUG]\nSHOWERRORS=1_0\n");
    // PATH is in the file, but getClau looks only in the cache and gives an empty text instead of
    // an error until checkClau has brought the key in.
    EXPECT_EQ(settings.getClau(QStringLiteral("MDB"), QStringLiteral("PATH")), QString()) << "a fresh cache";

    EXPECT_TRUE(settings.checkClau(QStringLiteral("MDB"), QStringLiteral("PATH")));
    EXPECT_EQ(settings.getClau(QStringLiteral("mdb"), QStringLiteral("Path")), QStringLiteral("/data/a.mdb"));

    EXPECT_TRUE(settings.checkClau(QStringLiteral("XML"), QStringLiteral("XMLPATH"))) << "present but empty";
    EXPECT_EQ(settings.getClau(QStringLiteral("XML"), QStringLiteral("XMLPATH")), QString());
    EXPECT_TRUE(settings.checkOK());

    EXPECT_TRUE(settings.checkClau(QStringLiteral("debug"), QStringLiteral("showerrors")));
    EXPECT_EQ(settings.getClau(QStringLiteral("DEBUG"), QStringLiteral("SHOWERRORS")), QString())
        << "names checked in lower case are stored unchanged and not found upper-cased";
    // The three successful checks each added an entry, the empty XMLPATH and the one stored under
    // lower-case names included.
    EXPECT_EQ(settings.Count(), 3);

    // The key is in the file, but its value #errNotExists# counts as not there, so the check fails
    // just as it does for the absent ZIPPATH below.
    EXPECT_FALSE(settings.checkClau(QStringLiteral("XML"), QStringLiteral("MARK")));
    EXPECT_FALSE(settings.checkOK());
    // The flag has to be set back by hand. Otherwise it would still be false from MARK, and the
    // check of ZIPPATH could not show that a missing key clears it.
    settings.setCheck2OK();
    EXPECT_TRUE(settings.checkOK());
    EXPECT_FALSE(settings.checkClau(QStringLiteral("XML"), QStringLiteral("ZIPPATH")));
    EXPECT_FALSE(settings.checkOK());
}

// Every key the file holds is read, in any case, whether or not a start checks it; the cache then
// holds what the file holds, a key written twice as its first; a key removed leaves cache and file.
TEST_F(RvCustomizerTest, LoadFileReadsEveryKeyAndBorraClauRemovesOne)
{
    RvCustomizer settings = customizerOn("' c\n[MDB]\nPATH=/a.mdb\n[bdd]\nIndexos_Sense_Espai=1 2 3 4\n");
    settings.loadFile();
    // Unlike checkClau, which stores names as it is given them, loadFile makes [bdd] and
    // Indexos_Sense_Espai available under their upper-case names.
    EXPECT_EQ(settings.getClau(QStringLiteral("MDB"), QStringLiteral("PATH")), QStringLiteral("/a.mdb"));
    EXPECT_EQ(
        settings.getClau(QStringLiteral("BDD"), QStringLiteral("INDEXOS_SENSE_ESPAI")), QStringLiteral("1 2 3 4"));
    settings.borraClau(QStringLiteral("BDD"), QStringLiteral("INDEXOS_SENSE_ESPAI"));
    EXPECT_EQ(settings.getClau(QStringLiteral("BDD"), QStringLiteral("INDEXOS_SENSE_ESPAI")), QString());
    // Only the key's own line goes. The comment and the [bdd] header stay, even though the section
    // is now empty.
    EXPECT_EQ(readFile(QStringLiteral("Kelmo.ini")), QByteArray("' c\n[MDB]\nPATH=/a.mdb\n[bdd]\n"));

    writeFile(QStringLiteral("Kelmo.ini"), "[XML]\nXSLPATH=/s.xsl\nxslpath=/other.xsl\n");
    // A second load replaces the cache instead of adding to it, so MDB/PATH is gone. XSLPATH and
    // xslpath are the same key, hence a count of 1 with the first value.
    settings.loadFile();
    EXPECT_EQ(settings.getClau(QStringLiteral("MDB"), QStringLiteral("PATH")), QString());
    EXPECT_EQ(settings.getClau(QStringLiteral("XML"), QStringLiteral("XSLPATH")), QStringLiteral("/s.xsl"));
    EXPECT_EQ(settings.Count(), 1);
}

TEST_F(RvCustomizerTest, SetClauWritesUpperCaseNamesToCacheAndFile)
{
    RvCustomizer settings = customizerOn("' comment\n[MDB]\nPATH=/old\n");
    // A key that exists is replaced in its place, and a new section goes to the end of the file.
    // The value is kept as given, so the underscore of /new_one survives in both cache and file,
    // where getClauFromDisk would give a blank for it.
    settings.setClau(QStringLiteral("mdb"), QStringLiteral("path"), QStringLiteral("/new_one"));
    settings.setClau(QStringLiteral("Xml"), QStringLiteral("ZipPath"), QStringLiteral("/zip"));
    EXPECT_EQ(settings.getClau(QStringLiteral("MdB"), QStringLiteral("pATH")), QStringLiteral("/new_one"));
    EXPECT_EQ(
        readFile(QStringLiteral("Kelmo.ini")), QByteArray("' comment\n[MDB]\nPATH=/new_one\n[XML]\nZIPPATH=/zip\n"));
}

TEST_F(RvCustomizerTest, SetClauRefusesALineBreakAndLogsIt)
{
    RvCustomizer settings = customizerOn("[MDB]\nPATH=/old\n");
    // Written as it stands, this value would become three lines and bring a [DEBUG] section with
    // its own key into the file. The whole value is refused, not cut at the break, so the old PATH
    // stays.
    settings.setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), QStringLiteral("/x\n[DEBUG]\nSHOWERRORS=0"));
    EXPECT_EQ(readFile(QStringLiteral("Kelmo.ini")), QByteArray("[MDB]\nPATH=/old\n"));
    EXPECT_TRUE(readFile(QStringLiteral("events.log")).contains("RvCustomizer.setClau()"));
}

TEST_F(RvCustomizerTest, CreaWritesTheCommentOrADatedAttribution)
{
    RvCustomizer settings;
    settings.setPathFitxerIni(path(QStringLiteral("Kelmo.ini")));
    EXPECT_FALSE(settings.Existeix());
    settings.crea(QStringLiteral("Organització Vosk"));
    EXPECT_TRUE(settings.Existeix());
    EXPECT_FALSE(settings.checkOK());
    EXPECT_EQ(readFile(QStringLiteral("Kelmo.ini")), QByteArray("' Organització Vosk\n"));

    // A text of blanks counts as no comment, so the line with the current year is written,
    // followed by an empty line. The expected content lacks the earlier comment because crea
    // replaces the file and does not append.
    settings.crea(QStringLiteral("   "));
    const QByteArray expected
        = "' " + QByteArray::number(QDate::currentDate().year()) + " Vosk - " + RvCustomizer::HolderAddress + "\n\n";
    EXPECT_EQ(readFile(QStringLiteral("Kelmo.ini")), expected);
}

TEST_F(RvCustomizerTest, FileThatIsNotTextIsAClearErrorAndIsKept)
{
    // The length is given because a plain C string would end at the first zero byte, after GIF89a.
    // The 22 bytes run to the x of PATH=x, so the content does hold a section and key that must
    // not be read.
    const QByteArray binary("GIF89a\0\0\1\2[MDB]\nPATH=x\n", 22);
    RvCustomizer settings = customizerOn(binary);
    EXPECT_TRUE(settings.Existeix());
    EXPECT_FALSE(settings.checkClau(QStringLiteral("MDB"), QStringLiteral("PATH")));
    EXPECT_THROW(settings.getClauFromDisk(QStringLiteral("MDB"), QStringLiteral("PATH")), RuntimeError);
    // The value still reaches the cache, so the program can go on with a default, while the file
    // keeps its bytes.
    settings.setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), QStringLiteral("/default"));
    EXPECT_EQ(settings.getClau(QStringLiteral("MDB"), QStringLiteral("PATH")), QStringLiteral("/default"));
    EXPECT_EQ(readFile(QStringLiteral("Kelmo.ini")), binary);
    EXPECT_TRUE(readFile(QStringLiteral("events.log")).contains("not a text file"));
}

// Carregar reports false both for a file that does not exist and for a group without keys. Blanks
// before the path are ignored, and group and key names match in any case. A key written with
// EscriureClau can be read at once, without loading again.
TEST_F(RvCustomizerTest, SimpleGroupReader)
{
    writeFile(QStringLiteral("x.ini"), "[A]\nK=v\n[Empty]\n");
    RvINIhandling reader;
    EXPECT_FALSE(reader.Carregar(path(QStringLiteral("none.ini")), QStringLiteral("A")));
    EXPECT_FALSE(reader.Carregar(path(QStringLiteral("x.ini")), QStringLiteral("Empty")));
    EXPECT_TRUE(reader.Carregar(QStringLiteral("  ") + path(QStringLiteral("x.ini")), QStringLiteral("a")));
    EXPECT_EQ(reader.LlegirClau(QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("v"));
    EXPECT_TRUE(reader.EscriureClau(QStringLiteral("N"), QStringLiteral("w")));
    EXPECT_EQ(reader.LlegirClau(QStringLiteral("N"), QString()), QStringLiteral("w"));
}

} // namespace
