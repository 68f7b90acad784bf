/*
 * Stores the logon name and password in the program settings and reads them back. The password is
 * scrambled on save, with the wrapping characters drawn from a generator that tests can replace
 * through setWrapRandom.
 */
#include "logon/auth_params.h"

#include "common/program_settings.h"

#include <QRandomGenerator>
#include <QSettings>

namespace {
const QString usernameKey = settingKey(ProgramSetting::Username);
const QString passwordKey = settingKey(ProgramSetting::Password);

// A function-local static holds the replacement generator; it stays empty until setWrapRandom is
// called.
WrapRandom& customRandom()
{
    static WrapRandom random;
    return random;
}

int drawWrap(int bound)
{
    // A replacement generator, if set, takes precedence; otherwise bounded(bound) draws from 0 to
    // bound − 1.
    if (customRandom())
        return customRandom()(bound);
    return int(QRandomGenerator::global()->bounded(bound));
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
    if (!makeProgramSettingsPrivate(*settings))
        return;  // a file others may read gets no password
    settings->setValue(usernameKey, user);
    settings->setValue(passwordKey, ScramblePassword(pass, drawWrap));
    settings->sync();
}

void LoadAuthParams(QString& user, QString& pass)
{
    const auto settings = openProgramSettings();
    // Settings that failed to load leave both arguments untouched.
    if (settings->status() != QSettings::NoError)
        return;
    if (settings->contains(usernameKey))
        user = settings->value(usernameKey).toString();
    if (settings->contains(passwordKey))
        pass = UnscramblePassword(settings->value(passwordKey).toString());
}
