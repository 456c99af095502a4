#include "core/MessageTexts.h"
#include "exchange/PreparedPage.h"
#include "support/PeakMemory.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <climits>
#include <gtest/gtest.h>
#include <signal.h>

namespace kelmo::test {
namespace {

using Bound = PreparedPage::Bound;
using namespace std::chrono_literals;

// A stand-in for the preparing program: a shell script, executable unless told otherwise.
QString writeProgram(const QTemporaryDir &folder, const char *name, const QByteArray &script, bool executable = true)
{
    const QString path = folder.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + script + "\n") <= 0)
        return {};
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    file.setPermissions(permissions);
    return path;
}

// A view's form at a width of 400 pixels.
PageForm narrowView()
{
    PageForm form;
    form.width = 400;
    form.screen = QSize(400, 300);
    return form;
}

bool gone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // Ended, and not yet taken by whoever reaps it.
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

// Each way a preparation can end without a page is told by the bound it met, and each line names
// that bound: the program missing or not executable, its processor time, the clock's backstop (a
// program that waits without working), the deadline of handing back, what it hands back past its
// bound of bytes (read no further, the window's memory rising by little more than the bound), and a
// program that ends without a page or with a page too costly for the window. Before, the missing program was told as
// ended without the page, and a hand-back past its deadline as the preparation's deadline.
TEST(PagePreparerTest, EachWayAPreparationEndsIsToldByTheBoundItMet)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PageBounds bounds;
    bounds.deadline = 1s;
    // Well past the deadline as a busy machine stretches it (slowdownNow), on cores that give the
    // program a part of their time.
    bounds.clockBackstop = 10s;
    // Long enough for the bytes past their bound to arrive first on a busy machine under the
    // sanitizers, where the window reads them some times slower.
    bounds.handingBack = 4s;
    bounds.handedBackBytes = qint64(4) << 20;
    const struct Case {
        const char *shows;
        QString program;
        Bound bound;
    } cases[] = {
        {"a missing program", folder.filePath(QStringLiteral("nowhere")), Bound::Missing},
        {"a program that cannot be run", writeProgram(folder, "unrunnable", "exit 0", false), Bound::Missing},
        {"a program that spins", writeProgram(folder, "spins", "while :; do :; done"), Bound::Deadline},
        {"a program that waits", writeProgram(folder, "waits", "exec sleep 60"), Bound::Clock},
        {"a page that is never handed back whole", writeProgram(folder, "stalls", "printf x; exec sleep 60"),
            Bound::HandingBack},
        {"64 MB handed back", writeProgram(folder, "floods", "exec head -c 67108864 /dev/zero"), Bound::Size},
        {"a program that ends without a page", writeProgram(folder, "ends", "exit 4"), Bound::Failed},
        {"a page that would cost the window too much", writeProgram(folder, "costly", "exit 5"), Bound::Cost},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        std::optional<PreparedPage> prepared;
        PagePreparer preparer([&](PreparedPage page) { prepared = std::move(page); }, nullptr, bounds);
        preparer.setProgram(c.program);
        const PeakMemory memory;
        ASSERT_TRUE(memory.reset());
        preparer.prepareHtml(QStringLiteral("<p>x</p>"), narrowView());
        ASSERT_TRUE(QTest::qWaitFor([&] { return prepared.has_value(); }, 20000));
        EXPECT_EQ(int(prepared->bound), int(c.bound));
        EXPECT_FALSE(preparer.preparing());
        // The address sanitizer pads and keeps in quarantine what the reading allocates, and, for a
        // preparation that meets its deadline, what the measure of the machine's slowdown allocates
        // (three layouts of a page of pictures, each freed before the next in the plain build).
        const qint64 boundMb = !underAddressSanitizer() ? 16 : c.bound == Bound::Deadline ? 48 + 64 : 48;
        EXPECT_LT(memory.risenMb(), boundMb) << "MB more at the peak";
    }

    // Each line names its own bound, in each language.
    const struct Line {
        Bound bound;
        const char *key;
        QString names;
    } lines[] = {
        {Bound::Deadline, "pagina.terminiPassat", QStringLiteral("5")},
        {Bound::Clock, "pagina.rellotgePassat", QStringLiteral("30")},
        {Bound::HandingBack, "pagina.lliuramentPassat", QStringLiteral("10")},
        {Bound::Memory, "pagina.memoriaPassada", QStringLiteral("1024")},
        {Bound::Size, "pagina.massaGran", QStringLiteral("288")},
        {Bound::Missing, "pagina.senseProgramaDePagines", QStringLiteral("kelmo-page")},
        {Bound::Failed, "pagina.noPreparada", QStringLiteral("kelmo-page")},
        {Bound::Cost, "pagina.massaCostosa", QLocale().toString(1.5) + QStringLiteral(" s")},
    };
    QStringList told;
    for (const Line &line : lines) {
        SCOPED_TRACE(line.key);
        const QString text = boundLine(line.bound, kPageBounds.handedBackBytes);
        EXPECT_TRUE(text.contains(line.names)) << text.toStdString();
        EXPECT_FALSE(told.contains(text));
        told << text;
        QStringList languages;
        for (const char *language : {"CA", "ES", "EN"}) {
            const QString translated = messageText(line.key, QString::fromLatin1(language));
            EXPECT_NE(translated, QString::fromLatin1(line.key)) << language;
            EXPECT_FALSE(languages.contains(translated)) << language;
            languages << translated;
        }
    }
}

