/*
 * Exercises the loading of interface texts from a language file into the shared store
 * textosIdioma(). A test builds the file in memory with LanguageFile, changes it in one respect,
 * and hands it to load(), which writes it to the test's own folder and runs LoadLang on it. The
 * outcome is read from the text store, the dialogs recorded by m_dialogs, and events.log. A usable
 * file must replace the whole store; a faulty one must give a warning, two log records and the
 * complete Catalan set; an absent one must give Catalan silently.
 */
#include "texts/Inicialitzadors.h"

#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/RvCustomizer.h"
#include "core/RvLog.h"
#include "support/TestSupport.h"
#include "texts/CatalanCatalogue.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <optional>
#include <stdexcept>

using namespace kelmo;
using namespace kelmo::texts;
using platform::MessageButtons;
using platform::MessageIcon;

namespace {

const QString kWrongFileBox = messageTextInEveryLanguage("inici.fitxerIdiomaErroni");
// Just the end of the record: it is matched with endsWith, so what the log puts before it on the
// line is not compared.
const QByteArray kLoadLangRecord = "Kelmo - 0 - Inicialitzadors.LoadLang() - Error carregant fitxer de versió "
                                   "idiomàtica. Fitxer INI erroni. Possiblement falten traduccions d'algun camp.\"";

// The text a generated file gives a row: its built-in text in capitals, so that a text read from
// the file can be told from the built-in one.
QString fileText(const CatalogueEntry &row)
{
    // The language row needs a value of its own: its built-in text "CA" is in capitals already and
    // would look the same from either source.
    return row.section == Section::Lang ? QStringLiteral("EN") : QString::fromUtf8(row.catalan).toUpper();
}

// Finds a row by key, ignoring case. An unknown key fails the test but still gives 0, a valid
// index, so the case tables built from it can be read.
int rowOf(const char *key)
{
    for (int i = 0; i < kCatalogueSize; ++i) {
        if (qstricmp(kCatalogue[i].key, key) == 0)
            return i;
    }
    ADD_FAILURE() << "no catalogue row " << key;
    return 0;
}

// A language file written from the catalogue: each row's key=value in its own section, the sections
// in the order the rows first meet them, blanks at either end of a text written as "_".
class LanguageFile {
public:
    LanguageFile()
    {
        for (int i = 0; i < kCatalogueSize; ++i) {
            const CatalogueEntry &row = kCatalogue[i];
            add(QString::fromLatin1(sectionName(row.section)), QString::fromLatin1(row.fileKey),
                underscored(fileText(row)));
        }
    }

    // Appends a line to the named section, making the section at the end if it is new. A key
    // already there is not replaced: the file then holds both lines.
    void add(const QString &section, const QString &key, const QString &value)
    {
        auto part = std::find_if(m_parts.begin(), m_parts.end(), [&](const Part &p) { return p.name == section; });
        if (part == m_parts.end())
            part = m_parts.insert(m_parts.end(), Part {section, {}});
        part->lines.append(Line {key, value});
    }
    // Takes the value as it is to stand in the file, without passing it through underscored(), so
    // a test can write blanks and quotes of its own.
    void set(int row, const QString &value) { find(row).value = value; }
    // Drops the key from whichever sections hold it, so a test that wants it in a wrong section
    // must add it there afterwards.
    void remove(int row)
    {
        for (Part &part : m_parts)
            part.lines.removeIf([&](const Line &l) { return l.key == QString::fromLatin1(kCatalogue[row].fileKey); });
    }
    // Takes effect when bytes() writes the names; the stored ones keep their case, so set() and
    // remove() still find their rows.
    void lowerCaseNames() { m_lowerCase = true; }

    QByteArray bytes() const
    {
        QString text;
        for (const Part &part : m_parts) {
            text += QLatin1Char('[') + name(part.name) + QStringLiteral("]\r\n");
            for (const Line &line : part.lines)
                text += name(line.key) + QLatin1Char('=') + line.value + QStringLiteral("\r\n");
        }
        return text.toUtf8();
    }

