/*
 * Checks the export of metasets by running it on a scratch database and reading back what it
 * leaves: the XML documents, the ZIP package, the log and the state of the program. Most tests
 * store a record, export it and compare file names, element texts or bytes; some compare a
 * document with one built from a freshly loaded record, or validate it against the schemas. Others
 * run this same program again as a separate process that saves, or that exports until it is
 * killed. Observers and hooks installed in the process-wide state have to be removed before their
 * captured locals go away.
 */
#include "ExportFixture.h"
#include "FullRecordFixture.h"
#include "core/RvLog.h"
#include "model/record/ExportSettings.h"
#include "model/record/MetasetExport.h"
#include "model/record/SeriesSheetExport.h"
#include "model/record/ZipPackage.h"
#include "platform/DatabaseFile.h"
#include "platform/FileBatch.h"
#include "platform/FoundFile.h"
#include "platform/RuntimeError.h"
#include "support/ProcessLocks.h"
#include "support/SchemaValidator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace kelmo::test {

namespace {

// Reads the log anew on each call, so a test sees what was written up to that moment. A log that
// does not open gives an empty string, which makes a check for an expected message fail.
QString logText()
{
    QFile file(logErrors().path());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Follows the path one name at a time, taking the first child of that name at each step, so later
// siblings are not seen. The path starts below the given element. A missing step gives a null
// string, which compares equal to an empty one: a check against QString() therefore holds both for
// an absent element and for one without text.
QString text(const platform::XmlElement &element, const QString &path)
{
    platform::XmlElement current = element;
    for (const QString &name : path.split(QLatin1Char('/'))) {
        current = current.firstChild(name);
        if (current.isNull())
            return {};
    }
    return current.text().trimmed();
}

// Two exports of the same metaset may differ in the date comment they carry, so it is cut before
// bytes are compared. Latin-1 maps each byte to one character and back, which leaves the other
// bytes untouched whatever their encoding. The pattern needs a comment without ">" in its text.
QByteArray withoutDateComment(QByteArray bytes)
{
    static const QRegularExpression date(QStringLiteral("<!-- Date: [^>]*-->"));
    return QString::fromLatin1(bytes).remove(date).toLatin1();
}

// This test program run as one of the probes of ExportProbe.cpp.
void startProbe(
    QProcess &probe, const char *variable, const QString &value, const QList<QPair<QString, QString>> &more = {})
{
    // The child keeps the whole environment of the test run, with the variable added that makes it
    // a probe. The settings in "more" are inserted last and so win over an inherited value of the
    // same name.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), value);
    for (const auto &[name, setting] : more)
        environment.insert(name, setting);
    // QProcess hands over the environment when it starts the program, so this has to come before
    // start().
    probe.setProcessEnvironment(environment);
    // The child is this very executable, without arguments. The global test environment of the
    // probes finds the variable in its SetUp and leaves the process with _Exit, so the child does
    // not run the tests a second time.
    probe.start(QCoreApplication::applicationFilePath(), {});
}

// Between the sheets, another connection writes and commits: it could not while the export
// held a transaction.
class WritingProgress : public RecordingProgress {
public:
    // Opens a connection of its own, so that its transactions compete for SQLite's locks with
    // those of the export instead of joining them.
    explicit WritingProgress(const QString &database)
        : m_other(database)
    {
    }
    // Counted after the commit has returned, so a write that could not begin or commit does not
    // add to it.
    int writes = 0;
    QStringList failures;

    // Runs inside the export, on its own thread, at the moments when the export lets the interface
    // breathe. A transaction that the export still held open for writing at that moment would make
    // this one fail.
    void processEvents() override
    {
        // Writes on calls 1, 51, 101 and so on. With 800 documents and a call for each, that makes
        // 800 / 50 = 16 writes, the number the long series test asks for.
        if (++m_calls % 50 != 1)
            return;
        try {
            platform::Transaction write(m_other);
            // Sets a title to its own value: SQLite still takes the write lock and commits, but
            // the texts being exported do not change under the export.
            m_other.execute(
                QStringLiteral("UPDATE MD_FULL SET TITOL = TITOL WHERE ID = (SELECT MIN(ID) FROM MD_FULL)"));
            write.commit();
            ++writes;
        } catch (const platform::RuntimeError &e) {
            // The error is kept for the test to look at instead of being thrown through the
            // export, which would end it for a reason that is not its own.
            failures << e.description();
        }
    }

private:
    platform::Database m_other;
    int m_calls = 0;
};

} // namespace

// The name is made of prefix, identifier, optional sheet part and language code, joined by
// underscores; an empty part leaves no doubled underscore. A slash or a backslash becomes X, so
// "1\2" gives "1X2" and the name cannot lead into another folder. In the last case the part has 22
// characters and loses its last two.
TEST(MetasetExportNames, DocumentFileNames)
{
    struct Case {
        const char *shows;
        QString fid, part, code, expected;
    } cases[] = {
        {"a metaset", QStringLiteral("100001"), QString(), QStringLiteral("ca"), QStringLiteral("G_100001_ca.xml")},
        {"a sheet", QStringLiteral("100001"), QStringLiteral("full12"), QStringLiteral("es"),
            QStringLiteral("G_100001_full12_es.xml")},
        {"slashes become X", QStringLiteral("1\\2"), QString(), QStringLiteral("c/a"), QStringLiteral("G_1X2_cXa.xml")},
        {"the sheet part is cut at 20", QStringLiteral("7"), QStringLiteral("full123456789012345678"),
            QStringLiteral("en"), QStringLiteral("G_7_full1234567890123456_en.xml")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MetasetExport::nomFitxerXML(QStringLiteral("G"), c.fid, c.part, c.code), c.expected) << c.shows;
}

// The exported name is the metaset's identifier followed by the extension of the stored file. The
// extension is looked for after the last separator, be it a slash or a backslash:
// "/k/fotos.v2/foto" has a dot only in its folder and gives plain "100001", and the Windows path
// gives ".png" on this system too.
TEST(MetasetExportNames, OverviewKeepsItsRealExtension)
{
    struct Case {
        const char *shows;
        QString stored, expected;
    } cases[] = {
        {"the images copy", QStringLiteral("/k/images/100001.jpg"), QStringLiteral("100001.jpg")},
        {"four letters", QStringLiteral("/k/foto.jpeg"), QStringLiteral("100001.jpeg")},
        {"a path of another system", QStringLiteral("C:\\fotos.v2\\foto.png"), QStringLiteral("100001.png")},
        {"a dot only in a folder", QStringLiteral("/k/fotos.v2/foto"), QStringLiteral("100001")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MetasetExport::nomOverviewExportat(QStringLiteral("100001"), c.stored), c.expected) << c.shows;
}

TEST(MetasetExportNames, EmptyDefaultNamespacesGoButTextStays)
{
    platform::XmlDocument document;
    // The root declares a real default namespace, the case in which an element without a namespace
    // below it needs an empty declaration when it is written.
    platform::XmlElement root = document.createRoot(QStringLiteral("MD_Metadata"),
        {{QString(), QStringLiteral("http://www.isotc211.org/2005/gmd")},
            {QStringLiteral("gco"), QStringLiteral("http://www.isotc211.org/2005/gco")}});
    platform::XmlElement upper = root.createElement(QStringLiteral("abstract"));
    // An ordinary attribute that happens to be spelled XMLNS in capitals, not a declaration. The
    // removal has to catch it as well, or the check for a bare "<abstract>" fails.
    upper.setAttribute(QStringLiteral("XMLNS"), QString());
    root.appendChild(upper);
    platform::XmlElement value = root.createElement(QStringLiteral("gco:CharacterString"));
    value.addText(QStringLiteral("<a xmlns=\"\"/>"));
    upper.appendChild(value);
    // With a null prefix and an empty address, libxml2 writes this as a default namespace
    // declaration with nothing in it. It goes directly on the libxml2 node because it has to exist
    // as a declaration, apart from the attribute above.
    xmlNewNs(upper.node(), reinterpret_cast<const xmlChar *>(""), nullptr);

    // Counts the three places in lower case: the XMLNS attribute, the empty declaration and the
    // text content. The first two must go and the third must stay, so this shows that the removal
    // has all of them to work on.
    EXPECT_EQ(document.toBytes().toLower().count("xmlns=\"\""), 3);
    MetasetExport::treureEspaisNomsBuits(document);
    const QByteArray bytes = document.toBytes();
    EXPECT_TRUE(bytes.contains("<abstract>")) << bytes.constData();
    // Parsing the result again shows that the text came through as text. A removal that simply
    // replaced the string in the serialised bytes would have damaged it.
    EXPECT_EQ(
        platform::XmlDocument::parse(bytes).root().firstChild().text().trimmed(), QStringLiteral("<a xmlns=\"\"/>"));
}

TEST_F(ExportTest, MetasetInTwoLanguagesMakesOneDocumentEachAndOnePackage)
{
    // The path of the overview has to name the identifier that the metaset is about to receive,
    // because an image is packed only as the images copy of its own metaset. The test counts on
    // the first metaset stored getting minimID().
    const qint64 fid = storeMetaset(path(QStringLiteral("images/%1.jpg").arg(m_globals->minimID())));
    writeFile(QStringLiteral("images/%1.jpg").arg(fid), "JPEG");
    // Files of other metasets, whose names also hold the digits, stay out of the package.
    const QString stray = kGuid + QStringLiteral("_1%1_ca.xml").arg(fid);
    // For identifier 100001 the stray file ends in "_1100001_ca.xml", so a search for the digits
    // followed by the language would take it for a document of this metaset. The package list
    // below must not hold it.
    writeFile(QStringLiteral("xml/") + stray, "<a/>");

    // Copies, because the export takes the folders by reference and writes into them when they
    // come empty.
    QString xmlFolder = m_xmlFolder;
    QString zipFolder = m_zipFolder;
    RecordingProgress progress;
    EXPECT_TRUE(m_root.ExportarXML(fid, xmlFolder, QString(), zipFolder, {}, &progress));
    EXPECT_EQ(progress.result(), ExportResult::Exported);

    const QString ca = documentName(fid, {}, QStringLiteral("ca"));
    const QString es = documentName(fid, {}, QStringLiteral("es"));
    // One document per language plus the overview, which goes in under its exported name without
    // any folder.
    EXPECT_EQ(zipEntries(zipOf(fid)), (QStringList {QStringLiteral("%1.jpg").arg(fid), ca, es}));
    EXPECT_EQ(xmlFiles().size(), 3) << "the other metaset's file stays beside them";
    const QString identification = QStringLiteral("identificationInfo/MD_DataIdentification/");
    for (const auto &[name, code, title] : {std::tuple {ca, "ca", "Mapa"}, std::tuple {es, "es", "Mapa es"}}) {
        const platform::XmlDocument document = readDocument(name);
        const platform::XmlElement root = document.root();
        EXPECT_EQ(
            text(root, QStringLiteral("fileIdentifier")), QStringLiteral("%1_%2_%3").arg(kGuid).arg(fid).arg(code));
        EXPECT_EQ(text(root, QStringLiteral("language")), QString::fromLatin1(code));
        EXPECT_EQ(text(root, identification + QStringLiteral("citation/CI_Citation/title")), QString::fromUtf8(title));
        EXPECT_EQ(text(root, identification + QStringLiteral("graphicOverview/MD_BrowseGraphic/fileName")),
            QStringLiteral("%1.jpg").arg(fid));
    }
}

TEST_F(ExportTest, AnExportLeavesAnOpenMetasetAsItWas)
{
    const qint64 open = storeMetaset();
    // Another metaset in Spanish, with a Catalan text too.
    auto other = newRecord();
    other->language = language(QStringLiteral("es"));
    // The title that follows is set without a language code, so the language is changed both in
    // the record and in the shared globals before it is written.
    m_globals->idiomaDelMetaset = other->language;
    other->identificationInfo->Item(1)->citation->title->setTXT(QStringLiteral("Mapa es"));
    const qint64 exported = store(*other);

    EditContext editor(m_globals);
    const md_metadata &record = editor.Load(open);
    // The export language is given a known value here, different from the Spanish that the export
    // has to switch to. An export that changed the globals of the editor and did not put them back
    // would show in the checks below.
    editor.globals()->idiomaExportacio = language(QStringLiteral("ca"));
    const GlobalsPtr &globals = editor.globals();
    const CodeElementPtr metasetLanguage = globals->idiomaDelMetaset;
    const QList<CodeElementPtr> inUse = globals->idiomesUtilitzats->items();
    ASSERT_EQ(metasetLanguage->definition, QStringLiteral("ca"));

    // The metaset exported is not the one in the editor, and its Spanish document is asserted to
    // exist: without it the export would have had no cause to leave Catalan and the checks that
    // follow would prove little.
    ASSERT_EQ(exportMetaset(exported), ExportResult::Exported);
    ASSERT_TRUE(xmlFiles().contains(documentName(exported, {}, QStringLiteral("es"))));

    // Language entries are compared as pointers, so the very same code element must still stand
    // there. The texts of the loaded record are then read through those globals, which would give
    // the Spanish ones if the language had moved.
    EXPECT_EQ(globals->idiomaDelMetaset, metasetLanguage);
    EXPECT_EQ(globals->idiomaExportacio, language(QStringLiteral("ca")));
    EXPECT_EQ(globals->idiomesUtilitzats->items(), inUse);
    EXPECT_EQ(record.identificationInfo->Item(1)->citation->title->getTXT(), QStringLiteral("Mapa"));
    EXPECT_EQ(record.identificationInfo->Item(1)->Abstract->getTXT(), QStringLiteral("Resum"));
}

TEST_F(ExportTest, OverviewIsPackedOnlyAsTheImagesCopyOfTheMetaset)
{
    writeFile(QStringLiteral("elsewhere/secret.jpg"), "SECRET");
    writeFile(QStringLiteral("images/1.jpg"), "OTHER");
    struct Case {
        const char *shows;
        QString stored; // %1: the file identifier
        bool packed;
    } cases[] = {
        {"the images copy, of its real extension", QStringLiteral("images/%1.jpeg"), true},
        {"a file elsewhere", QStringLiteral("elsewhere/secret.jpg"), false},
        {"the copy of another metaset", QStringLiteral("images/1.jpg"), false},
        {"a link in the images folder to a file elsewhere", QStringLiteral("images/%1.png"), false},
        {"a copy that is missing", QStringLiteral("images/%1.gif"), false},
    };
    for (const Case &c : cases) {
        // Asks for the identifier that the next metaset will get, since the stored path must
        // contain it before the metaset exists. The assertion on storeMetaset() below confirms the
        // forecast; without it a case could test the image of another metaset.
        const qint64 fid = m_globals->SelectMax(QStringLiteral("fileidentifier"), QStringLiteral("MD_METADATA"), true);
        const QString relative = QString(c.stored).replace(QLatin1String("%1"), QString::number(fid));
        const QString stored = path(relative);
        if (stored.endsWith(QLatin1String(".jpeg")))
            writeFile(relative, "JPEG");
        // The link has the right name in the right folder, and only its target lies elsewhere. A
        // check that compared the path alone, without resolving the link, would pack the file it
        // leads to.
        if (stored.endsWith(QLatin1String(".png")))
            QFile::link(path(QStringLiteral("elsewhere/secret.jpg")), stored);
        ASSERT_EQ(storeMetaset(stored), fid);

        EXPECT_EQ(exportMetaset(fid), ExportResult::Exported) << c.shows;
        // The exported name depends on the identifier and the extension alone, so the copy of
        // another metaset, images/1.jpg, would appear as this metaset's own .jpg if it were
        // packed. The check therefore looks for that name and not for the stored one.
        const QString exported = MetasetExport::nomOverviewExportat(QString::number(fid), stored);
        EXPECT_EQ(zipEntries(zipOf(fid)).contains(exported), c.packed) << c.shows;
        // Two documents, one for each language, and the overview where it is allowed. The total
        // also catches a file packed under an unexpected name.
        EXPECT_EQ(zipEntries(zipOf(fid)).size(), c.packed ? 3 : 2) << c.shows;
        // A refused overview has to be named in the log by its stored path, and an accepted one
        // must not be, so the user learns why an image is absent although the export as a whole
        // succeeds.
        EXPECT_EQ(logText().contains(stored), !c.packed) << c.shows;
    }
}

// A graphic overview may name the database file itself, or a file SQLite keeps beside it (an FGDC
// file's browse name can). The save stores the metaset without opening that file beside SQLite, so
// that no other program can write until it commits, and keeps the name as given; the export packs
// no such file. With the roster's kept descriptor closed instead, the same probe gets through: it
// sees locks that are lost. A shared-memory file that stands there looks like an image.
TEST_F(ExportTest, AnOverviewNamingTheDatabaseIsSavedAndExportedWithoutOpeningIt)
{
    // POSIX record locks belong to the process and not to the descriptor: closing any descriptor
    // of a file drops all the locks that the process holds on it. Opening the database as if it
    // were an image and closing it again would therefore take away the lock of the transaction
    // that is running, and another program could begin to write.
    const QString database = m_globals->conn->path();
    const QString link = path(QStringLiteral("vista.jpg"));
    ASSERT_TRUE(QFile::link(database, link));
    const struct {
        const char *shows;
        QString named;
        bool closeRosterDescriptor;
        const char *found;
    } cases[] = {
        {"by its path", database, false, "locked"},
        {"by a link", link, false, "locked"},
        {"its journal", database + QStringLiteral("-journal"), false, "locked"},
        {"its WAL log", database + QStringLiteral("-wal"), false, "locked"},
        {"its shared memory", database + QStringLiteral("-shm"), false, "locked"},
        {"by its path, the roster's descriptor closed instead of kept", database, true, "began"},
    };
    {
        // The inner scope closes the file before the first save. Until then QFile may keep the
        // bytes in its own buffer, and the file would not yet look like an image.
        QFile shm(database + QStringLiteral("-shm"));
        ASSERT_TRUE(shm.open(QIODevice::WriteOnly));
        shm.write("\xFF\xD8\xFF\xE0 JPEG");
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shows);
        MetadataPtr record = newRecord();
        auto graphic = std::make_shared<MD_BrowseGraphic>();
        record->identificationInfo->Item(1)->graphicOverview->Add(graphic);
        graphic->FileName = c.named;
        m_root.dataset = record;
        // Another process tries to begin writing now and then while the save's transaction writes,
        // and once more as it is about to commit.
        QStringList found;
        // Asks a separate process, since a process does not meet its own POSIX locks. In the last
        // case the descriptor is closed just before the first answer; when there is none to close,
        // the text put first in the list makes the check of found.first() fail.
        const auto probe = [&] {
            if (c.closeRosterDescriptor && found.isEmpty() && !test::closeRosterDescriptor(database))
                found << QStringLiteral("no roster descriptor");
            found << test::whatAnotherProcessFinds(database);
        };
        // Counts only the observer calls that come while a write transaction is open, because the
        // condition stops before the increment otherwise. Calls 1, 4, 7 and so on start a process,
        // until five answers are in; the probe at the commit is added whatever the count.
        int steps = 0;
        test::setProgressObserver([&] {
            if (platform::openWriteTransactions() > 0 && ++steps % 3 == 1 && found.size() < 5)
                probe();
        });
        test::setCommitObserver(probe);
        EXPECT_TRUE(m_root.GravarMetaset(0));
        // Both observers refer to locals of this loop pass, and the export further down would call
        // them too, so they are removed as soon as the save is over.
        test::setProgressObserver({});
        test::setCommitObserver({});
        // The probe at the commit comes after whatever the save did with the overview; the others
        // come as the save's longer statements run.
        ASSERT_FALSE(found.isEmpty());
        // The first answer tells the cases apart: "locked" while the lock holds, "began" once the
        // closed descriptor has dropped it. In the closed case the later answers are not checked.
        EXPECT_EQ(found.first(), QString::fromLatin1(c.found));
        if (!c.closeRosterDescriptor) {
            EXPECT_EQ(found.count(QStringLiteral("locked")), found.size())
                << found.join(QStringLiteral(", ")).toStdString();
        }
        // In the last case another process has begun a transaction in the middle of the save, so
        // the database itself is checked as well.
        EXPECT_EQ(m_globals->conn->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        EXPECT_EQ(graphic->FileName, c.named);
        // No copy was made in the images folder either: copying would have meant opening the
        // database file.
        EXPECT_EQ(QDir(path(QStringLiteral("images"))).entryList(QDir::Files), QStringList());
        EXPECT_TRUE(logText().contains(
            QStringLiteral("The graphic overview '%1' is a file of the database the program has open").arg(c.named)))
            << "nothing opened it";

        // The record was saved with identifier 0, as a new metaset, and carries the identifier it
        // was given only after the save.
        const qint64 fid = record->fileIdentifier;
        EXPECT_EQ(exportMetaset(fid), ExportResult::Exported);
        EXPECT_EQ(zipEntries(zipOf(fid)), QStringList {documentName(fid, {}, QStringLiteral("ca"))});
        EXPECT_EQ(test::whatAnotherProcessFinds(database), QStringLiteral("began")) << "nothing stays locked";
    }
}

TEST_F(ExportTest, SeriesWritesEachSheetInEachLanguageAndNotItself)
{
    const qint64 fid = storeSeries(3);
    const QList<qint64> sheets = sheetIds(fid);
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(exportMetaset(fid), ExportResult::Exported);
    QStringList expected;
    // The documents come language by language, and within a language sheet by sheet: the three in
    // Catalan, then the three in Spanish. Other tests pick documents out of the list by this
    // order.
    for (const char *code : {"ca", "es"})
        for (const qint64 sheet : sheets)
            expected << QDir(m_xmlFolder).filePath(documentName(fid, sheetPart(sheet), QString::fromLatin1(code)));
    EXPECT_EQ(m_written, expected);
    // Three sheets in two languages make six files; a seventh would be a document of the series
    // itself.
    EXPECT_EQ(xmlFiles().size(), 6);
    const platform::XmlDocument document = readDocument(documentName(fid, sheetPart(sheets[1]), QStringLiteral("es")));
    const platform::XmlElement root = document.root();
    EXPECT_EQ(text(root, QStringLiteral("fileIdentifier")),
        QStringLiteral("%1_%2_%3_es").arg(kGuid).arg(fid).arg(sheetPart(sheets[1])));
    // The stored record is a series, but each sheet is described as a dataset in its document.
    EXPECT_EQ(root.firstChild(QStringLiteral("hierarchyLevel")).firstChild().attribute(QStringLiteral("codeListValue")),
        QStringLiteral("dataset"));
    EXPECT_EQ(
        text(root, QStringLiteral("identificationInfo/MD_DataIdentification/citation/CI_Citation/title")), "Full 2");
}

TEST_F(ExportTest, ASheetKeepsItsFileNameAndIdentifierWhicheverSheetsAreExported)
{
    const qint64 fid = storeSeries(3);
    const QList<qint64> sheets = sheetIds(fid);
    ASSERT_EQ(exportMetaset(fid), ExportResult::Exported);
    // Joins the three things that must go together: the file name, the identifier inside the
    // document and the title of the sheet. A sheet written under the name of another would show as
    // a changed string.
    const auto identity = [this](const QString &file) {
        const platform::XmlDocument document = readDocument(QFileInfo(file).fileName());
        const platform::XmlElement root = document.root();
        return QFileInfo(file).fileName() + QLatin1Char(' ') + text(root, QStringLiteral("fileIdentifier"))
            + QLatin1Char(' ')
            + text(root, QStringLiteral("identificationInfo/MD_DataIdentification/citation/CI_Citation/title"));
    };
    // Kept apart because the next export replaces m_written and overwrites the files. Positions 0
    // to 2 are the Catalan documents and 3 to 5 the Spanish ones.
    QStringList whole;
    for (const QString &file : std::as_const(m_written))
        whole << identity(file);
    ASSERT_EQ(whole.size(), 6);

    // Alone, or listed in another order, each sheet gets the names it got with all the others.
    for (int k = 2; k >= 0; --k) {
        // For k = 2 the export writes two documents, which must equal whole[2] in Catalan and
        // whole[5] in Spanish. Names counted by position in the request would call this sheet the
        // first one.
        ASSERT_EQ(exportMetaset(fid, {sheets[k]}), ExportResult::Exported);
        ASSERT_EQ(m_written.size(), 2);
        EXPECT_EQ(identity(m_written[0]), whole[k]) << k;
        EXPECT_EQ(identity(m_written[1]), whole[3 + k]) << k;
    }
    // The sheets are written in the order asked for, so the third comes first, yet each keeps its
    // own name.
    ASSERT_EQ(exportMetaset(fid, {sheets[2], sheets[0]}), ExportResult::Exported);
    EXPECT_EQ(identity(m_written[0]), whole[2]);
    EXPECT_EQ(identity(m_written[1]), whole[0]);
    EXPECT_TRUE(whole[0].contains(QLatin1String("Full 1")));
}

TEST_F(ExportTest, CancelStopsBeforeTheNextSheetAndLeavesTheOldPackage)
{
    const qint64 fid = storeSeries(8);
    // Stands for the package of an earlier export, which a cancelled run must neither replace nor
    // remove.
    writeFile(QStringLiteral("zip/%1.zip").arg(fid), "OLD");
    RecordingProgress progress;
    progress.cancelBefore = 4;
    QString xmlFolder = m_xmlFolder;
    QString zipFolder = m_zipFolder;

    EXPECT_FALSE(m_root.ExportarXML(fid, xmlFolder, QString(), zipFolder, {}, &progress));
    EXPECT_EQ(progress.result(), ExportResult::Cancelled);
    // The maximum counts the sheets of one language, not the sixteen documents of both.
    EXPECT_EQ(progress.maximum, 8);
    // The label of the fourth sheet is shown and the cancellation comes before that sheet is
    // written, so there are four labels and three files. The halves go to the even number: 1 of 8
    // is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38.
    EXPECT_EQ(progress.labels, (QStringList {"12 %", "25 %", "38 %", "50 %"}));
    EXPECT_EQ(xmlFiles().size(), 3);
    EXPECT_EQ(readFile(QStringLiteral("zip/%1.zip").arg(fid)), QByteArray("OLD"));
    EXPECT_EQ(m_globals->conn->transactionDepth(), 0);
}

TEST_F(ExportTest, FailuresAreToldApartFromSuccess)
{
    const qint64 fid = storeMetaset();
    // An ordinary file where a folder is expected: no folder can be created below it, not even by
    // the superuser, whom permissions would not stop.
    writeFile(QStringLiteral("notAFolder"), "x");
    struct Case {
        const char *shows;
        qint64 fid;
        QString xmlFolder, zipFolder;
        ExportResult expected;
        int documents;
    } cases[] = {
        {"a metaset that is not stored", fid + 1, m_xmlFolder, m_zipFolder, ExportResult::Gone, 0},
        {"an XML folder that does not exist", fid, path(QStringLiteral("missing")), m_zipFolder, ExportResult::Failed,
            0},
        {"a ZIP folder that cannot be made", fid, m_xmlFolder, path(QStringLiteral("notAFolder/zip")),
            ExportResult::PackageFailed, 2},
    };
    for (const Case &c : cases) {
        QString xmlFolder = c.xmlFolder;
        QString zipFolder = c.zipFolder;
        // Uses the export object directly because it returns the reason, where the call through
        // the root gives only true or false. In the last case both documents are already written
        // when the package fails, so documents() still lists two.
        MetasetExport exportacio(m_root, nullptr);
        EXPECT_EQ(exportacio.ExportarXML(c.fid, xmlFolder, QString(), zipFolder), c.expected) << c.shows;
        EXPECT_EQ(exportacio.documents().size(), c.documents) << c.shows;
        // Every way out, early or late, has to close the transaction it may have opened; one left
        // open would keep its hold on the database.
        EXPECT_EQ(m_globals->conn->transactionDepth(), 0) << c.shows;
    }
    EXPECT_FALSE(QFile::exists(zipOf(fid)));
    EXPECT_TRUE(logText().contains(QLatin1String("iso19115.ExportarXML")));
    EXPECT_TRUE(logText().contains(QLatin1String("CrearZIP(")));
}

TEST_F(ExportTest, EmptyFoldersTakeTheSettings)
{
    const qint64 fid = storeMetaset();
    configuracio().setClau(QStringLiteral("XML"), QStringLiteral("XMLPATH"), m_xmlFolder);
    configuracio().setClau(QStringLiteral("XML"), QStringLiteral("ZIPPATH"), m_zipFolder);
    // Empty folders go in by reference and come back holding the configured ones, so the caller
    // knows where the files went.
    QString xmlFolder;
    QString zipFolder;
    EXPECT_TRUE(m_root.ExportarXML(fid, xmlFolder, QString(), zipFolder));
    EXPECT_EQ(xmlFolder, m_xmlFolder);
    EXPECT_EQ(zipFolder, m_zipFolder);
    EXPECT_EQ(zipEntries(zipOf(fid)).size(), 2);
}

TEST_F(ExportTest, ExportingAgainGivesTheSameFilesUnderAnyLocale)
{
    auto record = newRecord();
    auto box = std::make_shared<EX_GeographicBoundingBox>();
    record->identificationInfo->Item(1)->dataid->geographicBox->Add(box);
    box->westBoundLongitude = 0.5;
    box->eastBoundLongitude = 3.25;
    box->southBoundLatitude = 40.125;
    box->northBoundLatitude = 42.75;
    // A fixed date keeps the stamp inside the document equal between the two exports, whatever the
    // day on which the test runs.
    record->dateStamp = QDate(2024, 3, 1);
    const qint64 fid = store(*record);

    ASSERT_EQ(exportMetaset(fid), ExportResult::Exported);
    const QByteArray first = readFile(QStringLiteral("xml/") + documentName(fid, {}, QStringLiteral("ca")));
    // German writes the decimal comma, so a number formatted through the default locale would come
    // out as "42,75" and make the two files differ.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(exportMetaset(fid), ExportResult::Exported);
    const QByteArray second = readFile(QStringLiteral("xml/") + documentName(fid, {}, QStringLiteral("ca")));

    // Makes sure that the comment which withoutDateComment() removes is really there, and that the
    // coordinates are in the document; without them the comparison below would say little.
    EXPECT_TRUE(first.contains("<!-- Date: "));
    EXPECT_TRUE(first.contains("42.75"));
    EXPECT_EQ(withoutDateComment(first), withoutDateComment(second));
}

// A series without sheets yields no document, and that counts as a failed package. Unlike a
// cancelled export, which leaves the old package alone, this one removes it, so that a stale
// package does not pass for the result.
TEST_F(ExportTest, PackageNeedsSomethingToPack)
{
    const qint64 fid = storeSeries(0);
    writeFile(QStringLiteral("zip/%1.zip").arg(fid), "OLD");
    EXPECT_EQ(exportMetaset(fid), ExportResult::PackageFailed);
    EXPECT_TRUE(m_written.isEmpty());
    EXPECT_FALSE(QFile::exists(zipOf(fid)));
}

TEST_F(ExportTest, PackageIsBuiltInMemoryAndReadsBack)
{
    writeFile(QStringLiteral("a.xml"), "<a/>");
    ZipPackage package;
    // A missing file is refused when it is added, not later when the package is built, and the
    // package can still be used afterwards: the two entries that follow are the only ones in it.
    EXPECT_THROW(package.addFile(path(QStringLiteral("missing.xml")), QStringLiteral("b.xml")), platform::RuntimeError);
    package.addFile(path(QStringLiteral("a.xml")), QStringLiteral("a.xml"));
    package.addBytes(QByteArray(100000, 'x'), QStringLiteral("b.xml"));
    writeFile(QStringLiteral("zip/p.zip"), package.bytes());
    EXPECT_EQ(zipEntries(path(QStringLiteral("zip/p.zip"))),
        (QStringList {QStringLiteral("a.xml"), QStringLiteral("b.xml")}));
    // A hundred thousand equal bytes shrink to far less than a tenth; entries that were merely
    // stored would make the file larger than 100000 bytes.
    EXPECT_LT(QFileInfo(path(QStringLiteral("zip/p.zip"))).size(), 10000) << "the entries are compressed";
}

namespace {

// Every entry of a package and its bytes, read back with the library checking the archive's
// consistency; nothing when it does not open.
QMap<QString, QByteArray> packedContents(const QString &zipPath)
{
    QMap<QString, QByteArray> contents;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return contents;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_file_t *entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
        // An entry that cannot be opened or described ends the reading. The map then lacks that
        // entry and those after it, which the comparison in the test reports as a difference.
        if (!entry || zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0)
            break;
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        // An entry goes into the map only when as many bytes were read as the archive declares, so
        // a short or damaged entry shows as missing and not as different content.
        if (zip_fread(entry, bytes.data(), stat.size) == zip_int64_t(stat.size))
            contents.insert(QString::fromUtf8(stat.name), bytes);
        zip_fclose(entry);
    }
    // The archive was opened for reading and has nothing to write, so it is released without going
    // through a save.
    zip_discard(archive);
    return contents;
}

// The soft limit of open files lowered for as long as it lives, as a desktop session sets it.
class OpenFilesLimit {
public:
    explicit OpenFilesLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        // Only the soft limit changes. The hard limit keeps its value, which lets the destructor
        // raise the soft one again without special rights.
        rlimit lowered = m_saved;
        lowered.rlim_cur = limit;
        m_set = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~OpenFilesLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    // A copy would restore the limit when it is destroyed, while the original is still meant to
    // hold it down.
    OpenFilesLimit(const OpenFilesLimit &) = delete;
    OpenFilesLimit &operator=(const OpenFilesLimit &) = delete;
    // Tells whether the system accepted the lower limit. A test has to check it, since under the
    // old limit it would pass without showing anything.
    bool set() const { return m_set; }

private:
    rlimit m_saved {};
    bool m_set = false;
};

} // namespace

// A package of thousands of files is written under a low limit of open files: each file is opened
// only while the library reads it.
TEST_F(ExportTest, APackageOfThousandsOfFilesHoldsOneOfThemOpenAtATime)
{
    // The files are 2000 and the limit is 256, so a writer that kept each source open until the
    // archive was closed would run out of descriptors long before the end.
    QMap<QString, QByteArray> expected;
    ZipPackage package;
    for (int i = 0; i < 2000; ++i) {
        const QString name = QStringLiteral("full_%1_ca.xml").arg(i);
        const QByteArray content = QStringLiteral("<full n=\"%1\">Fulla %1 de la sèrie</full>").arg(i).toUtf8();
        writeFile(QStringLiteral("many/") + name, content);
        package.addFile(path(QStringLiteral("many/") + name), name);
        expected.insert(name, content);
    }
    {
        // The low limit covers the writing alone; the scope ends before the package is read back.
        const OpenFilesLimit limit(256);
        ASSERT_TRUE(limit.set());
        try {
            package.write(path(QStringLiteral("zip/many.zip")));
        } catch (const platform::RuntimeError &e) {
            ADD_FAILURE() << e.description().toStdString();
        }
    }
    // Compares the whole maps and leaves the printing out: EXPECT_EQ would try to write out two
    // thousand entries on a difference.
    EXPECT_TRUE(packedContents(path(QStringLiteral("zip/many.zip"))) == expected);
}

// A file that does not open when the package is written fails it in the system's own words, and
// the package that stood at the target stays as it was.
TEST_F(ExportTest, AFileThatDoesNotOpenFailsThePackageInTheSystemsWords)
{
    struct Case {
        const char *shows;
        QString packed; // the file added, b.xml when empty
        std::function<void(const QString &file)> spoil; // after it was added
        QString reason;
    };
    const Case cases[] = {
        {"a file removed after it was added", {}, [](const QString &file) { QFile::remove(file); },
            QString::fromLocal8Bit(std::strerror(ENOENT))},
        {"a file this user may no longer read", {}, [](const QString &file) { QFile::setPermissions(file, {}); },
            QString::fromLocal8Bit(std::strerror(EACCES))},
        {"a file that gives no size and reads more", QStringLiteral("/proc/self/pagemap"), [](const QString &) {},
            QStringLiteral("the system gives it no size")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        if (c.reason == QString::fromLocal8Bit(std::strerror(EACCES)) && ::geteuid() == 0)
            continue; // the superuser reads every file
        // All three files are written again for each case, because the case before may have
        // removed or closed b.xml.
        writeFile(QStringLiteral("zip/p.zip"), "OLD");
        writeFile(QStringLiteral("a.xml"), "<a/>");
        writeFile(QStringLiteral("b.xml"), "<b/>");
        const QString packed = c.packed.isEmpty() ? path(QStringLiteral("b.xml")) : c.packed;
        ZipPackage package;
        package.addFile(path(QStringLiteral("a.xml")), QStringLiteral("a.xml"));
        package.addFile(packed, QStringLiteral("b.xml"));
        // The file is spoiled after addFile() has accepted it and before write() reads it, so the
        // failure has to come from the writing.
        c.spoil(packed);
        try {
            package.write(path(QStringLiteral("zip/p.zip")));
            ADD_FAILURE() << "packed";
        } catch (const platform::RuntimeError &e) {
            EXPECT_TRUE(e.description().contains(c.reason)) << e.description().toStdString();
        }
        // The target still has its old bytes, so the new package was not written over it in place.
        EXPECT_EQ(readFile(QStringLiteral("zip/p.zip")), QByteArray("OLD"));
        // Gives the owner back the access that a case may have taken away, or the next writeFile()
        // could not open b.xml. For the file that was removed the call simply has no effect.
        QFile::setPermissions(path(QStringLiteral("b.xml")), QFile::ReadOwner | QFile::WriteOwner);
    }
}

namespace {

// What the hook does to b.xml between its find and its opening, once.
std::function<void(const QString &file)> g_betweenFindAndOpen;

// The hook that the platform code calls after finding a file and before opening it. Other files,
// such as a.xml, pass through without any effect.
void spoilOnce(const QByteArray &name)
{
    if (!name.endsWith("b.xml") || !g_betweenFindAndOpen)
        return;
    // The global is emptied before the action runs, so that it cannot run twice. The test also
    // reads the emptied global as proof that b.xml came by here.
    const auto spoil = std::exchange(g_betweenFindAndOpen, nullptr);
    spoil(QFile::decodeName(name));
}

} // namespace

// A file packed is read as the system found it when the package came to read it: one that grows
// after it was found is packed as found, no further than the size it was found with, and one that
// cannot be opened after it was found (here, its found descriptor made to lead to a socket, which
// the system will not open by its name in /proc) fails the package in the system's words. A package
// that reads a file to its end, or that drops the system's reason, fails this.
TEST_F(ExportTest, APackedFileIsReadAsFoundOrFailsThePackageInTheSystemsWords)
{
    struct Case {
        const char *shows;
        std::function<void(const QString &file)> spoil;
        QByteArray packed; // b.xml as packed; empty when the package fails
        QString reason;
    };
    const Case cases[] = {
        {"a file that grew after it was found",
            [](const QString &file) {
                // The file had 15 bytes when it was found, "<b>as found</b>". The addition makes
                // it longer between finding and opening, and the entry must still hold those 15
                // bytes and no more.
                QFile grown(file);
                ASSERT_TRUE(grown.open(QIODevice::Append));
                grown.write(" and what was added after");
            },
            "<b>as found</b>", {}},
        {"a file that cannot be opened after it was found",
            [](const QString &file) {
                // The links in /proc/self/fd show resolved paths, so the name has to be resolved
                // too before the two are compared.
                const QByteArray target = QFile::encodeName(QFileInfo(file).canonicalFilePath());
                int spoiled = 0;
                // Starts after the three standard streams and goes through the descriptors of this
                // process to find the one that the package code holds on b.xml.
                for (int fd = 3; fd < 1024; ++fd) {
                    char link[4096];
                    const QByteArray name = "/proc/self/fd/" + QByteArray::number(fd);
                    const ssize_t size = ::readlink(name.constData(), link, sizeof link);
                    // readlink() adds no terminating zero, so the text is built from the length it
                    // returned. A number that is not open gives -1 and is passed over.
                    if (size <= 0 || QByteArray(link, int(size)) != target)
                        continue;
                    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                    ASSERT_GE(socket, 0);
                    // dup2() closes what stood at this number and puts the socket there in one
                    // step. The package code goes on using the same number, and opening a socket
                    // by its name in /proc fails with ENXIO.
                    ASSERT_EQ(::dup2(socket, fd), fd);
                    ::close(socket);
                    ++spoiled;
                }
                // Zero would mean that the case spoiled nothing, and more than one that the file
                // was held by something else as well.
                ASSERT_EQ(spoiled, 1) << "the descriptor that found " << target.constData();
            },
            {}, QString::fromLocal8Bit(std::strerror(ENXIO))},
    };
    platform::setBetweenFindAndOpenHook(spoilOnce);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shows);
        writeFile(QStringLiteral("zip/p.zip"), "OLD");
        writeFile(QStringLiteral("a.xml"), "<a/>");
        writeFile(QStringLiteral("b.xml"), "<b>as found</b>");
        ZipPackage package;
        package.addFile(path(QStringLiteral("a.xml")), QStringLiteral("a.xml"));
        package.addFile(path(QStringLiteral("b.xml")), QStringLiteral("b.xml"));
        // Armed after both files were added, so that nothing done while adding them can use it up
        // before write() begins.
        g_betweenFindAndOpen = c.spoil;
        try {
            package.write(path(QStringLiteral("zip/p.zip")));
            // An empty expected content marks the case that has to fail, so reaching this line
            // with it is an error.
            EXPECT_FALSE(c.packed.isEmpty()) << "packed";
            EXPECT_EQ(packedContents(path(QStringLiteral("zip/p.zip"))).value(QStringLiteral("b.xml")), c.packed);
        } catch (const platform::RuntimeError &e) {
            EXPECT_TRUE(c.packed.isEmpty()) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(c.reason)) << e.description().toStdString();
            EXPECT_EQ(readFile(QStringLiteral("zip/p.zip")), QByteArray("OLD"));
        }
        // The action is still there if the hook was never called for b.xml, in which case the
        // result above would have been reached without the situation the test is about.
        EXPECT_FALSE(g_betweenFindAndOpen) << "b.xml was found and opened";
    }
    // The hook is process-wide and would otherwise be called for the files of the tests that
    // follow.
    platform::setBetweenFindAndOpenHook(nullptr);
}

