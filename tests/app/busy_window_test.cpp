// The busy window with the real main window behind it: shown after a moment, modal, with the
// program's title and what is awaited; the main window keeps repainting meanwhile; «Отмена»
// ends the wait at once. With ZV_SCREENSHOT_DIR set (under Xvfb, QT_QPA_PLATFORM=xcb) the screen
// is saved while each window shows.
#include "app/data_module.h"
#include "app/main_logic.h"
#include "app/main_window.h"
#include "app/zorv_location.h"
#include "common/app_title.h"
#include "common/busy_window.h"
#include "fake_vws_test_env.h"
#include "grids/grid_operations.h"
#include "logon/session_service.h"
#include "scripted_boxes.h"
#include "silent_listener.h"
#include "vws_answers.h"
#include "zorvdb/database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Saves the whole screen under `name`, but only when ZV_SCREENSHOT_DIR is set, so ordinary runs
// write nothing.
void screenshot(const char* name)
{
    const QString dir = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QLatin1Char('/') + QLatin1String(name));
}

// Runs `look` once the wait has gone on for `ms`, from the wait's own event loop.
void after(int ms, std::function<void()> look)
{
    // The timer fires inside the event loop that the blocking wait keeps running, which is how a
    // test looks at the busy window while the exchange is still going.
    QTimer::singleShot(ms, qApp, std::move(look));
}

QPushButton* cancelButton(QProgressDialog* window)
{
    // The progress dialog's only push button is the cancel button, and a missing window gives null
    // so the test's assertion catches it.
    return window ? window->findChild<QPushButton*>() : nullptr;
}

// Drives the real main window with the busy window as the logic's wait, so each blocking exchange
// shows it over that window.
class BusyWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Gives the window a year list, a customer INN and empty grids, so showState has a whole
        // state to draw before the window appears.
        logic.controls.contractYearItems = {QStringLiteral("2025"), QStringLiteral("2026")};
        logic.controls.contractYearIndex = 1;
        logic.controls.customerInn = QStringLiteral("7701234567");
        GridUpdate(logic.logGrid, 1);
        GridUpdate(logic.contractsGrid, 2);
        logic.setBusyWait(busy);
        window.showState();
        window.show();
    }

    FakeVwsTestEnv env;
    ScriptedBoxes boxes;
    TDataModule1 dataModule{boxes};
    MainLogic logic{dataModule, boxes, [] { return 2026; }};
    TForm_zorv2velmar window{logic, boxes};
    // Parented to the main window, which is what makes the busy window modal over it.
    BusyWindow busy{&window};
};

TEST_F(BusyWindowTest, TheMainWindowRepaintsWhileAFiveSecondExchangeRuns)
{
    ScriptedAnswer slow = ScriptedAnswer::xml(vwsanswer::logonAccepted(QStringLiteral("SLOW")));
    // The fake service delivers the answer in pieces 1250 ms apart, so the exchange lasts about
    // five seconds.
    slow.trickleMs = 1250;  // four pieces: five seconds in all
    env.server().enqueue(slow);

    int ticks = 0;
    QTimer ticker;
    // The ticker asks for a repaint every 50 ms, and the counts show whether the event loop kept
    // serving the main window during the wait.
    QObject::connect(&ticker, &QTimer::timeout, &window, [&] {
        ++ticks;
        window.update();
    });
    ticker.start(50);
    int paints = 0;
    struct PaintCounter : QObject {
        int* n;
        explicit PaintCounter(int* count) : n(count) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++*n;
            // Returning false lets every paint reach the window, so counting does not change what
            // is drawn.
            return false;
        }
    } counter(&paints);
    window.installEventFilter(&counter);

    bool looked = false;
    // By one second the busy window should already be shown, so every check here runs while the
    // logon exchange is still waiting.
    after(1000, [&] {
        looked = true;
        QProgressDialog* w = busy.window();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(w->windowTitle(), appTitle());
        EXPECT_EQ(w->labelText(), QStringLiteral("Подключение к ВЕЛМАР…"));
        ASSERT_NE(cancelButton(w), nullptr);
        EXPECT_EQ(cancelButton(w)->text(), QStringLiteral("Отмена"));
        EXPECT_EQ(QApplication::activeModalWidget(), w);
    });
    const int ticksBefore = ticks;
    // Blocks until the trickled answer is fully read, with the busy window's loop pumping events
    // meanwhile.
    DataModuleSession<TDataModule1>(dataModule).logIn(QStringLiteral("U"), QStringLiteral("P"));
    window.removeEventFilter(&counter);

    EXPECT_TRUE(looked);
    EXPECT_EQ(dataModule.SESSION_ID, QStringLiteral("SLOW"));
    // Some 100 ticks in five seconds; a frozen window would have none. Wide margins for a busy machine.
    EXPECT_GT(ticks - ticksBefore, 20);
    EXPECT_GT(paints, 10);
    // The busy window exists only for the length of a wait.
    EXPECT_EQ(busy.window(), nullptr) << "the window is gone with the wait";
}

