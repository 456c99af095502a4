#pragma once

#include <QString>

namespace kelmo::platform {

// The per-user settings of the application "Kelmo" (sections such as "Distribucio" and
// "REGISTRE"), kept by QSettings in the user's configuration folder.
class UserSettings {
public:
    static QString get(const QString &section, const QString &key, const QString &defaultValue = {});
    static void set(const QString &section, const QString &key, const QString &value);
    static bool contains(const QString &section, const QString &key);
    // Removes the value; throws RuntimeError 75 when the settings file cannot be written.
    static void remove(const QString &section, const QString &key);
    // Tests point the per-user settings at a folder of their own.
    static void setFolder(const QString &folder);
};

} // namespace kelmo::platform
