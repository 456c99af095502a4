/*
 * Runs the metadata export dialog against stored metasets and checks the files it writes, the
 * messages it shows, its widgets and the settings it leaves behind. A test stores metasets or
 * series through the fixture, opens a WatchedExport on their identifiers, adjusts its fields and
 * starts the export by a call or a click. The message boxes are scripted, so an answer is queued
 * in m_dialogs before the step that asks for it. During a run the dialog's setValue and
 * processEvents pass through WatchedExport, which records progress and lets a test act midway.
 * Tests that read the messages of several runs clear them in between.
 */
#include "exchange/frm_ExportacioXML.h"

#include "ExchangeFixture.h"
#include "core/Folders.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/RvLog.h"
#include "exchange/frm_XMLViewer.h"
#include "platform/ProgramFolder.h"
#include "support/InterfaceLanguage.h"
#include "texts/ProgramTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <sys/stat.h>

namespace kelmo::test {
namespace {

using platform::MessageAnswer;
using Kind = platform::ScriptedDialogs::Kind;

// The dialog with a hook into the moments it lets events run, where a user could click; it notes
// what the status line and the percentage showed at each of them.
class WatchedExport : public frm_ExportacioXML {
public:
    // Called at the points where the dialog lets events run, so a test can click or close in mid
    // run; when it is empty the run goes on undisturbed.
    std::function<void(WatchedExport &)> onEvents;
    // Grows in step with percents, by one entry in both per processEvents call, repeats included;
    // tests that want the distinct texts drop the duplicates themselves.
    QStringList statuses;
    QStringList percents;
    int sheet = 0; // the sheet the writer is about to write

    void setValue(int value, const QString &label) override
    {
        // Recorded before the base call, so that a hook reached from within that call already sees
        // the new number.
        sheet = value;
        frm_ExportacioXML::setValue(value, label);
    }

    void processEvents() override
    {
        // The texts are noted before the hook runs, because a hook may read statuses.last() to
        // learn which metaset the run has reached.
        statuses << child<QLabel>("lblStatus")->text();
        percents << child<QLabel>("lblPercent")->text();
        if (onEvents)
            onEvents(*this);
        frm_ExportacioXML::processEvents();
    }

    // Finds a widget by its object name and type. The result is null when nothing matches, and
    // callers use it unchecked, so renaming a widget in the dialog means renaming it here too.
    template<class Widget> Widget *child(const char *name) const
    {
        return findChild<Widget *>(QString::fromLatin1(name));
    }
    int barValue() const { return child<QProgressBar>("progBarExport")->value(); }
};

class ExportDialogTest : public ExchangeTest {
protected:
    // The dialog is initialised before it is shown, and it has to be shown because isVisible() is
    // false for a child of a hidden window. The caller owns the result: in
    // open(...)->bExport_Click() the dialog lives until the end of that statement.
    std::unique_ptr<WatchedExport> open(const QList<qint64> &fileIdentifiers)
    {
        auto dialog = std::make_unique<WatchedExport>();
        dialog->Form_Inicialitza(fileIdentifiers);
        dialog->show();
        return dialog;
    }

