#include "RvLog.h"

#include "LanguageTexts.h"
#include "MessageTexts.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

namespace kelmo {

namespace {

// One record stays one line: quotes are doubled and line breaks written as \r and \n.
QString escaped(QString text)
{
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

} // namespace

RvLog::RvLog(QString path)
    : m_path(std::move(path))
{
}

QString RvLog::path() const
{
    return m_path.isEmpty() ? platform::programPath(QStringLiteral("events.log")) : m_path;
}

QString RvLog::record(const QString &date, const QString &time, const QString &inFunction, const QString &source,
    const QString &number, const QString &description)
{
    const QString separator = QStringLiteral(" - ");
    return QStringLiteral("\"[") + date + QLatin1Char('-') + time + QLatin1Char(']') + separator + escaped(source)
        + separator + escaped(number) + separator + escaped(inFunction) + separator + escaped(description)
        + QLatin1Char('"');
}

void RvLog::append(const QString &inFunction, const QString &source, const QString &number, const QString &description,
    bool showMessage) noexcept
{
    try {
        const QDateTime now = QDateTime::currentDateTime();
        const QLocale locale = QLocale::system();
        write(record(locale.toString(now.date(), QLocale::ShortFormat),
            locale.toString(now.time(), QLocale::LongFormat), inFunction, source, number, description));
        if (showMessage)
            showBox();
    } catch (...) {
        // The log is the last resort of error handling: nothing is left to report a failure to.
    }
}

void RvLog::write(const QString &line) const
{
    QFile file(path());
    // One line and closed again: written straight through, without a buffer to fill.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    file.write(line.toUtf8() + "\r\n");
}

void RvLog::showBox() const
{
    const LanguageTexts &texts = textosIdioma();
    // Errors at start-up come before any interface text is loaded; the box still says where to look.
    const QString text = texts.contains(QStringLiteral("MB096")) && texts.contains(QStringLiteral("MB097"))
        ? texts.Item(QStringLiteral("MB096")) + QLatin1Char('\n') + texts.Item(QStringLiteral("MB097"))
        : messageText("log.errorRegistrat");
    platform::dialogs().message(text + QLatin1Char('\n') + path(), platform::MessageIcon::Warning);
}

RvLog &logErrors()
{
    static RvLog log;
    return log;
}

bool &mostrarErrors()
{
    static bool show = false;
    return show;
}

} // namespace kelmo