    // Needed because the reader drops blanks around a value but turns underscores into blanks.
    // Blanks inside stay: " a b " becomes "_a b_". In a text of blanks alone the first loop
    // replaces them all and the second stops at once.
    static QString underscored(QString text)
    {
        for (qsizetype i = 0; i < text.size() && text[i] == QLatin1Char(' '); ++i)
            text[i] = QLatin1Char('_');
        for (qsizetype i = text.size() - 1; i >= 0 && text[i] == QLatin1Char(' '); --i)
            text[i] = QLatin1Char('_');
        return text;
    }

private:
    struct Line {
        QString key;
        QString value;
    };
    struct Part {
        QString name;
        QList<Line> lines;
    };

    // Matches key and section together, since a test may add the same key to another section. The
    // reference points into m_parts, so use it before the next add() or remove().
    Line &find(int row)
    {
        for (Part &part : m_parts) {
            for (Line &line : part.lines) {
                if (line.key == QString::fromLatin1(kCatalogue[row].fileKey)
                    && part.name == QString::fromLatin1(sectionName(kCatalogue[row].section)))
                    return line;
            }
        }
        throw std::logic_error("row not in the file");
    }
    QString name(const QString &n) const { return m_lowerCase ? n.toLower() : n; }

    QList<Part> m_parts;
    bool m_lowerCase = false;
};

class InicialitzadorsTest : public test::ProgramFolderTest {
protected:
    // The customizer lives just for this call; what a test examines afterwards is the shared
    // store, the dialogs and the log.
    void load(const QByteArray &content, const QString &name = QStringLiteral("lang.ini"))
    {
        writeFile(QStringLiteral("resource/") + name, content);
        RvCustomizer customizer;
        customizer.setPathFitxerIni(path(QStringLiteral("resource/") + name));
        Inicialitzadors::LoadLang(&customizer);
    }

    // Starts a case from a complete file already loaded, with no box and no log record yet.
    void loadCompleteFileAndForgetIt()
    {
        load(LanguageFile().bytes(), QStringLiteral("complete.ini"));
        // A failed ASSERT here leaves this helper alone; the calling test goes on.
        ASSERT_EQ(textosIdioma().Item(QStringLiteral("LANGID")), QStringLiteral("EN"));
        m_dialogs->clear();
        QFile::remove(path(QStringLiteral("events.log")));
    }

    // The log's lines end in "\r\n" and are split at '\n', so each record keeps its '\r', which
    // the comparisons append to the expected text. The empty piece after the last line end is
    // dropped.
    QList<QByteArray> records() const
    {
        QList<QByteArray> lines = readFile(QStringLiteral("events.log")).split('\n');
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }

    // The keys whose loaded text is not the expected one; empty when the load is complete.
    static QStringList keysDifferingFrom(QString (*expected)(const CatalogueEntry &))
    {
        // Walks the catalogue's rows, so a key in the store that the catalogue lacks goes
        // unnoticed here; tests that care ask contains() for it.
        QStringList wrong;
        for (int i = 0; i < kCatalogueSize; ++i) {
            const QString key = QString::fromLatin1(kCatalogue[i].key);
            if (!textosIdioma().contains(key) || textosIdioma().Item(key) != expected(kCatalogue[i]))
                wrong << key;
        }
        return wrong;
    }
    static QString catalan(const CatalogueEntry &row) { return QString::fromUtf8(row.catalan); }