    // The text of the report box: its heading, then one line per metaset.
    static QString report(const QStringList &lines)
    {
        return QStringLiteral("Problemes exportant les metadades\n\n") + lines.join(QLatin1Char('\n'));
    }
};

// The first half opens a fresh dialog for each list and checks its resting state; the second half
// switches one dialog to the sheet list and back, to see that both the height and the position
// return.
TEST_F(ExportDialogTest, SeriesOptionsServeASingleSeriesAndTheSheetListGrowsTheWindowUpwards)
{
    const qint64 dataset = storeMetaset();
    const qint64 series = storeSeries(3);
    const struct Case {
        const char *shows;
        QList<qint64> fileIdentifiers;
        bool options;
    } cases[] = {
        {"one metaset that is not a series", {dataset}, false},
        {"one series", {series}, true},
        {"several metasets, a series among them", {series, dataset}, false},
        {"no metaset", {}, false},
    };
    // The series frames are enabled by the list as a whole: a series together with another metaset
    // leaves them disabled, just as an empty list does.
    for (const Case &c : cases) {
        auto dialog = open(c.fileIdentifiers);
        for (const char *name : {"FrameExportacioSeries", "FrameEscullFulls", "Option1", "Option2"})
            EXPECT_EQ(dialog->child<QWidget>(name)->isEnabled(), c.options) << c.shows << " " << name;
        // The whole-series option is the preset choice even where the options are disabled.
        EXPECT_TRUE(dialog->child<QRadioButton>("Option1")->isChecked()) << c.shows;
        EXPECT_EQ(dialog->height(), dialog->compactHeight()) << c.shows;
        EXPECT_FALSE(dialog->child<QWidget>("FrameEscullFulls")->isVisible()) << c.shows;
    }

    auto dialog = open({series});
    // Taken before the switch, since the window's top moves when the list appears.
    const int top = dialog->y();
    dialog->child<QRadioButton>("Option2")->click();
    // Integer division gives 3160 / 15 = 210 more pixels of height, and below 1500 / 15 = 100
    // pixels upwards, so the other 110 are gained at the bottom edge.
    EXPECT_EQ(dialog->height(), dialog->compactHeight() + (7260 - 4100) / 15);
    EXPECT_EQ(dialog->y(), top - 1500 / 15);
    EXPECT_TRUE(dialog->child<QWidget>("FrameEscullFulls")->isVisible());
    const auto *sheets = dialog->child<QTreeWidget>("listViewFulls");
    // An assertion that ends the test, because the loop below dereferences three items.
    ASSERT_EQ(sheets->topLevelItemCount(), 3);
    const QList<qint64> ids = sheetIds(series);
    for (int i = 0; i < 3; ++i) {
        // Column 0 holds the identifier and the tick box, column 1 the title; the rows follow the
        // order of sheetIds and start unticked.
        EXPECT_EQ(sheets->topLevelItem(i)->text(0), QString::number(ids[i]));
        EXPECT_EQ(sheets->topLevelItem(i)->text(1), QStringLiteral("Full %1").arg(i + 1));
        EXPECT_EQ(sheets->topLevelItem(i)->checkState(0), Qt::Unchecked);
    }
    dialog->child<QRadioButton>("Option1")->click();
    EXPECT_EQ(dialog->height(), dialog->compactHeight());
    EXPECT_EQ(dialog->y(), top);
}

// The dialog shows what the settings hold without testing that it exists. Folders are shown with a
// closing slash, so a stored "gone" appears as "gone/", while the stylesheet path is shown as
// stored.
TEST_F(ExportDialogTest, FoldersComeFromTheSettingsAndAMissingChosenOneIsKept)
{
    configuracio().setClau(QStringLiteral("XML"), QStringLiteral("ZIPPATH"), path(QStringLiteral("gone")));
    configuracio().setClau(QStringLiteral("XML"), QStringLiteral("XSLPATH"), QStringLiteral("/nowhere/x.xsl"));
    auto dialog = open({storeMetaset()});
    EXPECT_EQ(dialog->child<QLineEdit>("txt_XML_Directory")->text(), m_xmlFolder + QLatin1Char('/'));
    EXPECT_EQ(dialog->child<QLineEdit>("txt_ZIP_Directory")->text(), path(QStringLiteral("gone/")));
    EXPECT_EQ(dialog->child<QLineEdit>("txt_XSL_Template")->text(), QStringLiteral("/nowhere/x.xsl"));
}

// A new installation: nothing stored, no folders made yet. Nothing lands among the program's files.
TEST_F(ExportDialogTest, WithNoFoldersConfiguredExportsGoToXmlAndZipOfTheProgramFolder)
{
    const qint64 fid = storeMetaset();
    QDir(path(QStringLiteral("xml"))).removeRecursively();
    // Empty values make the dialog fall back on its default folders.
    for (const char *key : {"XMLPATH", "ZIPPATH"})
        configuracio().setClau(QStringLiteral("XML"), QString::fromLatin1(key), QString());
    auto dialog = open({fid});
    // The expected texts end in a slash because the dialog shows and stores folders in that form.
    const QString documents = platform::programPath(QStringLiteral("xml")) + QLatin1Char('/');
    const QString packages = platform::programPath(QStringLiteral("Zip")) + QLatin1Char('/');
    EXPECT_EQ(dialog->child<QLineEdit>("txt_XML_Directory")->text(), documents);
    EXPECT_EQ(dialog->child<QLineEdit>("txt_ZIP_Directory")->text(), packages);
    // The folders are made by what writes into them, not by a dialog that names them.
    frm_XMLViewer viewer;
    // The viewer is given the same unset folder, to show that opening it does not create the
    // folder either.
    viewer.Form_Inicialitza(exportFolder(QStringLiteral("XMLPATH")));
    EXPECT_FALSE(QFileInfo::exists(documents));
    EXPECT_FALSE(QFileInfo::exists(packages));
    // Both default folders are missing at this point and the run makes them without asking, unlike
    // a missing folder that the user chose.
    dialog->bExport_Click();
    EXPECT_EQ(xmlFilesIn(documents).size(), 2);
    EXPECT_TRUE(QFile::exists(packages + QString::number(fid) + QStringLiteral(".zip")));
    // The listing covers the program folder itself, so a document or package written one level too
    // high would show up here.
    EXPECT_TRUE(xmlFilesIn(platform::programFolder()).isEmpty());
    EXPECT_TRUE(QDir(platform::programFolder()).entryList({QStringLiteral("*.zip")}, QDir::Files).isEmpty());
    // A complete export stores the folders it used, so the defaults become explicit settings.
    EXPECT_EQ(setting("XMLPATH"), documents);
    EXPECT_EQ(setting("ZIPPATH"), packages);
    EXPECT_EQ(messages().size(), 1) << "no question, only the end of the export";
}

// Runs three metasets and reduces the recorded texts to their distinct values, then repeats the
// run with replaced texts to see that the status line is put together from them.
TEST_F(ExportDialogTest, StatusLineCountsTheMetasetsAndThePercentagesRoundHalfToEven)
{
    const QList<qint64> fids {storeMetaset(), storeMetaset(), storeMetaset()};
    auto dialog = open(fids);
    dialog->bExport_Click();

    QStringList counted;
    // The same text is recorded at several event points, and other texts may be recorded as well,
    // so the list keeps the counting lines once, in the order they first appeared.
    for (const QString &status : dialog->statuses) {
        if (status.startsWith(QLatin1String("Exportant")) && !counted.contains(status))
            counted << status;
    }
    EXPECT_EQ(counted,
        (QStringList {"Exportant a XML la metadada 1 de 3...", "Exportant a XML la metadada 2 de 3...",
            "Exportant a XML la metadada 3 de 3..."}));
    QStringList percents;
    for (const QString &percent : dialog->percents) {
        if (!percents.contains(percent))
            percents << percent;
    }
    // With three metasets the steps are 33.3 and 66.7 percent, shown as 33 and 67.
    EXPECT_EQ(percents, (QStringList {"0 %", "33 %", "67 %", "100 %"}));
    EXPECT_EQ(dialog->child<QLabel>("lblPercent")->text(), QStringLiteral("100 %"));
    EXPECT_EQ(dialog->child<QLabel>("lblStatus")->text(), messageText("exportacio.totExportat").arg(3));
    EXPECT_EQ(messages(), QStringList {QStringLiteral("3 Metadades exportades correctament")});
    // A metaset yields two documents, one per language, so three of them make six.
    EXPECT_EQ(xmlFiles().size(), 6);
    EXPECT_EQ(setting("XMLPATH"), m_xmlFolder + QLatin1Char('/'));

    // The word that joins the count is a text of its own, so that another language reads right.
    textosIdioma().clear();
    textosIdioma().Add(QStringLiteral("frm_ExportacioXML.exportant"), QStringLiteral("Exporting metadata record"));
    textosIdioma().Add(QStringLiteral("frm_ExportacioXML.de"), QStringLiteral("of"));
    // Clearing the table removed all texts, so the rest is filled in again from the catalogue and
    // then from the program texts. Keys already present are skipped; without that test the two
    // English texts above would be in danger of being replaced or doubled.
    for (int i = 0; i < texts::kCatalogueSize; ++i) {
        const QString key = QString::fromLatin1(texts::kCatalogue[i].key);
        if (!textosIdioma().contains(key))
            textosIdioma().Add(key, QString::fromUtf8(texts::kCatalogue[i].catalan));
    }
    for (const texts::ProgramText &row : texts::programTexts()) {
        const QString key = QString::fromLatin1(row.key);
        if (!textosIdioma().contains(key))
            textosIdioma().Add(key, QString::fromUtf8(row.catalan));
    }
    // A new dialog is opened after the texts were changed, so that whatever it reads while it is
    // set up comes from the new table.
    auto english = open({fids[0], fids[1]});
    english->bExport_Click();
    EXPECT_TRUE(english->statuses.contains(QStringLiteral("Exporting metadata record 2 of 2...")));
}

// The bar's maximum depends on what is exported: 1 for a single plain metaset, the number of
// sheets for a single series.
TEST_F(ExportDialogTest, OneMetasetIsToldInTheSingularAndASeriesDrivesTheBarBySheets)
{
    const qint64 dataset = storeMetaset();
    auto one = open({dataset});
    one->bExport_Click();
    EXPECT_EQ(messages(), QStringList {QStringLiteral("Metadada exportada correctament")});
    EXPECT_EQ(one->child<QProgressBar>("progBarExport")->maximum(), 1);

    // Drops the first run's message, so that the last check sees the series' message alone.
    m_dialogs->clear();
    const qint64 series = storeSeries(4);
    auto watched = open({series});
    watched->bExport_Click();
    EXPECT_EQ(watched->child<QProgressBar>("progBarExport")->maximum(), 4);
    // Three of four sheets give 75 percent, a value that can appear only if the bar counts sheets.
    EXPECT_TRUE(watched->percents.contains(QStringLiteral("75 %")));
    EXPECT_EQ(watched->barValue(), 4);
    // Four sheets still count as one metaset, hence the singular.
    EXPECT_EQ(messages(), QStringList {QStringLiteral("Metadada exportada correctament")});
}

// Each case mixes or isolates metasets that cannot be exported. The report names the failing ones
// only, the status line counts both groups, and the dialog goes back to its resting state.
TEST_F(ExportDialogTest, EveryMetasetNotExportedWholeHasItsReportLineAndNothingIsStored)
{
    // Adding 100 to this identifier gives one that no metaset of the test has, which stands for a
    // metaset deleted after the list was made.
    const qint64 good = storeMetaset();
    const qint64 seriesWithout = storeSeries(0);
    const struct Case {
        const char *shows;
        QList<qint64> fileIdentifiers;
        QString zipFolder;
        QStringList lines;
        int exported; // as the status line counts them
    } cases[] = {
        {"a metaset another program deleted", {good, good + 100}, m_zipFolder + QLatin1Char('/'),
            {QStringLiteral("FID = %1 -[%2]").arg(good + 100).arg(messageText("exportacio.jaNoHiEs"))}, 1},
        {"the only metaset, which another program deleted", {good + 100}, m_zipFolder + QLatin1Char('/'),
            {QStringLiteral("FID = %1 -[%2]").arg(good + 100).arg(messageText("exportacio.jaNoHiEs"))}, 0},
        {"a series without sheets", {seriesWithout, good}, m_zipFolder + QLatin1Char('/'),
            {QStringLiteral("FID = %1 -[Sèrie sense fulls!]").arg(seriesWithout)}, 1},
    };
    // The setting as it stood before the run: a folder of the test's own, never one beside the
    // process's working folder.
    const QString before = path(QStringLiteral("before"));
    for (const Case &c : cases) {
        // Set again for each case, before the dialog opens. A run that stored its folder would
        // leave it with a closing slash, so finding this exact text afterwards shows that the
        // setting was not written.
        configuracio().setClau(QStringLiteral("XML"), QStringLiteral("XMLPATH"), before);
        m_dialogs->clear();
        auto dialog = open(c.fileIdentifiers);
        dialog->child<QLineEdit>("txt_ZIP_Directory")->setText(c.zipFolder);
        dialog->bExport_Click();
        EXPECT_EQ(messages().last(), report(c.lines)) << c.shows;
        const QLabel *status = dialog->child<QLabel>("lblStatus");
        // The second number is the remainder: two metasets with one exported give 1 and 1, and the
        // single deleted one gives 0 and 1.
        EXPECT_EQ(status->text(),
            messageText("exportacio.noTotExportat").arg(c.exported).arg(c.fileIdentifiers.size() - c.exported))
            << c.shows;
        EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(192, 0, 0)) << c.shows;
        EXPECT_EQ(m_dialogs->shown().last().icon, platform::MessageIcon::Warning) << c.shows;
        EXPECT_EQ(setting("XMLPATH"), before) << c.shows;
        // After an incomplete run the bar and the percentage are emptied instead of staying where
        // the run stopped, and the export button takes the place of the cancel button again.
        EXPECT_EQ(dialog->barValue(), 0) << c.shows;
        EXPECT_TRUE(dialog->child<QLabel>("lblPercent")->text().isEmpty()) << c.shows;
        EXPECT_TRUE(dialog->child<QPushButton>("bExport")->isVisible()) << c.shows;
        EXPECT_FALSE(dialog->child<QPushButton>("bCancel")->isVisible()) << c.shows;
    }
    // The metaset that could be exported was, each time.
    EXPECT_TRUE(QFile::exists(zipOf(good)));
}

// Cancels from inside a run when the third of six sheets is announced, then uses the same dialog
// for a second run, where a flag left over from the first would show.
TEST_F(ExportDialogTest, ACancelStopsTheSeriesBeforeItsNextSheetAndNoFurtherMetasetStarts)
{
    const qint64 series = storeSeries(6);
    const qint64 dataset = storeMetaset();
    auto dialog = open({series, dataset});
    bool closedDuringRun = false;
    dialog->onEvents = [&](WatchedExport &d) {
        // The flag test makes the hook act once: after the click the run may let events run again
        // while the number is still 3, and another click would ask again.
        if (d.sheet == 3 && !d.CancelButtonClicked) {
            // The window stays while the run goes on, whatever the user tries.
            d.close();
            // Noted in a variable and checked after the run, since the window's state matters at
            // this very moment.
            closedDuringRun = !d.isVisible();
            EXPECT_FALSE(d.child<QPushButton>("bSortir")->isEnabled());
            // Queued before the click, because the click asks its question at once and needs the
            // answer there.
            m_dialogs->enqueue(MessageAnswer::Yes);
            d.child<QPushButton>("bCancel")->click();
        }
    };
    dialog->bExport_Click();

    EXPECT_FALSE(closedDuringRun);
    EXPECT_TRUE(dialog->CancelButtonClicked);
    // The first language's first two sheets were written before the cancel and stay.
    const QList<qint64> sheets = sheetIds(series);
    QStringList written = xmlFiles();
    written.sort();
    // The documents are written language by language, so a cancel at sheet 3 leaves sheets 1 and 2
    // in "ca" and nothing in "es".
    EXPECT_EQ(written,
        (QStringList {documentName(series, sheetPart(sheets[0]), QStringLiteral("ca")),
            documentName(series, sheetPart(sheets[1]), QStringLiteral("ca"))}));
    // A document that stayed must be complete: one cut off by the cancel would not parse and would
    // have no root.
    for (const QString &name : xmlFiles())
        EXPECT_FALSE(readDocument(name).root().isNull()) << name.toStdString();
    // The cancelled series gets no package even though some of its documents exist, and the
    // metaset after it is not begun.
    EXPECT_FALSE(QFile::exists(zipOf(series)));
    EXPECT_FALSE(QFile::exists(zipOf(dataset)));
    EXPECT_EQ(messages(),
        (QStringList {QStringLiteral("Cancel·lar exportació?"),
            report({QStringLiteral("FID = %1 -[Exportació cancel·lada: es conserven els documents ja escrits, sense "
                                   "paquet ZIP]")
                        .arg(series),
                QStringLiteral("FID = %1 -[No exportada: exportació cancel·lada]").arg(dataset)})}));
    EXPECT_TRUE(setting("XSLPATH").isEmpty());
    // The cancel leaves the run early, and no database transaction may stay open behind it.
    EXPECT_EQ(m_globals->conn->transactionDepth(), 0);

    // A cancel answered No goes on; the next run starts without the flag.
    m_dialogs->clear();
    // There is no flag test here because No leaves the flag unset. If events run more than once at
    // sheet 2, each pass queues the answer to its own question.
    dialog->onEvents = [&](WatchedExport &d) {
        if (d.sheet == 2) {
            m_dialogs->enqueue(MessageAnswer::No);
            d.child<QPushButton>("bCancel")->click();
        }
    };
    dialog->bExport_Click();
    EXPECT_FALSE(dialog->CancelButtonClicked);
    EXPECT_TRUE(QFile::exists(zipOf(series)));
    EXPECT_EQ(messages().last(), QStringLiteral("2 Metadades exportades correctament"));
}

// Documents are first written under hidden names ending in .part and get their real names at the
// end of the run. The test looks into the folder midway, and in its second round removes the
// waiting files.
TEST_F(ExportDialogTest, ARunPutsItsFilesInPlaceAtItsEndAndReportsThoseThatCouldNotBe)
{
    const qint64 first = storeMetaset();
    const qint64 second = storeMetaset();
    const auto hidden = [this] {
        // The Hidden filter is needed because these names begin with a dot and would otherwise be
        // left out of the listing.
        return QDir(m_xmlFolder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden);
    };
    // The order matters: the first round leaves four finished documents in the folder, which the
    // second round then finds and must not lose.
    for (const bool lose : {false, true}) {
        m_dialogs->clear();
        auto dialog = open({first, second});
        QStringList inPlace;
        QStringList waiting;
        dialog->onEvents = [&](WatchedExport &d) {
            // Acts at the first event of the second metaset, when the first one's documents are
            // written and still waiting. A filled list marks the look as done, so later events do
            // not overwrite it.
            if (!d.statuses.last().contains(QLatin1String("2 de 2")) || !waiting.isEmpty())
                return;
            inPlace = xmlFiles();
            waiting = hidden();
            // The first metaset's documents vanish before the run puts them in place.
            for (const QString &name : std::as_const(waiting)) {
                if (lose)
                    QFile::remove(QDir(m_xmlFolder).filePath(name));
            }
        };
        dialog->bExport_Click();
        // Midway only the first run's files were in place, then the run's own were, or not.
        EXPECT_EQ(waiting.size(), 2) << lose;
        EXPECT_EQ(inPlace.size(), lose ? 4 : 0) << lose;
        // Four in both rounds: the run's own documents after the first, and the earlier run's
        // after the second, as the failed run replaced none of them.
        EXPECT_EQ(xmlFiles().size(), 4) << lose;
        EXPECT_TRUE(hidden().isEmpty()) << lose;
        // Both metasets are reported although only the first one's files were removed, because the
        // documents are put in place for the run as a whole.
        const QString failed = QStringLiteral("FID = %1 -[Error desconegut generant XML]");
        EXPECT_EQ(messages().last(),
            lose ? report({failed.arg(first), failed.arg(second)})
                 : QStringLiteral("2 Metadades exportades correctament"))
            << lose;
    }
}

// A target that names the open database or one of its working files, by a link at a document's
// or the package's name, is refused, and the report says which file and why, in the interface
// language; the database is untouched.
TEST_F(ExportDialogTest, ARefusedTargetIsReportedWithTheFileAndItsCause)
{
    const qint64 good = storeMetaset();
    const QString database = m_globals->conn->path();
    // A normal export first, so that the names to be replaced by links are the ones the next run
    // will write to.
    open({good})->bExport_Click();
    const QStringList documents = xmlFiles();
    ASSERT_FALSE(documents.isEmpty());
    const struct {
        const char *target;
        QString path;
        QString held;
        const char *says;
    } cases[] = {
        {"a document", QDir(m_xmlFolder).filePath(documents.constFirst()), database, "bdd.esLaBaseOberta"},
        {"the package", zipOf(good), database + QStringLiteral("-journal"), "bdd.esArxiuDeLaBaseOberta"},
    };
    // The report tells the refusal: with error boxes on, no log's box says it again.
    mostrarErrors() = true;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        // The finished file has to go before the link can take its name. On this platform
        // QFile::link makes a symbolic link, which may also point to a working file that does not
        // exist at the moment.
        ASSERT_TRUE(QFile::remove(c.path));
        ASSERT_TRUE(QFile::link(c.held, c.path));
        m_dialogs->clear();
        open({good})->bExport_Click();
        // Comparing the whole list shows that the report is the single box, and that it names the
        // path as the run knew it, not the file the link leads to.
        EXPECT_EQ(messages(),
            QStringList {report({QStringLiteral("FID = %1 -[%2]").arg(good).arg(messageText(c.says).arg(c.path))})});
        // The link is still there, so the run neither wrote through it nor put a file in its
        // place.
        EXPECT_TRUE(QFileInfo(c.path).isSymLink());
        ASSERT_TRUE(QFile::remove(c.path));
        open({good})->bExport_Click(); // the file is made again for the next case
    }
    EXPECT_EQ(m_globals->conn->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// A missing folder, of the documents or of the packages, is offered to be made before the run, and
// a missing stylesheet asked about: No ends the run before any document is written.
TEST_F(ExportDialogTest, AMissingFolderOrStylesheetIsAnsweredBothWays)
{
    // The cases run in order: for one folder the No case must come before the Yes case, because
    // after Yes the folder exists and no question would be asked.
    const qint64 fid = storeMetaset();
    const QString missingFolder = path(QStringLiteral("new")) + QLatin1Char('/');
    const QString missingZip = path(QStringLiteral("paquets")) + QLatin1Char('/');
    const QString missingSheet = path(QStringLiteral("none.xsl"));
    const QString zipFolder = m_zipFolder + QLatin1Char('/');
    const struct Case {
        const char *shows;
        QString xmlFolder;
        QString zipFolder;
        QString stylesheet;
        MessageAnswer answer;
        bool exported;
    } cases[] = {
        {"a missing folder the user will not have made", missingFolder, zipFolder, QString(), MessageAnswer::No,
            false},
        {"a missing folder made on Yes", missingFolder, zipFolder, QString(), MessageAnswer::Yes, true},
        {"a missing ZIP folder the user will not have made", m_xmlFolder, missingZip, QString(), MessageAnswer::No,
            false},
        {"a missing ZIP folder made on Yes", m_xmlFolder, missingZip, QString(), MessageAnswer::Yes, true},
        {"a missing stylesheet, No ends the run", m_xmlFolder, zipFolder, missingSheet, MessageAnswer::No, false},
        {"a missing stylesheet, Yes goes on without it", m_xmlFolder, zipFolder, missingSheet, MessageAnswer::Yes,
            true},
    };
    for (const Case &c : cases) {
        const QString package = QDir(c.zipFolder).filePath(QStringLiteral("%1.zip").arg(fid));
        // What an earlier case wrote is removed first, so that the checks on the package and the
        // documents speak of this case's run.
        QFile::remove(package);
        for (const QString &document : xmlFiles())
            QFile::remove(QDir(m_xmlFolder).filePath(document));
        // A marker for the setting. A finished run overwrites it with the empty stylesheet field,
        // a run ended by No leaves it alone. The field itself is set again after the dialog opens,
        // so the marker is not used as a path.
        configuracio().setClau(QStringLiteral("XML"), QStringLiteral("XSLPATH"), QStringLiteral("before"));
        m_dialogs->clear();
        auto dialog = open({fid});
        dialog->child<QLineEdit>("txt_XML_Directory")->setText(c.xmlFolder);
        dialog->child<QLineEdit>("txt_ZIP_Directory")->setText(c.zipFolder);
        dialog->child<QLineEdit>("txt_XSL_Template")->setText(c.stylesheet);
        m_dialogs->enqueue(c.answer);
        dialog->bExport_Click();
        EXPECT_EQ(QFile::exists(package), c.exported) << c.shows;
        EXPECT_EQ(xmlFilesIn(c.xmlFolder).isEmpty(), !c.exported) << c.shows;
        EXPECT_EQ(m_dialogs->shown().first().kind, Kind::Message) << c.shows;
        EXPECT_EQ(m_dialogs->shown().first().icon, platform::MessageIcon::Question) << c.shows;
        // The question alone when the answer was No; the question and the closing message when it
        // was Yes.
        EXPECT_EQ(messages().size(), c.exported ? 2 : 1) << c.shows;
        EXPECT_EQ(setting("XSLPATH"), c.exported ? QString() : QStringLiteral("before")) << c.shows;
        if (!c.stylesheet.isEmpty()) {
            EXPECT_EQ(
                messages().first(), QStringLiteral("La plantilla XSL '%1' no existeix\nContinuar?").arg(c.stylesheet))
                << c.shows;
            // Yes empties the field, so the run goes on without a stylesheet, while No keeps the
            // path there for the user to correct.
            EXPECT_EQ(dialog->child<QLineEdit>("txt_XSL_Template")->text().isEmpty(), c.exported) << c.shows;
        }
    }
    // The cleaning in the loop touches the usual folder only, so the two documents from the Yes
    // case are still in the new one.
    EXPECT_EQ(xmlFilesIn(missingFolder).size(), 2);
}

TEST_F(ExportDialogTest, AnEmptiedXmlFolderFieldExportsIntoXmlOfTheProgramFolder)
{
    const qint64 fid = storeMetaset();
    auto dialog = open({fid});
    // Blanks count as an empty field: the run falls back on the default folder, writes its path
    // into the field and stores it.
    dialog->child<QLineEdit>("txt_XML_Directory")->setText(QStringLiteral("   "));
    dialog->bExport_Click();
    const QString documents = platform::programPath(QStringLiteral("xml")) + QLatin1Char('/');
    EXPECT_EQ(dialog->child<QLineEdit>("txt_XML_Directory")->text(), documents);
    EXPECT_EQ(xmlFilesIn(documents).size(), 2);
    EXPECT_TRUE(xmlFilesIn(platform::programFolder()).isEmpty());
    EXPECT_EQ(setting("XMLPATH"), documents);
}

// With the sheet list chosen and nothing ticked the run ends silently, without a message or a
// file, and the same dialog can be used again straight away.
TEST_F(ExportDialogTest, ChosenSheetsAreExportedInListOrderAndNoneTickedDoesNothing)
{
    const qint64 series = storeSeries(4);
    auto dialog = open({series});
    dialog->child<QRadioButton>("Option2")->click();
    dialog->bExport_Click();
    EXPECT_TRUE(m_dialogs->shown().isEmpty());
    EXPECT_TRUE(xmlFiles().isEmpty());
    EXPECT_TRUE(dialog->child<QPushButton>("bExport")->isEnabled());
    EXPECT_FALSE(dialog->child<QPushButton>("bCancel")->isVisible());
    EXPECT_FALSE(dialog->running());

    auto *list = dialog->child<QTreeWidget>("listViewFulls");
    // Rows are counted from 0, so these are the fourth and the second sheet, ticked in reverse
    // order of the list.
    list->topLevelItem(3)->setCheckState(0, Qt::Checked);
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    dialog->bExport_Click();
    const QList<qint64> ids = sheetIds(series);
    QStringList expected;
    // Two languages times two ticked sheets make four documents; positions 0 and 2 must be absent.
    for (const char *code : {"ca", "es"}) {
        for (int position : {1, 3})
            expected << documentName(series, sheetPart(ids[position]), QString::fromLatin1(code));
    }
    expected.sort();
    QStringList written = xmlFiles();
    written.sort();
    EXPECT_EQ(written, expected);
    // The maximum is the number of ticked sheets, not the four that the series has.
    EXPECT_EQ(dialog->child<QProgressBar>("progBarExport")->maximum(), 2);
    EXPECT_EQ(messages(), QStringList {QStringLiteral("Metadada exportada correctament")});
    EXPECT_EQ(dialog->child<QLabel>("lblStatus")->text(), messageText("exportacio.totExportat").arg(1));
}

// The last line is made anew by every run and says what it exported and what not, whole within the
// window in every language: nothing of an earlier run stays on it, in its words or its colour.
TEST_F(ExportDialogTest, TheLastLineSaysWhatEachRunDidAndFitsTheWindowInEveryLanguage)
{
    // The interface language is shared by the whole process, so the guard sets it back to Catalan
    // however the test ends, a failed assertion included.
    const auto restore = qScopeGuard([] { useInterfaceLanguage(QStringLiteral("CA")); });
    const qint64 good = storeMetaset();
    const qint64 gone = good + 100;
    const QColor blue(0, 0, 192);
    const QColor red(192, 0, 0);
    struct Run {
        const char *shows;
        bool refusedAtFolder;
        const char *line; // the message, filled with the counts
        QList<int> counts;
        QColor colour;
        const char *percent;
    };
    // The runs of an entry share one dialog, so that what a run left in the last line would be
    // seen in the next. A run refused at its folder reports the length of the list, 2 for good and
    // gone, while a partial one reports exported and not exported.
    const struct Dialog {
        QList<qint64> fileIdentifiers;
        QList<Run> runs;
    } dialogs[] = {
        {{good},
            {{"a full export", false, "exportacio.totExportat", {1}, blue, "100 %"},
                {"then one refused at its folder", true, "exportacio.noComencada", {1}, red, ""}}},
        {{good, gone},
            {{"a partly refused export", false, "exportacio.noTotExportat", {1, 1}, red, ""},
                {"then one refused at its folder", true, "exportacio.noComencada", {2}, red, ""}}},
        {{gone, gone + 1}, {{"a wholly refused export", false, "exportacio.noTotExportat", {0, 2}, red, ""}}},
    };
    for (const char *language : {"CA", "ES", "EN"}) {
        SCOPED_TRACE(language);
        useInterfaceLanguage(QString::fromLatin1(language));
        for (const Dialog &d : dialogs) {
            auto dialog = open(d.fileIdentifiers);
            auto *folder = dialog->child<QLineEdit>("txt_XML_Directory");
            const QLabel *status = dialog->child<QLabel>("lblStatus");
            for (const Run &run : d.runs) {
                SCOPED_TRACE(run.shows);
                m_dialogs->clear();
                // Set before every run, because the field still holds the missing folder or the
                // usual one from the run before.
                folder->setText(run.refusedAtFolder ? path(QStringLiteral("missing")) : m_xmlFolder);
                if (run.refusedAtFolder)
                    m_dialogs->enqueue(MessageAnswer::No); // the folder is not made
                QTest::mouseClick(dialog->child<QPushButton>("bExport"), Qt::LeftButton);
                // Lets pending layout and paint events finish, so that the label has its final
                // size before it is measured.
                QCoreApplication::processEvents();
                QString line = messageText(run.line);
                // Each arg() call fills the lowest numbered place left, so the counts have to be
                // listed in the order of the message's places.
                for (const int count : run.counts)
                    line = line.arg(count);
                EXPECT_EQ(status->text(), line);
                EXPECT_EQ(status->palette().color(QPalette::WindowText), run.colour);
                EXPECT_EQ(dialog->child<QLabel>("lblPercent")->text(), QString::fromLatin1(run.percent));
                // Every line of it shown whole, inside the window.
                const QRect room = status->contentsRect();
                // Measured with the label's own alignment and wrapping, so the result is the space
                // the text takes when drawn. Without the wrap flag a long line would be measured
                // as a single row.
                const QRect needed = status->fontMetrics().boundingRect(
                    room, int(status->alignment()) | (status->wordWrap() ? Qt::TextWordWrap : 0), status->text());
                EXPECT_LE(needed.width(), room.width()) << status->text().toStdString();
                EXPECT_LE(needed.height(), room.height()) << status->text().toStdString();
                // The label's corner is converted to the dialog's coordinates first, as its own
                // geometry is relative to its direct parent.
                EXPECT_TRUE(dialog->rect().contains(QRect(status->mapTo(dialog.get(), QPoint()), status->size())));
            }
        }
    }
}

// A folder box naming a file or a FIFO says what stands there, named as given, in the interface
// language, and offers to make nothing: no folder can be made where something else stands. Both
// boxes are checked before the run, so that the cause is told once, with error boxes on too, no
// log's box follows it and no document is written.
TEST_F(ExportDialogTest, AFolderBoxWhereAFileOrAFifoStandsSaysSoOnceAndOffersNothing)
{
    const auto restore = qScopeGuard([] { useInterfaceLanguage(QStringLiteral("CA")); });
    mostrarErrors() = true;
    const QList<qint64> fids {storeMetaset(), storeMetaset()};
    const QString file = path(QStringLiteral("nota.txt"));
    writeFile(QStringLiteral("nota.txt"), "not a folder");
    const QString fifo = path(QStringLiteral("canonada"));
    // Made with mkfifo because Qt has no call for it; the test cannot go on if the system refuses.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char *shows;
        const char *box;
        QString path;
        const char *says;
    } cases[] = {
        {"a file in the documents' box", "txt_XML_Directory", file, "okFolder.esArxiu"},
        {"a FIFO in the documents' box", "txt_XML_Directory", fifo, "okFolder.noEsCarpeta"},
        {"a file in the packages' box", "txt_ZIP_Directory", file, "okFolder.esArxiu"},
        {"a FIFO in the packages' box", "txt_ZIP_Directory", fifo, "okFolder.noEsCarpeta"},
    };
    for (const char *language : {"CA", "ES", "EN"}) {
        SCOPED_TRACE(language);
        useInterfaceLanguage(QString::fromLatin1(language));
        for (const auto &c : cases) {
            SCOPED_TRACE(c.shows);
            m_dialogs->clear();
            auto dialog = open(fids);
            dialog->child<QLineEdit>(c.box)->setText(c.path);
            QTest::mouseClick(dialog->child<QPushButton>("bExport"), Qt::LeftButton);
            // One box exactly, asserted because the next line takes the first one; on failure the
            // texts of all message boxes are printed.
            ASSERT_EQ(m_dialogs->shown().size(), 1) << shownOf(Kind::Message).join(QLatin1Char('|')).toStdString();
            const auto &told = m_dialogs->shown().first();
            // The path is expected just as it was typed, with no slash added after it.
            EXPECT_EQ(told.text, uiText(c.says) + QLatin1Char('\n') + c.path);
            EXPECT_EQ(told.icon, platform::MessageIcon::Warning);
            EXPECT_EQ(dialog->child<QLabel>("lblStatus")->text(), messageText("exportacio.noComencada").arg(2));
            EXPECT_EQ(xmlFiles(), QStringList());
            EXPECT_TRUE(QFileInfo(file).isFile());
            // Asked by stat and not by opening, since opening a FIFO for reading would wait for a
            // writer.
            struct stat standing { };
            EXPECT_TRUE(::stat(QFile::encodeName(fifo).constData(), &standing) == 0 && S_ISFIFO(standing.st_mode));
        }
    }
    useInterfaceLanguage(QStringLiteral("EN"));
    // The checks above take their expected text from the same table as the dialog; this one fixes
    // the English wording itself.
    EXPECT_EQ(uiText("okFolder.esArxiu"),
        QStringLiteral("This path is not a folder: a file has this name. Choose a folder."));
}

// A folder whose parents are missing too is made with them when the user says Yes, for the
// documents and for the packages; one that cannot be made is refused naming its cause in the
// interface language, with error boxes on no log's box follows, nothing made on its way stays and
// nothing is written.
TEST_F(ExportDialogTest, AMissingFolderIsMadeWithItsParentsOrRefusedWithItsCause)
{
    const auto restore = qScopeGuard([] { useInterfaceLanguage(QStringLiteral("CA")); });
    mostrarErrors() = true;
    const qint64 fid = storeMetaset();
    writeFile(QStringLiteral("nota.txt"), "not a folder");
    // Three levels are missing in both paths, so a single mkdir of the last one would not be
    // enough.
    const struct {
        const char *shows;
        const char *box;
        QString folder;
    } made[] = {
        {"documents", "txt_XML_Directory", path(QStringLiteral("feina/2026/documents")) + QLatin1Char('/')},
        {"packages", "txt_ZIP_Directory", path(QStringLiteral("lliurament/2026/paquets")) + QLatin1Char('/')},
    };
    for (const auto &c : made) {
        SCOPED_TRACE(c.shows);
        m_dialogs->clear();
        auto dialog = open({fid});
        dialog->child<QLineEdit>(c.box)->setText(c.folder);
        m_dialogs->enqueue(MessageAnswer::Yes);
        QTest::mouseClick(dialog->child<QPushButton>("bExport"), Qt::LeftButton);
        // The question and the closing message; asserted because first() needs an element.
        ASSERT_EQ(messages().size(), 2) << messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(messages().first(), uiText("okFolder.crear") + QLatin1Char('\n') + c.folder);
        EXPECT_TRUE(QFileInfo(c.folder).isDir());
        EXPECT_FALSE(QDir(c.folder).isEmpty());
    }
    // A regular file stands in the middle of this path, so the folders after it cannot be made.
    const QString underAFile = path(QStringLiteral("nota.txt/2026/documents")) + QLatin1Char('/');
    // A name of 300 characters is longer than the 255 bytes common file systems allow. Its parent
    // "nou" could be made, which is why the test later checks that it is not left behind.
    const QString tooLong
        = path(QStringLiteral("nou/") + QString(300, QLatin1Char('x')) + QStringLiteral("/documents/"));
    for (const char *language : {"CA", "ES", "EN"}) {
        SCOPED_TRACE(language);
        useInterfaceLanguage(QString::fromLatin1(language));
        // Built inside the language loop, because uiText gives the cause in the language set just
        // before.
        const struct {
            const char *shows;
            QString folder;
            QString cause;
        } refused[] = {
            {"a file on the way", underAFile, uiText("okFolder.arxiuPelCami").arg(path(QStringLiteral("nota.txt")))},
            {"a name longer than the system takes", tooLong, uiText("okFolder.nomMassaLlarg")},
        };
        for (const auto &c : refused) {
            SCOPED_TRACE(c.shows);
            m_dialogs->clear();
            auto dialog = open({fid});
            dialog->child<QLineEdit>("txt_XML_Directory")->setText(c.folder);
            m_dialogs->enqueue(MessageAnswer::Yes);
            QTest::mouseClick(dialog->child<QPushButton>("bExport"), Qt::LeftButton);
            // Yes is answered in both cases, and the refusal that follows has three parts, one to
            // a line: the failure, the folder as given and the cause.
            EXPECT_EQ(messages(),
                (QStringList {uiText("okFolder.crear") + QLatin1Char('\n') + c.folder,
                    uiText("okFolder.noCreat") + QLatin1Char('\n') + c.folder + QLatin1Char('\n') + c.cause}));
            EXPECT_EQ(m_dialogs->shown().last().icon, platform::MessageIcon::Warning);
            EXPECT_EQ(dialog->child<QLabel>("lblStatus")->text(), messageText("exportacio.noComencada").arg(1));
            EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nou"))));
            EXPECT_TRUE(QFileInfo(path(QStringLiteral("nota.txt"))).isFile());
        }
    }
}

// With no identifiers the run ends with an information box, not a warning, before it asks
// anything.
TEST_F(ExportDialogTest, AnEmptyListHasNothingToExport)
{
    auto dialog = open({});
    dialog->bExport_Click();
    EXPECT_EQ(messages(), QStringList {QStringLiteral("Cap metadada per exportar. Res a fer.")});
    EXPECT_EQ(m_dialogs->shown().first().icon, platform::MessageIcon::Information);
}

} // namespace
} // namespace kelmo::test
