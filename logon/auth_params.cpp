#include "logon/auth_params.h"

#include "common/program_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>

namespace {
const QString usernameKey = QStringLiteral("Username");
const QString passwordKey = QStringLiteral("Password");

WrapRandom& customRandom()
{
    static WrapRandom random;
    return random;
}

int drawWrap(int bound)
{
    if (customRandom())
        return customRandom()(bound);
    return int(QRandomGenerator::global()->bounded(bound));
}

// A settings file is created owner-only before the first secret goes into it, so the password
// is never readable by others, not even for a moment; rewrites keep the file's permissions.
void createOwnerOnlyIfMissing(const QSettings& settings)
{
    if (settings.format() != QSettings::IniFormat)
        return;
    const QString path = settings.fileName();
    if (QFileInfo::exists(path))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
}  // namespace

void setWrapRandom(WrapRandom random)
{
    customRandom() = std::move(random);
}

void SaveAuthParams(const QString& user, const QString& pass)
{
    const auto settings = openProgramSettings();
    if (!settings->isWritable())
        return;
    createOwnerOnlyIfMissing(*settings);
    settings->setValue(usernameKey, user);
    settings->setValue(passwordKey, ScramblePassword(pass, drawWrap));
    protectProgramSettings(*settings);
}

void LoadAuthParams(QString& user, QString& pass)
{
    const auto settings = openProgramSettings();
    if (settings->status() != QSettings::NoError)
        return;
    if (settings->contains(usernameKey))
        user = settings->value(usernameKey).toString();
    if (settings->contains(passwordKey))
        pass = UnscramblePassword(settings->value(passwordKey).toString());
}