TEST_F(ExportTest, EveryLanguageGetsTheDocumentOfAFreshlyReadRecord)
{
    const MetadataPtr dataset = FullRecordBuilder(m_globals).build();
    // The full record has sheets; at dataset level it is exported as one document for each
    // language instead of one for each sheet.
    dataset->hierarchyLevel = m_globals->scopeCode->getbyId(md_metadata::DatasetLevel);
    const qint64 fid = store(*dataset);
    ASSERT_EQ(exportMetaset(fid), ExportResult::Exported);
    ASSERT_EQ(m_written.size(), 3);

    for (const QString &code : {QStringLiteral("ca"), QStringLiteral("es"), QStringLiteral("en")}) {
        // A record is loaded anew for each language, so nothing left by the language before can
        // reach the expected document. An export that reuses one record has to give the same
        // bytes.
        md_metadata record;
        record.Inicialitzar(m_globals);
        record.Load(fid, 0, false);
        m_globals->idiomaExportacio = language(code);
        MD_BrowseGraphic &overview = *record.identificationInfo->Item(1)->graphicOverview->Item(1);
        // The export writes the name the overview has in the package, not the stored path, so the
        // expected record gets the same change.
        overview.FileName = MetasetExport::nomOverviewExportat(QString::number(fid), overview.FileName);
        platform::XmlDocument document
            = record.getXMLDocument({}, QStringLiteral("%1_%2").arg(fid).arg(code), QStringLiteral("ISO-8859-1"));
        EXPECT_EQ(withoutDateComment(document.toBytes()),
            withoutDateComment(readFile(QStringLiteral("xml/") + documentName(fid, {}, code))))
            << code.toStdString();
    }
}

