/*
 * Reads, writes and removes named secrets through one process-wide store, which is made as a
 * keychain store at first use unless another was set before. The keychain methods turn
 * QtKeychain's asynchronous jobs into blocking calls: each goes through run(), which spins a
 * nested event loop until the job finishes or the time runs out, so other events of the program
 * may be handled before the call returns. The in-memory store answers at once from a hash.
 */
#include "SecretStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>
#include <type_traits>

namespace kelmo::platform {

namespace {

const QString kService = QStringLiteral("Kelmo");
// A store that does not answer in this time (a locked collection waiting for a prompt nobody
// sees, a hung bus) counts as unavailable rather than freezing the program.
constexpr int kAnswerMilliseconds = 10000;

std::unique_ptr<SecretStore> &secretStoreCurrent()
{
    static std::unique_ptr<SecretStore> store;
    return store;
}

struct Outcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString text;
};

// Runs a job to its end and answers how it ended. The job deletes itself, also when it answers
// after the time limit.
template<typename Job, typename Prepare> Outcome run(const QString &name, Prepare prepare)
{
    Outcome outcome;
    // The wait needs an application's event loop; without one the outcome stays unfinished, which
    // callers turn into Unavailable or false.
    if (!QCoreApplication::instance())
        return outcome;
    auto *job = new Job(kService);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(name);
    prepare(*job);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *done) {
        outcome.finished = true;
        outcome.error = done->error();
        if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>)
            outcome.text = static_cast<QKeychain::ReadPasswordJob *>(done)->textData();
        loop.quit();
    });
    QTimer::singleShot(kAnswerMilliseconds, &loop, &QEventLoop::quit);
    job->start();
    // A job that finished inside start() has already called quit(), which has no effect on a loop
    // not yet running; exec() would then wait for the timer.
    if (!outcome.finished)
        loop.exec();
    // The slot writes to locals of this call, which a job that answers late outlives.
    QObject::disconnect(job, nullptr, &loop, nullptr);
    return outcome;
}

} // namespace

SecretStore &secretStore()
{
    auto &store = secretStoreCurrent();
    if (!store)
        store = std::make_unique<KeychainSecretStore>();
    return *store;
}

void setSecretStore(std::unique_ptr<SecretStore> store)
{
    // The previous store is destroyed here, so a reference obtained earlier from secretStore()
    // must not be used afterwards.
    secretStoreCurrent() = std::move(store);
}

SecretStore::Reading KeychainSecretStore::read(const QString &name)
{
    const Outcome outcome = run<QKeychain::ReadPasswordJob>(name, [](auto &) {});
    if (!outcome.finished)
        return {};
    if (outcome.error == QKeychain::NoError)
        return {Status::Found, outcome.text};
    if (outcome.error == QKeychain::EntryNotFound)
        return {Status::NotFound, {}};
    // Any other error, such as access denied, gives the default status, Unavailable.
    return {};
}

bool KeychainSecretStore::write(const QString &name, const QString &secret)
{
    const Outcome outcome = run<QKeychain::WritePasswordJob>(
        name, [&secret](QKeychain::WritePasswordJob &job) { job.setTextData(secret); });
    return outcome.finished && outcome.error == QKeychain::NoError;
}

bool KeychainSecretStore::remove(const QString &name)
{
    const Outcome outcome = run<QKeychain::DeletePasswordJob>(name, [](auto &) {});
    return outcome.finished && (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound);
}

SecretStore::Reading MemorySecretStore::read(const QString &name)
{
    if (!m_available)
        return {};
    const auto found = m_secrets.constFind(name);
    if (found == m_secrets.cend())
        return {Status::NotFound, {}};
    return {Status::Found, *found};
}

bool MemorySecretStore::write(const QString &name, const QString &secret)
{
    if (!m_available || m_refusesWrites)
        return false;
    m_secrets.insert(name, secret);
    return true;
}

bool MemorySecretStore::remove(const QString &name)
{
    if (!m_available)
        return false;
    m_secrets.remove(name);
    return true;
}

MemorySecretStore &installMemorySecretStore(bool available)
{
    auto store = std::make_unique<MemorySecretStore>(available);
    // Taken before the pointer is moved away; it stays valid until another store is installed.
    MemorySecretStore &installed = *store;
    setSecretStore(std::move(store));
    return installed;
}

} // namespace kelmo::platform
