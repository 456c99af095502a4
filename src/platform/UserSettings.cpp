/*
 * Reads and writes per-user settings through QSettings in INI format. Each call opens its own
 * store, so a change of folder reaches the calls after it. Writers sync before returning and throw
 * on a bad status; readers report nothing, and an unreadable file is detected and moved aside
 * separately.
 */
#include "UserSettings.h"

#include "RuntimeError.h"
#include "UserSettingsFile.h"

#include <QFile>
#include <QSettings>
#include <memory>

namespace kelmo::platform {

namespace {

QString entry(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}

std::unique_ptr<QSettings> settings()
{
    return std::make_unique<QSettings>(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelmo"), QStringLiteral("Kelmo"));
}

} // namespace

QString UserSettings::get(const QString &section, const QString &key, const QString &defaultValue)
{
    return settings()->value(entry(section, key), defaultValue).toString();
}

namespace {

void saveOrThrow(QSettings &store, const QString &name)
{
    // Otherwise the write could wait until the store's destructor, where a failure would go
    // unseen.
    store.sync();
    if (store.status() != QSettings::NoError)
        throw RuntimeError(75, QStringLiteral("Kelmo.UserSettings"),
            QStringLiteral("Cannot save the setting %1 to '%2'").arg(name, store.fileName()));
}

} // namespace

void UserSettings::set(const QString &section, const QString &key, const QString &value)
{
    const auto store = settings();
    store->setValue(entry(section, key), value);
    saveOrThrow(*store, entry(section, key));
}

void UserSettings::remove(const QString &section, const QString &key)
{
    const auto store = settings();
    // Only the user's own entry goes; QSettings' fallback files may still supply a value to get().
    store->remove(entry(section, key));
    saveOrThrow(*store, entry(section, key));
}

bool UserSettings::contains(const QString &section, const QString &key)
{
    return settings()->contains(entry(section, key));
}

QString userSettingsFile()
{
    return settings()->fileName();
}

std::optional<QString> setAsideUnreadableUserSettings()
{
    QString file;
    {
        // Scoped so that the store is closed before its file is renamed.
        const auto store = settings();
        if (store->status() != QSettings::FormatError)
            return std::nullopt;
        file = store->fileName();
    }
    QString copy = file + QStringLiteral(".broken");
    // With "Kelmo.ini.broken" taken, "Kelmo.ini.broken2" is tried next, so earlier copies survive.
    for (int n = 2; QFile::exists(copy); ++n)
        copy = file + QStringLiteral(".broken%1").arg(n);
    if (!QFile::rename(file, copy))
        return std::nullopt;
    return copy;
}

void UserSettings::setFolder(const QString &folder)
{
    // Stores already open keep their path; later ones use Kelmo/Kelmo.ini under this folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

} // namespace kelmo::platform
