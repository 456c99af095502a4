#include "FgdcFixture.h"
#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "exchange/Funcions_Importacio_MetadadesMDB.h"
#include "exchange/Funcions_Importacio_MetadadesXML_FGDC.h"
#include "model/record/EditContext.h"
#include "model/record/iso19115.h"
#include "support/PeakMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <unistd.h>

namespace kelmo::test {
namespace {

namespace Fgdc = Funcions_Importacio_MetadadesXML_FGDC;

constexpr char kHead[] = "<metadata><idinfo><citation><citeinfo><title>T</title></citeinfo></citation>"
                         "<descript><abstract>";
constexpr char kTail[] = "</abstract></descript></idinfo></metadata>\n";

class FgdcHostileFileTest : public FgdcLoadedTest {
protected:
    // Written in pieces, so that making a large file does not raise the memory measured after.
    QString write(const QString &name, const QList<QByteArray> &pieces, int repeatMiddle = 1) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(pieces.first());
        for (int i = 0; i < repeatMiddle; ++i)
            file.write(pieces[1]);
        file.write(pieces.last());
        return file.fileName();
    }
};

TEST_F(FgdcHostileFileTest, HostileFilesAreRefusedWithAShortReasonInLittleMemoryStoringNothing)
{
    // One entity of 5 000 characters used 20 000 times: 111 kB that would read as 100 MB of text.
    const QByteArray entity = "<!DOCTYPE metadata [<!ENTITY word \"" + QByteArray(5000, 'w') + "\">]>";
    QByteArray laughs = "<!DOCTYPE metadata [<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY l" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            laughs += "&l" + QByteArray::number(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]>";
    const QString entities = messageText("imp.entitats");
    const struct {
        const char *what;
        QString path;
        QString reason;
    } cases[] = {
        {"one entity used 20 000 times", write(QStringLiteral("entity.xml"), {entity + kHead, "&word;", kTail}, 20000),
            entities},
        // The parser itself refuses these, before any text is read.
        {"entities nested nine deep", write(QStringLiteral("laughs.xml"), {laughs + kHead, "&l9;", kTail}),
            QStringLiteral("entity reference loop")},
        {"an external entity", kFixtures + QStringLiteral("external-entity.xml"), entities},
        // 11 MB of text on one line: a text node that large is refused, and the reason quotes
        // only the start of its line.
        {"one text of 11 MB", write(QStringLiteral("huge.xml"), {kHead, QByteArray(1 << 20, 'h'), kTail}, 11),
            QStringLiteral("huge text node (line 1: <metadata>")},
        // Never opened beside SQLite, which would drop the program's locks on it.
        {"the open database itself", m_globals->conn->path(),
            messageText("bdd.esLaBaseOberta").arg(m_globals->conn->path()).left(100)},
    };
    const QMap<QString, qint64> before = rowCounts(*m_globals->conn);
    for (const auto &c : cases) {
        m_dialogs->clear();
        const PeakMemory memory;
        ASSERT_TRUE(memory.reset()) << "the peak of the resident memory cannot be set back";
        const QString result = Fgdc::ImportarXML(m_globals, c.path, nullptr, nullptr);
        EXPECT_LT(memory.risenMb(), 200) << c.what;
        EXPECT_TRUE(result.contains(c.reason)) << c.what << ": " << result.left(400).toStdString();
        EXPECT_LT(result.size(), 500) << c.what;
        // One text for the caller's one box: the reason in words, then the parser's detail.
        EXPECT_TRUE(m_dialogs->messages().isEmpty()) << c.what;
        EXPECT_TRUE(result.startsWith(textosIdioma().Item(QStringLiteral("ImportarXML.errorObrint")) + "\r\n"))
            << c.what;
    }
    EXPECT_EQ(rowCounts(*m_globals->conn), before);
}

// The program's own refusals of a file are in the user's language: the entities of an FGDC file,
// and a database import's source that is no file.
TEST_F(FgdcHostileFileTest, RefusalsOfAFileAreInTheUsersLanguage)
{
    // Each language's run has the texts the import reads, under its own language identifier.
    const LanguageTexts saved = textosIdioma();
    const QString opening = saved.Item(QStringLiteral("ImportarXML.errorObrint"));
    const auto restore = qScopeGuard([&saved] { textosIdioma() = saved; });
    const struct {
        const char *langid;
        const char *entities;
        const char *notAFile;
    } languages[] = {
        {"CA", "El document declara entitats", "no és un arxiu"},
        {"ES", "El documento declara entidades", "no es un archivo"},
        {"EN", "The document declares entities", "is not a file"},
    };
    for (const auto &language : languages) {
        textosIdioma().clear();
        textosIdioma().Add(QStringLiteral("ImportarXML.errorObrint"), opening);
        textosIdioma().Add(QStringLiteral("LANGID"), QString::fromLatin1(language.langid));
        const QString result
            = Fgdc::ImportarXML(m_globals, kFixtures + QStringLiteral("external-entity.xml"), nullptr, nullptr);
        EXPECT_TRUE(result.contains(QString::fromUtf8(language.entities))) << language.langid << ": "
                                                                           << result.toStdString();
        try {
            Funcions_Importacio_MetadadesMDB::ConnectarBDD(m_folder.path());
            ADD_FAILURE() << "a folder taken for a database";
        } catch (const platform::RuntimeError &e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(language.notAFile)))
                << language.langid << ": " << e.description().toStdString();
        }
    }
}

