// On Windows the program's settings live in the registry of the current user; this suite runs
// there (under Wine in CI) without the file the other suites point the settings at.
#include "common/program_settings.h"
#include "logon/auth_params.h"
#include "vws/service_config.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <windows.h>

namespace {

const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\zorv2velmar");

// A value as any other program reads it, through the Win32 registry API.
QString registryText(const wchar_t* name)
{
    wchar_t buffer[512] = {};
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, L"SOFTWARE\\zorv2velmar", name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
        ERROR_SUCCESS)
        return QStringLiteral("<missing>");
    return QString::fromWCharArray(buffer);
}

class RegistrySettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings(kKey, QSettings::NativeFormat).remove(QString());
        setWrapRandom([](int) { return 0; });
    }
    void TearDown() override
    {
        setWrapRandom({});
        QSettings(kKey, QSettings::NativeFormat).remove(QString());
    }
};

}  // namespace

TEST_F(RegistrySettings, TheProgramsSettingsAreTheRegistryKey)
{
    const auto settings = openProgramSettings();
    EXPECT_EQ(settings->format(), QSettings::NativeFormat);
    EXPECT_TRUE(settings->fileName().endsWith(kKey)) << settings->fileName().toStdString();
}

TEST_F(RegistrySettings, StoredCredentialsAreReadBackFromTheRegistry)
{
    SaveAuthParams(QStringLiteral("ИВАНОВ"), QStringLiteral("Пароль&<1>"));

    QString user, password;
    LoadAuthParams(user, password);
    EXPECT_EQ(user, QStringLiteral("ИВАНОВ"));
    EXPECT_EQ(password, QStringLiteral("Пароль&<1>"));

    // What another run, or regedit, finds: a user name as typed and a scrambled password.
    EXPECT_EQ(registryText(L"Username"), QStringLiteral("ИВАНОВ"));
    const QString stored = registryText(L"Password");
    EXPECT_NE(stored, QStringLiteral("<missing>"));
    EXPECT_FALSE(stored.contains(QStringLiteral("Пароль")));
}

TEST_F(RegistrySettings, ServiceHostAndCaFileComeFromTheRegistry)
{
    {
        QSettings key(kKey, QSettings::NativeFormat);
        key.setValue(QStringLiteral("ServiceHost"), QStringLiteral("10.0.0.5:8443"));
        key.setValue(QStringLiteral("CaFile"), QStringLiteral("C:\\ZORV\\ca.pem"));
    }
    const ServiceConfig config = ServiceConfig::fromSettings();
    EXPECT_EQ(config.baseUrl(), QByteArray("https://10.0.0.5:8443/vws/process"));
    EXPECT_EQ(config.caFile, QStringLiteral("C:\\ZORV\\ca.pem"));
}
