// Every command that opens a file the user names asks first whether it is a file of the database
// the program has open: a file SQLite keeps beside the database is opened by SQLite alone, since
// closing any descriptor of it drops the locks that SQLite's connection holds there.

#include "app/Funcions_Fitxers.h"
#include "core/GlobalsFixture.h"
#include "core/GraphicOverviewFile.h"
#include "core/MessageTexts.h"
#include "dialogs/frm_ImagePreview.h"
#include "editor/fields/CheckList.h"
#include "exchange/Funcions_Importacio_MetadadesMDB.h"
#include "exchange/MultiPartFormPost.h"
#include "exchange/frm_XMLViewer.h"
#include "model/record/ZipPackage.h"
#include "page/Pictures.h"
#include "page/XmlViewerPage.h"
#include "platform/FileBatch.h"
#include "platform/FoundFile.h"
#include "platform/RuntimeError.h"
#include "platform/XmlDocument.h"
#include "platform/widgets/ShownFromStart.h"
#include "support/FileWatch.h"
#include "support/InterfaceLanguage.h"
#include "support/ProcessLocks.h"
#include "thesaurus/Funcions_Manteniment_Thesaurus.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextStream>
#include <QToolTip>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kelmo;

namespace {

using test::FileWatch;

// What a watch saw beyond SQLite's own connection serving the database named `name`: that
// connection opens the file and its log, closes its log, where no lock lives, and keeps the file
// open while another connection holds locks on it.
QStringList besidesSqlitesOwn(QStringList events, const QString &name)
{
    events.removeIf([&](const QString &event) {
        return event == QStringLiteral("opened ") + name
            || event.endsWith(QStringLiteral(" ") + name + QStringLiteral("-wal"));
    });
    return events;
}

struct Command {
    const char *name;
    // The source file whose opening of a user's file the command reaches.
    const char *source;
    // True when the command refused the file.
    std::function<bool(const QString &)> refuses;
    // Whether the database file itself may be served through SQLite's own connection.
    bool servesTheDatabase = false;
};

bool throws(const std::function<void()> &run)
{
    try {
        run();
    } catch (const platform::RuntimeError &) {
        return true;
    }
    return false;
}

class UserNamedFilesTest : public test::GlobalsTest {
protected:
    void SetUp() override
    {
        GlobalsTest::SetUp();
        m_globals->Inicialitzar(100000);
        ASSERT_TRUE(m_globals->conn);
        ASSERT_FALSE(m_globals->connexioSecundaria);
    }

    std::vector<Command> commands()
    {
        return {
            {"the thesaurus import's source", "src/thesaurus/Funcions_Manteniment_Thesaurus.cpp",
                [](const QString &p) {
                    const bool refused = !Funcions_Manteniment_Thesaurus::ConnectarBDDThesaurus(p).isEmpty();
                    const bool opened = Funcions_Manteniment_Thesaurus::connOrigen() != nullptr;
                    Funcions_Manteniment_Thesaurus::setConnOrigen(nullptr);
                    return refused && !opened;
                }},
            {"the database import's source", "src/exchange/Funcions_Importacio_MetadadesMDB.cpp",
                [](const QString &p) { return throws([&] { Funcions_Importacio_MetadadesMDB::ConnectarBDD(p); }); }},
            {"a connection to a database file the user names", "src/platform/Database.cpp",
                [](const QString &p) {
                    return throws([&] { platform::Database(p, platform::Database::OpenMode::ReadOnly); });
                },
                true},
            {"the database command's check of its choice", "src/core/isoVariablesGlobals.cpp",
                [this](const QString &p) { return !m_globals->ComprovacioBDD_versio3(p); }, true},
            {"an XML file read (FGDC import, validation, viewer)", "src/platform/XmlDocument.cpp",
                [](const QString &p) { return throws([&] { platform::XmlDocument::parseFile(p); }); }},
            {"the viewer's page", "src/page/XmlViewerPage.cpp",
                [](const QString &p) { return throws([&] { XmlViewerPage::render(p); }); }},
            {"an export target", "src/platform/FileBatch.cpp",
                [](const QString &p) {
                    return throws([&] {
                        platform::FileBatch batch;
                        batch.write(p, "<x/>");
                        batch.commit();
                    });
                }},
            {"a package target", "src/model/record/ZipPackage.cpp",
                [](const QString &p) { return throws([&] { ZipPackage().write(p); }); }},
            {"a file packed", "src/model/record/ZipPackage.cpp",
                [](const QString &p) { return throws([&] { ZipPackage().addFile(p, QStringLiteral("a.jpg")); }); }},
            {"an overview copied", "src/core/GraphicOverviewFile.cpp",
                [](const QString &p) { return GraphicOverviewFile::copiaFitxerTemporal(p).isEmpty(); }},
            {"an overview checked as an image", "src/core/GraphicOverviewFile.cpp",
                [](const QString &p) { return !GraphicOverviewFile::esFitxerImatge(p); }},
            {"an overview previewed in the editor", "src/page/Pictures.cpp",
                [](const QString &p) { return platform::readPicture(p, 100).isNull(); }},
            {"an overview previewed", "src/dialogs/frm_ImagePreview.cpp",
                [](const QString &p) { return throws([&] { frm_ImagePreview().loadImage(p); }); }},
            {"a file the main window opens", "src/app/Funcions_Fitxers.cpp",
                [](const QString &p) { return !Funcions_Fitxers::okFileReadable(p); }},
            {"a file uploaded", "src/exchange/MultiPartFormPost.cpp",
                [](const QString &p) { return throws([&] { MultiPartFormPost::GetFile(p); }); }},
        };
    }
};

// Given the database file, its journal, its WAL log and its shared memory while the file is in WAL
// mode (as another tool may switch it while the program runs), by path, through a symbolic link
// and through a hard link, every command refuses the file or has SQLite open the database itself;
// nothing closes a descriptor of the database's files, and no file is made under their names.
TEST_F(UserNamedFilesTest, EveryCommandRefusesTheOpenDatabasesFiles)
{
    platform::Database &db = *m_globals->conn;
    const QString database = db.path();
    ASSERT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
    db.scalar(QStringLiteral("SELECT count(*) FROM VERTICAL_EXTENTS"));
    const QString name = QFileInfo(database).fileName();
    const QStringList suffixes
        = {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    QStringList present, named;
    for (const QString &suffix : suffixes) {
        named << database + suffix;
        if (QFileInfo::exists(database + suffix))
            present << database + suffix;
    }
    ASSERT_EQ(present.size(), 3) << "the database, its log and its shared memory";
    QDir().mkpath(path(QStringLiteral("elsewhere")));

    struct Way {
        const char *name;
        std::function<QString(const QString &, const QString &)> reach;
    };
    const Way ways[] = {
        {"by path", [](const QString &file, const QString &) { return file; }},
        {"through a symbolic link",
            [this](const QString &file, const QString &tag) {
                const QString link = path(QStringLiteral("elsewhere/thesaurus%1.mdb").arg(tag));
                return QFile::link(file, link) ? link : QString();
            }},
        {"through a hard link",
            [this](const QString &file, const QString &tag) {
                const QString link = path(QStringLiteral("elsewhere/hard%1.xml").arg(tag));
                return ::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()) == 0
                    ? link
                    : QString();
            }},
    };
    int tag = 0;
    for (const Command &command : commands()) {
        for (const QString &suffix : suffixes) {
            for (const Way &way : ways) {
                const QString reached = way.reach(database + suffix, QString::number(++tag));
                if (reached.isEmpty()) {
                    EXPECT_EQ(suffix, QStringLiteral("-journal")) << "only a missing file has no hard link";
                    continue;
                }
                SCOPED_TRACE(QStringLiteral("%1, %2%3 %4")
                                 .arg(QLatin1String(command.name), name, suffix, QLatin1String(way.name))
                                 .toStdString());
                FileWatch watch(QFileInfo(database).absolutePath(), named);
                const bool served = suffix.isEmpty() && command.servesTheDatabase;
                EXPECT_TRUE(command.refuses(reached) || served);
                EXPECT_EQ(served ? besidesSqlitesOwn(watch.events(), name) : watch.events(), QStringList());
            }
        }
    }
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-journal")));
}

// What a command said when it refused a file, or nothing.
QString descriptionOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const platform::RuntimeError &e) {
        return e.description();
    }
    return QString();
}

// The commands that tell the user why they refused a file, with what each said.
struct SayingCommand {
    const char *name;
    std::function<QString(const QString &)> says;
};

const std::vector<SayingCommand> &sayingCommands()
{
    static const std::vector<SayingCommand> commands = {
        {"the thesaurus import",
            [](const QString &p) {
                const QString said = Funcions_Manteniment_Thesaurus::ConnectarBDDThesaurus(p);
                Funcions_Manteniment_Thesaurus::setConnOrigen(nullptr);
                return said;
            }},
        {"the database import",
            [](const QString &p) { return descriptionOf([&] { Funcions_Importacio_MetadadesMDB::ConnectarBDD(p); }); }},
        {"the viewer", [](const QString &p) { return descriptionOf([&] { XmlViewerPage::render(p); }); }},
        {"a file uploaded", [](const QString &p) { return descriptionOf([&] { MultiPartFormPost::GetFile(p); }); }},
    };
    return commands;
}

// The commands that tell the user why they refused a file of the open database say what it is: the
// database itself, or one of its working files, never a working file called the database.
TEST_F(UserNamedFilesTest, ARefusalNamesTheDatabaseOrItsWorkingFileAsWhatItIs)
{
    platform::Database &db = *m_globals->conn;
    const QString database = db.path();
    ASSERT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
    db.scalar(QStringLiteral("SELECT count(*) FROM VERTICAL_EXTENTS"));
    const std::vector<SayingCommand> &commands = sayingCommands();
    for (const auto &command : commands) {
        for (const char *suffix : {"", "-wal", "-shm"}) {
            const QString file = database + QLatin1String(suffix);
            SCOPED_TRACE(std::string(command.name) + ", " + file.toStdString());
            ASSERT_TRUE(QFileInfo::exists(file));
            EXPECT_EQ(command.says(file),
                messageText(*suffix ? "bdd.esArxiuDeLaBaseOberta" : "bdd.esLaBaseOberta").arg(file));
        }
    }
}

