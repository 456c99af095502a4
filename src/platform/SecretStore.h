#pragma once

#include <QHash>
#include <QString>
#include <memory>

namespace kelmo::platform {

// Secrets (a publication key, any credential) live in the desktop's secret store, never in a file
// of ours, the per-user settings or the log. A desktop may have no store at all (no Secret Service
// on the session bus, or no session bus): callers then keep the secret in memory for the run.
class SecretStore {
public:
    enum class Status { Found, NotFound, Unavailable };
    struct Reading {
        Status status = Status::Unavailable;
        QString secret;
    };

    virtual ~SecretStore() = default;

    virtual Reading read(const QString &name) = 0;
    // True once the store holds the secret.
    virtual bool write(const QString &name, const QString &secret) = 0;
    // True when the store holds no secret of that name afterwards.
    virtual bool remove(const QString &name) = 0;
};

// The store in use: the desktop's (QtKeychain over the Secret Service) until another is installed.
SecretStore &secretStore();
void setSecretStore(std::unique_ptr<SecretStore> store);

// The desktop's secret store, under the service name "Kelmo". Each call waits for the store's
// answer (at most a few seconds, then the store counts as unavailable). It never falls back to a
// plain-text file.
class KeychainSecretStore : public SecretStore {
public:
    Reading read(const QString &name) override;
    bool write(const QString &name, const QString &secret) override;
    bool remove(const QString &name) override;
};

// A store in memory, for tests: it can be made unavailable to stand for a desktop without one, or
// made to refuse what it is given.
class MemorySecretStore : public SecretStore {
public:
    explicit MemorySecretStore(bool available = true)
        : m_available(available)
    {
    }

    Reading read(const QString &name) override;
    bool write(const QString &name, const QString &secret) override;
    bool remove(const QString &name) override;

    void setAvailable(bool available) { m_available = available; }
    // A store that answers but keeps nothing new (locked, full, or refused by the user).
    void setRefusesWrites(bool refuses) { m_refusesWrites = refuses; }
    const QHash<QString, QString> &secrets() const { return m_secrets; }

private:
    bool m_available;
    bool m_refusesWrites = false;
    QHash<QString, QString> m_secrets;
};

// Installs a new in-memory store for the program and answers it, for tests.
MemorySecretStore &installMemorySecretStore(bool available = true);

} // namespace kelmo::platform
