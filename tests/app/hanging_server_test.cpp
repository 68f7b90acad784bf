// A ZORV server that hangs (its process stopped) holds no database call of the window without a
// bound: the close of the old connection before the year's database is opened, the closes when
// the window closes and the customer-INN look-up at start-up each end soon after «Отмена», and
// a close nobody gives up ends by itself within a few seconds. What the connection held
// uncommitted is never written.
#include "app/customer_inn.h"
#include "app/data_module.h"
#include "app/main_logic.h"
#include "app/zorv_location.h"
#include "cancelling_wait.h"
#include "common/main_controls.h"
#include "common/program_settings.h"
#include "fb_test_server.h"
#include "scripted_boxes.h"
#include "zorvdb/database.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kYear = 2051;

class HangingServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        setProgramSettingsFile(settingsDir.filePath(QStringLiteral("zorv2velmar.ini")));
        fbtest::createDatabase(file(), kYear, server.info());
        where.serverHost = QStringLiteral("127.0.0.1/%1").arg(server.info().port);
        where.databaseDirectory = dataDir.path() + QLatin1Char('/');
    }
    void TearDown() override { setProgramSettingsFile(QString()); }

    QString file() const { return dataDir.filePath(QStringLiteral("karvex%1.gdb").arg(kYear)); }
    QString name() const { return where.databaseNameFor(kYear); }
    void setTimeout(int seconds) { openProgramSettings()->setValue(QStringLiteral("DbConnectTimeout"), seconds); }

    // Connects the module and leaves an agreement written but not committed; then the server hangs.
    void connectWithUncommittedRowThenHang()
    {
        dm.ZORVDatabase.setDatabaseName(name());
        dm.ZORVDatabase.open();
        zorvdb::Query& q = dm.IBQuery_Dict;
        q.sqlClear();
        q.sqlAdd(QStringLiteral("insert into AGREEMENTS(ID, BUDGETREF) values (990001, 1)"));
        q.execSQL();
        server.suspend();
    }
    // Lets the server go on, and counts the agreements on a connection of its own.
    qint64 agreementsAfterResume()
    {
        server.resume();
        return fbtest::rows(name(), QStringLiteral("select count(*) from AGREEMENTS")).value(0).value(0).toInt64();
    }

    fbtest::ExtraServer server{ZV_TEST_FB_PORT + 2};
    QTemporaryDir dataDir;
    QTemporaryDir settingsDir;
    ZorvLocation where;
    ScriptedBoxes boxes;
    TDataModule1 dm{boxes};
};

TEST_F(HangingServer, TheYearSwitchDoesNotWaitForTheOldConnection)
{
    setTimeout(2);
    struct Case {
        const char* what;
        int cancelAfterMs;
        Clock::duration bound;
    };
    // Nobody cancels: the close is given up after its few seconds, the connect by its time-out.
    const Case cases[] = {{"«Отмена»", 500, 0s},
                          {"nobody cancels", -1, std::chrono::seconds(zorvdb::Database::kCloseLimitSeconds + 2 + 2)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.shown.clear();
        connectWithUncommittedRowThenHang();
        CancellingWait wait(c.cancelAfterMs);
        const Clock::time_point start = Clock::now();

        ConnectYearDatabase(dm.ZORVDatabase, where, boxes, kYear, wait);

        const auto took = Clock::now() - start;
        if (c.cancelAfterMs >= 0) {
            ASSERT_EQ(wait.afterCancel.size(), 1u);
            EXPECT_LT(wait.afterCancel[0], 1000ms);
        } else {
            EXPECT_LT(took, c.bound);
        }
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Ошибка подключения к БД ЗОРВ"));
        EXPECT_FALSE(dm.ZORVDatabase.connected());
        EXPECT_FALSE(dm.ZORVTransaction.inTransaction());
        EXPECT_EQ(agreementsAfterResume(), 0);
    }
    // The server back, the same step connects again.
    boxes.shown.clear();
    ConnectYearDatabase(dm.ZORVDatabase, where, boxes, kYear);
    EXPECT_TRUE(dm.ZORVDatabase.connected());
    EXPECT_TRUE(boxes.shown.isEmpty());
    dm.ZORVDatabase.close();
}

TEST_F(HangingServer, ClosingTheWindowEndsWithinAFewSecondsOrAtTheCancel)
{
    struct Case {
        const char* what;
        int cancelAfterMs;
        int timeoutSetting;
        Clock::duration bound;
    };
    const Case cases[] = {
        {"«Отмена»", 300, 15, 0s},
        {"nobody cancels", -1, 15, std::chrono::seconds(zorvdb::Database::kCloseLimitSeconds) + 1s},
        {"never longer than a connect may wait", -1, 1, 1s + 1s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setTimeout(c.timeoutSetting);
        MainLogic logic(dm, boxes, [] { return kYear; });
        CancellingWait wait(c.cancelAfterMs);
        logic.setBusyWait(wait);
        connectWithUncommittedRowThenHang();
        const Clock::time_point start = Clock::now();

        logic.FormClose();

        const auto took = Clock::now() - start;
        EXPECT_EQ(wait.texts, QStringList{QStringLiteral("Отключение от БД ЗОРВ…")});
        if (c.cancelAfterMs >= 0) {
            ASSERT_EQ(wait.afterCancel.size(), 1u);
            EXPECT_LT(wait.afterCancel[0], 1000ms);
        } else {
            EXPECT_LT(took, c.bound);
        }
        EXPECT_FALSE(dm.ZORVDatabase.connected());
        EXPECT_EQ(agreementsAfterResume(), 0);
    }
}

TEST_F(HangingServer, TheCustomerInnLookUpEndsAtTheCancel)
{
    connectWithUncommittedRowThenHang();
    CancellingWait wait(300);
    MainControls controls;

    EXPECT_THROW(SettleCustomerInn(dm.IBQuery_Dict, boxes, controls, wait, &dm.ZORVDatabase), OperationCancelled);

    ASSERT_EQ(wait.afterCancel.size(), 1u);
    EXPECT_LT(wait.afterCancel[0], 1000ms);
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(agreementsAfterResume(), 0);
    dm.ZORVDatabase.close();
}

}  // namespace
