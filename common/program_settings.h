#pragma once

#include <QString>

#include <memory>

class QSettings;

// The program's settings: on Windows the registry key HKEY_CURRENT_USER\SOFTWARE\zorv2velmar,
// elsewhere an INI file zorv2velmar/zorv2velmar.ini under the user's config directory
// (readable by its owner only: it holds the stored credentials).
// Values: ID, Username, Password, ServiceHost, CaFile.
std::unique_ptr<QSettings> openProgramSettings();

// Tests keep their settings in a file of their own; an empty path restores the default.
void setProgramSettingsFile(const QString& iniPath);

// Call after writing a value that must stay private (the file is made owner-only).
void protectProgramSettings(QSettings& settings);
