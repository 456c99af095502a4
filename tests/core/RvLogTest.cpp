/*
 * Checks the error log: append writes one quoted line to events.log for each call and, when its
 * last argument is true, also shows a warning box. The tests read the file back as raw lines and
 * look at the boxes recorded by the fixture's dialogs. The record must not depend on the box, and
 * a log that cannot be written must not disturb the caller.
 */
#include "core/RvLog.h"

#include "core/LanguageTexts.h"
#include "support/TestSupport.h"

#include <QRegularExpression>

using namespace kelmo;

namespace {

class RvLogTest : public test::ProgramFolderTest {
protected:
    QList<QByteArray> records() const
    {
        QList<QByteArray> lines = readFile(QStringLiteral("events.log")).split('\n');
        // The newline that closes the last record leaves an empty piece after the split, which
        // would count as one more record. The carriage return stays on each line, so the
        // expectations below end in \r.
        if (!lines.isEmpty() && lines.back().isEmpty())
            lines.removeLast();
        return lines;
    }
};

TEST_F(RvLogTest, FirstCallCreatesTheLogWithOneRecordInTheRecordFormat)
{
    // The arguments come in another order than the record: the place is passed first but written
    // fourth, after the time stamp, the source and the number.
    logErrors().append(QStringLiteral("RvCustomizer.getClau()"), QStringLiteral("Kelmo"), QStringLiteral("13"),
        QStringLiteral("Type mismatch"), false);
    const QList<QByteArray> lines = records();
    ASSERT_EQ(lines.size(), 1);
    const QRegularExpression format(
        QStringLiteral("^\"\\[[^\\]-]+-[^\\]]+\\] - Kelmo - 13 - RvCustomizer\\.getClau\\(\\) - Type mismatch\"\r$"));
    EXPECT_TRUE(format.match(QString::fromUtf8(lines[0])).hasMatch()) << lines[0].constData();
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
}

TEST_F(RvLogTest, EmptyPiecesKeepEverySeparator)
{
    logErrors().append(QStringLiteral("f()"), QString(), QString(), QString(), false);
    ASSERT_EQ(records().size(), 1);
    EXPECT_TRUE(records()[0].endsWith("] -  -  - f() - \"\r")) << records()[0].constData();
}

TEST_F(RvLogTest, LineBreaksAndQuotesKeepOneRecordOnOneLine)
{
    // Breaks become the visible characters \r and \n, and each quote is doubled. The text ends in
    // one quote, so the line ends in three: two for that one and one that closes the record.
    logErrors().append(QStringLiteral("f()"), QStringLiteral("src"), QStringLiteral("5"),
        QStringLiteral("first line\r\nsecond \"quoted\" line\n\"[forged] - x\""), false);
    logErrors().append(
        QStringLiteral("g()"), QStringLiteral("src"), QStringLiteral("6"), QStringLiteral("next"), false);
    const QList<QByteArray> lines = records();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith("f() - first line\\r\\nsecond \"\"quoted\"\" line\\n\"\"[forged] - x\"\"\"\r"))
        << lines[0].constData();
}

TEST_F(RvLogTest, RecordIsWrittenEvenWhenTheBoxTextsAreNotLoaded)
{
    logErrors().append(
        QStringLiteral("f()"), QStringLiteral("src"), QStringLiteral("1"), QStringLiteral("early"), true);
    EXPECT_EQ(records().size(), 1);
    ASSERT_EQ(m_dialogs->messages().size(), 1);
    EXPECT_TRUE(m_dialogs->messages()[0].text.endsWith(path(QStringLiteral("events.log"))));
}

TEST_F(RvLogTest, BoxShowsBothTextsAndTheLogPath)
{
    // The two texts take a line each, with the path below them.
    textosIdioma().Add(QStringLiteral("MB096"), QStringLiteral("S'ha produït un error."));
    textosIdioma().Add(QStringLiteral("MB097"), QStringLiteral("Envia l'arxiu de log."));
    logErrors().append(QStringLiteral("f()"), QStringLiteral("src"), QStringLiteral("1"), QStringLiteral("d"), true);
    ASSERT_EQ(m_dialogs->messages().size(), 1);
    const auto box = m_dialogs->messages().value(0);
    EXPECT_EQ(box.text,
        QStringLiteral("S'ha produït un error.\nEnvia l'arxiu de log.\n") + path(QStringLiteral("events.log")));
    EXPECT_EQ(box.title, QStringLiteral("Kelmo"));
    EXPECT_EQ(box.icon, platform::MessageIcon::Warning);
    EXPECT_EQ(records().size(), 1);
}

TEST_F(RvLogTest, UnwritableLogIsSilent)
{
    // The folder does not exist. An exception from append would fail the test, and the folder must
    // not be created either.
    RvLog log(path(QStringLiteral("missing-folder/events.log")));
    log.append(QStringLiteral("f()"), QString(), QString(), QString(), false);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing-folder/events.log"))));
}

} // namespace
