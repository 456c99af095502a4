#pragma once

#include "DatabaseFile.h"
#include "RuntimeError.h"
#include "SqliteFoundFile.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;
class QObject;

// A database of others (a source to import from, a thesaurus, a database to be chosen) is a file
// its owner controls while the program reads it: he may cut its shared memory under SQLite's map,
// which ends the reading process, or leave a log that SQLite waits on. It is therefore read by a
// program of the project's own, kelmo-source beside the program, started for each reading with a
// bound on its memory and its processor time and killed when it stalls: it opens the source through
// the layer of SqliteFoundFile and copies it whole into a private file of this program, or only
// names its tables. The commands then read that copy alone; nothing of the source stays open once
// the reader ended, and what the reader made beside the source is removed here, however it ended.
namespace kelmo::platform {

class Database;
class FoundFile;

struct SourceBounds {
    // The reader's address space (its memory, mapped libraries included).
    qint64 memoryBytes = qint64(512) << 20;
    // The processor time the reader may use in all, past which the system ends it.
    int processorSeconds = 120;
    // How long the reader may go without moving forward, beyond SQLite's wait for another program's
    // lock: the copy tells each few megabytes it wrote, so only a stalled reader stays silent.
    std::chrono::milliseconds silence {5000};
    // What the reader may hand back in all: the files it made, its progress, a list of tables, a
    // refusal.
    qint64 answerBytes = qint64(1) << 20;
};
constexpr SourceBounds kSourceBounds {};

// A private copy of a source, in a folder of this program's own that only its user may enter,
// removed with this object (and so with the window, or the connection, that holds it). The folder
// is locked while it lives: one left by a program that ended without removing it has its lock free,
// and is removed at the next copy or start (removeLeftoverSourceCopies).
class SourceCopy {
public:
    SourceCopy(const SourceCopy &) = delete;
    SourceCopy &operator=(const SourceCopy &) = delete;
    ~SourceCopy();
    const QString &path() const { return m_path; }

private:
    friend class SourceReading;
    SourceCopy() = default;
    QString m_folder;
    QString m_path;
    int m_lock = -1;
};

// A copy refused before it began: the temporary folder has less room free than the source takes.
class SourceCopyNoRoom : public RuntimeError {
public:
    SourceCopyNoRoom(QString description, QString folder, qint64 needed, qint64 free)
        : RuntimeError(ErrorNumber::SourceCopyNoRoom, QStringLiteral("SourceReader"), std::move(description))
        , m_folder(std::move(folder))
        , m_needed(needed)
        , m_free(free)
    {
    }
    const QString &folder() const { return m_folder; }
    qint64 needed() const { return m_needed; }
    qint64 free() const { return m_free; }

private:
    QString m_folder;
    qint64 m_needed;
    qint64 m_free;
};

// Removes every copy folder of this user's that no living program holds.
void removeLeftoverSourceCopies();

// Copies the source found at `path` whole into a new private copy. Throws RuntimeError with the
// cause the reader gave (a SecondDatabaseRefused for a file the layer refused beside it), one of
// ErrorNumber::SourceReader* when the reader could not start, was stopped at a bound, was
// cancelled or ended without an answer, ErrorNumber::SourceCopyNoRoom when the temporary folder has
// less room free than the source's size, and ErrorNumber::DatabaseFull when it filled meanwhile.
std::shared_ptr<SourceCopy> copySource(const FoundFile &found, const QString &path);
// The source found at `path` copied (copySource) and its copy opened, read-only: the copy goes when
// the last holder of the connection lets it go. Throws as copySource does.
std::shared_ptr<Database> openSourceCopy(const FoundFile &found, const QString &path);
// The tables of the source found at `path`, read by the reader as copySource reads it, without a
// copy. Throws as copySource does.
QStringList sourceTables(const FoundFile &found, const QString &path);

// The window shown while a reading lasts longer than a moment, made by the maker set here (the
// program's own, with a button that cancels the reading) as a window of the window that asked for
// the reading (SourceReadingAsker; null when none did). The reading removes it when it ends, unless
// it went with that window before.
using SourceWaitMaker = std::function<QObject *(QObject *asker)>;
void setSourceWaitMaker(SourceWaitMaker maker);
// The window that asks for the readings started while this object lives: their wait window is its
// own, and a reading is cancelled when that window is closed or goes meanwhile.
class SourceReadingAsker {
public:
    explicit SourceReadingAsker(QObject *window);
    ~SourceReadingAsker();
    SourceReadingAsker(const SourceReadingAsker &) = delete;
    SourceReadingAsker &operator=(const SourceReadingAsker &) = delete;

private:
    QPointer<QObject> m_before;
};
// Stops the reading under way at once: its reader is killed, its copy removed, and the command
// that waited refused with ErrorNumber::SourceReaderCancelled. Nothing when no reading is under way.
void cancelSourceReading();

// What the reader writes on its standard output: each file it made beside the source as soon as
// it is made, how far its copy went, then its answer. Read by the program as it comes.
struct SourceAnswer {
    enum class Kind : qint8 { Made, Progress, Copied, Tables, Failed };
    Kind kind = Kind::Failed;
    SqliteFoundFile::MadeFile made;
    // How far the copy went (Progress): the pages copied.
    qint64 copied = 0;
    QStringList tables;
    long number = 0;
    QString source;
    QString description;
    std::optional<SqliteFoundFile::Refusal> refusal;
};
bool writeSourceAnswer(QIODevice &out, const SourceAnswer &answer);
// The first whole answer at the start of the bytes, taken from them; nothing while it is not whole.
// `broken` is set for bytes that are no answer.
std::optional<SourceAnswer> takeSourceAnswer(QByteArray &bytes, bool &broken);

// How the reader ends when its memory ran out, writing nothing more.
constexpr int kReaderOutOfMemory = 3;
// Where the reader is: beside the running program, or where a test put one in its place.
QString sourceReaderPath();
void setSourceReaderPath(const QString &path);

} // namespace kelmo::platform
