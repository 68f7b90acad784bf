/*
 * Tests how ServiceConfig::fromSettings reads the service host and CA file, and how
 * isValidServiceHost judges host shapes. For each test, the fixture points the program settings at
 * an ini file in a fresh temporary directory, so put writes into the same file that fromSettings
 * then reads. The cases cover defaults when nothing is set, values taken from the file, and a host
 * that would change the URL, which is refused with an AppError naming it.
 */
#include "common/app_error.h"
#include "common/program_settings.h"
#include "vws/service_config.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ServiceConfigTest : public ::testing::Test {
protected:
    // SetUp runs after the member dir is constructed, so the temporary directory exists before a
    // settings path inside it is set.
    void SetUp() override { setProgramSettingsFile(dir.filePath(QStringLiteral("zv.ini"))); }
    void TearDown() override { setProgramSettingsFile(QString()); }
    void put(const char* key, const QString& value) { openProgramSettings()->setValue(QString::fromLatin1(key), value); }

    QTemporaryDir dir;
};

TEST_F(ServiceConfigTest, DefaultsWhenNothingIsSet)
{
    const ServiceConfig config = ServiceConfig::fromSettings();
    EXPECT_EQ(config.host, QString::fromLatin1(ServiceConfig::kDefaultServiceHost));
    EXPECT_TRUE(config.caFile.isEmpty());
    EXPECT_EQ(config.baseUrl(), QByteArray("https://vws.ravensk.local/vws/process"));
}

TEST_F(ServiceConfigTest, TakesHostAndCaFileFromSettings)
{
    put("ServiceHost", QStringLiteral("erp.example.org:8443"));
    put("CaFile", QStringLiteral("/etc/zv/ca.pem"));
    const ServiceConfig config = ServiceConfig::fromSettings();
    EXPECT_EQ(config.baseUrl(), QByteArray("https://erp.example.org:8443/vws/process"));
    EXPECT_EQ(config.caFile, QStringLiteral("/etc/zv/ca.pem"));
}

TEST_F(ServiceConfigTest, RefusesAHostThatWouldChangeTheUrl)
{
    put("ServiceHost", QStringLiteral("evil.example/steal?x="));
    try {
        ServiceConfig::fromSettings();
        FAIL() << "accepted";
    } catch (const AppError& e) {
        // The error must quote the rejected host, so a user can see which setting is wrong.
        EXPECT_TRUE(e.text().contains(QStringLiteral("evil.example/steal?x="))) << e.what();
    }
}

TEST(ServiceHost, Shapes)
{
    for (const char* ok : {"vws", "vws.ravensk.local", "10.0.0.5:8443", "localhost:1", "[::1]:443", "a-b.c:65535"})
        EXPECT_TRUE(isValidServiceHost(QString::fromLatin1(ok))) << ok;
    // The rejected shapes include an empty or zero port, a port above 65535, a second port, user
    // info, a path, a leading hyphen, a blank and a scheme prefix.
    for (const char* bad : {"", "host:", "host:0", "host:65536", "host:80:81", "user@host", "host/path", "-host",
                            "host name", "https://host"})
        EXPECT_FALSE(isValidServiceHost(QString::fromLatin1(bad))) << bad;
}

}  // namespace
