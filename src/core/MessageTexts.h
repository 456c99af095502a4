#pragma once

#include "ErrorTrap.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <utility>

namespace kelmo::platform {
class FoundFile;
class RuntimeError;
enum class FileRefusal;
enum class WriteAccess;
} // namespace kelmo::platform

namespace kelmo {

// Messages of the program's own that the language files do not hold (the files keep their keys
// and format, so that files made for earlier versions still load): each in Catalan, Spanish and
// English, chosen by the LANGID of the interface texts loaded ("ES" and "IT" read Spanish, "EN"
// English, anything else or none Catalan). "%1", "%2" are filled by the caller.
QString messageText(const char *key);
// The message in the language of that LANGID, by the same rule.
QString messageText(const char *key, const QString &langid);
// The message in Catalan, Spanish and English, a line each: for what is told before the user's
// language is known, or while the texts of it cannot be trusted.
QString messageTextInEveryLanguage(const char *key);
// Every key of the table.
QList<const char *> messageTextKeys();

// What the start-up found before the interface texts were loaded, to tell the user once they are:
// a key of messageText and the texts for its %1, %2.
struct StartupNotice {
    const char *key;
    QStringList arguments;
};
QList<StartupNotice> &startupNotices();
// Set once a start-up failed and said why: the program then ends with a failure status.
bool &startupFailed();

// The names, each quoted as the interface language quotes a name («A», «B»; "A", "B") and joined by
// commas, so that a name holding a comma still reads as one name.
QString quotedNames(const QStringList &names);
// A refusal naming what it refuses: the message of singularKey, whose %1 is quoted, for one name;
// that of pluralKey with every name quoted on its own (quotedNames) for several.
QString namedRefusal(const char *singularKey, const char *pluralKey, const QStringList &names);

// A path as a message names it: whole up to kLongestShownPath characters; a longer one keeps its
// beginning and its end, which tell where it lies and what it names, with "…" for its middle. The
// message around it is never cut.
constexpr qsizetype kLongestShownPath = 400;
QString shownPath(const QString &path);

// Why a file the user names is not opened: it is the database this program has open, or one of
// the working files kept beside it (journal, log, shared memory), each told as what it is; its name
// holds a NUL; or its path goes through a loop of links or more links than the system follows.
// Empty for any other file.
QString openDatabaseFileRefusal(const QString &path);

// Why a file named by a user, a record or a page and found by the system is not opened, in the
// interface language, whatever the cause (the open database or one of its working files, a missing
// file, a folder, a pipe or a device, a name too long, too many links, no permission): empty when
// it may be opened.
QString foundFileRefusal(const platform::FoundFile &found, const QString &path);
QString fileRefusalText(platform::FileRefusal refusal, const QString &path);

// Why this program cannot write the database file it works on, as found when it opened it: a text
// in the interface language of the moment ending with a full stop, or empty when the file can be
// written.
QString motiuNomesLectura(const QString &path);
void setNomesLectura(const QString &path, platform::WriteAccess access);
// Refuses a write to the database at path when it can only be read: RuntimeError
// DatabaseReadOnly, whose description says why in the interface language.
void refuseOnReadOnlyDatabase(const QString &path, const QString &source);

// Why a database of others that the user named (a source to import from, a database to work on)
// could not be read, from the error its opening gave, in the interface language: a journal left by
// a writer killed in the middle of a change, another program's lock held past the wait (the
// program's busy timeout, said in seconds), a file that is no database, an empty file, what stands
// at the name of a file beside it that was refused (a link, a pipe or device, a folder, a file of an
// open database), with that name; for any other failure, that it could not be opened, the log
// saying why.
QString sourceDatabaseRefusal(const platform::RuntimeError &error, const QString &path);

// True for the errors of a database that another connection kept locked or that can only be read:
// they pass through unwrapped, so that whoever tells the user can still tell them apart.
bool isDatabaseRefusal(const std::exception &error);

// True for a wait for another connection's lock that the user ended.
bool isWaitCancelled(const std::exception &error);

// What a user is told of an operation the database refused because another connection kept it
// locked past the wait, by who kept it: another computer (the message of busyKey: "bdd.ocupada",
// "bdd.ocupadaDesant" or "imp.ocupada"), programs of this computer that only read it, or another
// program of this computer, each in the operation's own words; or because it can only be read (the
// refusal, with the reason found at opening). Empty when the user ended the wait (the import says
// it stopped). Nothing for any other error: the log says what it was.
std::optional<QString> databaseRefusal(const platform::RuntimeError &error, const char *busyKey);

// Tells such a refusal in words, in a warning box (none for a wait the user ended), and logs the
// error without the log's box. False for any other error, which the caller reports as usual.
bool tellDatabaseRefusal(const QString &where, const std::exception &error, const char *busyKey) noexcept;

} // namespace kelmo