// The complete record with its process step repeated until the file holds at least `size` bytes,
// and its browse graphic named `browse`, written in pieces.
QString largeRecord(const QString &target, qint64 size, const QByteArray &browse = {})
{
    QFile complete(kFixtures + QStringLiteral("complete.xml"));
    EXPECT_TRUE(complete.open(QIODevice::ReadOnly));
    QByteArray content = complete.readAll();
    if (!browse.isEmpty())
        content.replace("https://example.org/data/rivers.png", browse);
    const QByteArray step = "<procstep><procdesc>Digitised the streams of the valley, sheet by sheet, from the "
                            "aerial photographs of 2003</procdesc><procdate>20040101</procdate></procstep>";
    const qsizetype at = content.indexOf("</lineage>");
    QFile file(target);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content.left(at));
    for (qint64 written = content.size(); written < size; written += step.size())
        file.write(step);
    file.write(content.mid(at));
    return target;
}

// A folder of three records, the middle one past the largest record the import reads: it is refused
// with that reason, unread, and the two others are imported. Before, a record of 64 MB took 4.7 GB
// and 74 s, and one of 128 MB 7.7 GB.
TEST_F(FgdcHostileFileTest, ARecordOverTheBoundIsRefusedAndTheFolderImportsTheRest)
{
    QDir().mkpath(path(QStringLiteral("carpeta")));
    const QStringList files {largeRecord(path(QStringLiteral("carpeta/a.xml")), 0),
        largeRecord(path(QStringLiteral("carpeta/b.xml")), Fgdc::kLargestRecord + 1),
        largeRecord(path(QStringLiteral("carpeta/c.xml")), qint64(1) << 20)};
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA"));
    QStringList results;
    const PeakMemory memory;
    ASSERT_TRUE(memory.reset());
    for (const QString &file : files)
        results << Fgdc::ImportarXML(m_globals, file, nullptr, nullptr);
    EXPECT_LT(memory.risenMb(), 400);
    EXPECT_EQ(results,
        (QStringList {QString(),
            textosIdioma().Item(QStringLiteral("ImportarXML.errorObrint")) + QStringLiteral("\r\n")
                + messageText("imp.registreMassaGran").arg(files[1]).arg(Fgdc::kLargestRecord >> 20),
            QString()}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")), before + 2);
}

// The refusal of a record over the bound is the program's own message and is told whole, however
// long the path it names: a path that would fill the box is shortened in its middle only, keeping
// where it lies and the file's name.
TEST_F(FgdcHostileFileTest, TheRefusalOfARecordOverTheBoundIsToldWholeWithItsPath)
{
    const QString record = largeRecord(path(QStringLiteral("gran.xml")), Fgdc::kLargestRecord + 1);
    // Folders of a long name, as many as the path takes: one just within what is shown whole, one
    // past it.
    const QString folder = QStringLiteral("carpeta amb un nom llarg de les dades del riu/");
    const QString file = QStringLiteral("registre.xml");
    const auto nested = [&](qsizetype atLeast) {
        QString named = m_folder.path() + QLatin1Char('/');
        while (named.size() + file.size() < atLeast)
            named += folder;
        return named + file;
    };
    const QString longest = nested(kLongestShownPath + 1);
    QString longer = nested(kLongestShownPath - folder.size());
    if (longer.size() > kLongestShownPath)
        GTEST_SKIP() << "the temporary folder's path leaves no room for a path shown whole";
    for (const QString &named : {longer, longest}) {
        QDir().mkpath(QFileInfo(named).path());
        ASSERT_EQ(::link(QFile::encodeName(record).constData(), QFile::encodeName(named).constData()), 0);
    }
    ASSERT_GT(longer.size(), 200);
    const auto refusal = [](const QString &named) {
        return textosIdioma().Item(QStringLiteral("ImportarXML.errorObrint")) + QStringLiteral("\r\n")
            + messageText("imp.registreMassaGran").arg(named).arg(Fgdc::kLargestRecord >> 20);
    };
    EXPECT_EQ(Fgdc::ImportarXML(m_globals, longer, nullptr, nullptr), refusal(longer));
    const QString told = Fgdc::ImportarXML(m_globals, longest, nullptr, nullptr);
    EXPECT_EQ(told, refusal(shownPath(longest)));
    // Where it lies, whatever the temporary folder: the half of the path shown before the cut is the
    // path's own head.
    const qsizetype cut = told.indexOf(QStringLiteral("\u2026"));
    ASSERT_GE(cut, 0);
    EXPECT_TRUE(told.left(cut).endsWith(longest.left(kLongestShownPath / 2)));
    EXPECT_TRUE(told.contains(QStringLiteral("riu/registre.xml")));
    EXPECT_EQ(shownPath(longest).size(), kLongestShownPath);
}

// A record naming as its browse graphic a sparse picture of 8 GB is imported, and the save of the
// metaset it made copies nothing of the picture into the images folder: it keeps naming the file
// and the log says why. Before, the save copied all 8 GB.
TEST_F(FgdcHostileFileTest, AnImportedRecordsPictureOverTheBoundIsNotCopied)
{
    const QString picture = path(QStringLiteral("vista enorme.jpg"));
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xFF\xD8\xFF\xE0", 4));
        ASSERT_TRUE(file.resize(qint64(8) << 30));
    }
    const QString record = largeRecord(path(QStringLiteral("vista.xml")), 0, picture.toUtf8());
    ASSERT_EQ(Fgdc::ImportarXML(m_globals, record, nullptr, nullptr), QString());
    const qint64 fid = count(QStringLiteral("SELECT MAX(FILEIDENTIFIER) FROM MD_METADATA"));
    EditContext stored(m_globals);
    stored.Load(fid);
    iso19115 root;
    root.globals = m_globals;
    root.dataset = stored.dataset;
    root.GravarMetaset(fid);
    const auto &overview = *stored.dataset->identificationInfo->Item(1)->graphicOverview->Item(1);
    EXPECT_EQ(overview.FileName, picture);
    EXPECT_TRUE(QDir(path(QStringLiteral("images"))).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(readFile(QStringLiteral("events.log")).contains("vista enorme.jpg")) << "the log says why";
}

// Records often name the standard's DTD; it is neither fetched nor a reason to refuse them.
TEST_F(FgdcHostileFileTest, ARecordThatNamesItsDtdIsImported)
{
    QFile complete(kFixtures + QStringLiteral("complete.xml"));
    ASSERT_TRUE(complete.open(QIODevice::ReadOnly));
    QByteArray content = complete.readAll();
    const qsizetype afterDeclaration = content.indexOf("?>") + 2;
    content.insert(
        afterDeclaration, "<!DOCTYPE metadata SYSTEM \"http://www.fgdc.gov/metadata/fgdc-std-001-1998.dtd\">");
    const QString file = write(QStringLiteral("named-dtd.xml"), {content, {}, {}});
    const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA"));
    EXPECT_EQ(Fgdc::ImportarXML(m_globals, file, nullptr, nullptr), QString());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM MD_METADATA")), before + 1);
}

} // namespace
} // namespace kelmo::test
