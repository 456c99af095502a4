/*
 * Finds the key for a publication in three places in turn: the secret store, a string held for the
 * process, and a masked entry. The start-up move and the publication meet only in the store and in
 * that string: when the move cannot leave the key in the store, it puts it in the string, where
 * the later request finds it without asking. The move has to run before the first request, because
 * a request does not look in the per-user settings.
 */
#include "exchange/PublishKey.h"

#include "core/LanguageTexts.h"
#include "core/MessageTexts.h"
#include "core/RvLog.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"
#include "platform/SecretStore.h"
#include "platform/UserSettings.h"

namespace kelmo::exchange {

using platform::SecretStore;
using platform::UserSettings;

namespace {

const QString kPublishKeyDistribucio = QStringLiteral("Distribucio");

// Built at first use and shared through the reference, so an assignment to the result changes what
// later calls see. Empty means that no key is held.
QString &keyForRun()
{
    static QString key;
    return key;
}

void note(const QString &description)
{
    logErrors().append(QStringLiteral("movePublishKeyToSecretStore()"), QStringLiteral("Kelmo"), QStringLiteral("0"),
        description, false);
}

} // namespace

const char *movePublishKeyToSecretStore()
{
    if (!UserSettings::contains(kPublishKeyDistribucio, kPublishKeyName))
        return nullptr;
    const QString key = UserSettings::get(kPublishKeyDistribucio, kPublishKeyName).trimmed();
    SecretStore &store = platform::secretStore();
    bool noStore = false;
    bool refused = false;
    if (!key.isEmpty()) {
        const bool written = store.write(kPublishKeyName, key);
        // A write reported as done is not enough: the key is read back and compared, since the
        // settings' copy is removed next.
        const SecretStore::Reading held = written ? store.read(kPublishKeyName) : SecretStore::Reading {};
        // After a failed write, the status of a read tells a desktop without a store from a store
        // that refuses, which give the user different messages.
        noStore = !written && store.read(kPublishKeyName).status == SecretStore::Status::Unavailable;
        refused = !noStore && (held.status != SecretStore::Status::Found || held.secret != key);
    }
    try {
        UserSettings::remove(kPublishKeyDistribucio, kPublishKeyName);
    } catch (const platform::RuntimeError &e) {
        // The setting is still there, so the next start tries the move again.
        note(QStringLiteral("The publication key could not be removed from the per-user settings: ") + e.description());
        return nullptr;
    }
    if (refused) {
        // The key stays in no file: it serves this run, and the next asks for it again.
        keyForRun() = key;
        note(QStringLiteral("The secret store refused the publication key: it was taken out of the per-user "
                            "settings and is kept in memory for this run"));
        return "pub.magatzemNoLaGuarda";
    }
    if (!noStore) {
        note(QStringLiteral("The publication key moved from the per-user settings to the secret store"));
        return nullptr;
    }
    keyForRun() = key;
    note(QStringLiteral("No secret store on this desktop: the publication key was taken out of the per-user "
                        "settings and is kept in memory for this run"));
    return "pub.senseMagatzem";
}

std::optional<QString> publishKey()
{
    SecretStore &store = platform::secretStore();
    const SecretStore::Reading stored = store.read(kPublishKeyName);
    if (stored.status == SecretStore::Status::Found && !stored.secret.isEmpty())
        return stored.secret;
    if (!keyForRun().isEmpty())
        return keyForRun();
    const std::optional<QString> typed
        = platform::dialogs().secretInput(textosIdioma().Item(QStringLiteral("frm_Publicacio.clauPublicacio")),
            textosIdioma().Item(QStringLiteral("frm_Publicacio.publicacioMetadades")));
    if (!typed || typed->isEmpty())
        return std::nullopt;
    // The status read before the entry was shown decides here: with no store, no write is tried
    // and no warning is shown.
    if (stored.status == SecretStore::Status::Unavailable) {
        keyForRun() = *typed;
    } else if (!store.write(kPublishKeyName, *typed)) {
        // A store that answers but refuses: the user is told now that the key will be asked again.
        keyForRun() = *typed;
        note(QStringLiteral("The secret store refused the publication key typed: it is kept in memory for this run"));
        platform::dialogs().message(messageText("pub.clauNoGuardada"), platform::MessageIcon::Warning);
    }
    return typed;
}

void forgetPublishKey()
{
    keyForRun().clear();
}

} // namespace kelmo::exchange