    void expectWrongFileBoxOnly()
    {
        // Must be an ASSERT: without a message, the index on the next line would be out of range.
        ASSERT_EQ(m_dialogs->messages().size(), 1);
        expectWrongFileBox(m_dialogs->messages()[0]);
    }
    static void expectWrongFileBox(const platform::ScriptedDialogs::Shown &box)
    {
        EXPECT_EQ(box.text, kWrongFileBox);
        EXPECT_EQ(box.icon, MessageIcon::Warning);
        EXPECT_EQ(box.buttons, MessageButtons::Ok);
        EXPECT_EQ(box.title, QStringLiteral("Kelmo"));
    }
};

TEST_F(InicialitzadorsTest, CompleteFileReplacesEveryTextWithItsOwnSectionsValue)
{
    const struct {
        const char *what;
        bool lowerCase;
    } cases[] = {
        {"names written as the catalogue writes them", false},
        {"section and key names in small letters", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        textosIdioma().clear();
        // A key outside the catalogue, which no row could overwrite: it disappears just if the
        // load empties the store.
        textosIdioma().Add(QStringLiteral("frm_Old.Caption"), QStringLiteral("from an earlier load"));
        LanguageFile file;
        file.add(QStringLiteral("FORM"), QStringLiteral("frm_Unknown.Caption"), QStringLiteral("not in the catalogue"));
        // The same key with another value in a foreign section; "DATES" below shows that the row's
        // own section was read.
        file.add(QStringLiteral("EXTRA"), QStringLiteral("frm_CI_Date.Caption"), QStringLiteral("another section"));
        if (c.lowerCase)
            file.lowerCaseNames();
        load(file.bytes());

        EXPECT_EQ(keysDifferingFrom(fileText), QStringList());
        EXPECT_EQ(textosIdioma().Item(QStringLiteral("langid")), QStringLiteral("EN"));
        EXPECT_EQ(textosIdioma().Item(QStringLiteral("frm_CI_Date.Caption")), QStringLiteral("DATES"));
        // The blank at the end was written as "_", or it would have been trimmed with the blanks
        // around the value.
        EXPECT_EQ(textosIdioma().Item(QStringLiteral("frm_About.Caption")), QStringLiteral("A PROPÒSIT DE "));
        EXPECT_EQ(textosIdioma().Item(QStringLiteral("MB039")).front(), QLatin1Char(' '));
        // Underscores turn into blanks in values, not in keys.
        EXPECT_EQ(textosIdioma().Item(QStringLiteral("frm_contactes_nou")), QStringLiteral("NOU CONTACTE"));
        EXPECT_FALSE(textosIdioma().contains(QStringLiteral("frm_Old.Caption")));
        EXPECT_FALSE(textosIdioma().contains(QStringLiteral("frm_Unknown.Caption")));
        EXPECT_TRUE(m_dialogs->shown().isEmpty());
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("events.log"))));
    }
}

TEST_F(InicialitzadorsTest, FileLackingOneKeyIsReportedAndGivesCatalan)
{
    enum class Fault { Missing, InAnotherSection };
    // The rows sit at the edges of the two parts of the catalogue: with 791 rows and the
    // continuation at 615, they are 0, 307, 614, 615 and 790, besides the misplaced MB001.
    const struct {
        const char *what;
        int row;
        Fault fault;
    } cases[] = {
        {"the first key", 0, Fault::Missing},
        {"a key in the middle", kContinuationStart / 2, Fault::Missing},
        {"the last key before the continuation", kContinuationStart - 1, Fault::Missing},
        {"the first key of the continuation", kContinuationStart, Fault::Missing},
        {"the last key", kCatalogueSize - 1, Fault::Missing},
        {"a key only in another section", rowOf("MB001"), Fault::InAnotherSection},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        loadCompleteFileAndForgetIt();
        const CatalogueEntry &row = kCatalogue[c.row];
        LanguageFile file;
        file.remove(c.row);
        if (c.fault == Fault::InAnotherSection)
            file.add(QStringLiteral("TEXTES"), QString::fromLatin1(row.fileKey), QStringLiteral("misplaced"));
        load(file.bytes());

        expectWrongFileBoxOnly();
        const QList<QByteArray> log = records();
        // Two records, in order: the customizer names the section and key it could not find, then
        // LoadLang reports the file as a whole.
        ASSERT_EQ(log.size(), 2);
        EXPECT_TRUE(log[0].contains("RvCustomizer.getClauFromDisk() - Clau no trobada al fitxer ini idiomatic: ["
            + QByteArray(sectionName(row.section)) + "]:[" + row.fileKey + "]"))
            << log[0].constData();
        EXPECT_TRUE(log[1].endsWith(kLoadLangRecord + '\r')) << log[1].constData();
        // One missing key refuses the whole file. Even when it is the last row, no text read
        // before it may remain, so the store is not a mix of two languages.
        EXPECT_EQ(keysDifferingFrom(catalan), QStringList());
    }
}