// The same files reached as the system reaches them where the text of a path says otherwise: a
// link whose target passes through a link to a folder and then "..", a chain of links ending so, a
// path through the folder link, and addresses that a stylesheet beside a viewed document reads
// (document(), an import, an imported stylesheet's DTD) written as "file://localhost/..." or
// percent-encoded. Every command refuses the file, has SQLite open the database, or opens nothing of
// it, while the roster's lock file is held too; nothing closes a descriptor of the database's files.
TEST_F(UserNamedFilesTest, EveryCommandResolvesNamesAndAddressesAsTheSystemDoes)
{
    platform::Database &db = *m_globals->conn;
    const QString database = db.path();
    ASSERT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
    db.scalar(QStringLiteral("SELECT count(*) FROM VERTICAL_EXTENTS"));
    const QString folder = QFileInfo(database).absolutePath();
    const QString name = QFileInfo(database).fileName();
    // The roster's lock file, which the roster of a program that writes keeps open.
    const QStringList suffixes = {
        QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral(".ldb")};
    ASSERT_TRUE(QFileInfo::exists(database + QStringLiteral(".ldb")));
    QStringList named;
    for (const QString &suffix : suffixes)
        named << database + suffix;

    const QString elsewhere = path(QStringLiteral("elsewhere"));
    const QString further = path(QStringLiteral("further"));
    QDir().mkpath(elsewhere);
    QDir().mkpath(further);
    QDir().mkpath(folder + QStringLiteral("/inner"));
    // elsewhere/toInner leads into a folder beside the database: ".." after it is the database's folder.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/inner"), elsewhere + QStringLiteral("/toInner")));
    const auto symbolic = [](const QString &target, const QString &link) {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
    };
    // Every character of a name percent-encoded.
    const auto encoded = [](const QString &text) {
        QString escaped;
        for (const char c : QFile::encodeName(text))
            escaped += QStringLiteral("%%1").arg(int(uchar(c)), 2, 16, QLatin1Char('0'));
        return escaped;
    };
    // A document whose stylesheet reads the address; the import's own stylesheet is written too.
    const auto viewed = [&](const QString &tag, const QString &read) {
        const QString stylesheet = elsewhere + QStringLiteral("/s%1.xsl").arg(tag);
        const QString document = elsewhere + QStringLiteral("/v%1.xml").arg(tag);
        QFile style(stylesheet);
        QFile xml(document);
        if (!style.open(QIODevice::WriteOnly) || !xml.open(QIODevice::WriteOnly))
            return QString();
        style.write(
            QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">%1"
                           "<xsl:template match=\"/\"><html><body>read</body></html></xsl:template></xsl:stylesheet>")
                .arg(read)
                .toUtf8());
        xml.write(QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"s%1.xsl\"?><a/>").arg(tag).toUtf8());
        return document;
    };
    const auto localhost = [](const QString &file) { return QStringLiteral("file://localhost") + file; };
    // A name relative to the stylesheet, percent-encoded: a link beside it whose name has a blank,
    // which stays escaped in the address the library opens.
    const auto escapedRelative = [&](const QString &file, const QString &tag) {
        const QString link = QStringLiteral("held %1").arg(tag);
        return symbolic(file, elsewhere + QLatin1Char('/') + link) ? encoded(link) : QString();
    };

    struct Way {
        const char *name;
        std::function<QString(const QString &, const QString &)> reach;
        bool named = true; // the command is given a name of the file itself, not a document reading it
    };
    const Way ways[] = {
        {"a link through a folder link and ..",
            [&](const QString &file, const QString &tag) {
                const QString link = elsewhere + QStringLiteral("/up%1.jpg").arg(tag);
                return symbolic(QStringLiteral("toInner/../") + QFileInfo(file).fileName(), link) ? link : QString();
            }},
        {"a chain of links ending through a folder link and ..",
            [&](const QString &file, const QString &tag) {
                const QString first = further + QStringLiteral("/first%1.xml").arg(tag);
                const QString second = elsewhere + QStringLiteral("/second%1").arg(tag);
                return symbolic(QStringLiteral("../elsewhere/second%1").arg(tag), first)
                        && symbolic(QStringLiteral("toInner/../") + QFileInfo(file).fileName(), second)
                    ? first
                    : QString();
            }},
        {"a path through a folder link and ..",
            [&](const QString &file, const QString &) {
                return elsewhere + QStringLiteral("/toInner/../") + QFileInfo(file).fileName();
            }},
        {"document() of file://localhost/",
            [&](const QString &file, const QString &tag) {
                return viewed(
                    tag, QStringLiteral("<xsl:variable name=\"d\" select=\"document('%1')\"/>").arg(localhost(file)));
            },
            false},
        {"document() percent-encoded",
            [&](const QString &file, const QString &tag) {
                return viewed(tag,
                    QStringLiteral("<xsl:variable name=\"d\" select=\"document('%1')\"/>")
                        .arg(escapedRelative(file, tag)));
            },
            false},
        {"xsl:import of file://localhost/",
            [&](const QString &file, const QString &tag) {
                return viewed(tag, QStringLiteral("<xsl:import href=\"%1\"/>").arg(localhost(file)));
            },
            false},
        {"xsl:import percent-encoded",
            [&](const QString &file, const QString &tag) {
                return viewed(tag, QStringLiteral("<xsl:import href=\"%1\"/>").arg(escapedRelative(file, tag)));
            },
            false},
        {"the DTD of an imported stylesheet, file://localhost/",
            [&](const QString &file, const QString &tag) {
                QFile imported(elsewhere + QStringLiteral("/i%1.xsl").arg(tag));
                if (!imported.open(QIODevice::WriteOnly))
                    return QString();
                imported.write(QStringLiteral("<!DOCTYPE xsl:stylesheet SYSTEM \"%1\"><xsl:stylesheet version=\"1.0\" "
                                              "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"/>")
                                   .arg(localhost(file))
                                   .toUtf8());
                return viewed(tag, QStringLiteral("<xsl:import href=\"i%1.xsl\"/>").arg(tag));
            },
            false},
    };
    int tag = 0;
    for (const Command &command : commands()) {
        for (const QString &suffix : suffixes) {
            for (const Way &way : ways) {
                const QString reached = way.reach(database + suffix, QString::number(++tag));
                ASSERT_FALSE(reached.isEmpty());
                SCOPED_TRACE(QStringLiteral("%1, %2%3 by %4")
                                 .arg(QLatin1String(command.name), name, suffix, QLatin1String(way.name))
                                 .toStdString());
                FileWatch watch(folder, named);
                const bool refused = command.refuses(reached);
                const bool served = suffix.isEmpty() && command.servesTheDatabase;
                if (way.named) {
                    EXPECT_TRUE(refused || served);
                }
                EXPECT_EQ(
                    served && way.named ? besidesSqlitesOwn(watch.events(), name) : watch.events(), QStringList());
            }
        }
    }
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-journal")));
}

// ---- What the XML library, the viewer's page and the tips open: the bytes of each address ----

// A document beside a stylesheet that reads, at its top level, what `read` says.
QString viewedDocument(const QString &folder, const QString &tag, const QString &read, const QString &body = {})
{
    const QString stylesheet = folder + QStringLiteral("/b%1.xsl").arg(tag);
    const QString document = folder + QStringLiteral("/b%1.xml").arg(tag);
    QFile style(stylesheet);
    QFile xml(document);
    if (!style.open(QIODevice::WriteOnly) || !xml.open(QIODevice::WriteOnly))
        return QString();
    style.write(QStringLiteral("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">%1"
                               "<xsl:template match=\"/\"><html><body>%2</body></html></xsl:template>"
                               "</xsl:stylesheet>")
                    .arg(read, body.isEmpty() ? QStringLiteral("read") : body)
                    .toUtf8());
    xml.write(QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"b%1.xsl\"?><a/>").arg(tag).toUtf8());
    return document;
}

// A link made by the bytes of its name, removed with the test: a name that is not UTF-8 has no
// QString that the program's own removal of the test's folder could give back as those bytes.
class ByteLink {
public:
    ByteLink(const QByteArray &target, const QByteArray &link)
        : m_link(link)
        , m_made(::symlink(target.constData(), link.constData()) == 0)
    {
    }
    ~ByteLink()
    {
        if (m_made)
            ::unlink(m_link.constData());
    }
    ByteLink(const ByteLink &) = delete;
    ByteLink &operator=(const ByteLink &) = delete;
    bool made() const { return m_made; }

private:
    QByteArray m_link;
    bool m_made;
};

// The database's files while it is in WAL mode, the roster's lock file among them, with their names,
// and a folder elsewhere holding a link to the database's folder named by the byte 0xFF.
struct HeldFiles {
    QString database, folder, name;
    QStringList suffixes, named;
    QString elsewhere;
    std::unique_ptr<ByteLink> byteFF;
};

HeldFiles heldFilesInWalMode(platform::Database &db, const QString &elsewhere)
{
    HeldFiles held;
    held.database = db.path();
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
    db.scalar(QStringLiteral("SELECT count(*) FROM VERTICAL_EXTENTS"));
    held.folder = QFileInfo(held.database).absolutePath();
    held.name = QFileInfo(held.database).fileName();
    held.suffixes = {
        QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral(".ldb")};
    for (const QString &suffix : std::as_const(held.suffixes))
        held.named << held.database + suffix;
    held.elsewhere = elsewhere;
    QDir().mkpath(elsewhere);
    held.byteFF = std::make_unique<ByteLink>(QFile::encodeName(held.folder), QFile::encodeName(elsewhere) + "/\xff");
    EXPECT_TRUE(held.byteFF->made());
    return held;
}

