#pragma once

#include <QString>
#include <optional>

// The publication key with which the catalogue server checks this installation. It lives in the
// desktop's secret store (platform::secretStore(), name "publishKey"); without a store it is asked
// for and kept in memory for the run. It is never written to Kelmo.ini, the per-user settings, the
// log or a message.
namespace kelmo::exchange {

inline const QString kPublishKeyName = QStringLiteral("publishKey");

// Start-up: a key still found in the per-user settings (section "Distribucio", key "publishKey")
// moves into the secret store, and leaves the settings once the store holds it. Where the desktop
// has no store, or its store refuses the key, it leaves the settings all the same and is kept in
// memory for the run, to be asked for again in the next; the answer is then the message the user
// is to be told at once ("pub.senseMagatzem", "pub.magatzemNoLaGuarda"), else null. Logs what it
// did, never the key.
const char *movePublishKeyToSecretStore();

// The key for a publication: from the secret store, else from this run's memory, else asked in a
// masked entry. A key typed there goes to the store when there is one, else into memory for the
// run; a store that refuses it is told to the user at once ("pub.clauNoGuardada"). Nothing when
// the user cancels or types nothing.
std::optional<QString> publishKey();

// Forgets the key kept in memory for the run (tests).
void forgetPublishKey();

} // namespace kelmo::exchange
