#pragma once

#include <QString>
#include <optional>

// The file behind the per-user settings (UserSettings.h).
namespace kelmo::platform {

QString userSettingsFile();

// A settings file that cannot be read as settings is moved aside, to "<file>.broken" (numbered
// when that name is taken), so that the program starts with the defaults and nothing of it is
// lost; answers where it went. Nothing when the file is readable or absent, or cannot be moved.
std::optional<QString> setAsideUnreadableUserSettings();

} // namespace kelmo::platform
