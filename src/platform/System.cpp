/*
 * Answers the computer's name, the one set for the process before the host's, and makes new GUIDs.
 */
#include "System.h"

#include <QSysInfo>
#include <QUuid>

namespace kelmo::platform {

namespace {
QString &computerNameGiven()
{
    // Built at first use, whichever caller comes first.
    static QString name;
    return name;
}
} // namespace

QString computerName()
{
    return computerNameGiven().isEmpty() ? QSysInfo::machineHostName() : computerNameGiven();
}

void setComputerName(const QString &name)
{
    computerNameGiven() = name;
}

QString newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

} // namespace kelmo::platform