// Holds a preparation that never ends until it is killed, telling the preparing process's id; run by
// the case below as a program of its own.
TEST(PagePreparerTest, DISABLED_HoldsAPreparation)
{
    PagePreparer preparer([](PreparedPage) {});
    preparer.setProgram(qEnvironmentVariable("KELMO_TEST_PREPARING_PROGRAM"));
    preparer.prepareHtml(QStringLiteral("<p>x</p>"), narrowView());
    const auto *process = preparer.findChild<QProcess *>();
    ASSERT_NE(process, nullptr);
    std::printf("preparing %lld\n", qint64(process->processId()));
    std::fflush(stdout);
    QTest::qWait(600000);
}

// The preparing process ends with the program that started it, however that ended.
TEST(PagePreparerTest, APreparationEndsWithTheProgram)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KELMO_TEST_PREPARING_PROGRAM"), writeProgram(folder, "waits", "exec sleep 600"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=PagePreparerTest.DISABLED_HoldsAPreparation"),
            QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(program.waitForStarted());
    qint64 preparing = 0;
    while (preparing <= 0 && (program.canReadLine() || program.waitForReadyRead(30000))) {
        const QByteArray line = program.readLine().trimmed();
        if (line.startsWith("preparing "))
            preparing = line.mid(10).toLongLong();
    }
    ASSERT_GT(preparing, 0);
    EXPECT_FALSE(gone(preparing));
    program.kill();
    ASSERT_TRUE(program.waitForFinished(10000));
    const bool ended = QTest::qWaitFor([&] { return gone(preparing); }, 5000);
    if (!ended)
        ::kill(pid_t(preparing), SIGKILL);
    EXPECT_TRUE(ended) << "the preparation outlives the program";
}

// What is handed back is read as a page only when every part of it is what was sent: a picture named
// again by an index of one not sent before it, or pixels cut short, make no page. The pixels of a
// large page's picture are kept where they were handed back, never copied.
TEST(PagePreparerTest, AHandedBackPageIsReadOnlyWhenItHoldsWhatItNames)
{
    PreparedPage page;
    page.html = true;
    page.text = QStringLiteral("<p><img src=\"a.png\"/><img src=\"b.png\"/></p>");
    QImage picture(3000, 3000, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    // One file by two addresses: its picture is sent once, and named again by the index of the first.
    page.answers.insert({QTextDocument::ImageResource, QUrl(QStringLiteral("file:///p/a.png"))}, picture);
    page.answers.insert({QTextDocument::ImageResource, QUrl(QStringLiteral("file:///p/b.png"))}, picture);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writePreparedPage(buffer, page));
    const QByteArray sent = buffer.data();

    const std::optional<PreparedPage> read = readPreparedPage(sent);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->answers.size(), 2);
    for (const QVariant &answer : read->answers) {
        const QImage shown = answer.value<QImage>();
        EXPECT_EQ(shown, picture);
        const auto *pixels = reinterpret_cast<const char *>(shown.constBits());
        EXPECT_TRUE(pixels >= sent.constData() && pixels < sent.constData() + sent.size())
            << "the picture's pixels were copied";
    }

    // The index that names the picture again is what the page ends with.
    const auto namedAgainAs = [&sent](qint32 index) {
        QByteArray bytes = sent;
        for (int i = 0; i < 4; ++i)
            bytes[bytes.size() - 4 + i] = char(quint32(index) >> (24 - 8 * i));
        return bytes;
    };
    ASSERT_TRUE(readPreparedPage(namedAgainAs(0)).has_value());
    const struct Case {
        const char *shows;
        QByteArray bytes;
    } refused[] = {
        {"an index of the picture itself", namedAgainAs(1)},
        {"an index past what was sent", namedAgainAs(7)},
        {"a negative index", namedAgainAs(-1)},
        {"pixels cut short", sent.left(sent.size() - 4 - 4096)},
        {"nothing after the page's text", sent.left(sent.indexOf("file"))},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.shows);
        EXPECT_FALSE(readPreparedPage(c.bytes).has_value());
    }
}