// Addresses that a stylesheet beside a viewed document reads are undone by the XML library's own
// rule of escapes and opened as those bytes: "%FF" is the byte 0xFF, here the name of a link to
// the database's folder, and "%zz", no escape, would stay as it is, the name of another such link.
// Through document(), xsl:import and xsl:include, relative and as "file:" addresses, every command
// opens nothing of the database's files; the same addresses naming a plain file there are read.
TEST_F(UserNamedFilesTest, EveryAddressIsCheckedAsTheBytesTheLibraryOpens)
{
    platform::Database &db = *m_globals->conn;
    const HeldFiles held = heldFilesInWalMode(db, path(QStringLiteral("elsewhere")));
    const QString &elsewhere = held.elsewhere;
    ASSERT_TRUE(QFile::link(held.folder, elsewhere + QStringLiteral("/%zz")));
    {
        QFile plain(held.folder + QStringLiteral("/plain.xsl"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.write("<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                    "<xsl:variable name=\"plain\">plain text</xsl:variable></xsl:stylesheet>");
    }

    const QString fileAddress = QStringLiteral("file://") + elsewhere + QLatin1Char('/');
    const struct {
        const char *name;
        QString read; // %1: the address
        QString body;
    } reads[] = {
        {"document()", QStringLiteral("<xsl:variable name=\"d\" select=\"document('%1')\"/>"),
            QStringLiteral("<xsl:value-of select=\"document('%1')//xsl:variable\"/>")},
        {"xsl:import", QStringLiteral("<xsl:import href=\"%1\"/>"),
            QStringLiteral("<xsl:value-of select=\"$plain\"/>")},
        {"xsl:include", QStringLiteral("<xsl:include href=\"%1\"/>"),
            QStringLiteral("<xsl:value-of select=\"$plain\"/>")},
    };
    const QStringList folders = {QStringLiteral("%FF"), QStringLiteral("%ff"), QStringLiteral("%zz"),
        fileAddress + QStringLiteral("%FF"), fileAddress + QStringLiteral("%zz")};

    // The rule reaches the file: a plain file by each address with a valid escape is read (the
    // library takes no address with an invalid one for a reference).
    int tag = 0;
    for (const auto &read : reads) {
        for (const QString &folder : folders) {
            if (folder.endsWith(QLatin1String("%zz")))
                continue;
            SCOPED_TRACE(QStringLiteral("%1 of %2/plain.xsl").arg(QLatin1String(read.name), folder).toStdString());
            const QString address = folder + QStringLiteral("/plain.xsl");
            const QString document = viewedDocument(elsewhere, QString::number(++tag), read.read.arg(address),
                read.body.contains(QLatin1String("document(")) ? read.body.arg(address) : read.body);
            EXPECT_TRUE(XmlViewerPage::render(document).text.contains(QLatin1String("plain text")));
        }
    }
    for (const Command &command : commands()) {
        for (const QString &suffix : held.suffixes) {
            for (const auto &read : reads) {
                for (const QString &folder : folders) {
                    const QString address = folder + QLatin1Char('/') + held.name + suffix;
                    SCOPED_TRACE(QStringLiteral("%1, %2 of %3")
                                     .arg(QLatin1String(command.name), QLatin1String(read.name), address)
                                     .toStdString());
                    const QString document
                        = viewedDocument(elsewhere, QString::number(++tag), read.read.arg(address), QString());
                    ASSERT_FALSE(document.isEmpty());
                    FileWatch watch(held.folder, held.named);
                    command.refuses(document);
                    EXPECT_EQ(watch.events(), QStringList());
                }
            }
        }
    }
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// The viewer's page reads the pictures and style sheets it names beside the document, but none
// that is a file of the open database, by its path, a "file:" address, a link, or a folder link
// named by the byte 0xFF; and the text of a tip made from a record's text is shown as it is, so
// that a picture it names loads nothing.
TEST_F(UserNamedFilesTest, NothingQtLoadsOnItsOwnOpensTheDatabasesFiles)
{
    platform::Database &db = *m_globals->conn;
    const HeldFiles held = heldFilesInWalMode(db, path(QStringLiteral("elsewhere")));
    const QString &elsewhere = held.elsewhere;
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(elsewhere + QStringLiteral("/beside.png")));

    const struct {
        const char *name;
        std::function<QString(const QString &file, const QString &tag)> address;
    } ways[] = {
        {"by path", [](const QString &file, const QString &) { return file; }},
        {"a file: address", [](const QString &file, const QString &) { return QUrl::fromLocalFile(file).toString(); }},
        {"a link beside the document",
            [&](const QString &file, const QString &tag) {
                const QString link = QStringLiteral("l%1.png").arg(tag);
                return QFile::link(file, elsewhere + QLatin1Char('/') + link) ? link : QString();
            }},
        {"a folder link named by the byte 0xFF",
            [](const QString &file, const QString &) { return QStringLiteral("%FF/") + QFileInfo(file).fileName(); }},
    };
    int tag = 0;
    for (const QString &suffix : held.suffixes) {
        for (const auto &way : ways) {
            const QString address = way.address(held.database + suffix, QString::number(++tag));
            ASSERT_FALSE(address.isEmpty());
            SCOPED_TRACE(QStringLiteral("%1%2 %3").arg(held.name, suffix, QLatin1String(way.name)).toStdString());
            const QString document = viewedDocument(elsewhere, QString::number(tag), QString(),
                QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"/><img src=\"%1\"/>"
                               "<img src=\"beside.png\"/>")
                    .arg(address.toHtmlEscaped()));
            FileWatch watch(held.folder, held.named);
            frm_XMLViewer viewer;
            viewer.resize(400, 300);
            viewer.mostrar(document);
            for (QDeadlineTimer deadline(30000); viewer.preparing() && !deadline.hasExpired();)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            auto *page = viewer.findChild<QTextBrowser *>(QStringLiteral("XMLViewer"));
            ASSERT_TRUE(page);
            page->document()->size();
            page->grab();
            EXPECT_EQ(
                qvariant_cast<QImage>(page->document()->resource(QTextDocument::ImageResource, QUrl(address))).size(),
                QSize(1, 1))
                << "an empty picture";
            EXPECT_EQ(watch.events(), QStringList());
            EXPECT_FALSE(
                page->document()->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("beside.png"))).isNull())
                << "a picture beside the document is shown";
        }
    }

    // A tip: a box showing a name from its start, and a list row.
    for (const QString &suffix : held.suffixes) {
        for (const QString &text :
            {QStringLiteral("<img src=\"%1\">").arg(held.database + suffix),
                QStringLiteral("<b>a</b><img src='%1'>").arg(QUrl::fromLocalFile(held.database + suffix).toString())}) {
            SCOPED_TRACE(text.toStdString());
            QLineEdit box;
            platform::showFromStart(box, text);
            fields::CheckList list;
            list.addRow(text, 1);
            box.show();
            for (const QString &tip : {box.toolTip(), list.item(0)->toolTip()}) {
                FileWatch watch(held.folder, held.named);
                QToolTip::showText(box.mapToGlobal(QPoint(2, 2)), tip, &box);
                for (QWidget *shown : QApplication::topLevelWidgets()) {
                    if (shown->inherits("QTipLabel")) {
                        shown->adjustSize();
                        shown->grab();
                    }
                }
                QToolTip::hideText();
                EXPECT_EQ(watch.events(), QStringList());
                QTextDocument shown;
                shown.setHtml(tip);
                EXPECT_EQ(Qt::mightBeRichText(tip) ? shown.toPlainText() : tip, text) << "the tip shows the text";
            }
        }
    }
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// A source's text with its comments blanked out, and its strings' contents too when asked, every
// character where it was: a comment naming a call is no call.
QString withoutComments(const QString &source, bool stringsToo = false)
{
    QString code = source;
    enum class In { Code, LineComment, BlockComment, String, Character, RawString } in = In::Code;
    QString rawEnd;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        const QChar next = i + 1 < code.size() ? code.at(i + 1) : QChar();
        switch (in) {
        case In::Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                in = In::LineComment;
                code[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                in = In::BlockComment;
                code[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('R') && next == QLatin1Char('"')
                && (i == 0 || !code.at(i - 1).isLetterOrNumber())) {
                const qsizetype open = code.indexOf(QLatin1Char('('), i + 2);
                rawEnd = QLatin1Char(')') + code.mid(i + 2, open - i - 2) + QLatin1Char('"');
                in = In::RawString;
                i = open;
            } else if (c == QLatin1Char('"')) {
                in = In::String;
            } else if (c == QLatin1Char('\'') && !(i > 0 && code.at(i - 1).isLetterOrNumber())) {
                in = In::Character;
            }
            break;
        case In::LineComment:
            if (c == QLatin1Char('\n'))
                in = In::Code;
            else
                code[i] = QLatin1Char(' ');
            break;
        case In::BlockComment:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                code[i] = code[i + 1] = QLatin1Char(' ');
                ++i;
                in = In::Code;
            } else if (c != QLatin1Char('\n')) {
                code[i] = QLatin1Char(' ');
            }
            break;
        case In::String:
        case In::Character:
            if (c == QLatin1Char(in == In::String ? '"' : '\'')) {
                in = In::Code;
                break;
            }
            if (c == QLatin1Char('\\') && i + 1 < code.size()) {
                if (stringsToo)
                    code[i] = QLatin1Char(' ');
                ++i;
            }
            if (stringsToo)
                code[i] = QLatin1Char(' ');
            break;
        case In::RawString:
            if (code.mid(i, rawEnd.size()) == rawEnd) {
                i += rawEnd.size() - 1;
                in = In::Code;
            } else if (stringsToo && c != QLatin1Char('\n')) {
                code[i] = QLatin1Char(' ');
            }
            break;
        }
    }
    return code;
}

// The text between the bracket at `at` and the one that closes it.
QString bracketed(const QString &code, qsizetype at)
{
    const QChar open = code.at(at);
    const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : QLatin1Char(')');
    int depth = 0;
    for (qsizetype i = at; i < code.size(); ++i) {
        if (code.at(i) == open)
            ++depth;
        else if (code.at(i) == close && --depth == 0)
            return code.mid(at + 1, i - at - 1);
    }
    return code.mid(at + 1);
}

// The kinds of what Qt loads on its own, which the registry does not guard: a page is guarded by a
// document that loads only what the check allows, a tip or label by a text that is plain.
const char *const kPageKind = "Qt: a page that loads what it names";
const char *const kTipKind = "Qt: a tip or label that Qt may take for rich text";

// Every way the program or a library it calls may open, create, copy or read a file it is given by
// name, each call ending at the bracket of its arguments.
struct OpeningKind {
    const char *name;
    QRegularExpression call;
};

const std::vector<OpeningKind> &openingKinds()
{
    static const std::vector<OpeningKind> kinds = {
        // A file opened in any spelling, or named to what opens it; `open()` alone opens no name.
        {"Qt: a file opened",
            QRegularExpression(QStringLiteral(R"((\.|->)\s*open\s*\((?!\s*\))|)"
                                              R"((\.|->)\s*set(File|Database)Name\s*\(|\bsetSource\s*\()"))},
        {"Qt: a file copied",
            QRegularExpression(QStringLiteral(R"(\bQFile\s*::\s*copy\s*\(|(\.|->)\s*copy\s*\((?!\s*\)))"))},
        {"Qt: an image or picture read",
            QRegularExpression(QStringLiteral(
                R"(\b(QImageReader|QImage|QPixmap|QIcon|QMovie|QPicture|QSvgRenderer)\s*>?\s*(\w+\s*)?[({](?!\s*[)}]))"
                R"(|\bQImageReader\s*::\s*\w+\s*\((?!\s*\))|(\.|->)\s*load\s*\((?!\s*\)))"))},
        {"Qt: a file's type sniffed", QRegularExpression(QStringLiteral(R"(\bmimeTypeForFile\s*\()"))},
        {"Qt: a settings file",
            QRegularExpression(QStringLiteral(R"(\bQSettings\s*>?\s*(\w+\s*)?[({](?!\s*QSettings\s*::)(?!\s*[)}]))"))},
        {"Qt: a file written or locked by name",
            QRegularExpression(
                QStringLiteral(R"(\b(QSaveFile|QLockFile|QTemporaryFile)\s*>?\s*(\w+\s*)?[({](?!\s*[)}]))"
                               R"(|\baddApplicationFont\s*\()"))},
        {"C and C++ libraries",
            QRegularExpression(QStringLiteral(
                R"((^|[^\w.>:])(::\s*)?(open|open64|openat|openat2|creat|fopen|fopen64|freopen)\s*\((?!\s*QIODevice))"
                R"(|\b(std\s*::\s*)?(i|o)?fstream\s*>?\s*(\w+\s*)?[({](?!\s*[)}]))"
                R"(|\b(i|o)?fstream\b[^;]*(\.|->)\s*open\s*\(|\bcopy_file\s*\()"))},
        {"libxml2",
            QRegularExpression(QStringLiteral(R"(\b(xml|html)\w*(ReadFile|ParseFile|ForFile|Filename|SaveFile|)"
                                              R"(SaveFormatFile|FileOpen|LoadCatalog)\w*\s*\(|)"
                                              R"(\bxml(Schema|RelaxNG|Schematron)NewParserCtxt\s*\()"))},
        {"libxslt", QRegularExpression(QStringLiteral(R"(\bxslt\w*(File|Filename)\w*\s*\()"))},
        {"libzip", QRegularExpression(QStringLiteral(R"(\bzip_(open|source_file\w*)\s*\()"))},
        {"shapelib",
            QRegularExpression(QStringLiteral(R"(\b(SHPOpen|SHPCreate|DBFOpen|DBFCreate|SBNOpenDiskTree)\w*\s*\()"))},
        {"PROJ", QRegularExpression(QStringLiteral(R"(\bproj_context_set_(database_path|search_paths)\s*\()"))},
        // A file written, copied, renamed or linked at a name: what writes there destroys what stood.
        {"a file written by name",
            QRegularExpression(QStringLiteral(
                R"(\b(QImageWriter|QPdfWriter|QTextDocumentWriter)\s*>?\s*(\w+\s*)?[({](?!\s*[)}]))"
                R"(|(\.|->)\s*(save|setOutputFileName)\s*\((?!\s*\)))"
                R"(|\bQFile\s*::\s*(rename|link)\s*\(|\b(filesystem|fs)\s*::\s*)"
                R"((copy|copy_file|copy_symlink|rename|create_symlink|create_hard_link|create_directory_symlink|resize_file)\s*\()"))},
        // What Qt loads on its own: the pictures and style sheets a page names, and those of a tip
        // or label that Qt takes for rich text.
        {kPageKind,
            QRegularExpression(
                QStringLiteral(R"(\bnew\s+(QTextBrowser|QTextEdit)\s*\(|)"
                               R"(\b(QTextBrowser|QTextEdit)\s+\w+\s*[({]|(\.|->)\s*(setHtml|insertHtml)\s*\()"))},
        {kTipKind,
            QRegularExpression(QStringLiteral(R"((\.|->)\s*set(ToolTip|WhatsThis|StatusTip)\s*\(|)"
                                              R"(\bQToolTip\s*::\s*showText\s*\(|)"
                                              R"(\bconnect\s*\((?=[^;]*&\s*\w+\s*::\s*set(ToolTip|Text)\b))"))},
        {"SQLite", QRegularExpression(QStringLiteral(R"(\bsqlite3_open\w*\s*\()"))},
    };
    return kinds;
}

// A connection to a file, which asks in Database's own constructor, driven by the table.
const QRegularExpression &connectionCall()
{
    static const QRegularExpression connection(
        QStringLiteral(R"(make_(shared|unique)<(platform::)?Database>\(|\bnew\s+(platform::)?Database\s*\(|)"
                       R"(\bDatabase\s+[a-z]\w*\s*[({]|\bDatabase\s*\((?!\s*\)))"));
    return connection;
}

