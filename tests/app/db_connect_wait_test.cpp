// ZORV connects that wait for a server that never answers: the program's own limit
// (DbConnectTimeout, 15 s unless set) ends them with the usual message, and a cancel ends each
// one at once, counting as a failed connect of its step.
#include "app/zorv_location.h"
#include "cancelling_wait.h"
#include "common/abandonable_call.h"
#include "common/program_settings.h"
#include "fb_test_server.h"
#include "scripted_boxes.h"
#include "silent_listener.h"
#include "zorvdb/database.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Each test has a silent listener to connect to and its own settings file in a temporary
// directory, so the real program settings stay untouched.
class DbConnectWait : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(silent.listening());
        setProgramSettingsFile(settingsDir.filePath(QStringLiteral("zorv2velmar.ini")));
    }
    // An empty path restores the default settings file for the tests that follow.
    void TearDown() override { setProgramSettingsFile(QString()); }

    // An invalid QVariant removes the key, which is how the case with no setting is made.
    void setTimeoutSetting(const QVariant& value)
    {
        auto settings = openProgramSettings();
        if (value.isValid())
            settings->setValue(QStringLiteral("DbConnectTimeout"), value);
        else
            settings->remove(QStringLiteral("DbConnectTimeout"));
    }

    // The typed server address that leads the later start-up attempts to the silent port.
    QString silentHost() const { return QStringLiteral("127.0.0.1/%1").arg(silent.port()); }

    QTemporaryDir settingsDir;
    SilentListener silent;
    ScriptedBoxes boxes;
    zorvdb::Database db;
    ZorvLocation where;
};

TEST_F(DbConnectWait, TheSettingGivesTheLimitInSeconds)
{
    struct Case {
        QVariant stored;
        int seconds;
    };
    // Only a positive whole number counts: no value, "0", "-3" and "soon" each fall back to 15
    // seconds.
    for (const Case& c : {Case{QVariant(), 15}, Case{QStringLiteral("4"), 4}, Case{QStringLiteral("0"), 15},
                          Case{QStringLiteral("-3"), 15}, Case{QStringLiteral("soon"), 15}}) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        setTimeoutSetting(c.stored);
        EXPECT_EQ(dbConnectTimeoutSeconds(), c.seconds);
    }
}

TEST_F(DbConnectWait, AnUnansweringServerEndsWithinTheDefaultLimit)
{
    // The silent listener accepts the connection and never answers, so the connect can end only by
    // the limit.
    db.setDatabaseName(silentHost() + QStringLiteral(":C:\\Ambrel\\ZORV\\Database\\karvex2046.gdb"));
    ASSERT_EQ(db.connectTimeoutSeconds(), 15);
    const Clock::time_point start = Clock::now();
    EXPECT_THROW(db.open(), zorvdb::DbError);
    const auto took = Clock::now() - start;
    // Three seconds of slack over the 15 s limit cover a loaded machine.
    EXPECT_LE(took, 15s + 3s);
    EXPECT_FALSE(db.connected());
}

TEST_F(DbConnectWait, AHostThatDropsTheAttemptIsGivenUpAtTheLimit)
{
    // The dropping listener throws attempts away, which tests the limit on a connect that never
    // reaches a server at all.
    DroppingListener dropping;
    ASSERT_TRUE(dropping.dropping());
    db.setDatabaseName(QStringLiteral("127.0.0.1/%1:C:\\Ambrel\\ZORV\\Database\\karvex2046.gdb").arg(dropping.port()));
    db.setConnectTimeoutSeconds(2);
    struct Case {
        const char* what;
        std::function<void()> open;
    };
    // Both ways of opening are checked, the plain one and the one that watches a wait signal.
    const Case cases[] = {{"plain", [&] { db.open(); }},
                          {"watched", [&] {
                               WaitSignal signal;
                               db.open(signal);
                           }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before each case, this count shows the timed-out connect is left running in the
        // background and not joined.
        const int abandoned = givenUpCallsRunning();
        const Clock::time_point start = Clock::now();
        EXPECT_THROW(c.open(), zorvdb::DbError);
        const auto took = Clock::now() - start;
        // The lower bound shows the attempt really waited the full two seconds and did not fail
        // early.
        EXPECT_GE(took, 2s - 100ms);
        EXPECT_LE(took, 2s + 2s);
        EXPECT_FALSE(db.connected());
        EXPECT_EQ(givenUpCallsRunning(), abandoned + 1) << "left to end on its own";
    }
}

TEST_F(DbConnectWait, StartUpGivesUpOnTheTypedHostByTheSettingsLimit)
{
    // The setting lowers the limit to two seconds, so the start-up search is bounded by it.
    setTimeoutSetting(2);
    // The user types the silent host when asked for the server.
    boxes.script({ScriptedBoxes::typed(silentHost())});
    const Clock::time_point start = Clock::now();

    LocateZorvDatabase(db, where, boxes, 2047);

    // Two attempts reach the silent port (the typed host, then the Program Files directory).
    EXPECT_LT(Clock::now() - start, 2 * 2s + 6s);
    ASSERT_EQ(boxes.shown.size(), 2);
    // The second box shown is the connect failure message.
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("Ошибка подключения к БД ЗОРВ"));
    EXPECT_FALSE(db.connected());
}

TEST_F(DbConnectWait, CancelledConnectsCountAsFailedOnesAndEndAtOnce)
{
    boxes.script({ScriptedBoxes::typed(silentHost())});
    CancellingWait wait(300);

    LocateZorvDatabase(db, where, boxes, 2048, wait);

    const QString file = QStringLiteral("karvex2048.gdb");
    // Three connects in order: the default local place, then the typed host, then the typed host
    // with the Program Files directory.
    EXPECT_EQ(wait.texts, (QStringList{
                              QStringLiteral("Подключение к БД ЗОРВ localhost:C:\\Ambrel\\ZORV\\Database\\") + file + QStringLiteral("…"),
                              QStringLiteral("Подключение к БД ЗОРВ ") + silentHost() + QStringLiteral(":C:\\Ambrel\\ZORV\\Database\\") + file + QStringLiteral("…"),
                              QStringLiteral("Подключение к БД ЗОРВ ") + silentHost() + QStringLiteral(":C:\\Program Files\\Ambrel\\ZORV\\Database\\") + file + QStringLiteral("…"),
                          }));
    ASSERT_EQ(wait.afterCancel.size(), 2u) << "the default place answered at once, the silent host never";
    // Each cancelled connect ended under a second after its cancel.
    for (auto after : wait.afterCancel)
        EXPECT_LT(after, 1000ms);
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("Ошибка подключения к БД ЗОРВ"));
    EXPECT_FALSE(db.connected());
}

TEST_F(DbConnectWait, TheConnectionStillOpensAfterACancelledAttempt)
{
    fbtest::FreshDatabase fresh(2049);
    db.setDatabaseName(silentHost() + QStringLiteral(":nothing.gdb"));
    CancellingWait cancelling(300);
    // A cancelled open throws OperationCancelled and leaves the database closed.
    EXPECT_THROW(cancelling.run(QString(), [&](WaitSignal& s) { db.open(s); }), OperationCancelled);
    EXPECT_FALSE(db.connected());

    db.setDatabaseName(fresh.name());
    // With -1 the wait is never cancelled, so the open runs to its end.
    CancellingWait patient(-1);
    // The attempt given up before does not stop a fresh connect on the same object.
    patient.run(QString(), [&](WaitSignal& s) { db.open(s); });
    EXPECT_TRUE(db.connected());
    db.close();
}

}  // namespace