// A directory party typed in from a Spanish metaset, with texts in Spanish and English only, is
// named by a Catalan metaset: every document writes its contact, in its own language where the
// party has one and in the first language it has where not.
TEST_F(ExportTest, AContactWithTextsOnlyInOtherLanguagesIsWrittenInEveryDocument)
{
    auto party = std::make_shared<CI_ResponsibleParty>();
    party->Inicialitzar(m_globals);
    party->individualName = QStringLiteral("Ana Ruiz");
    party->contactInfo->hoursOfService->setTXT(QStringLiteral("De 9 a 14 h (es)"), QStringLiteral("es"));
    party->contactInfo->hoursOfService->setTXT(QStringLiteral("9 am to 2 pm"), QStringLiteral("en"));
    party->contactInfo->contactInstructions->setTXT(QStringLiteral("Llamad antes"), QStringLiteral("es"));
    // The party is saved on its own first, as an entry of the directory, and the metaset below
    // then refers to it.
    party->Gravar();

    auto record = newRecord();
    // Titles in Spanish and English make the metaset one of three languages, so that three
    // documents are written although its contact has no Catalan text.
    record->identificationInfo->Item(1)->citation->title->setTXT(QStringLiteral("Mapa es"), QStringLiteral("es"));
    record->identificationInfo->Item(1)->citation->title->setTXT(QStringLiteral("Map"), QStringLiteral("en"));
    record->contact = party;
    record->contact->role = m_globals->rolecode->getbyId(7);
    const qint64 fid = store(*record);
    ASSERT_EQ(exportMetaset(fid), ExportResult::Exported);

    const QString contact = QStringLiteral("contact/CI_ResponsibleParty/contactInfo/CI_Contact/");
    // The party has no Catalan hours, so the Catalan document takes the Spanish ones, the first
    // language it has. The instructions exist in Spanish alone and are the same in all three
    // documents.
    for (const auto &[code, hours] : {std::pair {"ca", "De 9 a 14 h (es)"}, std::pair {"es", "De 9 a 14 h (es)"},
             std::pair {"en", "9 am to 2 pm"}}) {
        const platform::XmlDocument document = readDocument(documentName(fid, {}, QString::fromLatin1(code)));
        EXPECT_EQ(text(document.root(), contact + QStringLiteral("hoursOfService")), QString::fromUtf8(hours)) << code;
        EXPECT_EQ(text(document.root(), contact + QStringLiteral("contactInstructions")),
            QStringLiteral("Llamad antes"))
            << code;
    }
}