// What names the file an opening at `at` opens: its arguments and what it is called on, with the
// names these are made from in the code before it, followed back a few steps.
QString openedName(const QString &body, qsizetype at, qsizetype bracket)
{
    QString named = bracketed(body, bracket);
    static const QRegularExpression receiver(QStringLiteral(R"((\w+)\s*(\.|->)\s*\w+\s*$)"));
    if (const QRegularExpressionMatch on = receiver.match(body.left(bracket)); on.hasMatch())
        named += QLatin1Char(' ') + on.captured(1);
    const QString before = body.left(at);
    static const QRegularExpression word(QStringLiteral(R"([A-Za-z_]\w*)"));
    QSet<QString> followed;
    for (int step = 0; step < 3; ++step) {
        QString more;
        for (QRegularExpressionMatchIterator words = word.globalMatch(named); words.hasNext();) {
            const QString name = words.next().captured();
            if (followed.contains(name))
                continue;
            followed.insert(name);
            const QRegularExpression made(
                QStringLiteral(R"(\b%1\s*(=(?!=)\s*([^;]*)|(\.|->)\s*set\w*Name\s*(\()|([({])))")
                    .arg(QRegularExpression::escape(name)));
            for (QRegularExpressionMatchIterator found = made.globalMatch(before); found.hasNext();) {
                const QRegularExpressionMatch m = found.next();
                if (m.capturedStart(2) >= 0)
                    more += QLatin1Char(' ') + m.captured(2);
                else
                    more += QLatin1Char(' ') + bracketed(before, m.capturedStart(m.capturedStart(4) >= 0 ? 4 : 5));
            }
        }
        if (more.isEmpty())
            break;
        named += more;
    }
    return named;
}

// Code with the spaces that part no two words taken out, and the others made one.
QString tight(const QString &code)
{
    static const QRegularExpression spaces(QStringLiteral(R"(\s+)"));
    static const QRegularExpression loose(QStringLiteral(R"((?<=\W) | (?=\W))"));
    return QString(code).replace(spaces, QStringLiteral(" ")).trimmed().remove(loose);
}

// True when `text`, spaces aside, holds `expression` as a whole.
bool holds(const QString &text, const QString &expression)
{
    const QString flat = tight(text);
    const QString sought = tight(expression);
    if (sought.isEmpty())
        return false;
    for (qsizetype at = flat.indexOf(sought); at >= 0; at = flat.indexOf(sought, at + 1)) {
        const bool startsWhole
            = at == 0 || !(flat.at(at - 1).isLetterOrNumber() || flat.at(at - 1) == QLatin1Char('_'));
        const qsizetype end = at + sought.size();
        const bool endsWhole
            = end == flat.size() || !(flat.at(end).isLetterOrNumber() || flat.at(end) == QLatin1Char('_'));
        if (startsWhole && endsWhole)
            return true;
    }
    return false;
}

// False for the arguments of a picture made in memory: a size, a picture drawn by a function of
// the program, or another picture; a picture read from a file is given its name, and perhaps a
// format.
bool namesAFile(const QString &arguments)
{
    static const QRegularExpression drawn(
        QStringLiteral(R"(^\s*(\d|QSize\b|(pixmap|image|icon)\s*$)|\b(size|Size)\b|(Picture|Image|Pixmap|Icon)\s*\()"));
    static const QRegularExpression format(
        QStringLiteral(R"(^\s*("|nullptr|QByteArray|QStringLiteral|QLatin1String))"));
    int depth = 0;
    qsizetype comma = -1;
    for (qsizetype i = 0; i < arguments.size() && comma < 0; ++i) {
        const QChar c = arguments.at(i);
        depth += c == QLatin1Char('(') || c == QLatin1Char('{') ? 1
            : c == QLatin1Char(')') || c == QLatin1Char('}')    ? -1
                                                                : 0;
        if (c == QLatin1Char(',') && depth == 0)
            comma = i;
    }
    const QString first = comma < 0 ? arguments : arguments.left(comma);
    return !drawn.match(first).hasMatch() && (comma < 0 || format.match(arguments.mid(comma + 1)).hasMatch());
}

// True for a function declared where a call of the same name would be: `Object open(...)`.
bool declares(const QString &before)
{
    static const QRegularExpression type(QStringLiteral(R"(\b([A-Za-z_][\w:<>]*)[\s*&]+$)"));
    static const QSet<QString> keywords = {QStringLiteral("return"), QStringLiteral("else"), QStringLiteral("throw"),
        QStringLiteral("case"), QStringLiteral("co_return"), QStringLiteral("not")};
    const QRegularExpressionMatch match = type.match(before);
    return match.hasMatch() && !keywords.contains(match.captured(1));
}

// The arguments of a call at top level, split at their commas.
QStringList argumentsOf(const QString &arguments)
{
    QStringList parts(QString {});
    int depth = 0;
    for (const QChar c : arguments) {
        depth += c == QLatin1Char('(') || c == QLatin1Char('{') || c == QLatin1Char('[') ? 1
            : c == QLatin1Char(')') || c == QLatin1Char('}') || c == QLatin1Char(']')    ? -1
                                                                                         : 0;
        if (c == QLatin1Char(',') && depth == 0)
            parts << QString();
        else
            parts.last() += c;
    }
    return parts;
}

// True when a text that Qt may show as rich text is plain: made so by plainTip, empty, or the
// program's own words (a literal, a text of its language files), each way of a choice too, and a
// name made so in the code before. The code has its strings blanked out.
bool plainShown(const QString &text, const QString &before, int depth = 0)
{
    static const QRegularExpression plain(
        QStringLiteral(R"(^((\w+::)*plainTip\(.*\)|QString\(\)|\{\}|"\s*"|(QStringLiteral|QLatin1String)\("\s*"\))"
                       R"(|(\w+::)*(uiText|caption|messageText|text)\((QStringLiteral\()?"\s*"\)?\))$)"));
    static const QRegularExpression choice(QStringLiteral(R"(^[^?]*\?(.*[^:]):(?!:)(.*)$)"));
    static const QRegularExpression name(QStringLiteral(R"(^[A-Za-z_]\w*$)"));
    const QString expression = tight(text);
    if (plain.match(expression).hasMatch())
        return true;
    if (const QRegularExpressionMatch ways = choice.match(expression); ways.hasMatch() && depth < 4)
        return plainShown(ways.captured(1), before, depth + 1) && plainShown(ways.captured(2), before, depth + 1);
    if (!name.match(expression).hasMatch() || depth >= 4)
        return false;
    const QRegularExpression made(
        QStringLiteral(R"(\b%1\s*=(?!=)\s*([^;]*);)").arg(QRegularExpression::escape(expression)));
    QString last;
    for (QRegularExpressionMatchIterator found = made.globalMatch(before); found.hasNext();)
        last = found.next().captured(1);
    return !last.isEmpty() && plainShown(last, before, depth + 1);
}

// The text a tip is given: the second argument of QToolTip::showText, the last of a setter.
QString shownText(const QString &called, const QString &arguments)
{
    const QStringList each = argumentsOf(arguments);
    return called.contains(QLatin1String("showText")) && each.size() > 1 ? each.at(1) : each.constLast();
}

// True when a source gives its pages a document that answers what the page names itself, the
// program's own or one of the source's, so that the text document opens no file of its own accord.
bool pagesLoadOnlyWhatIsChecked(const QString &source)
{
    static const QRegularExpression shared(QStringLiteral(R"(setDocument\(new\s+(platform::)?AnsweringDocument\()"));
    if (tight(source).contains(shared))
        return true;
    static const QRegularExpression document(
        QStringLiteral(R"(\bclass\s+(\w+)\s*(final\s*)?:\s*public\s+QTextDocument\b)"));
    for (QRegularExpressionMatchIterator classes = document.globalMatch(source); classes.hasNext();) {
        const QRegularExpressionMatch one = classes.next();
        const qsizetype open = source.indexOf(QLatin1Char('{'), one.capturedEnd());
        if (open < 0 || !bracketed(source, open).contains(QLatin1String("loadResource(")))
            continue;
        if (tight(source).contains(QStringLiteral("setDocument(new %1(").arg(one.captured(1))))
            return true;
    }
    return false;
}

// Every loadResource a source defines, with whether it answers each request with what
// resourceAnswer makes: one that can answer nothing, by an empty value or a base class's loader,
// leaves a picture to Qt, which then opens the file by the name the page gives.
std::vector<std::pair<QString, bool>> resourceLoadersOf(const QString &bareSource)
{
    static const QRegularExpression definition(
        QStringLiteral(R"(\bloadResource\s*\([^()]*\)\s*(const\s*)?((override|final)\s*)*\{)"));
    static const QRegularExpression empty(
        QStringLiteral(R"(\bQVariant\s*(\(\s*\)|\{\s*\})|\breturn\s*(\{\s*\}|nullptr\b|;)|::\s*loadResource\s*\()"));
    static const QRegularExpression answered(QStringLiteral(R"(\bresourceAnswer\s*\()"));
    static const QRegularExpression answer(QStringLiteral(R"(\breturn\b([^;]*);)"));
    std::vector<std::pair<QString, bool>> loaders;
    for (QRegularExpressionMatchIterator found = definition.globalMatch(bareSource); found.hasNext();) {
        const QRegularExpressionMatch one = found.next();
        const QString body = bracketed(bareSource, one.capturedEnd() - 1);
        bool answers = !body.contains(empty);
        bool returns = false;
        for (QRegularExpressionMatchIterator each = answer.globalMatch(body); each.hasNext();) {
            returns = true;
            const bool answerMade = each.next().captured(1).contains(answered);
            answers = answers && answerMade;
        }
        const qsizetype lineStart = bareSource.lastIndexOf(QLatin1Char('\n'), one.capturedStart()) + 1;
        const qsizetype lineEnd = bareSource.indexOf(QLatin1Char('\n'), lineStart);
        loaders.emplace_back(bareSource.mid(lineStart, lineEnd - lineStart).trimmed(), answers && returns);
    }
    return loaders;
}

// The labels a source makes or is given: their names.
QSet<QString> labelsOf(const QString &source)
{
    static const QRegularExpression label(
        QStringLiteral(R"(\b(\w+)\s*(\(|=)\s*(named\s*\(\s*)?new\s+QLabel\b|\bQLabel\s*[*&]\s*(\w+))"));
    QSet<QString> names;
    for (QRegularExpressionMatchIterator found = label.globalMatch(source); found.hasNext();) {
        const QRegularExpressionMatch one = found.next();
        names.insert(one.captured(1).isEmpty() ? one.captured(4) : one.captured(1));
    }
    return names;
}

// The labels a source sets to show plain text, one by one or each of a list in a loop.
QSet<QString> plainLabelsOf(const QString &source)
{
    static const QRegularExpression plain(
        QStringLiteral(R"(\b(\w+)\s*(\.|->)\s*setTextFormat\s*\(\s*Qt\s*::\s*PlainText\s*\))"));
    static const QRegularExpression loop(QStringLiteral(
        R"(\bfor\s*\(\s*(QLabel|QWidget|auto)\s*\*\s*(\w+)\s*:\s*(std::initializer_list<\w+\s*\*>\s*)?\{([^}]*)\}\s*\))"));
    static const QRegularExpression word(QStringLiteral(R"([A-Za-z_]\w*)"));
    QSet<QString> names;
    for (QRegularExpressionMatchIterator found = plain.globalMatch(source); found.hasNext();)
        names.insert(found.next().captured(1));
    for (QRegularExpressionMatchIterator found = loop.globalMatch(source); found.hasNext();) {
        const QRegularExpressionMatch each = found.next();
        if (!names.contains(each.captured(2)))
            continue;
        for (QRegularExpressionMatchIterator listed = word.globalMatch(each.captured(4)); listed.hasNext();)
            names.insert(listed.next().captured());
    }
    return names;
}