TEST_F(BusyWindowTest, CancelEndsTheRefreshAtOnceAsAFailedOne)
{
    dataModule.SESSION_ID = QStringLiteral("S-1");
    logic.controls.contractsUpdateBtnEnabled = true;
    window.showState();
    // The service never answers, so only the cancel can end the refresh.
    env.server().enqueue(ScriptedAnswer::never());

    QElapsedTimer sinceCancel;
    after(800, [&] {
        QProgressDialog* w = busy.window();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->labelText(), QStringLiteral("Запрос контрактов ВЕЛМАР за 2026 год…"));
        screenshot("busy-refresh.png");
        sinceCancel.start();
        // The cancel is pressed while the request is still unanswered, and the timer started just
        // before it measures how long the refresh takes to give up.
        cancelButton(w)->click();
    });
    // The click runs the whole refresh, so this call returns only once the cancel has ended it.
    window.findChild<QPushButton*>(QStringLiteral("ContractsUpdateBtn"))->click();

    ASSERT_TRUE(sinceCancel.isValid());
    // Under a second from the click to the return shows the cancel did not wait for the exchange.
    EXPECT_LT(sinceCancel.elapsed(), 1000);
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("Операция отменена пользователем")});
    // A cancelled refresh leaves the session as it was, yet the grid is empty and both refresh and
    // import are turned off.
    EXPECT_EQ(dataModule.SESSION_ID, QStringLiteral("S-1"));
    EXPECT_EQ(logic.contractsGrid.dataRowCount(), 0);
    EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("ContractsUpdateBtn"))->isEnabled());
    EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("ContractImport"))->isEnabled());
    // Drops the never-answering script so later tests start from an empty queue.
    env.server().reset();
}

// At start-up the main window is not shown yet: the window stands alone.
TEST(BusyWindowAlone, DatabaseConnectAtStartUpCancelledCountsAsAFailure)
{
    // The silent listener accepts the connection but never answers, so the connect can end only by
    // cancel or by its time limit.
    SilentListener silent;
    ScriptedBoxes boxes;
    zorvdb::Database db;
    ZorvLocation where;
    where.serverHost = QStringLiteral("127.0.0.1/%1").arg(silent.port());
    BusyWindow busy;

    QElapsedTimer sinceCancel;
    after(800, [&] {
        QProgressDialog* w = busy.window();
        ASSERT_NE(w, nullptr);
        // Without a parent window the busy window stands alone on the screen.
        EXPECT_EQ(w->parentWidget(), nullptr);
        EXPECT_EQ(w->windowTitle(), appTitle());
        EXPECT_EQ(w->labelText(), zorvConnectWaitText(where.databaseNameFor(2026)));
        screenshot("busy-db-connect.png");
        sinceCancel.start();
        cancelButton(w)->click();
    });
    // Returns only after the cancel, which is reported with the usual connect failure message and
    // leaves the database closed.
    ConnectYearDatabase(db, where, boxes, 2026, busy);

    ASSERT_TRUE(sinceCancel.isValid());
    EXPECT_LT(sinceCancel.elapsed(), 1000);
    EXPECT_EQ(boxes.messages(), QStringList{zorvConnectFailedText()});
    EXPECT_FALSE(db.connected());
}

}  // namespace