TEST_F(ExportTest, EveryDocumentValidatesAgainstTheSchemas)
{
    QString reason;
    const SchemaValidator *schemas = SchemaValidator::instance(&reason);
    ASSERT_NE(schemas, nullptr) << reason.toStdString();

    // A series of 100 sheets whose report holds four results, where an element takes two.
    FullRecordBuilder builder(m_globals);
    const MetadataPtr series = builder.build();
    for (const char *title : {"Segona", "Tercera"}) {
        auto result = std::make_shared<DQ_Result>();
        series->dataQualityInfo->Item(1)->Report->Item(1)->result->Add(result);
        FullRecordBuilder::text(result->confResult->specification->title, QString::fromLatin1(title));
        FullRecordBuilder::text(result->confResult->explanation, QStringLiteral("Explicació ") + title);
    }
    // Starts after the sheets that the builder has already made and fills up to 100, so the total
    // does not depend on how many those are.
    for (int n = series->FULLS->Count() + 1; n <= 100; ++n)
        series->FULLS->Add(builder.sheet(n));
    const qint64 seriesFid = store(*series);
    // A dataset whose metadata are kept at a frequency in the user's own words.
    const MetadataPtr dataset = builder.build();
    dataset->hierarchyLevel = m_globals->scopeCode->getbyId(md_metadata::DatasetLevel);
    dataset->metadataMaintenance->userDefinedMaintenanceFrequency = QStringLiteral("Cada dos anys");
    // Collections count from 1, and removing the first item moves the others down, so the first is
    // taken until none is left.
    while (dataset->FULLS->Count() > 0)
        dataset->FULLS->Remove(1);
    const qint64 datasetFid = store(*dataset);
    // A chosen keyword without any text would leave its block without a keyword.
    m_globals->conn->execute(
        QStringLiteral("UPDATE KEYWORDLIST SET KEYWORD = NULL, KEYWORD_SP = NULL, KEYWORD_EN = NULL WHERE ID = 13"));

    QStringList written;
    for (const qint64 fid : {seriesFid, datasetFid}) {
        ASSERT_EQ(exportMetaset(fid), ExportResult::Exported);
        written += m_written;
    }
    // 100 sheets in three languages and one dataset in three languages: 300 + 3.
    ASSERT_EQ(written.size(), 303);
    int failed = 0;
    for (const QString &file : std::as_const(written)) {
        const QStringList errors = schemas->validateFile(file);
        // Counts all the documents that fail but prints the errors of the first three, since one
        // mistake would probably repeat in hundreds of them.
        if (!errors.isEmpty() && ++failed <= 3)
            ADD_FAILURE() << QFileInfo(file).fileName().toStdString() << ": "
                          << errors.join(QLatin1String("\n")).toStdString();
    }
    EXPECT_EQ(failed, 0);

    const platform::XmlDocument sheet
        = readDocument(documentName(seriesFid, sheetPart(sheetIds(seriesFid).constLast()), QStringLiteral("es")));
    const platform::XmlElement quality = sheet.root().firstChild(QStringLiteral("dataQualityInfo")).firstChild();
    int reports = 0;
    // Counts the report elements, as text() and firstChild() would stop at the first one. Four
    // results at two for each element make two reports.
    for (const platform::XmlElement &child : quality.children())
        reports += child.name() == QLatin1String("report") ? 1 : 0;
    EXPECT_EQ(reports, 2) << "the third and fourth results go into a second report";
    const platform::XmlDocument document = readDocument(documentName(datasetFid, {}, QStringLiteral("es")));
    const platform::XmlElement root = document.root();
    // The user's own wording is left out of the document, which stays valid without it, and the
    // log below must quote it so that the loss is noticed.
    EXPECT_EQ(
        text(root, QStringLiteral("metadataMaintenance/MD_MaintenanceInformation/userDefinedMaintenanceFrequency")),
        QString());
    EXPECT_TRUE(logText().contains(QLatin1String("Cada dos anys")));
}