struct Found {
    QString function;
    QString kind;
    QString line;
    bool asked;
    // Opened by its name after a check of that name: another file may stand there by then.
    bool byNameAfterCheck = false;
};

// Every opening of a file by name in a source's functions, with whether it opens the file that a
// FoundFile of its name found before it in its function, through that FoundFile (its open(),
// readAll(), openDescriptor() or systemName()), and not by the name again. A check of the name alone
// before the opening (a call of the registry on it) is marked: the file opened by the name may no
// longer be the file checked. A connection to a database is of the kind "a connection".
std::vector<Found> openingsOf(const QString &source)
{
    static const QRegularExpression header(QStringLiteral(R"(^[A-Za-z].*\b([\w:~]+)\()"));
    static const QRegularExpression registry(
        QStringLiteral(R"(\b(isOpenDatabaseFile|isHeldDatabaseFile|heldKindOf|refuseOpenDatabase|openDatabaseFileRefusal)\s*\()"));
    // Each function's code, from its first line to the next function's; the calls are sought with
    // its strings blanked out too.
    const QStringList lines = withoutComments(source).split(QLatin1Char('\n'));
    const QStringList bareLines = withoutComments(source, true).split(QLatin1Char('\n'));
    struct Function {
        QString name, code, body;
    };
    std::vector<Function> functions;
    for (qsizetype i = 0; i < bareLines.size(); ++i) {
        if (const QRegularExpressionMatch match = header.match(bareLines.at(i)); match.hasMatch() || functions.empty())
            functions.push_back({match.captured(1), {}, {}});
        functions.back().code += lines.at(i) + QLatin1Char('\n');
        functions.back().body += bareLines.at(i) + QLatin1Char('\n');
    }
    std::vector<Found> found;
    const QString bareSource = withoutComments(source, true);
    const QSet<QString> labels = labelsOf(bareSource);
    const QSet<QString> plainLabels = plainLabelsOf(bareSource);
    for (const auto &[function, code, body] : functions) {
        const auto lineAt = [&](qsizetype at) {
            const qsizetype from = code.lastIndexOf(QLatin1Char('\n'), at) + 1;
            return code.mid(from, code.indexOf(QLatin1Char('\n'), at) - from).trimmed();
        };
        std::vector<std::pair<qsizetype, QString>> asks;
        for (QRegularExpressionMatchIterator calls = registry.globalMatch(body); calls.hasNext();) {
            const QRegularExpressionMatch call = calls.next();
            asks.emplace_back(call.capturedStart(), bracketed(body, call.capturedEnd() - 1));
        }
        // What a FoundFile found, by the name of the variable or parameter that holds it.
        static const QRegularExpression finder(
            QStringLiteral(R"(\bFoundFile\s+(\w+)\s*[({]|\bFoundFile\s*&\s*(\w+)\s*[,)])"));
        std::vector<std::pair<qsizetype, QString>> finds;
        for (QRegularExpressionMatchIterator calls = finder.globalMatch(body); calls.hasNext();) {
            const QRegularExpressionMatch call = calls.next();
            finds.emplace_back(call.capturedStart(), call.captured(1).isEmpty() ? call.captured(2) : call.captured(1));
        }
        // A database in memory is no file.
        for (QRegularExpressionMatchIterator calls = connectionCall().globalMatch(body); calls.hasNext();) {
            const QRegularExpressionMatch call = calls.next();
            if (call.capturedStart() > body.indexOf(QLatin1Char('\n'))
                && !code.mid(call.capturedEnd()).startsWith(QLatin1String("QStringLiteral(\":memory:\")")))
                found.push_back({function, QStringLiteral("a connection"), lineAt(call.capturedStart()), false});
        }
        // A label's text, unless the label shows plain text; a tip a model gives for a role.
        static const QRegularExpression labelText(QStringLiteral(R"(\b(\w+)\s*(\.|->)\s*setText\s*\()"));
        for (QRegularExpressionMatchIterator calls = labelText.globalMatch(body); calls.hasNext();) {
            const QRegularExpressionMatch call = calls.next();
            const QString label = call.captured(1);
            if (!labels.contains(label))
                continue;
            const bool asked = plainLabels.contains(label)
                || plainShown(bracketed(body, call.capturedEnd() - 1), body.left(call.capturedStart()));
            found.push_back({function, QString::fromLatin1(kTipKind), lineAt(call.capturedStart()), asked});
        }
        static const QRegularExpression tipRole(
            QStringLiteral(R"(\bcase\s+Qt\s*::\s*ToolTipRole\s*:|==\s*Qt\s*::\s*ToolTipRole\b)"));
        for (QRegularExpressionMatchIterator roles = tipRole.globalMatch(body); roles.hasNext();) {
            const QRegularExpressionMatch role = roles.next();
            static const QRegularExpression answer(QStringLiteral(R"(\breturn\b([^;]*);)"));
            const QRegularExpressionMatch given = answer.match(body, role.capturedEnd());
            const bool asked = given.hasMatch() && plainShown(given.captured(1), body.left(role.capturedStart()));
            found.push_back({function, QString::fromLatin1(kTipKind), lineAt(role.capturedStart()), asked});
        }
        for (const OpeningKind &kind : openingKinds()) {
            for (QRegularExpressionMatchIterator calls = kind.call.globalMatch(body); calls.hasNext();) {
                const QRegularExpressionMatch call = calls.next();
                const qsizetype at = call.capturedStart();
                const qsizetype bracket = call.capturedEnd() - 1;
                const QString called = call.captured().trimmed();
                const qsizetype lineStart = body.lastIndexOf(QLatin1Char('\n'), at) + 1;
                static const QRegularExpression name(QStringLiteral(R"(\w)"));
                const qsizetype nameAt = at + call.captured().indexOf(name);
                // A function's first line declares it, as does a type before the name; a picture
                // made in memory reads no file.
                if (at < body.indexOf(QLatin1Char('\n'))
                    || (QString::fromLatin1(kind.name).contains(QLatin1String("picture"))
                        && called.startsWith(QLatin1Char('Q')) && !called.contains(QLatin1String("::"))
                        && !namesAFile(bracketed(body, bracket)))
                    || (QString::fromLatin1(kind.name).startsWith(QLatin1String("C and"))
                        && declares(body.mid(lineStart, nameAt - lineStart))))
                    continue;
                const QString named = openedName(body, at, bracket);
                const bool registryKind = kind.name != kPageKind && kind.name != kTipKind;
                const bool checked = registryKind && std::any_of(asks.cbegin(), asks.cend(), [&](const auto &ask) {
                    return ask.first < at && holds(named, ask.second);
                });
                const bool through = registryKind && std::any_of(finds.cbegin(), finds.cend(), [&](const auto &find) {
                    const QRegularExpression use(
                        QStringLiteral(R"(\b%1\s*(\.|->)\s*(open|openToSize|readAll|openDescriptor|systemName)\s*\()")
                            .arg(find.second));
                    return find.first < at && use.match(named).hasMatch();
                });
                const bool asked = kind.name == kPageKind ? pagesLoadOnlyWhatIsChecked(source)
                    : kind.name == kTipKind               ? !called.startsWith(QLatin1String("connect"))
                        && plainShown(shownText(called, bracketed(body, bracket)), body.left(at))
                                                          : through;
                found.push_back(
                    {function, QString::fromLatin1(kind.name), lineAt(at), asked, checked && !through});
            }
        }
    }
    for (const auto &[line, answers] : resourceLoadersOf(bareSource))
        found.push_back({QStringLiteral("loadResource"), QString::fromLatin1(kPageKind), line, answers});
    return found;
}

// True when a function, as the walk names it (perhaps with its class), is the one named: its whole
// name, not a part of it.
bool isFunctionNamed(const QString &function, const QString &name)
{
    return function == name || function.endsWith(QStringLiteral("::") + name);
}

// The walk tells each kind of opening from its guarded form: an opening by a name counts as asked
// only when it opens what a FoundFile of that name found, through it. A name checked first and
// then opened by the name again is marked as such: another file may stand there by then.
TEST(OpeningWalk, FindsEveryKindOfOpeningAndCountsOnlyAnAskingCallBeforeIt)
{
    const QString ask = QStringLiteral("    if (platform::Database::isOpenDatabaseFile(path))\n        return;\n");
    struct Case {
        const char *kind;
        const char *opening;
    };
    const Case openings[] = {
        {"Qt: a file opened", "QFile file(path);\n    file.open(QFile::ReadOnly);"},
        {"Qt: a file opened", "QFile file;\n    file.setFileName(path);\n    file.open(mode);"},
        {"Qt: a file opened", "auto file = std::make_unique<QFile>(path);\n    file->open(QIODevice::ReadOnly);"},
        {"Qt: a file copied", "QFile::copy(path, target);"},
        {"Qt: an image or picture read", "const QByteArray format = QImageReader::imageFormat(path);"},
        {"Qt: an image or picture read", "QImageReader reader(path);"},
        {"Qt: an image or picture read", "QImage image;\n    image.load(path);"},
        {"Qt: an image or picture read", "const QPixmap picture(path);"},
        {"Qt: a file's type sniffed", "const QMimeType type = QMimeDatabase().mimeTypeForFile(path);"},
        {"Qt: a settings file", "QSettings settings(path, QSettings::IniFormat);"},
        {"Qt: a file written or locked by name", "QSaveFile out(path);"},
        {"C and C++ libraries", "const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);"},
        {"C and C++ libraries",
            "const QByteArray name = QFile::encodeName(path);\n    FILE *f = fopen(name.constData(), \"rb\");"},
        {"C and C++ libraries", "std::ifstream in(path.toStdString());"},
        {"libxml2", "xmlDocPtr doc = xmlReadFile(QFile::encodeName(path).constData(), nullptr, 0);"},
        {"libxslt",
            "xsltStylesheetPtr sheet = xsltParseStylesheetFile(reinterpret_cast<const xmlChar *>(path.data()));"},
        {"libzip", "zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);"},
        {"shapelib", "SHPHandle shapes = SHPOpen(QFile::encodeName(path).constData(), \"rb\");"},
        {"PROJ", "proj_context_set_database_path(context, QFile::encodeName(path).constData(), nullptr, nullptr);"},
        {"SQLite", "sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);"},
    };
    const auto function = [](const QString &code) {
        return QStringLiteral("void reads(const QString &path, const QString &other)\n{\n%1\n}\n").arg(code);
    };
    for (const Case &c : openings) {
        const QString opening = QStringLiteral("    ") + QString::fromUtf8(c.opening) + QLatin1Char('\n');
        SCOPED_TRACE(c.opening);
        const struct {
            const char *how;
            QString code;
            bool asked;
            bool byNameAfterCheck = false;
        } forms[] = {
            {"unguarded", opening, false},
            {"checked first, then opened by the name", ask + opening, false, true},
            {"found first, then opened by the name",
                QStringLiteral("    const platform::FoundFile found(path);\n    if (!found.allowed())\n        return;\n")
                    + opening,
                false},
            {"a comment naming the call",
                QStringLiteral("    // isOpenDatabaseFile(path) was asked by the caller\n") + opening, false},
            {"asked after", opening + ask, false},
            {"asked of another name",
                QString(ask).replace(QStringLiteral("(path)"), QStringLiteral("(other)")) + opening, false},
        };
        for (const auto &form : forms) {
            const std::vector<Found> found = openingsOf(function(form.code));
            ASSERT_FALSE(found.empty()) << form.how;
            EXPECT_EQ(found.back().kind, QString::fromLatin1(c.kind)) << form.how;
            for (const Found &one : found) {
                EXPECT_EQ(one.asked, form.asked) << form.how << ": " << one.line.toStdString();
                EXPECT_EQ(one.byNameAfterCheck, form.byNameAfterCheck) << form.how << ": " << one.line.toStdString();
            }
        }
    }
    // Opened through what a FoundFile of the name found: asked.
    for (const char *through : {
             "platform::FoundFile found(path);\n    const auto file = found.open();\n    QImageReader reader(file.get());",
             "const FoundFile found(path);\n    const auto file = found.openToSize(kLargest);\n"
             "    QImageReader reader(file.get());",
             "const FoundFile found(path);\n    const int fd = found.openDescriptor();\n"
             "    FILE *stream = fdopen(fd, \"rb\");\n    zip_source_t *source = zip_source_filep(archive, stream, 0, -1);",
             "const FoundFile found(path);\n    db.setDatabaseName(QString::fromLatin1(found.systemName()));",
         }) {
        SCOPED_TRACE(through);
        const std::vector<Found> found = openingsOf(function(QStringLiteral("    ") + QString::fromUtf8(through)));
        ASSERT_FALSE(found.empty());
        for (const Found &one : found)
            EXPECT_TRUE(one.asked) << one.line.toStdString();
    }
    // Calls that open no file by name.
    for (const char *none :
        {"dialog.open();", "const QIcon icon;", "QSettings::setPath(QSettings::IniFormat, scope, folder);",
            "auto settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, a, b);",
            "// fopen(path, \"rb\");", "const QString text = QStringLiteral(\"fopen(path)\");",
            "auto db = std::make_shared<platform::Database>(QStringLiteral(\":memory:\"));",
            "const QList<QByteArray> formats = QImageReader::supportedImageFormats();"}) {
        SCOPED_TRACE(none);
        EXPECT_TRUE(openingsOf(function(QString::fromUtf8(none))).empty());
    }
}

