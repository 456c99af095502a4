#pragma once

#include <QString>
#include <exception>
#include <utility>

namespace kelmo::platform {

// Error numbers that callers test for.
namespace ErrorNumber {
constexpr long InvalidArgument = 5; // also a failed keyed lookup
constexpr long Overflow = 6;
constexpr long NoDialogs = 91; // a box asked for with no dialogs service, or no application, to show it
constexpr long PermissionDenied = 70; // a write refused on a secondary connection
constexpr long DuplicateKey = 457;
constexpr long NoSuchTable = 0x80040E37L; // the table named in a statement does not exist
constexpr long DatabaseFailure = 0x80004005L;
constexpr long DivisionByZero = 11;
constexpr long XmlEntitiesRefused = 0x80040E40L; // an XML document that declares entities
} // namespace ErrorNumber

// A numbered run-time error: what every failure of the program carries up to its trap.
class RuntimeError : public std::exception {
public:
    RuntimeError(long number, QString source, QString description);

    long number() const { return m_number; }
    const QString &source() const { return m_source; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    long m_number;
    QString m_source;
    QString m_description;
    QByteArray m_what;
};

// A file refused because it is a database this program has open or a file SQLite keeps beside one:
// the error names the path it was given, so that whoever tells the user can say which file.
class HeldFileRefused : public RuntimeError {
public:
    HeldFileRefused(long number, QString source, QString description, QString path)
        : RuntimeError(number, std::move(source), std::move(description))
        , m_path(std::move(path))
    {
    }
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace kelmo::platform