TEST_F(ExportTest, EachSheetDocumentCarriesTheSheetsTextsInItsOwnLanguage)
{
    const qint64 fid = store(*FullRecordBuilder(m_globals).build());
    const QList<qint64> sheets = sheetIds(fid);
    ASSERT_EQ(exportMetaset(fid, {sheets[1]}), ExportResult::Exported);
    const QString source
        = QStringLiteral("dataQualityInfo/DQ_DataQuality/lineage/LI_Lineage/source/LI_Source/description");
    const QString citation = QStringLiteral("identificationInfo/MD_DataIdentification/citation/CI_Citation/");
    for (const QString &code : {QStringLiteral("ca"), QStringLiteral("es"), QStringLiteral("en")}) {
        // The builder marks its Spanish and English texts with " [es]" and " [en]" and leaves the
        // Catalan ones bare, so the mark shows from which language a text was taken.
        const QString mark = code == QLatin1String("ca") ? QString() : QStringLiteral(" [%1]").arg(code);
        const platform::XmlDocument document = readDocument(documentName(fid, sheetPart(sheets[1]), code));
        const platform::XmlElement root = document.root();
        const QString description = text(root, source);
        // Both places of %1 take the same mark: in Spanish the text begins "Font original [es]
        // Font del full 2 [es] , ". The series' own source text comes first and that of the sheet
        // follows.
        EXPECT_TRUE(description.startsWith(QStringLiteral("Font original%1 Font del full 2%1 , ").arg(mark)))
            << code.toStdString() << ": " << description.toStdString();
        EXPECT_TRUE(description.contains(QLatin1String("2000-02-15"))) << code.toStdString();
        EXPECT_TRUE(description.endsWith(QLatin1String("1:40000"))) << code.toStdString();
        EXPECT_EQ(text(root, citation + QStringLiteral("alternateTitle")),
            QStringLiteral("Altre títol de Mapa topogràfic") + mark);
        // The title comes from the sheet's name, which has no versions by language, so no mark is
        // expected in any document.
        EXPECT_EQ(text(root, citation + QStringLiteral("title")), QStringLiteral("Full 2 'de prova'"));
    }
}

