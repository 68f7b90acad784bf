#pragma once

#include <QString>

#include <memory>

class QSettings;

// The program's settings: on Windows the registry key HKEY_CURRENT_USER\SOFTWARE\zorv2velmar,
// elsewhere an INI file zorv2velmar/zorv2velmar.ini under the user's config directory
// (readable by its owner only: it holds the stored credentials).
// Values: ID, Username, Password, ServiceHost, CaFile.
std::unique_ptr<QSettings> openProgramSettings();

// TransferInOneStatement: whether a transfer writes each contract in one statement per 30 payment
// lines (true, the default) or statement by statement as before (false, or "0"), for a server
// that refuses the first way.
bool transferInOneStatement();

// Tests keep their settings in a file of their own; an empty path restores the default.
void setProgramSettingsFile(const QString& iniPath);

// Call before writing a value: the settings file (created when missing) is made owner-only
// first, so nothing written to it, nor the temporary file a save goes through (it takes the
// file's permissions), is ever readable by others. False when that cannot be done (then no
// secret must be written). The registry needs nothing: true.
bool makeProgramSettingsPrivate(const QSettings& settings);
