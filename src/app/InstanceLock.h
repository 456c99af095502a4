#pragma once

#include <QString>

namespace kelmo::app {

// The lock file that tells whether Kelmo already runs on this program folder for this user: in
// the user's runtime folder, named after the program folder.
QString instanceLockPath();

// Whether another running Kelmo holds the lock. The first call that finds none takes the lock and
// holds it until releaseInstanceLock() or the end of the process; the lock of a program that
// crashed is no longer live. A lock that cannot be tested at all is logged and answers false.
bool anotherInstanceRunning();

void releaseInstanceLock();

} // namespace kelmo::app