// A series record is read once per language and rewritten as each sheet in turn: each document
// must be the one that a record read for that sheet alone gives, whatever sheet came before it.
TEST_F(ExportTest, EverySheetGetsTheDocumentOfARecordReadForItAlone)
{
    // Adds a sheet with just a title and an identifier. Whatever else appears in its document must
    // come from the series, so anything left over from the sheet before it becomes visible.
    const auto bareSheet = [](md_metadata &record) {
        auto sheet = std::make_shared<MD_Full>();
        record.FULLS->Add(sheet);
        sheet->titol = QStringLiteral("Full nu");
        sheet->identificadorFull = QStringLiteral("N");
    };
    // Every section the rewrite touches, and a sheet that sets none of what the others set.
    MetadataPtr full = FullRecordBuilder(m_globals).build();
    bareSheet(*full);
    // No data-quality section, box or citation date: the rewrite adds what it needs.
    std::unique_ptr<md_metadata> plain = newRecord(md_metadata::SeriesLevel);
    plain->FULLS->Add(FullRecordBuilder(m_globals).sheet(1));
    bareSheet(*plain);
    // Guards the premise of this record: if it had a data-quality section from the start, the case
    // in which the rewrite has to add one would not be tested.
    ASSERT_EQ(plain->dataQualityInfo->Count(), 0);

    for (md_metadata *series : {full.get(), plain.get()}) {
        const qint64 fid = store(*series);
        const QList<qint64> ids = sheetIds(fid);
        // The bare sheet follows a sheet that sets everything, and precedes the others.
        QList<qint64> order {ids.first(), ids.last()};
        // Takes the remaining sheets backwards, leaving out the first and the last, which are
        // already listed. With identifiers a, b, c and the bare d the order is a, d, c, b; with
        // only two sheets the loop adds nothing.
        for (qsizetype i = ids.size() - 2; i >= 1; --i)
            order << ids[i];
        ASSERT_EQ(exportMetaset(fid, order), ExportResult::Exported);
        int compared = 0;
        for (const QString &file : std::as_const(m_written)) {
            // Language and sheet are read back from the file name, counting from its end so that
            // underscores further left do not matter. From "..._full12_es.xml" come "es" and,
            // after dropping the four letters of "full", sheet 12.
            const QString code = file.section(QLatin1Char('_'), -1).section(QLatin1Char('.'), 0, 0);
            const qint64 sheet = file.section(QLatin1Char('_'), -2, -2).mid(4).toLongLong();
            md_metadata record;
            record.Inicialitzar(m_globals);
            // Loads the series with this one sheet, which is why the preparation below addresses
            // it as number 1.
            record.Load(fid, sheet, false);
            m_globals->idiomaExportacio = language(code);
            SeriesSheetExport::prepararFullPerExportar(record, 1);
            // The plain record has no overview, so its name is changed only where there is one.
            if (record.identificationInfo->Item(1)->graphicOverview->Count() > 0) {
                MD_BrowseGraphic &overview = *record.identificationInfo->Item(1)->graphicOverview->Item(1);
                overview.FileName = MetasetExport::nomOverviewExportat(QString::number(fid), overview.FileName);
            }
            platform::XmlDocument document = record.getXMLDocument(
                {}, QStringLiteral("%1_%2_%3").arg(fid).arg(sheetPart(sheet), code), QStringLiteral("ISO-8859-1"));
            // The same clean-up that the export applies before it writes; without it the bytes
            // could differ by empty namespace declarations.
            MetasetExport::treureEspaisNomsBuits(document);
            EXPECT_EQ(withoutDateComment(document.toBytes("ISO-8859-1")),
                withoutDateComment(readFile(QStringLiteral("xml/") + QFileInfo(file).fileName())))
                << file.toStdString();
            ++compared;
        }
        // The full record has three languages and the plain one a single language. The count shows
        // that no document was left out of the comparison.
        EXPECT_EQ(compared, order.size() * (series == full.get() ? 3 : 1));
    }
}

// Texts and links as they may be stored (typed before a check, pasted, imported): every document of
// every language is XML that the schemas take, and the database keeps what it holds.
TEST_F(ExportTest, TextsAndLinksThatXmlCannotCarryLeaveEveryDocumentValid)
{
    // Every control character below the blank except tab, line feed and carriage return, which XML
    // does allow.
    QString controls;
    for (char16_t c = 0x01; c < 0x20; ++c) {
        if (c != u'\t' && c != u'\n' && c != u'\r')
            controls += QChar(c);
    }
    // A lone high surrogate before "x": it becomes U+FFFD and the "x" stays. The two characters
    // that are no characters of XML at all (U+FFFE, U+FFFF) go as the controls do.
    const QString dirty = QStringLiteral("a") + controls + QChar(0xFFFE) + QStringLiteral("b -- ?> ") + QChar(0xD800)
        + QStringLiteral("x ") + QChar(0xDC00) + QChar(0xFFFF) + QStringLiteral(" \U0001F600");
    // The expected result keeps "-- ?> ", which is harmless in element text, and the emoji, a
    // valid pair of surrogates. The lone low surrogate becomes U+FFFD like the high one, while
    // U+FFFF after it disappears.
    const QString clean = QStringLiteral("ab -- ?> ") + QChar(QChar::ReplacementCharacter) + QStringLiteral("x ")
        + QChar(QChar::ReplacementCharacter) + QStringLiteral(" \U0001F600");
    const MetadataPtr record = FullRecordBuilder(m_globals).build();
    record->hierarchyLevel = m_globals->scopeCode->getbyId(md_metadata::DatasetLevel);
    while (record->FULLS->Count() > 0)
        record->FULLS->Remove(1);
    record->identificationInfo->Item(1)->Abstract->setTXT(dirty);
    record->identificationInfo->Item(1)->Abstract->setTXT(dirty + QStringLiteral(" es"), QStringLiteral("es"));
    record->metadataStandardName = QStringLiteral("Norma") + QChar(0x0B) + QChar(0xFFFF);
    // Links in the old wrapper of FGDC records and with what cannot stand in a URI.
    const QString wrapped = QStringLiteral("<URL:http://example.org/mapa de s\u00F2ls.zip>");
    record->metadataExtensionInformation_OnLineResource->LINKAGE = wrapped;
    record->distributionInfo->distributor->Item(1)->distributorTransferOptions->Item(1)->onLine->Item(1)->LINKAGE
        = QStringLiteral("http://example.org/fulls 1:5000/\u00EDndex 100%.html#a#b") + QChar(0xFFFE);
    // A NUL is stored whole and would end the text where it stands.
    const VersioIdiomaticaPtr &title = record->identificationInfo->Item(1)->citation->title;
    for (const char *code : {"ca", "es", "en"})
        title->setTXT(QStringLiteral("Mapa") + QChar(0) + QStringLiteral(" de ") + QLatin1String(code), QLatin1String(code));
    m_globals->conn->execute(
        QStringLiteral("UPDATE KEYWORDLIST SET KEYWORD = NULL, KEYWORD_SP = NULL, KEYWORD_EN = NULL WHERE ID = 13"));
    const qint64 fid = store(*record);
    comentariXML() = QStringLiteral("Comentari -- amb guions -");
    const QString stylesheet = QStringLiteral("http://example.org/a?>b.xsl");

    QString xmlFolder = m_xmlFolder;
    QString zipFolder = m_zipFolder;
    MetasetExport exportacio(m_root, nullptr);
    const ExportResult result = exportacio.ExportarXML(fid, xmlFolder, stylesheet, zipFolder);
    // Cleared before the assertion on the result: the comment is shared by the whole process, and
    // a failed assertion would leave the test with the text still set for later ones.
    comentariXML().clear();
    ASSERT_EQ(result, ExportResult::Exported);
    ASSERT_EQ(exportacio.documents().size(), 3);
    // The link is corrected in the documents alone. The database still holds the wrapper, the
    // blanks and the accent exactly as they were given.
    EXPECT_EQ(
        m_globals->conn->scalar(QStringLiteral("SELECT COUNT(*) FROM CI_ONLINERESOURCE WHERE LINKAGE = ?"), {wrapped})
            .toInt(),
        1);

    QString reason;
    const SchemaValidator *schemas = SchemaValidator::instance(&reason);
    ASSERT_TRUE(schemas) << reason.toStdString();
    for (const QString &file : exportacio.documents()) {
        QFile read(file);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        const QByteArray bytes = read.readAll();
        const platform::XmlDocument document = platform::XmlDocument::parse(bytes);
        const QString code = text(document.root(), QStringLiteral("language"));
        // The Catalan and Spanish abstracts were replaced with the dirty text, the Spanish one
        // with " es" after it. The English one still has the text of the builder.
        const QString abstract = code == QLatin1String("es") ? clean + QStringLiteral(" es")
            : code == QLatin1String("ca")                    ? clean
                                                             : QStringLiteral("Resum del mapa [en]");
        EXPECT_EQ(text(document.root(), QStringLiteral("identificationInfo/MD_DataIdentification/abstract")), abstract);
        EXPECT_EQ(text(document.root(), QStringLiteral("metadataStandardName")), QStringLiteral("Norma"));
        EXPECT_EQ(text(document.root(), QStringLiteral("identificationInfo/MD_DataIdentification/citation/CI_Citation/title")),
            QStringLiteral("Mapa de ") + code);
        // A comment in XML may not contain two hyphens in a row nor end in one, so a blank goes
        // between the hyphens and another before the closing mark.
        EXPECT_TRUE(bytes.contains("Comentari - - amb guions - -->")) << bytes.left(300).constData();
        // "?>" inside the address would end the processing instruction early, so its ">" is
        // written as %3E.
        EXPECT_TRUE(bytes.contains("href='http://example.org/a?%3Eb.xsl'?>")) << bytes.left(300).constData();
        // These characters are not allowed as numeric references either, so escaping them would
        // still leave the document unreadable.
        EXPECT_FALSE(bytes.contains("&#65534;") || bytes.contains("&#65535;") || bytes.contains("&#xFFF"));
        EXPECT_EQ(text(document.root(),
                      QStringLiteral("metadataExtensionInfo/MD_MetadataExtensionInformation/extensionOnLineResource/"
                                     "CI_OnlineResource/linkage/URL")),
            QStringLiteral("http://example.org/mapa%20de%20s%C3%B2ls.zip"));
        // The blanks, the accent and the lone percent sign are encoded, as is U+FFFE by its three
        // UTF-8 bytes. The first "#" stays because it opens the fragment, and the second becomes
        // %23. The colon in the path needs no change.
        EXPECT_TRUE(
            bytes.contains("<URL>http://example.org/fulls%201:5000/%C3%ADndex%20100%25.html#a%23b%EF%BF%BE</URL>"))
            << file.toStdString();
        EXPECT_EQ(schemas->validate(bytes), QStringList()) << QFileInfo(file).fileName().toStdString();
    }
    // One warning for each document, whatever the number of texts and characters.
    EXPECT_EQ(logText().count(QLatin1String("characters that XML cannot carry")), 3);
}

