#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace kelmo {

// The one error trap of the program's windows: every command and slot runs its body through it.
// Whatever the body throws (RuntimeError, another std::exception or anything else) is written to
// the error log under `where` (the window, a dot, the handler and "()") with the error's source,
// number and description, and the log's warning box shows when errors are shown (mostrarErrors,
// read when the failure happens, unless the handler says otherwise); the handler ends there and
// the program goes on. A lock another program or computer kept past the wait is no fault of the
// program's: unless the handler says it shows no box, it is told in words (tellDatabaseRefusal),
// whatever the show-errors setting, and nothing is said of a wait the user ended. An exception
// must never leave a slot: Qt's event loop cannot carry it.

// Logs the exception being handled and answers its description; call it only inside a catch block.
QString logTrappedError(const QString &where, std::optional<bool> showBox = std::nullopt) noexcept;

// Runs body; answers false when it threw, after logging what it threw. With description, a handler
// that tells the failure in its own words receives the error's description.
template<class Body>
bool trapErrors(
    const char *where, Body &&body, std::optional<bool> showBox = std::nullopt, QString *description = nullptr) noexcept
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        const QString said = logTrappedError(QString::fromLatin1(where), showBox);
        if (description)
            *description = said;
        return false;
    }
}

// A slot for QObject::connect that runs body through the trap; the signal's arguments are dropped.
template<class Body> auto trapped(const char *where, Body body)
{
    return [where, body = std::move(body)]() mutable { trapErrors(where, body); };
}

} // namespace kelmo
