#include "common/program_settings.h"

#include <QFile>
#include <QSettings>

namespace {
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

void setProgramSettingsFile(const QString& iniPath)
{
    overrideFile() = iniPath;
}

void protectProgramSettings(QSettings& settings)
{
    settings.sync();
    if (settings.format() == QSettings::IniFormat)
        QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
