#pragma once

#include "common/program_settings.h"
#include "logon/auth_params.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Points the program's settings at a fresh file in a temporary folder and fixes the wrapping
// characters of stored passwords; everything is put back afterwards.
class TempSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        setProgramSettingsFile(path());
        setWrapRandom([](int) { return 0; });
    }
    void TearDown() override
    {
        setProgramSettingsFile(QString());
        setWrapRandom({});
    }

    QString path() const { return dir.filePath(QStringLiteral("zorv2velmar.ini")); }

    // The raw stored value, as another run of the program would find it.
    QVariant stored(const QString& key) const { return QSettings(path(), QSettings::IniFormat).value(key); }

    void store(const QString& key, const QString& value) const
    {
        QSettings settings(path(), QSettings::IniFormat);
        settings.setValue(key, value);
    }

    QTemporaryDir dir;
};
