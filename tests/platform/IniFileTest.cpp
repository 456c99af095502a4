/*
 * Checks how ini text is read and changed on disk. IniFile answers single reads and makes the
 * changes, while IniContents takes in the file once and must give the same answers, with or
 * without a list of keys to index. The fixture keeps one test.ini in a temporary folder; the tests
 * write raw bytes to it, act through the two classes, and compare either the values read or the
 * exact bytes left.
 */
#include "platform/IniFile.h"

#include "platform/RuntimeError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kelmo::platform;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Replaces test.ini on every call, since WriteOnly truncates, and returns its path. The local
    // QFile closes on return, so the bytes are on disk before the caller reads them.
    QString write(const QByteArray &content)
    {
        const QString path = m_dir.filePath(QStringLiteral("test.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // A file that cannot be opened gives an empty array, the same as an empty file.
    QByteArray contents() const
    {
        QFile file(m_dir.filePath(QStringLiteral("test.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

TEST_F(IniFileTest, ReadingRules)
{
    // Longer than the 511 characters a read returns, so the last 89 must be missing from the
    // answer.
    const QByteArray longValue(600, 'v');
    // One text holds all the reading cases. PLAIN repeats Plain, and [texts] repeats [Texts], in
    // another case, to show that the first one met counts. Lines end in CR LF except after Lone,
    // which has a carriage return alone, and After, which has a line feed alone.
    const IniFile ini(write("key=before any section\r\n"
                            "[Texts]\r\n"
                            "Plain=value\r\n"
                            "  Padded  =   blanks around   \r\n"
                            "Double=\"  quoted  \"\r\n"
                            "Single='quoted'\r\n"
                            "Unbalanced=\"half\r\n"
                            "Inner=a \"b\" c\r\n"
                            "Empty=\r\n"
                            "Long="
        + longValue
        + "\r\n"
          "Equals=a=b\r\n"
          "Accent=àéç\r\n"
          "PLAIN=second\r\n"
          "Lone=cr\rAfter=lf\n"
          ";Comment=no key\r\n"
          "[Other]\r\n"
          "Plain=other\r\n"
          "[texts]\r\n"
          "Later=in a section met again\r\n"));
    // The expected "##-##" is the default handed to the reads, so it means that nothing was found.
    // The Empty key expects an empty string instead: a key present without a value must not fall
    // back to the default.
    const struct {
        const char *what;
        const char *section;
        const char *key;
        QString expected;
    } cases[] = {
        {"plain value", "Texts", "Plain", QStringLiteral("value")},
        {"section and key without regard to case", "TEXTS", "plain", QStringLiteral("value")},
        {"blanks trimmed from key and value", "Texts", "Padded", QStringLiteral("blanks around")},
        {"double quotes removed, inner blanks kept", "Texts", "Double", QStringLiteral("  quoted  ")},
        {"single quotes removed", "Texts", "Single", QStringLiteral("quoted")},
        {"an unbalanced quote stays", "Texts", "Unbalanced", QStringLiteral("\"half")},
        {"quotes inside stay", "Texts", "Inner", QStringLiteral("a \"b\" c")},
        {"empty value is present", "Texts", "Empty", QString()},
        {"long value cut to 511 characters", "Texts", "Long", QString(511, QLatin1Char('v'))},
        {"value after the first equals sign", "Texts", "Equals", QStringLiteral("a=b")},
        {"UTF-8 text", "Texts", "Accent", QStringLiteral("àéç")},
        {"key of another section", "Other", "Plain", QStringLiteral("other")},
        {"missing key gives the default", "Texts", "Missing", QStringLiteral("##-##")},
        {"missing section gives the default", "Nowhere", "Plain", QStringLiteral("##-##")},
        {"lines before the first section are ignored", "", "key", QStringLiteral("##-##")},
        {"of a key met twice the first counts", "Texts", "Plain", QStringLiteral("value")},
        {"a key starting with ; is a comment", "Texts", ";Comment", QStringLiteral("##-##")},
        {"a section met again is not read", "Texts", "Later", QStringLiteral("##-##")},
        {"a lone carriage return ends a line", "Texts", "Lone", QStringLiteral("cr")},
        {"a line feed alone ends a line", "Texts", "After", QStringLiteral("lf")},
    };
    // The file read once for many keys answers as reading it for each key.
    const IniContents whole(ini.path());
    // Indexing only some keys: the others are sought in the text, with the same answers.
    const IniContents some(ini.path(), {QStringLiteral("plain"), QStringLiteral("Lone"), QStringLiteral("Later")});
    for (const auto &c : cases) {
        const QString section = QString::fromLatin1(c.section);
        const QString key = QString::fromLatin1(c.key);
        EXPECT_EQ(ini.read(section, key, QStringLiteral("##-##")), c.expected) << c.what;
        EXPECT_EQ(whole.read(section, key, QStringLiteral("##-##")), c.expected) << c.what << ", read once";
        // The index list names "plain" in lower case, though the file has Plain, and includes
        // Later, which must still give the default: indexing a key does not open up the second
        // [texts] section.
        EXPECT_EQ(some.read(section, key, QStringLiteral("##-##")), c.expected) << c.what << ", some keys indexed";
    }
}

TEST_F(IniFileTest, MissingFileReadsDefaults)
{
    const IniFile ini(m_dir.filePath(QStringLiteral("none.ini")));
    // Constructing an IniFile on a missing path is no error; exists tells, and reads give the
    // default.
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.read(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("dflt")), QStringLiteral("dflt"));
}

TEST_F(IniFileTest, WritesReplaceInPlaceAndKeepTheRest)
{
    IniFile ini(write("' comment line\n[MDB]\nPATH=/old\n; note\n\n[XML]\nXMLPATH=/x\n"));
    // The section is found without regard to case and its header keeps its spelling, but the key's
    // line is rewritten with the caller's: PATH=/old becomes path=/new.
    ini.write(QStringLiteral("mdb"), QStringLiteral("path"), QStringLiteral("/new"));
    // A new key goes after the last line of its section that is not blank, here "; note", so the
    // blank line before [XML] stays where it was.
    ini.write(QStringLiteral("MDB"), QStringLiteral("OTHER"), QStringLiteral("1"));
    // A section the file lacks is added at the end, with its header.
    ini.write(QStringLiteral("DEBUG"), QStringLiteral("SHOWERRORS"), QStringLiteral("0"));
    EXPECT_EQ(contents(),
        QByteArray("' comment line\n[MDB]\npath=/new\n; note\nOTHER=1\n\n[XML]\nXMLPATH=/x\n"
                   "[DEBUG]\nSHOWERRORS=0\n"));

    // Takes out the one line and leaves the comment and the blank line around it.
    ini.removeKey(QStringLiteral("MDB"), QStringLiteral("OTHER"));
    // Removes the header together with its keys. The blank line above [XML] belongs to the MDB
    // section, so it remains and now stands before [DEBUG].
    ini.removeSection(QStringLiteral("xml"));
    EXPECT_EQ(contents(), QByteArray("' comment line\n[MDB]\npath=/new\n; note\n\n[DEBUG]\nSHOWERRORS=0\n"));
    EXPECT_EQ(ini.sections(), (QStringList {QStringLiteral("MDB"), QStringLiteral("DEBUG")}));
}

TEST_F(IniFileTest, WriteCreatesTheFile)
{
    IniFile ini(m_dir.filePath(QStringLiteral("test.ini")));
    ini.write(QStringLiteral("XML"), QStringLiteral("ZIPPATH"), QStringLiteral("/zip"));
    EXPECT_EQ(contents(), QByteArray("[XML]\nZIPPATH=/zip\n"));
}

TEST_F(IniFileTest, RefusesWhatWouldReadBackAsOtherLines)
{
    IniFile ini(write("[MDB]\nPATH=/db\n"));
    // Each of these would change meaning once written as a line. The key "A=B" with value "v"
    // would give "A=B=v", which reads back as key A with value "B=v", because the value starts
    // after the first equals sign.
    const struct {
        const char *what;
        QString section, key, value;
    } cases[] = {
        {"line feed in a value", QStringLiteral("XML"), QStringLiteral("XMLPATH"),
            QStringLiteral("/x\n[MDB]\nPATH=/evil")},
        {"carriage return in a value", QStringLiteral("XML"), QStringLiteral("XMLPATH"),
            QStringLiteral("/x\rPATH=/evil")},
        {"line break in a key", QStringLiteral("XML"), QStringLiteral("A\nB"), QStringLiteral("v")},
        {"line break in a section", QStringLiteral("X\nY"), QStringLiteral("A"), QStringLiteral("v")},
        {"equals sign in a key", QStringLiteral("XML"), QStringLiteral("A=B"), QStringLiteral("v")},
        {"key that reads as a section", QStringLiteral("XML"), QStringLiteral("[MDB]"), QStringLiteral("v")},
        {"bracket in a section", QStringLiteral("X]Y"), QStringLiteral("A"), QStringLiteral("v")},
    };
    for (const auto &c : cases)
        EXPECT_THROW(ini.write(c.section, c.key, c.value), RuntimeError) << c.what;
    // Compared after all the refusals, so none of them may have written even part of its line or
    // added an XML section.
    EXPECT_EQ(contents(), QByteArray("[MDB]\nPATH=/db\n"));
}

TEST_F(IniFileTest, FileThatIsNotTextIsAClearError)
{
    // The length 10 is given because the content holds a NUL, at which a plain literal would be
    // cut: six bytes up to the equals sign, then four binary ones.
    const struct {
        const char *what;
        QByteArray content;
    } cases[] = {
        {"binary with NUL bytes", QByteArray("[A]\nB=\0\1\2\3", 10)},
        {"invalid UTF-8", QByteArray("[A]\nB=\xff\xfe\xfd\n")},
    };
    for (const auto &c : cases) {
        const IniFile ini(write(c.content));
        // IniFile can be constructed on such content and throws when read, whereas IniContents
        // throws from its constructor.
        EXPECT_THROW(ini.read(QStringLiteral("A"), QStringLiteral("B"), QString()), RuntimeError) << c.what;
        EXPECT_THROW(IniContents(ini.path()), RuntimeError) << c.what << ", read once";
        IniFile writable(ini.path());
        // Writing must fail as well, since a file that cannot be read as text cannot be rewritten
        // with the rest kept; the comparison below shows its bytes untouched.
        EXPECT_THROW(writable.write(QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("1")), RuntimeError)
            << c.what << " was overwritten";
        EXPECT_EQ(contents(), c.content) << c.what;
    }
}

} // namespace
