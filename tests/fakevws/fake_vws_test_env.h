#pragma once

#include "common/program_settings.h"
#include "fake_vws_server.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

// For tests: the fake service on a free port of 127.0.0.1 with the test CA's certificate, and
// the program's settings in a temporary file pointing ServiceHost and CaFile at it.
// Needs ZV_TEST_CA_DIR (given by linking zv_fakevws).
class FakeVwsTestEnv {
public:
    static QString caDir() { return QStringLiteral(ZV_TEST_CA_DIR); }
    static QString otherCaDir() { return QStringLiteral(ZV_TEST_OTHER_CA_DIR); }

    FakeVwsTestEnv()
        : server_(std::make_unique<FakeVwsServer>(caDir() + QStringLiteral("/server.pem"),
                                                  caDir() + QStringLiteral("/server.key")))
    {
        server_->start();
        setProgramSettingsFile(settingsDir_.filePath(QStringLiteral("zorv2velmar.ini")));
        pointSettingsAt(server_->hostAndPort(), caDir() + QStringLiteral("/ca.pem"));
    }

    ~FakeVwsTestEnv() { setProgramSettingsFile(QString()); }

    FakeVwsServer& server() { return *server_; }

    // Writes ServiceHost and CaFile; an empty value removes the setting.
    static void pointSettingsAt(const QString& host, const QString& caFile)
    {
        const auto settings = openProgramSettings();
        writeOrRemove(*settings, QStringLiteral("ServiceHost"), host);
        writeOrRemove(*settings, QStringLiteral("CaFile"), caFile);
        settings->sync();
    }

private:
    static void writeOrRemove(QSettings& settings, const QString& key, const QString& value)
    {
        if (value.isEmpty())
            settings.remove(key);
        else
            settings.setValue(key, value);
    }

    QTemporaryDir settingsDir_;
    std::unique_ptr<FakeVwsServer> server_;
};