TEST_F(InicialitzadorsTest, FileThatIsNotTextIsReportedAndGivesCatalan)
{
    // The NUL in the first content needs the explicit length 3, as a plain literal would end
    // there. In the second, "Ò" becomes the single byte 0xD2, which followed by "S" is not valid
    // UTF-8.
    const struct {
        const char *what;
        QByteArray content;
    } cases[] = {
        {"binary bytes", QByteArray("[LANG]\nLangID=EN\n") + QByteArray("\0\1\2", 3)},
        {"a complete file in an 8-bit encoding", QString::fromUtf8(LanguageFile().bytes()).toLatin1()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        loadCompleteFileAndForgetIt();
        load(c.content);

        expectWrongFileBoxOnly();
        const QList<QByteArray> log = records();
        ASSERT_EQ(log.size(), 2);
        EXPECT_TRUE(log[0].contains("RvCustomizer.getValue()")) << log[0].constData();
        EXPECT_TRUE(log[1].endsWith(kLoadLangRecord + '\r')) << log[1].constData();
        EXPECT_EQ(keysDifferingFrom(catalan), QStringList());
    }
}

TEST_F(InicialitzadorsTest, NoFileGivesCatalanWithoutAWord)
{
    // A folder bearing a file's name: the path exists, yet must count as no file.
    QDir(m_folder.path()).mkpath(QStringLiteral("resource/folder.ini"));
    const struct {
        const char *what;
        std::optional<QString> file;
    } cases[] = {
        {"no customizer", std::nullopt},
        {"no file at the path", QStringLiteral("resource/absent.ini")},
        {"a folder at the path", QStringLiteral("resource/folder.ini")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        loadCompleteFileAndForgetIt();
        if (c.file) {
            RvCustomizer customizer;
            customizer.setPathFitxerIni(path(*c.file));
            Inicialitzadors::LoadLang(&customizer);
        } else {
            // A null customizer is an accepted argument and stands for having no language file.
            Inicialitzadors::LoadLang(nullptr);
        }
        EXPECT_EQ(keysDifferingFrom(catalan), QStringList());
        EXPECT_EQ(textosIdioma().Item(QStringLiteral("langid")), QStringLiteral("CA"));
        // Having no file is no error, unlike a faulty one: neither a box nor a log record may
        // appear.
        EXPECT_TRUE(m_dialogs->shown().isEmpty());
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("events.log"))));
    }
}

TEST_F(InicialitzadorsTest, CatalanLoaderReplacesEveryText)
{
    loadCompleteFileAndForgetIt();
    // The English texts show that rows are overwritten, this extra key that the store is emptied
    // first.
    textosIdioma().Add(QStringLiteral("frm_Old.Caption"), QStringLiteral("stray"));
    Inicialitzadors::LoadLangCAT();
    EXPECT_EQ(keysDifferingFrom(catalan), QStringList());
    EXPECT_FALSE(textosIdioma().contains(QStringLiteral("frm_Old.Caption")));
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
}