// Links and units as records hold them (typed, imported, from templates): every document takes
// them as the schemas' types do, readable, or the record's validation asks for the field.
TEST_F(ExportTest, LinksAndUnitsAreWrittenAsTheirSchemaTypesTakeThem)
{
    QString reason;
    const SchemaValidator *schemas = SchemaValidator::instance(&reason);
    ASSERT_TRUE(schemas) << reason.toStdString();
    struct Case {
        const char *shows;
        const char *link;
        const char *written; // null: no online resource, the validation asks for the link
        const char *unit;
        const char *uom; // null: the resolution is missing, the validation asks for the unit
    } cases[] = {
        {"a template's port and a unit with blanks", "http://localhost:port/wms", "http://localhost%3Aport/wms",
            "m a.s.l.", "m%20a.s.l."},
        {"a port with a letter and a scale", "http://x.org:8O80/", "http://x.org%3A8O80/", "1:1000", "1%3A1000"},
        {"two ports and a unit with blanks at its ends", "http://x.org:80:90/", "http://x.org%3A80%3A90/", " m ", "m"},
        {"two user parts and a unit URN", "http://a@b@x.org/", "http://a%40b@x.org/", "urn:ogc:def:uom:EPSG::9001",
            "urn:ogc:def:uom:EPSG::9001"},
        {"an address without its bracket and a tab", "http://[::1/", "http://%5B%3A%3A1/", "graus\tdecimals",
            "graus%09decimals"},
        {"an empty port and a percent sign", "http://x.org:/", "http://x.org/", "%", "%"},
        {"a bracketed host and port kept", "http://[::1]:8080/x", "http://[::1]:8080/x", "m", "m"},
        {"a wrapper without its end", "<URL:http://x.org/a", "http://x.org/a", "m", "m"},
        {"a wrapper without brackets", "URL:http://x.org/b", "http://x.org/b", "m", "m"},
        {"an empty wrapper and no unit", "<URL:>", nullptr, "", nullptr},
        {"empty brackets and a unit of blanks", "<>", nullptr, "  ", nullptr},
    };
    const QString options
        = QStringLiteral("distributionInfo/MD_Distribution/distributor/MD_Distributor/distributorTransferOptions/"
                         "MD_DigitalTransferOptions/");
    const QString resolution = QStringLiteral(
        "spatialRepresentationInfo/MD_GridSpatialRepresentation/axisDimensionProperties/MD_Dimension/resolution");
    // Follows a path as text() does, but gives the element itself, null when a step is missing, so
    // that an absent element can be told from an empty one.
    const auto element = [](platform::XmlElement current, const QString &path) {
        for (const QString &name : path.split(QLatin1Char('/'))) {
            if (!current.isNull())
                current = current.firstChild(name);
        }
        return current;
    };
    // Looks for a message by its translated text, since the error nodes carry the text and not the
    // key.
    const auto reports = [this](const char *key) {
        const TreeNodesPtr nodes = m_globals->Errors->getTreeNodes();
        for (int i = 1; i <= nodes->Count(); ++i) {
            if (nodes->Item(i).textError == textosIdioma().Item(QString::fromLatin1(key)))
                return true;
        }
        return false;
    };
    for (const Case &c : cases) {
        const MetadataPtr record = FullRecordBuilder(m_globals).build();
        record->hierarchyLevel = m_globals->scopeCode->getbyId(md_metadata::DatasetLevel);
        while (record->FULLS->Count() > 0)
            record->FULLS->Remove(1);
        CI_OnlineResource &online
            = *record->distributionInfo->distributor->Item(1)->distributorTransferOptions->Item(1)->onLine->Item(1);
        online.LINKAGE = QString::fromUtf8(c.link);
        auto grid = std::dynamic_pointer_cast<MD_GridSpatialRepresentation>(
            record->spatialRepresentationInfo->Item(1)->subClasse);
        ASSERT_TRUE(grid);
        grid->axisDimensionProperties->Item(1)->resolutionUom = QString::fromUtf8(c.unit);
        m_globals->Errors->getTreeNodes();
        online.Validar(false, QString());
        // Validation and export have to agree: the field is asked for exactly when the export
        // finds nothing to write for it. A link that was dropped without a report would be lost
        // unnoticed.
        EXPECT_EQ(reports("RESPONSIBLEPARTY_2"), c.written == nullptr) << c.shows;
        grid->axisDimensionProperties->Validar();
        EXPECT_EQ(reports("SPATIALREPRESENTATION_5"), c.uom == nullptr) << c.shows;

        const qint64 fid = store(*record);
        ASSERT_EQ(exportMetaset(fid), ExportResult::Exported) << c.shows;
        ASSERT_EQ(m_written.size(), 3) << c.shows;
        for (const QString &file : std::as_const(m_written)) {
            QFile read(file);
            ASSERT_TRUE(read.open(QIODevice::ReadOnly));
            const QByteArray bytes = read.readAll();
            EXPECT_EQ(schemas->validate(bytes), QStringList()) << c.shows;
            const platform::XmlDocument document = platform::XmlDocument::parse(bytes);
            const platform::XmlElement link = element(document.root(), options + QStringLiteral("onLine"));
            EXPECT_EQ(link.isNull(), c.written == nullptr) << c.shows;
            if (c.written) {
                EXPECT_EQ(text(link, QStringLiteral("CI_OnlineResource/linkage/URL")), QString::fromUtf8(c.written))
                    << c.shows;
            }
            const platform::XmlElement measure = element(document.root(), resolution);
            // The resolution element is there in every case. Without a unit it has no measure and
            // says "missing" instead, which the schemas accept.
            ASSERT_FALSE(measure.isNull()) << c.shows;
            if (c.uom) {
                EXPECT_EQ(measure.firstChild(QStringLiteral("gco:Measure")).attribute(QStringLiteral("uom")),
                    QString::fromUtf8(c.uom))
                    << c.shows;
            } else {
                EXPECT_EQ(measure.attribute(QStringLiteral("gco:nilReason")), QStringLiteral("missing")) << c.shows;
            }
        }
    }
}

// An overview given by its web address (also in the old wrapper "<URL:...>") and a box of six
// decimals, as the editor and the database hold them: the export writes the address and the box as
// they are, and packs no file for the address.
TEST_F(ExportTest, AnOverviewAddressAndTheBoxAreWrittenAsStored)
{
    const QString address = QStringLiteral("https://example.org/vistes/mapa.png");
    // Both ways of storing the address must give the same bare address in the documents.
    for (const QString &stored : {address, QStringLiteral("<URL:") + address + QLatin1Char('>')}) {
        SCOPED_TRACE(stored.toStdString());
        const MetadataPtr record = FullRecordBuilder(m_globals).build();
        record->hierarchyLevel = m_globals->scopeCode->getbyId(md_metadata::DatasetLevel);
        while (record->FULLS->Count() > 0)
            record->FULLS->Remove(1);
        record->identificationInfo->Item(1)->graphicOverview->Item(1)->FileName = stored;
        EX_GeographicBoundingBox &box = *record->identificationInfo->Item(1)->dataid->geographicBox->Item(1);
        // Six decimals tell an exact output from Qt's default number format, which keeps six
        // significant digits: this value would come out as "-1e-06" and 40.654321 as "40.6543".
        box.westBoundLongitude = -0.000001;
        box.eastBoundLongitude = 3.123456;
        box.southBoundLatitude = 40.654321;
        box.northBoundLatitude = 42.999999;
        const qint64 fid = store(*record);
        ASSERT_EQ(exportMetaset(fid), ExportResult::Exported);

        ASSERT_EQ(m_written.size(), 3);
        // One document for each of the three languages; an attempt to pack something for the
        // address would make a fourth entry.
        EXPECT_EQ(zipEntries(zipOf(fid)).size(), 3) << "the documents alone";
        const QString identification = QStringLiteral("identificationInfo/MD_DataIdentification/");
        const QString bounds
            = identification + QStringLiteral("extent/EX_Extent/geographicElement/EX_GeographicBoundingBox/");
        for (const QString &file : std::as_const(m_written)) {
            const platform::XmlDocument document = readDocument(QFileInfo(file).fileName());
            EXPECT_EQ(
                text(document.root(), identification + QStringLiteral("graphicOverview/MD_BrowseGraphic/fileName")),
                address);
            for (const auto &[bound, value] :
                {std::pair {"westBoundLongitude", "-0.000001"}, std::pair {"eastBoundLongitude", "3.123456"},
                    std::pair {"southBoundLatitude", "40.654321"}, std::pair {"northBoundLatitude", "42.999999"}})
                EXPECT_EQ(text(document.root(), bounds + QLatin1String(bound)), QLatin1String(value)) << bound;
        }
    }
}

} // namespace kelmo::test