// The walk finds what writes a file by name, and what Qt loads on its own: a page whose document
// loads what it names, and a tip or label that Qt may take for rich text, fed with a record's text.
// A write is asked as any opening is; a page is guarded by a document of the source's own that
// loads what the page names itself, a tip or label by a text that is plain.
TEST(OpeningWalk, FindsWritesByNameAndWhatQtLoadsOnItsOwn)
{
    const auto function = [](const QString &code) {
        return QStringLiteral("void shows(const QString &path, const Record &record)\n{\n%1\n}\n").arg(code);
    };
    const QString ask = QStringLiteral("    if (platform::Database::isOpenDatabaseFile(path))\n        return;\n");
    const struct {
        const char *kind;
        const char *code;
        const char *guarded;
    } cases[] = {
        {"a file written by name", "QImageWriter writer(path);", nullptr},
        {"a file written by name", "image.save(path);", nullptr},
        {"a file written by name", "picture->save(path, \"PNG\");", nullptr},
        {"a file written by name", "std::filesystem::copy(source, path);", nullptr},
        {"a file written by name", "std::filesystem::rename(source, path, error);", nullptr},
        {"a file written by name", "QFile::rename(source, path);", nullptr},
        {"C and C++ libraries", "std::filesystem::copy_file(source, path, error);", nullptr},
        {"Qt: a file copied", "QFile::copy(source, path);", nullptr},
        {"Qt: a file written or locked by name", "QSaveFile out(path);", nullptr},
        {kPageKind, "auto *page = new QTextBrowser(this);\n    page->setHtml(record.html);",
            "auto *page = new QTextBrowser(this);\n    page->setDocument(new Checked(page));\n"
            "    page->setHtml(record.html);\n}\nclass Checked : public QTextDocument {\n"
            "    QVariant loadResource(int type, const QUrl &) override { return resourceAnswer(type, {}); }\n};\n"
            "void other()\n{"},
        {kPageKind, "auto *page = new QTextBrowser(this);\n    page->setHtml(record.html);",
            "auto *page = new QTextBrowser(this);\n"
            "    page->setDocument(new platform::AnsweringDocument(read, page));\n    page->setHtml(record.html);"},
        {kTipKind, "box.setToolTip(record.title);", "box.setToolTip(platform::plainTip(record.title));"},
        {kTipKind, "item->setToolTip(0, record.title);", "item->setToolTip(0, plainTip(record.title));"},
        {kTipKind, "item->setToolTip(0, cut ? item->text(0) : QString());",
            "item->setToolTip(0, cut ? plainTip(item->text(0)) : QString());"},
        {kTipKind, "const QString why = record.title;\n    box.setToolTip(why);",
            "const QString why = uiText(\"a.b\");\n    box.setToolTip(why);"},
        {kTipKind, "QToolTip::showText(at, record.title, &box);", "QToolTip::showText(at, caption(\"a.b\"), &box);"},
        {kTipKind, "connect(box, &QComboBox::currentTextChanged, box, &QWidget::setToolTip);", nullptr},
        {kTipKind, "auto *label = new QLabel(this);\n    label->setText(record.title);",
            "auto *label = new QLabel(this);\n    label->setTextFormat(Qt::PlainText);\n"
            "    label->setText(record.title);"},
        {kTipKind, "switch (role) {\n    case Qt::ToolTipRole:\n        return record.title;\n    }",
            "switch (role) {\n    case Qt::ToolTipRole:\n        return platform::plainTip(record.title);\n    }"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QStringLiteral("    ") + QString::fromUtf8(c.code);
        const bool registry = QString::fromLatin1(c.kind) != QLatin1String(kPageKind)
            && QString::fromLatin1(c.kind) != QLatin1String(kTipKind);
        // A write checked by its name and then made by the name again is no guarded write.
        const QString guarded = c.guarded ? QStringLiteral("    ") + QString::fromUtf8(c.guarded) : ask + code;
        for (const auto &[form, asked] : {std::pair {code, false}, std::pair {guarded, c.guarded != nullptr}}) {
            if (!registry && !c.guarded && asked)
                continue;
            std::vector<Found> found = openingsOf(function(form));
            std::erase_if(found, [&](const Found &one) { return one.kind != QString::fromLatin1(c.kind); });
            ASSERT_FALSE(found.empty()) << asked;
            for (const Found &one : found)
                EXPECT_EQ(one.asked, asked) << one.line.toStdString();
        }
    }
    // A document's or browser's loader that can answer a request with nothing, or with bytes that
    // may be no picture, leaves the picture to Qt, which opens the file by its name.
    const struct {
        const char *body;
        bool answers;
    } loaders[] = {
        {"{ return {}; }", false},
        {"{\n    const auto bytes = read(name);\n    return bytes ? QVariant(*bytes) : QVariant();\n}", false},
        {"{\n    if (refused(name))\n        return QVariant();\n    return resourceAnswer(type, read(name));\n}",
            false},
        {"{ return QTextDocument::loadResource(type, name); }", false},
        {"{ return QVariant(read(name)); }", false},
        {"{\n}", false},
        {"{ return resourceAnswer(type, read(name)); }", true},
        {"{\n    if (refused(name))\n        return platform::resourceAnswer(type, std::nullopt);\n"
         "    return platform::resourceAnswer(type, read(name));\n}",
            true},
    };
    for (const auto &loader : loaders) {
        SCOPED_TRACE(loader.body);
        const char *const declarations[] = {"QVariant Page::loadResource(int type, const QUrl &name)\n",
            "class Page : public QTextDocument {\n    QVariant loadResource(int type, const QUrl &) override\n"};
        for (const char *declared : declarations) {
            std::vector<Found> found
                = openingsOf(QString::fromLatin1(declared) + QString::fromLatin1(loader.body) + QStringLiteral("\n"));
            std::erase_if(found, [](const Found &one) { return one.kind != QLatin1String(kPageKind); });
            ASSERT_EQ(found.size(), 1u) << declared;
            EXPECT_EQ(found[0].asked, loader.answers) << declared;
        }
    }

    // An exemption is of a function by its whole name, never by a part of it.
    EXPECT_TRUE(isFunctionNamed(QStringLiteral("Roster::Roster"), QStringLiteral("Roster")));
    EXPECT_TRUE(isFunctionNamed(QStringLiteral("iniText"), QStringLiteral("iniText")));
    EXPECT_FALSE(isFunctionNamed(QStringLiteral("Roster::openDatabase"), QStringLiteral("Roster")));
    EXPECT_FALSE(isFunctionNamed(QStringLiteral("IniFile::iniTextOf"), QStringLiteral("iniText")));
    EXPECT_FALSE(isFunctionNamed(QStringLiteral("saveCopy"), QStringLiteral("save")));
}

// The table above covers every command: each source file that opens a file by a name either asks
// the registry on that name before it opens it, in the function that opens it, and is reached by a
// command of the table, or opens only the program's own files. A connection asks in Database's own
// constructor.
TEST_F(UserNamedFilesTest, EveryOpeningOfAUserNamedFileIsInTheTable)
{
    // Functions that open only files the program names itself, or no file, by file and function.
    const std::set<std::pair<QString, QString>> ownFiles = {
        {"src/platform/IniFile.cpp", "iniText"}, // the settings and language files
        {"src/platform/IniFile.cpp", "save"},
        {"src/platform/Database.cpp", "copyCommittedTo"}, // its own copy, made where nothing stands
        {"src/platform/Database.cpp", "backupInto"}, // the private copy its caller made
        {"src/platform/SourceReader.cpp", "takeSourceAnswer"}, // bytes in memory
        {"src/platform/SourceReader.cpp", "lockedFolder"}, // a copy folder of the program's own
        {"src/platform/SourceReader.cpp", "markCopyFolder"}, // the mark in a copy folder it made
        {"src/platform/Database.cpp", "lockHolder"}, // the system's table of locks
        {"src/source/main.cpp", "output"}, // the standard output the reader answers on
        {"src/platform/HeldFiles.cpp", "resolve"}, // a link's folder, by a descriptor that reads nothing
        {"src/platform/Database.cpp", "createFromScripts"}, // the build's schema scripts
        {"src/model/record/md_metadata_form.cpp", "formDatabaseOf"}, // the schema built into the program
        {"src/platform/Roster.cpp", "openDatabase"}, // the roster's kept descriptor of the database
        {"src/platform/Roster.cpp", "openLockFile"}, // the lock file's folder
        {"src/platform/FileBatch.cpp", "watchFolder"}, // a folder, which no database file is
        {"src/platform/FileBatch.cpp", "writeTemporary"}, // the batch's own file beside its target
        {"src/platform/XmlDocument.cpp", "parse"}, // bytes in memory
        {"src/app/frm_About.cpp", "Form_Load"}, // the program's banner
        {"src/app/frmSplash.cpp", "Form_Load"}, // the program's banner
        {"src/core/RvLog.cpp", "write"}, // the error log
        {"src/core/GraphicOverviewFile.cpp", "copyBytes"}, // its callers ask for the source
        {"src/map/ShapeLayer.cpp", "readShapes"}, // the program's map layers
        {"src/map/ShapeLayer.cpp", "readTable"},
        {"src/map/PROJ4.cpp", "Geo2Mercator"}, // coordinate systems the program defines
        {"src/map/PROJ4.cpp", "ToGeographicCoords"},
        {"src/map/PROJ4.cpp", "FromGeographicCoords"},
        {"src/platform/Roster.cpp", "Roster"}, // its own open(), which takes the kept descriptor
        {"src/app/HelpWindow.cpp", "showPage"}, // the program's help pages
        {"src/app/HelpWindow.cpp", "open"},
        {"src/app/frmWait.cpp", "Form_Load"}, // the program's animation
        {"src/app/Settings.cpp", "followInterfaceLanguage"}, // Qt's own translations
        {"src/app/InstanceLock.cpp", "anotherInstanceRunning"}, // the program's lock of its folder
        {"src/app/HelpWindow.cpp", "HelpWindow"}, // the program's help pages, with their pictures
        {"src/platform/UserSettings.cpp", "setAsideUnreadableUserSettings"}, // the settings file set aside
        {"src/core/GraphicOverviewFile.cpp", "renombraFitxerTemporal"}, // its own copy into the images folder
        // Finds the file by a descriptor that opens nothing of it and asks by its identity.
        {"src/page/XmlViewerPage.cpp", "openUnlessHeld"},
        // The shared finding of a named file: a descriptor that opens nothing of it, the file then
        // opened through that descriptor only, and a new file made where nothing stands.
        {"src/platform/FoundFile.cpp", "find"},
        {"src/platform/FoundFile.cpp", "openDescriptor"},
        {"src/platform/FoundFile.cpp", "open"},
        {"src/platform/FoundFile.cpp", "readAll"},
        {"src/platform/FoundFile.cpp", "createNewFile"},
        // SQLite's files beside a database of others: each name looked up once in the folder found,
        // never through a link, and opened through that descriptor or made where nothing stands.
        {"src/platform/SqliteFoundFile.cpp", "openBeside"},
        {"src/platform/SqliteFoundFile.cpp", "systemOpen"},
        // Whether another program holds a database of others, once this one has closed it: the
        // shared memory beside it looked up once, never through a link, and opened through that.
        {"src/platform/SqliteFoundFile.cpp", "heldByAnother"},
        // libzip writes a new file of its own beside the target and renames it into place.
        {"src/model/record/ZipPackage.cpp", "write"},
        // The page's preparing process: its status in /proc, read to watch its memory and its
        // processor time; the standard output it hands the page back on; and the pages it lays out,
        // each in a document that answers every resource itself, as the viewer's does.
        {"src/exchange/PreparedPage.cpp", "watchMemory"},
        {"src/exchange/PreparedPage.cpp", "processorTimeOf"},
        {"src/page/main.cpp", "main"},
        {"src/page/main.cpp", "documentPage"},
        {"src/page/main.cpp", "htmlPage"},
        {"src/page/main.cpp", "layOutAsTheWindow"},
        // The fixed page a layout's cost is measured against, made by the program, which names no
        // resource.
        {"src/page/PageCost.cpp", "referenceCost"},
        // A print laid out apart: the page handed to the preparing program through a buffer in
        // memory, the sheets it hands back on its standard output, and the page laid out for the
        // sheets in a document that answers every resource from what was handed back.
        {"src/exchange/PreparedPage.cpp", "preparePrint"},
        {"src/page/PrintJob.cpp", "printJob"},
        {"src/page/PrintedPages.cpp", "layOutForPrint"},
    };
    std::set<QString> tabled;
    for (const Command &command : commands())
        tabled.insert(QString::fromLatin1(command.source));
    QStringList unasked;
    std::set<QString> kinds;
    QDirIterator sources(QStringLiteral(KELMO_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
        QDir::Files, QDirIterator::Subdirectories);
    while (sources.hasNext()) {
        QFile file(sources.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString relative = QDir(QStringLiteral(KELMO_SOURCE_DIR)).relativeFilePath(file.fileName());
        for (const Found &opening : openingsOf(QString::fromUtf8(file.readAll()))) {
            kinds.insert(opening.kind);
            bool own = false;
            for (const auto &[source, name] : ownFiles)
                own = own || (source == relative && isFunctionNamed(opening.function, name));
            const bool connection = opening.kind == QLatin1String("a connection");
            if (own || (connection && relative == QLatin1String("src/platform/Database.cpp")))
                continue;
            const bool asked = connection || opening.asked;
            const QString reaching = connection ? QStringLiteral("src/platform/Database.cpp") : relative;
            // What Qt loads on its own is guarded where it is shown, whatever command shows it.
            const bool shown = opening.kind == QLatin1String(kPageKind) || opening.kind == QLatin1String(kTipKind);
            if (!asked || !(shown || tabled.contains(reaching)))
                unasked << QStringLiteral("%1 (%2, %3%4): %5")
                               .arg(relative, opening.function, opening.kind,
                                   opening.byNameAfterCheck ? QStringLiteral(", by name after its check") : QString(),
                                   opening.line);
        }
    }
    EXPECT_GE(kinds.size(), 8u) << "the walk finds the openings";
    EXPECT_EQ(unasked, QStringList());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Names as bytes: paths whose links hold bytes that are not UTF-8, relative links that no joined
// text of folder and target could hold, names holding a NUL, and a database in a folder whose own
// name is not UTF-8.

namespace {

// A symbolic link made of the bytes given, whatever their encoding.
bool symbolicBytes(const QByteArray &target, const QByteArray &link)
{
    return ::symlink(target.constData(), link.constData()) == 0;
}

// A relative link target of `length` bytes that leads where `rest` does: "./" repeated, then rest.
QByteArray padded(const QByteArray &rest, qsizetype length)
{
    QByteArray target;
    while (target.size() + 2 + rest.size() <= length)
        target += "./";
    return target + rest;
}

class NamesAsBytesTest : public UserNamedFilesTest {
protected:
    // Every command of the table, given every file of the open database at `database` (a path as
    // text that reaches it), reached by names that the system resolves as bytes: nothing but SQLite
    // opens the database or a file beside it, while the open database runs in WAL mode.
    void checkEveryCommand(const QString &database)
    {
        platform::Database &db = *m_globals->conn;
        ASSERT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
        db.scalar(QStringLiteral("SELECT count(*) FROM VERTICAL_EXTENTS"));
        const QString name = QFileInfo(database).fileName();
        const QString folder = QFileInfo(database).absolutePath();
        const QStringList suffixes = {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"),
            QStringLiteral("-shm"), QStringLiteral(".ldb")};
        ASSERT_TRUE(QFileInfo::exists(database + QStringLiteral("-shm")));
        ASSERT_TRUE(QFileInfo::exists(database + QStringLiteral(".ldb")));
        QStringList named;
        for (const QString &suffix : suffixes)
            named << database + suffix;

        // The database's folder by its real bytes, reached from elsewhere through a link named by a
        // byte that is no UTF-8, and through a plain one.
        char *resolved = ::realpath(QFile::encodeName(folder).constData(), nullptr);
        ASSERT_TRUE(resolved);
        const QByteArray realFolder(resolved);
        std::free(resolved);
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("bytes"))));
        const QByteArray elsewhere = QFile::encodeName(path(QStringLiteral("bytes")));
        ASSERT_TRUE(symbolicBytes(realFolder, elsewhere + "/\xFF"));
        ASSERT_TRUE(symbolicBytes(realFolder, elsewhere + "/db"));

        struct Way {
            const char *name;
            // The file by its text and by its real bytes; a tag for the names made.
            std::function<QString(const QString &, const QByteArray &, const QByteArray &)> reach;
        };
        const Way ways[] = {
            {"a link whose target is not UTF-8",
                [&](const QString &, const QByteArray &file, const QByteArray &tag) {
                    const QByteArray odd = "\xE0\xFF" + tag;
                    const QByteArray link = elsewhere + "/odd" + tag + ".xml";
                    return symbolicBytes(file, elsewhere + '/' + odd) && symbolicBytes(odd, link)
                        ? QFile::decodeName(link)
                        : QString();
                }},
            {"a link through a folder link whose name is not UTF-8",
                [&](const QString &, const QByteArray &file, const QByteArray &tag) {
                    const QByteArray link = elsewhere + "/folder" + tag + ".jpg";
                    return symbolicBytes("\xFF/" + file.mid(file.lastIndexOf('/') + 1), link) ? QFile::decodeName(link)
                                                                                              : QString();
                }},
            {"a relative link of 4 080 bytes",
                [&](const QString &, const QByteArray &file, const QByteArray &tag) {
                    const QByteArray link = elsewhere + "/long" + tag + ".xml";
                    return symbolicBytes(padded("db/" + file.mid(file.lastIndexOf('/') + 1), 4080), link)
                        ? QFile::decodeName(link)
                        : QString();
                }},
            {"two chained relative links of 2 100 bytes",
                [&](const QString &, const QByteArray &file, const QByteArray &tag) {
                    const QByteArray first = elsewhere + "/first" + tag + ".png";
                    const QByteArray second = "second" + tag;
                    return symbolicBytes(padded(second, 2100), first)
                            && symbolicBytes(
                                padded("db/" + file.mid(file.lastIndexOf('/') + 1), 2100), elsewhere + '/' + second)
                        ? QFile::decodeName(first)
                        : QString();
                }},
            {"a name holding a NUL",
                [](const QString &text, const QByteArray &, const QByteArray &) {
                    return text + QChar(0) + QStringLiteral("/x");
                }},
        };
        int tag = 0;
        for (const Command &command : commands()) {
            for (const QString &suffix : suffixes) {
                for (const Way &way : ways) {
                    const QString reached = way.reach(database + suffix,
                        realFolder + '/' + QFile::encodeName(name + suffix), QByteArray::number(++tag));
                    ASSERT_FALSE(reached.isEmpty());
                    SCOPED_TRACE(QStringLiteral("%1, %2%3 by %4")
                                     .arg(QLatin1String(command.name), name, suffix, QLatin1String(way.name))
                                     .toStdString());
                    FileWatch watch(folder, named);
                    const bool served = suffix.isEmpty() && command.servesTheDatabase;
                    EXPECT_TRUE(command.refuses(reached) || served);
                    EXPECT_EQ(served ? besidesSqlitesOwn(watch.events(), name) : watch.events(), QStringList());
                }
            }
        }
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
};

TEST_F(NamesAsBytesTest, EveryCommandRefusesTheDatabasesFilesByTheBytesTheSystemFollows)
{
    checkEveryCommand(m_globals->conn->path());
}

// A loop of links, and a chain of more links than the system follows, are told as such in the
// interface language by the commands that say why they refused a file, not as a missing file.
TEST_F(NamesAsBytesTest, APathThroughTooManyLinksSaysSo)
{
    const QString source = path(QStringLiteral("source.mdb"));
    ASSERT_TRUE(QFile::copy(defaultDatabase(), source));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("loopB")), path(QStringLiteral("loopA"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("loopA")), path(QStringLiteral("loopB"))));
    QString previous = source;
    for (int n = 41; n >= 1; --n) {
        const QString link = path(QStringLiteral("chain%1").arg(n));
        ASSERT_TRUE(QFile::link(previous, link));
        previous = link;
    }
    const QString fortyLinks = path(QStringLiteral("chain2"));
    ASSERT_TRUE(Funcions_Manteniment_Thesaurus::ConnectarBDDThesaurus(fortyLinks).isEmpty())
        << "forty links are followed";
    Funcions_Manteniment_Thesaurus::setConnOrigen(nullptr);

    const std::vector<SayingCommand> &commands = sayingCommands();
    for (const auto &command : commands) {
        for (const QString &file : {path(QStringLiteral("loopA")), path(QStringLiteral("chain1"))}) {
            SCOPED_TRACE(std::string(command.name) + ", " + file.toStdString());
            EXPECT_EQ(command.says(file), messageText("fitxer.massaEnllacos").arg(file));
        }
    }
}

// A database in a folder whose name is Latin-1 bytes, configured through a link of UTF-8 text.
class Latin1FolderTest : public NamesAsBytesTest {
protected:
    void SetUp() override
    {
        GlobalsTest::SetUp();
        m_realFolder = QFile::encodeName(m_folder.path()) + "/Cart\xE0grafia";
        ASSERT_EQ(::mkdir(m_realFolder.constData(), 0755), 0);
        ASSERT_TRUE(symbolicBytes(m_realFolder, QFile::encodeName(path(QStringLiteral("Cartografia")))));
        m_database = path(QStringLiteral("Cartografia/Kelmo.mdb"));
        ASSERT_TRUE(QFile::copy(defaultDatabase(), m_database));
        configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), m_database);
        m_globals->Inicialitzar(100000);
        ASSERT_TRUE(m_globals->conn);
    }

    QByteArray m_realFolder;
    QString m_database;
};