// Sheets handed back whose header gives a resolution or a size that no printer or page has (the
// program lying, or its output damaged) are refused whole, and the print says which and prints
// nothing, as for a page that makes no sheet; sheets as the program lays them out pass. Before, such
// a header was taken as it came and replayed as hundreds of blank sheets, with no word.
TEST(PagePreparerTest, SheetsAreTakenOnlyAtAResolutionAndASizeAPrintCanHave)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QTextDocument document;
    document.setPlainText(QStringLiteral("Fitxa"));
    const PrintedPages laidOut = layOutForPrint(document, QSizeF(523, 770));
    ASSERT_EQ(laidOut.sheets.size(), 1);
    const int resolution = laidOut.resolution;
    const qreal width = laidOut.sheet.width();
    const qreal height = laidOut.sheet.height();
    using Unfit = PrintedPages::Unfit;
    const struct Case {
        const char *shows;
        qint32 resolution;
        QSizeF sheet;
        Unfit unfit;
    } cases[] = {
        {"the sheets as laid out", resolution, laidOut.sheet, Unfit::None},
        {"a resolution of 0", 0, laidOut.sheet, Unfit::Resolution},
        {"a resolution of -5", -5, laidOut.sheet, Unfit::Resolution},
        {"a resolution of 2^31-1", INT_MAX, laidOut.sheet, Unfit::Resolution},
        {"a sheet of size 0", resolution, QSizeF(0, 0), Unfit::Size},
        {"a sheet NaN wide", resolution, QSizeF(qQNaN(), height), Unfit::Size},
        {"a sheet 1e300 high", resolution, QSizeF(width, 1e300), Unfit::Size},
        {"a sheet of negative width", resolution, QSizeF(-width, height), Unfit::Size},
    };
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        PrintedPages lying = laidOut;
        lying.resolution = c.resolution;
        lying.sheet = c.sheet;
        QFile sheets(folder.filePath(QStringLiteral("sheets%1").arg(index)));
        ASSERT_TRUE(sheets.open(QIODevice::WriteOnly));
        ASSERT_TRUE(writePrintedPages(sheets, lying));
        sheets.close();
        const QByteArray name = "hands" + QByteArray::number(index++);
        std::optional<PrintedPages> printed;
        PagePreparer preparer([](PreparedPage) {});
        preparer.setProgram(writeProgram(folder, name.constData(), "exec cat '" + sheets.fileName().toUtf8() + "'"));
        preparer.preparePrint(
            PreparedPage {}, QSizeF(523, 770), QUrl(), [&](PrintedPages pages) { printed = std::move(pages); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return printed.has_value(); }, 20000));
        EXPECT_EQ(int(printed->bound), int(Bound::None));
        EXPECT_EQ(int(printed->unfit), int(c.unfit));
        const QString line = printedLine(*printed);
        if (c.unfit == Unfit::None) {
            EXPECT_EQ(printed->sheets, laidOut.sheets);
            EXPECT_TRUE(line.isEmpty()) << line.toStdString();
            continue;
        }
        EXPECT_TRUE(printed->sheets.isEmpty());
        EXPECT_NE(line, messageText("impressio.capFull"));
        if (c.unfit == Unfit::Resolution)
            EXPECT_EQ(line, messageText("impressio.resolucioImpossible").arg(c.resolution).arg(30).arg(9600));
        else {
            const QString told = messageText("impressio.midaImpossible");
            EXPECT_TRUE(line.startsWith(told.left(told.indexOf(QLatin1String("%1"))))) << line.toStdString();
            EXPECT_TRUE(line.contains(QLatin1String("200"))) << line.toStdString();
        }
    }

    // Each cause is told in each language.
    for (const char *key : {"impressio.resolucioImpossible", "impressio.midaImpossible"}) {
        SCOPED_TRACE(key);
        QStringList languages;
        for (const char *language : {"CA", "ES", "EN"}) {
            const QString translated = messageText(key, QString::fromLatin1(language));
            EXPECT_NE(translated, QString::fromLatin1(key)) << language;
            EXPECT_FALSE(languages.contains(translated)) << language;
            languages << translated;
        }
    }
}

} // namespace
} // namespace kelmo::test