namespace kelmo::test {

TEST_F(ExportTest, AnotherProgramSavesWhileALongSeriesExports)
{
    // 400 sheets in two languages give 800 documents, long enough for the saver, which saves about
    // every 100 milliseconds, to do so several times meanwhile.
    const qint64 fid = storeSeries(400);
    QProcess saver;
    startProbe(
        saver, "KELMO_SAVER_PROBE", defaultDatabase(), {{QStringLiteral("KELMO_SAVER_PERIOD"), QStringLiteral("100")}});
    ASSERT_TRUE(saver.waitForStarted());
    bool ready = false;
    // A line may already be waiting in the buffer, in which case waiting for new data could block
    // in vain, so canReadLine() comes first. The loop ends when the saver goes away or stays
    // silent for a minute.
    while (!ready && (saver.canReadLine() || saver.waitForReadyRead(60000)))
        ready = saver.readLine().trimmed() == "ready";
    ASSERT_TRUE(ready) << saver.readAllStandardError().toStdString();

    // A second writer, inside this process but on another connection. Together with the saver it
    // shows that the export lets go of the database between sheets for both kinds of rival.
    WritingProgress progress(defaultDatabase());
    EXPECT_EQ(exportMetaset(fid, {}, &progress), ExportResult::Exported);
    EXPECT_EQ(m_written.size(), 800);
    // Any line, or the end of its input, makes the saver finish its loop and say "done".
    saver.write("stop\n");
    saver.waitForBytesWritten();
    ASSERT_TRUE(saver.waitForFinished(60000));
    const QString output = QString::fromUtf8(saver.readAll());
    // The saver reports an error from a save as a line of its own and goes on, so its exit alone
    // would not show a save that was blocked.
    EXPECT_FALSE(output.contains(QLatin1String("failed"))) << output.toStdString();
    EXPECT_GE(output.count(QLatin1String("saved")), 2) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("done")));
    EXPECT_GE(progress.writes, 16);
    EXPECT_EQ(progress.failures, QStringList());
}

TEST_F(ExportTest, AnExportKilledMidwayLeavesEveryFileWholeOldOrNew)
{
    const qint64 fid = storeSeries(100);
    // A complete first export, so that each file has an old version and the list of names is known
    // before anything is killed.
    ASSERT_EQ(exportMetaset(fid), ExportResult::Exported);
    const QStringList names = xmlFiles();
    ASSERT_EQ(names.size(), 200);
    const QStringList entries = zipEntries(zipOf(fid));
    // The probe commits its files every 16, so most moments fall between two batches of one
    // export. It is killed three times while it writes (at once, and some time after its first
    // file, when batches have been committed), and once right after an export ended and the next
    // began (whatever it is doing then).
    for (const int afterMs : {0, 40, 120, -1}) {
        QProcess exporter;
        startProbe(exporter, "KELMO_EXPORT_PROBE",
            QStringList {defaultDatabase(), QString::number(fid), m_xmlFolder, m_zipFolder, QStringLiteral("16")}.join(
                QLatin1Char('|')));
        ASSERT_TRUE(exporter.waitForStarted());
        // The temporary files of the export carry the process number in their names, so this
        // pattern matches those of this probe and not those of an earlier, killed one. They begin
        // with a dot, and QDir lists them only with the Hidden flag.
        const QString own = QStringLiteral(".*.%1.part").arg(exporter.processId());
        const auto writing = [&] {
            return !QDir(m_xmlFolder).entryList({own}, QDir::Files | QDir::Hidden).isEmpty();
        };
        bool killed = false;
        QElapsedTimer timer;
        timer.start();
        while (!killed && exporter.state() == QProcess::Running && timer.elapsed() < 60000) {
            // With a delay given, the moment is counted from the first temporary file seen; with
            // -1 it is the line "exported", written after a whole export has been committed.
            const bool now = afterMs >= 0 ? writing() : exporter.waitForReadyRead(100) && exporter.canReadLine();
            if (now) {
                QThread::msleep(ulong(std::max(afterMs, 0)));
                // The kill counts only if the signal was delivered. If the probe ends by itself or
                // a minute passes, the loop stops with killed still false and the assertion shows
                // its error output.
                killed = ::kill(pid_t(exporter.processId()), SIGKILL) == 0;
            } else if (afterMs >= 0) {
                QThread::usleep(200);
            }
        }
        // Waits until the process is really gone, so that the folder no longer changes while it is
        // read.
        exporter.waitForFinished();
        ASSERT_TRUE(killed) << exporter.readAllStandardError().toStdString();
        EXPECT_EQ(xmlFiles(), names) << afterMs;
        for (const QString &name : names) {
            QFile file(QDir(m_xmlFolder).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // A document cut off in the middle would not parse. Old and new versions have the same
            // content apart from the date comment, so this checks that files are whole and not
            // which version they are.
            EXPECT_NO_THROW(platform::XmlDocument::parse(file.readAll())) << name.toStdString();
        }
        EXPECT_EQ(zipEntries(zipOf(fid)), entries) << afterMs;
    }
}

// An export killed while libzip writes its package leaves that library's own temporary file
// beside the reserved one; the next export run removes it with the rest.
TEST_F(ExportTest, AnExportKilledWhileItsPackageIsWrittenLeavesNothingHiddenAfterTheNextExport)
{
    const qint64 fid = storeSeries(100);
    QProcess exporter;
    // A group of 2048 is more than the 200 documents and the package together, so nothing is
    // committed before the package has been written, and the kill finds the whole batch still
    // under temporary names.
    startProbe(exporter, "KELMO_EXPORT_PROBE",
        QStringList {defaultDatabase(), QString::number(fid), m_xmlFolder, m_zipFolder, QStringLiteral("2048")}.join(
            QLatin1Char('|')));
    ASSERT_TRUE(exporter.waitForStarted());
    const qint64 pid = exporter.processId();
    // Has one more part after ".part" than the reserved file, which is how the temporary file that
    // libzip makes beside it is named. Seeing one means that the library is writing the package at
    // this moment.
    const QString packaging = QStringLiteral(".*.%1.part.*").arg(pid);
    bool killed = false;
    QElapsedTimer timer;
    timer.start();
    while (!killed && exporter.state() == QProcess::Running && timer.elapsed() < 60000) {
        if (!QDir(m_zipFolder).entryList({packaging}, QDir::Files | QDir::Hidden).isEmpty())
            killed = ::kill(pid_t(pid), SIGKILL) == 0;
        else
            QThread::usleep(100);
    }
    exporter.waitForFinished();
    ASSERT_TRUE(killed) << "never caught writing its package: " << exporter.readAllStandardError().toStdString();
    const QString ofTheKilledRun = QStringLiteral(".*.%1.part*").arg(pid);
    // Makes sure that the killed run did leave something behind; otherwise the check after the
    // next export would hold without any clean-up.
    ASSERT_FALSE(QDir(m_zipFolder).entryList({ofTheKilledRun}, QDir::Files | QDir::Hidden).isEmpty());

    ASSERT_EQ(exportMetaset(fid), ExportResult::Exported);
    // Neither folder may keep a hidden file, whether from the killed process or from the export
    // that has just ended.
    for (const QString &folder : {m_xmlFolder, m_zipFolder})
        EXPECT_EQ(QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList())
            << folder.toStdString();
    EXPECT_FALSE(zipEntries(zipOf(fid)).isEmpty());
}

// Each batch of an export flushes the file systems it wrote before its first rename, and its
// folders after its last: a crash then finds every file whole, old or new. (A killed process keeps
// the page cache, so only the order of the steps shows this.)
TEST_F(ExportTest, EachBatchFlushesItsFilesBeforeItRenamesAny)
{
    const qint64 fid = storeSeries(20);
    QString steps;
    QStringList renamed;
    // Turns the steps into a string, one letter each, so that their order can be checked with a
    // pattern: a batch of three files in one folder reads "FRRRD".
    platform::FileBatch::setStepObserver([&](platform::FileBatch::Step step, const QString &path) {
        switch (step) {
        case platform::FileBatch::Step::FlushFiles:
            steps += QLatin1Char('F');
            break;
        case platform::FileBatch::Step::Rename:
            steps += QLatin1Char('R');
            renamed << QFileInfo(path).fileName();
            break;
        case platform::FileBatch::Step::FlushFolder:
            steps += QLatin1Char('D');
            break;
        }
    });
    MetasetExport exportacio(m_root, nullptr);
    // Twenty sheets in two languages and the package are 41 files. Eight in a batch splits them
    // into several batches, so the order is checked across batch boundaries too.
    exportacio.setFitxersPerLot(8);
    const ExportResult result = exportacio.ExportarXML(fid, m_xmlFolder, QString(), m_zipFolder);
    // The observer writes into locals of this test, so it is removed before the assertion, which
    // may leave the function.
    platform::FileBatch::setStepObserver({});
    ASSERT_EQ(result, ExportResult::Exported);

    // Each batch has to flush its files, then rename, then flush its folders. A rename that came
    // before the flush, or a folder left unflushed at the end, breaks the pattern.
    static const QRegularExpression batches(QStringLiteral("^(F+R+D+)+$"));
    EXPECT_TRUE(batches.match(steps).hasMatch()) << steps.toStdString();
    // "DF" marks the border between two batches, so three of them mean at least four batches.
    EXPECT_GE(steps.count(QStringLiteral("DF")), 3) << "several batches: " << steps.toStdString();
    QStringList written = xmlFiles() << QFileInfo(zipOf(fid)).fileName();
    written.sort();
    renamed.sort();
    // Both lists are sorted because the order of renaming does not matter here. Equality shows
    // that each final file was put in place by a rename, once, and that none was written directly
    // under its name.
    EXPECT_EQ(renamed, written);
}

} // namespace kelmo::test