TEST_F(InicialitzadorsTest, WithShowErrorsTheMissingKeyIsLoggedInItsOwnBoxFirst)
{
    mostrarErrors() = true;
    const QString logPath = path(QStringLiteral("events.log"));
    // The log's own box as it reads once MB096 and MB097 have come from the file: both texts in
    // capitals, then the log's path, on separate lines.
    const QString ownLogBox = fileText(kCatalogue[rowOf("MB096")]) + QLatin1Char('\n')
        + fileText(kCatalogue[rowOf("MB097")]) + QLatin1Char('\n') + logPath;
    // The language of the first box depends on how far the reading got. If the missing key comes
    // before MB096 and MB097, the box cannot have the file's texts, and those of the complete file
    // loaded earlier must be gone too.
    const struct {
        const char *what;
        const char *key;
        bool boxInTheFilesLanguage;
    } cases[] = {
        {"a key read before the log box texts", "frm_About.Caption", false},
        {"a key read after them", "MB200", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        loadCompleteFileAndForgetIt();
        LanguageFile file;
        file.remove(rowOf(c.key));
        load(file.bytes());

        const auto boxes = m_dialogs->messages();
        // Two records but one log box: the customizer's record brings the first box, and
        // LoadLang's record is followed by the wrong-file warning alone.
        ASSERT_EQ(boxes.size(), 2);
        EXPECT_TRUE(boxes[0].text.endsWith(logPath)) << boxes[0].text.toStdString();
        EXPECT_EQ(boxes[0].text == ownLogBox, c.boxInTheFilesLanguage) << boxes[0].text.toStdString();
        expectWrongFileBox(boxes[1]);
        const QList<QByteArray> log = records();
        ASSERT_EQ(log.size(), 2);
        EXPECT_TRUE(log[0].contains(QByteArray("]:[") + c.key + "]")) << log[0].constData();
        EXPECT_TRUE(log[1].endsWith(kLoadLangRecord + '\r')) << log[1].constData();
        EXPECT_EQ(textosIdioma().Item(QStringLiteral("LANGID")), QStringLiteral("CA"));
    }
}

TEST_F(InicialitzadorsTest, ValueRules)
{
    const int row = rowOf("frm_CI_Date.Caption");
    // 600 characters, with the change from a to b exactly at the limit: a cut one place too late
    // would leave a b at the end, one too early would leave 510 characters.
    const QString longValue = QString(511, QLatin1Char('a')) + QString(89, QLatin1Char('b'));
    // The results fix the order of the steps: "_Dates_i_hores_" keeps its outer blanks because
    // trimming comes before underscores are replaced. An empty value counts as present, while the
    // marker "##-##" counts as a missing key.
    const struct {
        const char *what;
        QString written;
        std::optional<QString> stored; // nothing: the file is refused
    } cases[] = {
        {"blanks around the value are dropped", QStringLiteral(" \t Dates \t "), QStringLiteral("Dates")},
        {"every underscore reads as a blank", QStringLiteral("_Dates_i_hores_"), QStringLiteral(" Dates i hores ")},
        {"enclosing double quotes are dropped", QStringLiteral("\"Dates\""), QStringLiteral("Dates")},
        {"enclosing single quotes are dropped", QStringLiteral("'Dates'"), QStringLiteral("Dates")},
        {"quotes inside the text stay", QStringLiteral("Les \"dates\" del recurs"),
            QStringLiteral("Les \"dates\" del recurs")},
        {"an unmatched quote stays", QStringLiteral("\"Dates"), QStringLiteral("\"Dates")},
        {"underscores within quotes read as blanks", QStringLiteral("\"_Dates_\""), QStringLiteral(" Dates ")},
        {"an empty value is present", QString(), QString()},
        {"the marker with an underscore is a text", QStringLiteral("##_##"), QStringLiteral("## ##")},
        {"a long value is cut to 511 characters", longValue, QString(511, QLatin1Char('a'))},
        {"the marker is a missing value", QStringLiteral("##-##"), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_dialogs->clear();
        LanguageFile file;
        file.set(row, c.written);
        load(file.bytes());
        if (c.stored) {
            EXPECT_EQ(textosIdioma().Item(QStringLiteral("frm_CI_Date.Caption")), *c.stored);
            // LANGID tells the outcomes apart: "EN" means that the file was accepted, "CA" that
            // the built-in texts took its place.
            EXPECT_EQ(textosIdioma().Item(QStringLiteral("LANGID")), QStringLiteral("EN"));
            EXPECT_TRUE(m_dialogs->shown().isEmpty());
        } else {
            EXPECT_EQ(textosIdioma().Item(QStringLiteral("LANGID")), QStringLiteral("CA"));
            expectWrongFileBoxOnly();
        }
    }
}

} // namespace
