#pragma once

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QtGlobal>

namespace kelmo::test {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
inline qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(
        QStringLiteral("^%1:\\s+(\\d+) kB$").arg(QLatin1String(field)), QRegularExpression::MultilineOption);
    return line.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

// How far the resident memory rose above its level at construction, at its highest: the kernel's
// high-water mark is set back to the present level first.
class PeakMemory {
public:
    PeakMemory()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        m_reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        m_base = statusKb("VmRSS");
    }
    bool reset() const { return m_reset; }
    qint64 risenMb() const { return (statusKb("VmHWM") - m_base) / 1024; }

private:
    bool m_reset = false;
    qint64 m_base = 0;
};

} // namespace kelmo::test
