#include "System.h"

#include <QSysInfo>
#include <QUuid>

namespace kelmo::platform {

QString computerName()
{
    return QSysInfo::machineHostName();
}

QString newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

} // namespace kelmo::platform
