#pragma once

#include "SqliteFoundFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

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
    // How long the reader may go without a word, beyond SQLite's wait for another program's lock:
    // the copy tells each few megabytes it wrote, so only a stalled reader stays silent.
    std::chrono::milliseconds silence {5000};
    // What the reader may hand back: a list of tables, a refusal.
    qint64 answerBytes = qint64(1) << 20;
};
constexpr SourceBounds kSourceBounds {};

// A private copy of a source, in a folder of this program's own that only its user may enter,
// removed with this object (and so with the window, or the connection, that holds it).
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
};

// Copies the source found at `path` whole into a new private copy. Throws RuntimeError with the
// cause the reader gave (a SecondDatabaseRefused for a file the layer refused beside it), or one of
// ErrorNumber::SourceReader* when the reader could not start, was stopped at a bound, or ended
// without an answer.
std::shared_ptr<SourceCopy> copySource(const FoundFile &found, const QString &path);
// The source found at `path` copied (copySource) and its copy opened, read-only: the copy goes when
// the last holder of the connection lets it go. Throws as copySource does.
std::shared_ptr<Database> openSourceCopy(const FoundFile &found, const QString &path);
// The tables of the source found at `path`, read by the reader as copySource reads it, without a
// copy. Throws as copySource does.
QStringList sourceTables(const FoundFile &found, const QString &path);

// What the reader writes on its standard output: each file it made beside the source as soon as
// it is made, how far its copy went, then its answer. Read by the program as it comes.
struct SourceAnswer {
    enum class Kind : qint8 { Made, Progress, Copied, Tables, Failed };
    Kind kind = Kind::Failed;
    SqliteFoundFile::MadeFile made;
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
// Where the reader is: beside the running program.
QString sourceReaderPath();

} // namespace kelmo::platform
