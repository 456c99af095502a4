// Every command that opens a file the user names asks first whether it is a file of the database
// the program has open: a file SQLite keeps beside the database is opened by SQLite alone, since
// closing any descriptor of it drops the locks that SQLite's connection holds there.

#include "app/Funcions_Fitxers.h"
#include "core/GlobalsFixture.h"
#include "core/GraphicOverviewFile.h"
#include "core/MessageTexts.h"
#include "dialogs/frm_ImagePreview.h"
#include "exchange/Funcions_Importacio_MetadadesMDB.h"
#include "exchange/MultiPartFormPost.h"
#include "exchange/XmlViewerPage.h"
#include "model/record/ZipPackage.h"
#include "platform/FileBatch.h"
#include "platform/RuntimeError.h"
#include "platform/XmlDocument.h"
#include "platform/widgets/Pictures.h"
#include "thesaurus/Funcions_Manteniment_Thesaurus.h"

#include <QDirIterator>
#include <QHash>
#include <QRegularExpression>
#include <QTextStream>
#include <functional>
#include <set>
#include <sys/inotify.h>
#include <unistd.h>

using namespace kelmo;

namespace {

// Watches, through the kernel, every opening and closing of the database's files, by whatever name
// they are reached, and every file made or opened under their names in the database's folder.
class FileWatch {
public:
    FileWatch(const QString &folder, const QStringList &files)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_folder = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_OPEN | IN_CLOSE);
        for (const QString &file : files) {
            m_names << QFileInfo(file).fileName();
            m_files[inotify_add_watch(m_fd, QFile::encodeName(file).constData(), IN_OPEN | IN_CLOSE)]
                = QFileInfo(file).fileName();
        }
    }
    ~FileWatch() { ::close(m_fd); }

    // What happened since the last call: "opened", "closed" or "made", and the file's name.
    QStringList events()
    {
        QStringList seen;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                at += sizeof(inotify_event) + event->len;
                const QString name = event->wd == m_folder ? QFile::decodeName(event->name) : m_files.value(event->wd);
                if (event->wd == m_folder && !m_names.contains(name))
                    continue;
                const QString what = event->mask & IN_CREATE ? QStringLiteral("made")
                    : event->mask & IN_OPEN                  ? QStringLiteral("opened")
                                                             : QStringLiteral("closed");
                seen << what + QLatin1Char(' ') + name;
            }
        }
        return seen;
    }

private:
    int m_fd;
    int m_folder = -1;
    QStringList m_names;
    QHash<int, QString> m_files;
};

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
            {"the viewer's page", "src/exchange/XmlViewerPage.cpp",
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
            {"an overview previewed in the editor", "src/platform/widgets/Pictures.cpp",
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
                // SQLite's own connection opens the file and its log; it closes its log, where no
                // lock lives, and keeps the file open while another connection holds locks on it.
                QStringList events = watch.events();
                if (served)
                    events.removeIf([&](const QString &event) {
                        return event == QStringLiteral("opened ") + name
                            || event.endsWith(QStringLiteral(" ") + name + QStringLiteral("-wal"));
                    });
                EXPECT_EQ(events, QStringList());
            }
        }
    }
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-journal")));
}

// The commands that tell the user why they refused a file of the open database say what it is: the
// database itself, or one of its working files, never a working file called the database.
TEST_F(UserNamedFilesTest, ARefusalNamesTheDatabaseOrItsWorkingFileAsWhatItIs)
{
    platform::Database &db = *m_globals->conn;
    const QString database = db.path();
    ASSERT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode = WAL")).toString(), QStringLiteral("wal"));
    db.scalar(QStringLiteral("SELECT count(*) FROM VERTICAL_EXTENTS"));
    const auto description = [](const std::function<void()> &run) {
        try {
            run();
        } catch (const platform::RuntimeError &e) {
            return e.description();
        }
        return QString();
    };
    const struct {
        const char *name;
        std::function<QString(const QString &)> says;
    } commands[] = {
        {"the thesaurus import",
            [](const QString &p) {
                const QString said = Funcions_Manteniment_Thesaurus::ConnectarBDDThesaurus(p);
                Funcions_Manteniment_Thesaurus::setConnOrigen(nullptr);
                return said;
            }},
        {"the database import",
            [&](const QString &p) { return description([&] { Funcions_Importacio_MetadadesMDB::ConnectarBDD(p); }); }},
        {"the viewer", [&](const QString &p) { return description([&] { XmlViewerPage::render(p); }); }},
    };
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
                QStringList events = watch.events();
                if (served && way.named)
                    events.removeIf([&](const QString &event) {
                        return event == QStringLiteral("opened ") + name
                            || event.endsWith(QStringLiteral(" ") + name + QStringLiteral("-wal"));
                    });
                EXPECT_EQ(events, QStringList());
            }
        }
    }
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-journal")));
}