// It opens as the first program to open it, for reading and writing, with its lock file beside it;
// a save reaches the file; and every command refuses its working files, by its text and its bytes.
TEST_F(Latin1FolderTest, ADatabaseInAFolderNamedByLatin1BytesOpensAsPrimarySavesAndIsHeld)
{
    EXPECT_FALSE(m_globals->connexioSecundaria);
    EXPECT_EQ(motiuNomesLectura(m_database), QString());
    struct stat lock = {};
    EXPECT_EQ(::stat(QByteArray(m_realFolder + "/Kelmo.mdb.ldb").constData(), &lock), 0) << "the lock file beside the real file";

    platform::Database &db = *m_globals->conn;
    db.begin();
    db.execute(QStringLiteral("INSERT INTO VERTICAL_EXTENTS (CODE, DESCRIPTION) VALUES (?, ?)"),
        {QStringLiteral("9999"), QStringLiteral("saved")});
    db.commit();
    {
        platform::Database other(m_database, platform::Database::OpenMode::ReadOnly);
        EXPECT_EQ(other.scalar(QStringLiteral("SELECT DESCRIPTION FROM VERTICAL_EXTENTS WHERE CODE = '9999'")),
            QVariant(QStringLiteral("saved")));
    }
    checkEveryCommand(m_database);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Files found once: the links of /proc/self/fd and /dev/fd, whose length the system reports as 64
// whatever their target's; a name swapped between the finding and the opening; and every refusal in
// the interface language.

namespace {

// A descriptor this process holds of the file at the path (SQLite's, the roster's), or -1.
int heldDescriptorOf(const QString &path)
{
    struct stat wanted = {};
    if (::stat(QFile::encodeName(path).constData(), &wanted) != 0)
        return -1;
    for (const QFileInfo &entry : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int fd = entry.fileName().toInt(&number);
        struct stat info = {};
        if (number && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_dev == wanted.st_dev
            && info.st_ino == wanted.st_ino)
            return fd;
    }
    return -1;
}

// The program's database at a path of 200 bytes, as users have it a few folders under their home.
class LongDatabasePathTest : public UserNamedFilesTest {
protected:
    void SetUp() override
    {
        GlobalsTest::SetUp();
        QString folder = path(QStringLiteral("home"));
        const qsizetype wanted = 200 - qsizetype(qstrlen("/Kelmo.mdb"));
        for (int part = 0; folder.size() < wanted; ++part)
            folder += part % 2 ? QStringLiteral("/Documents") : QStringLiteral("/Metadades");
        folder.truncate(wanted);
        while (folder.endsWith(QLatin1Char('/')))
            folder.chop(1), folder += QLatin1Char('x');
        ASSERT_TRUE(QDir().mkpath(folder));
        m_database = folder + QStringLiteral("/Kelmo.mdb");
        ASSERT_EQ(QFile::encodeName(m_database).size(), 200);
        ASSERT_TRUE(QFile::copy(defaultDatabase(), m_database));
        configuracio().setClau(QStringLiteral("MDB"), QStringLiteral("PATH"), m_database);
        m_globals->Inicialitzar(100000);
        ASSERT_TRUE(m_globals->conn);
        ASSERT_FALSE(m_globals->connexioSecundaria);
    }

    QString m_database;
};

// Every command of the table, given /proc/self/fd/N and /dev/fd/N of the descriptors this process
// holds of the database and of each of its working files (its journal while a write is under way,
// its log and shared memory in WAL mode, the roster's lock file), refuses them or has SQLite serve
// the database: nothing else opens or closes them, and the write lock stands throughout.
TEST_F(LongDatabasePathTest, EveryCommandRefusesMagicLinksToTheDatabasesFiles)
{
    platform::Database &db = *m_globals->conn;
    const QString name = QFileInfo(m_database).fileName();
    const QString folder = QFileInfo(m_database).absolutePath();
    QStringList named;
    for (const char *suffix : {"", "-journal", "-wal", "-shm", ".ldb"})
        named << m_database + QLatin1String(suffix);
    const auto runEveryCommand = [&](const QStringList &suffixes, bool locked) {
        for (const QString &suffix : suffixes) {
            const int fd = heldDescriptorOf(m_database + suffix);
            ASSERT_GE(fd, 0) << "a descriptor of " << name.toStdString() << suffix.toStdString();
            for (const QString &magic : {QStringLiteral("/proc/self/fd/%1"), QStringLiteral("/dev/fd/%1")}) {
                const QString reached = magic.arg(fd);
                for (const Command &command : commands()) {
                    SCOPED_TRACE(QStringLiteral("%1, %2 naming %3%4")
                                     .arg(QLatin1String(command.name), reached, name, suffix)
                                     .toStdString());
                    FileWatch watch(folder, named);
                    const bool served = suffix.isEmpty() && command.servesTheDatabase;
                    EXPECT_TRUE(command.refuses(reached) || served);
                    EXPECT_EQ(served ? besidesSqlitesOwn(watch.events(), name) : watch.events(), QStringList());
                    if (locked) {
                        EXPECT_EQ(test::whatAnotherProcessFinds(m_database), QStringLiteral("locked"));
                    }
                }
            }
        }
    };
    // A write under way in the rollback journal.
    db.execute(QStringLiteral("BEGIN IMMEDIATE"));
    db.execute(QStringLiteral("INSERT INTO VERTICAL_EXTENTS (CODE, DESCRIPTION) VALUES (?, ?)"),
        {QStringLiteral("9998"), QStringLiteral("under way")});
    ASSERT_TRUE(QFileInfo::exists(m_database + QStringLiteral("-journal")));
    runEveryCommand({QString(), QStringLiteral("-journal"), QStringLiteral(".ldb")}, true);
    db.execute(QStringLiteral("ROLLBACK"));
    // In WAL mode, as another tool may switch it while the program runs.
    ASSERT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
    db.scalar(QStringLiteral("SELECT count(*) FROM VERTICAL_EXTENTS"));
    runEveryCommand({QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}, false);
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// Stand-in for another user who puts a link to the database's shared memory at the name, between
// the finding and the opening.
QString &swapName()
{
    static QString name;
    return name;
}

QString &swapTarget()
{
    static QString target;
    return target;
}

void swapToTarget(const QByteArray &name)
{
    if (name != QFile::encodeName(swapName()))
        return;
    const QByteArray link = name + ".swap";
    if (::symlink(QFile::encodeName(swapTarget()).constData(), link.constData()) == 0)
        ::rename(link.constData(), name.constData());
}

// Each command that reads a file it is given reads the file it found, though the name is put on the
// database's shared memory between the finding and the opening: nothing opens the shared memory,
// and the write lock held in WAL mode stands.
TEST_F(LongDatabasePathTest, TheFileOpenedIsTheFileFoundThoughTheNameIsSwapped)
{
    platform::Database &db = *m_globals->conn;
    ASSERT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
    db.execute(QStringLiteral("BEGIN IMMEDIATE"));
    db.execute(QStringLiteral("INSERT INTO VERTICAL_EXTENTS (CODE, DESCRIPTION) VALUES (?, ?)"),
        {QStringLiteral("9997"), QStringLiteral("under way")});
    const QString folder = QFileInfo(m_database).absolutePath();
    const QString shm = m_database + QStringLiteral("-shm");
    ASSERT_TRUE(QFileInfo::exists(shm));
    swapTarget() = shm;
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);

    const struct {
        const char *name;
        std::function<void(const QString &)> make;
        std::function<bool(const QString &)> readsTheFileFound;
    } commands[] = {
        {"the thesaurus import", [this](const QString &p) { QFile::copy(defaultDatabase(), p); },
            [](const QString &p) {
                const bool connected = Funcions_Manteniment_Thesaurus::ConnectarBDDThesaurus(p).isEmpty()
                    && Funcions_Manteniment_Thesaurus::connOrigen()
                    && Funcions_Manteniment_Thesaurus::connOrigen()->tables().contains(
                        QStringLiteral("VERTICAL_EXTENTS"), Qt::CaseInsensitive);
                Funcions_Manteniment_Thesaurus::setConnOrigen(nullptr);
                return connected;
            }},
        {"the database import", [this](const QString &p) { QFile::copy(defaultDatabase(), p); },
            [](const QString &p) {
                const bool connected = !throws([&] { Funcions_Importacio_MetadadesMDB::ConnectarBDD(p); });
                Funcions_Importacio_MetadadesMDB::TancarBDD();
                return connected;
            }},
        {"a file uploaded",
            [](const QString &p) {
                QFile file(p);
                file.open(QIODevice::WriteOnly);
                file.write("package bytes");
            },
            [](const QString &p) { return MultiPartFormPost::GetFile(p) == QByteArray("package bytes"); }},
        {"an overview previewed in the editor", [&](const QString &p) { picture.save(p, "PNG"); },
            [&](const QString &p) { return platform::readPicture(p, 100) == picture; }},
        {"an XML file read",
            [](const QString &p) {
                QFile file(p);
                file.open(QIODevice::WriteOnly);
                file.write("<found/>");
            },
            [](const QString &p) { return platform::XmlDocument::parseFile(p).root().name() == QLatin1String("found"); }},
    };
    int tag = 0;
    for (const auto &command : commands) {
        SCOPED_TRACE(command.name);
        // The name given is a link to the file, which the other user points elsewhere.
        const QString given = path(QStringLiteral("given%1").arg(++tag));
        command.make(given + QStringLiteral(".file"));
        ASSERT_TRUE(QFile::link(given + QStringLiteral(".file"), given));
        ASSERT_TRUE(QFileInfo(given).isFile());
        swapName() = given;
        FileWatch watch(folder, {shm});
        platform::setBetweenFindAndOpenHook(swapToTarget);
        const bool read = command.readsTheFileFound(given);
        platform::setBetweenFindAndOpenHook(nullptr);
        EXPECT_TRUE(platform::isSameFile(given, shm)) << "the name was swapped";
        EXPECT_TRUE(read);
        EXPECT_EQ(watch.events(), QStringList());
        EXPECT_EQ(test::whatAnotherProcessFinds(m_database), QStringLiteral("locked"));
    }
    db.execute(QStringLiteral("ROLLBACK"));
}

// Every command that says why it refused a file says it in the interface language, whatever the
// cause: a name of 4 100 bytes, a part of one longer than the system takes, a folder, a pipe, a
// missing file, a path through a file, a loop of links.
TEST_F(UserNamedFilesTest, EveryRefusalIsSaidInTheInterfaceLanguage)
{
    const QString fifo = path(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    writeFile(QStringLiteral("plain.txt"), "plain");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("loopB")), path(QStringLiteral("loopA"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("loopA")), path(QStringLiteral("loopB"))));
    QString deep = path(QStringLiteral("d"));
    while (QFile::encodeName(deep).size() < 4100)
        deep += QStringLiteral("/abcdefghij");
    const struct {
        QString name;
        platform::FileRefusal refusal;
    } names[] = {
        {deep.left(4100 - 1) + QLatin1Char('x'), platform::FileRefusal::NameTooLong},
        {path(QString(300, QLatin1Char('n'))), platform::FileRefusal::NameTooLong},
        {path(QString()), platform::FileRefusal::Folder},
        {fifo, platform::FileRefusal::NotPlain},
        {path(QStringLiteral("missing.mdb")), platform::FileRefusal::Missing},
        {path(QStringLiteral("plain.txt/inner.mdb")), platform::FileRefusal::NotAFolderOnTheWay},
        {path(QStringLiteral("loopA")), platform::FileRefusal::TooManyLinks},
    };
    for (const char *language : {"CA", "ES", "EN"}) {
        test::useInterfaceLanguage(QString::fromLatin1(language));
        for (const SayingCommand &command : sayingCommands()) {
            for (const auto &name : names) {
                SCOPED_TRACE(QStringLiteral("%1, %2, %3")
                                 .arg(QLatin1String(language), QLatin1String(command.name), name.name.right(60))
                                 .toStdString());
                const QString expected = fileRefusalText(name.refusal, name.name);
                EXPECT_TRUE(expected.contains(name.name));
                EXPECT_EQ(command.says(name.name), expected);
            }
        }
        // The words are the language's own.
        EXPECT_EQ(fileRefusalText(platform::FileRefusal::NameTooLong, QStringLiteral("x")),
            messageText("fitxer.nomMassaLlarg", QString::fromLatin1(language)).arg(QStringLiteral("x")));
    }
}

} // namespace
