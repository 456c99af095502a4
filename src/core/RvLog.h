#pragma once

#include <QString>

namespace kelmo {

// The error log "events.log" in the program folder: one record per line, appended, never read
// back by the program.
class RvLog {
public:
    // Logs into events.log of the program folder as it is at each call.
    RvLog() = default;
    explicit RvLog(QString path);

    QString path() const;

    // Writes one record; with showMessage, then shows a warning box that points to the log.
    // Reports nothing to its caller, whatever happens.
    void append(const QString &inFunction, const QString &source, const QString &number, const QString &description,
        bool showMessage) noexcept;

    // The text of one record, without its line end.
    static QString record(const QString &date, const QString &time, const QString &inFunction, const QString &source,
        const QString &number, const QString &description);

private:
    void write(const QString &line) const;
    void showBox() const;

    QString m_path;
};

// The program's one error log.
RvLog &logErrors();

// Whether trapped errors show the log's warning box: false until the settings file has been
// read, then the value of DEBUG/SHOWERRORS.
bool &mostrarErrors();

} // namespace kelmo