// The table above covers every command: each source file that opens a file by a path (a library's
// opening call, a file or image opened by name, a database connected) either asks the registry in
// the function that opens it and is reached by a command of the table, or opens only the program's
// own files.
TEST_F(UserNamedFilesTest, EveryOpeningOfAUserNamedFileIsInTheTable)
{
    // Functions that open only files the program names itself, or no file, by file and function.
    const std::set<std::pair<QString, QString>> ownFiles = {
        {"src/platform/IniFile.cpp", "iniText"}, // the settings and language files
        {"src/platform/IniFile.cpp", "save"},
        {"src/platform/Database.cpp", "copyCommittedTo"}, // its own copy, made where nothing stands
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
    };
    static const QRegularExpression opening(
        QStringLiteral(R"((\.open\(QIODevice|\)\.open\(|\bxmlReadFile\(|\bzip_open\(|QImageReader [a-z]\w*\(|)"
                       R"(\.load\(\w|QPixmap\(\w|QImage\(\w|(^|[^\w:])::open\(|\bfopen\(|ifstream|sqlite3_open|)"
                       R"(SHPOpen|DBFOpen|QSaveFile [a-z]\w*\())"));
    // A connection asks in Database's own constructor, which the table drives.
    static const QRegularExpression connection(
        QStringLiteral(R"(make_shared<(platform::)?Database>\((?!QStringLiteral\(":memory:)|\bDatabase [a-z]\w*\()"));
    static const QRegularExpression header(QStringLiteral(R"(^[A-Za-z].*\b([\w:~]+)\()"));
    std::set<QString> tabled;
    for (const Command &command : commands())
        tabled.insert(QString::fromLatin1(command.source));
    QStringList unasked;
    QDirIterator sources(
        QStringLiteral(KELMO_SOURCE_DIR "/src"), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    int openings = 0;
    while (sources.hasNext()) {
        QFile file(sources.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString relative = QDir(QStringLiteral(KELMO_SOURCE_DIR)).relativeFilePath(file.fileName());
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        QString function;
        QString body;
        for (const QString &line : lines) {
            if (const QRegularExpressionMatch match = header.match(line); match.hasMatch()) {
                function = match.captured(1);
                body.clear();
            }
            body += line + QLatin1Char('\n');
            if (line.trimmed().startsWith(QLatin1String("//")))
                continue;
            if (connection.match(line).hasMatch() && relative != QLatin1String("src/platform/Database.cpp")) {
                ++openings;
                if (!tabled.contains(QStringLiteral("src/platform/Database.cpp")))
                    unasked << QStringLiteral("%1 (%2): %3").arg(relative, function, line.trimmed());
                continue;
            }
            if (!opening.match(line).hasMatch())
                continue;
            ++openings;
            bool own = false;
            for (const auto &[source, name] : ownFiles)
                own = own || (source == relative && function.contains(name));
            if (own)
                continue;
            const bool asks = body.contains(QLatin1String("isOpenDatabaseFile"))
                || body.contains(QLatin1String("heldKindOf")) || body.contains(QLatin1String("refuseOpenDatabase"))
                || body.contains(QLatin1String("openDatabaseFileRefusal"));
            if (!asks || !tabled.contains(relative))
                unasked << QStringLiteral("%1 (%2): %3").arg(relative, function, line.trimmed());
        }
    }
    EXPECT_GT(openings, 20) << "the walk finds the openings";
    EXPECT_EQ(unasked, QStringList());
}

} // namespace
