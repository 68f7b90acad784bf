/*
 * Opens the program's settings store and reads its declared values with their fallbacks.
 * openProgramSettings uses the INI file set by setProgramSettingsFile, else the platform's store.
 * It hands the caller a new QSettings on each call, which readSetting and
 * makeProgramSettingsPrivate then work on.
 */
#include "common/program_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
// The path is kept in a function-local static; empty means the platform's store.
QString& overrideFile()
{
    static QString path;
    return path;
}
}  // namespace

std::unique_ptr<QSettings> openProgramSettings()
{
    if (!overrideFile().isEmpty())
        return std::make_unique<QSettings>(overrideFile(), QSettings::IniFormat);
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\zorv2velmar"),
                                       QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("zorv2velmar"), QStringLiteral("zorv2velmar"));
#endif
}

QString settingKey(const TextSetting& setting)
{
    return QString::fromLatin1(setting.name);
}

QString settingKey(const SecondsSetting& setting)
{
    return QString::fromLatin1(setting.name);
}

QString readSetting(const QSettings& settings, const TextSetting& setting)
{
    return settings.value(settingKey(setting), QString::fromUtf8(setting.defaultValue)).toString();
}

int readSetting(const QSettings& settings, const SecondsSetting& setting)
{
    bool ok = false;
    // A missing or non-numeric value fails toInt, and zero or a negative count is refused too.
    // "abc" and "-5" both read as the default, 15 for DbConnectTimeout.
    const int seconds = settings.value(settingKey(setting)).toInt(&ok);
    return ok && seconds > 0 ? seconds : setting.defaultValue;
}

void setProgramSettingsFile(const QString& iniPath)
{
    overrideFile() = iniPath;
}

bool makeProgramSettingsPrivate(const QSettings& settings)
{
    if (settings.format() != QSettings::IniFormat)
        return true;
    const QString path = settings.fileName();
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The folder is made first, or creating the file would fail when the folder is missing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile created(path);
    // NewOnly creates the file with owner-only permissions in one step and fails when the file
    // already exists.
    if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        return true;
    // It exists already: tighten it before anything new goes in.
    return QFileInfo(path).isFile() && QFile::setPermissions(path, ownerOnly);
}
