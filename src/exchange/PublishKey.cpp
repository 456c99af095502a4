#include "exchange/PublishKey.h"

#include "core/LanguageTexts.h"
#include "core/RvLog.h"
#include "platform/Dialogs.h"
#include "platform/RuntimeError.h"
#include "platform/SecretStore.h"
#include "platform/UserSettings.h"

namespace kelmo::exchange {

using platform::SecretStore;
using platform::UserSettings;

namespace {

const QString kDistribucio = QStringLiteral("Distribucio");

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

void movePublishKeyToSecretStore()
{
    if (!UserSettings::contains(kDistribucio, kPublishKeyName))
        return;
    const QString key = UserSettings::get(kDistribucio, kPublishKeyName).trimmed();
    SecretStore &store = platform::secretStore();
    if (!key.isEmpty()) {
        const SecretStore::Reading held
            = store.write(kPublishKeyName, key) ? store.read(kPublishKeyName) : SecretStore::Reading {};
        if (held.status != SecretStore::Status::Found || held.secret != key) {
            note(QStringLiteral("The publication key is still in the per-user settings: no secret store took it"));
            return;
        }
    }
    try {
        UserSettings::remove(kDistribucio, kPublishKeyName);
        note(QStringLiteral("The publication key moved from the per-user settings to the secret store"));
    } catch (const platform::RuntimeError &e) {
        note(QStringLiteral("The publication key is in the secret store, but could not be removed from the per-user "
                            "settings: ")
            + e.description());
    }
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
    if (stored.status == SecretStore::Status::Unavailable || !store.write(kPublishKeyName, *typed))
        keyForRun() = *typed;
    return typed;
}

void forgetPublishKey()
{
    keyForRun().clear();
}

} // namespace kelmo::exchange
