#include "common/program_settings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An on/off setting as a user or a policy writes it: a word, a number (a REG_DWORD), or
// something unusable, which leaves the default.
TEST(SwitchSettingTest, WordsNumbersAndTheDefault)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("zv.ini")), QSettings::IniFormat);
    const SwitchSetting on{"Switch", true};
    const SwitchSetting off{"Switch", false};
    struct Case {
        QVariant stored;  // invalid: not stored
        bool whenOn, whenOff;
    };
    const Case cases[] = {
        {QVariant(), true, false},          {QStringLiteral("false"), false, false},
        {QStringLiteral("True"), true, true}, {0, false, false},
        {1, true, true},                    {QStringLiteral(" 0 "), false, false},
        {QStringLiteral("maybe"), true, false}, {QString(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        if (c.stored.isValid())
            settings.setValue(QStringLiteral("Switch"), c.stored);
        else
            settings.remove(QStringLiteral("Switch"));
        EXPECT_EQ(readSetting(settings, on), c.whenOn);
        EXPECT_EQ(readSetting(settings, off), c.whenOff);
    }
}

}  // namespace
