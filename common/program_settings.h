#pragma once

#include <QString>

#include <memory>

class QSettings;

// The program's settings: on Windows the registry key HKEY_CURRENT_USER\SOFTWARE\zorv2velmar,
// elsewhere an INI file zorv2velmar/zorv2velmar.ini under the user's config directory
// (readable by its owner only: it holds the stored credentials).
std::unique_ptr<QSettings> openProgramSettings();

// Every value the program keeps there, declared once: its name and what reading it gives when
// it is missing or unusable. The README's "Settings" lists the same, with their meanings.
struct TextSetting {
    const char* name;
    const char* defaultValue;
};
// A whole number of seconds; anything but a positive number reads as the default.
struct SecondsSetting {
    const char* name;
    int defaultValue;
};

namespace ProgramSetting {
// The customer INN proposed when the database does not settle it.
inline constexpr TextSetting Id{"ID", ""};
// The last ERP credentials that logged on (the password scrambled).
inline constexpr TextSetting Username{"Username", ""};
inline constexpr TextSetting Password{"Password", ""};
// Host and optional port of the web service.
inline constexpr TextSetting ServiceHost{"ServiceHost", "vws.ravensk.local"};
// A PEM bundle of certificate authorities to trust instead of the system store.
inline constexpr TextSetting CaFile{"CaFile", ""};
// How long a connect to the ZORV database may wait for its server.
inline constexpr SecondsSetting DbConnectTimeout{"DbConnectTimeout", 15};
}  // namespace ProgramSetting

QString settingKey(const TextSetting& setting);
QString settingKey(const SecondsSetting& setting);
QString readSetting(const QSettings& settings, const TextSetting& setting);
int readSetting(const QSettings& settings, const SecondsSetting& setting);

// Tests keep their settings in a file of their own; an empty path restores the default.
void setProgramSettingsFile(const QString& iniPath);

// Call before writing a value: the settings file (created when missing) is made owner-only
// first, so nothing written to it, nor the temporary file a save goes through (it takes the
// file's permissions), is ever readable by others. False when that cannot be done (then no
// secret must be written). The registry needs nothing: true.
bool makeProgramSettingsPrivate(const QSettings& settings);
