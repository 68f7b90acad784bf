// Closing the main window: LOG_OUT goes out once when a session is open, its answer is never
// examined, and the database connection is closed whatever the service does.
#include "app/data_module.h"
#include "app/main_logic.h"
#include "cancelling_wait.h"
#include "common/guarded.h"
#include "fake_vws_test_env.h"
#include "scripted_boxes.h"
#include "vws_answers.h"

#include <gtest/gtest.h>

namespace {

// Each test drives FormClose of the main logic against the fake service and checks both what was
// sent and the database connection.
class Closing : public ::testing::Test {
protected:
    // Counts the requests whose body carries the LOG_OUT code, so a request sent twice would count
    // as two.
    int logouts()
    {
        int n = 0;
        for (const RecordedRequest& r : env.server().requests())
            n += r.body.contains("<SCODE>LOG_OUT</SCODE>") ? 1 : 0;
        return n;
    }

    FakeVwsTestEnv env;
    ScriptedBoxes boxes;
    TDataModule1 dataModule{boxes};
    MainLogic logic{dataModule, boxes, [] { return 2026; }};
};

TEST_F(Closing, WithoutASessionNothingIsSent)
{
    // With SESSION_ID empty no session is open, so closing sends nothing.
    logic.FormClose();
    EXPECT_TRUE(env.server().requests().isEmpty());
}

TEST_F(Closing, WithASessionLogOutGoesOnceAndARefusalIsNotShown)
{
    dataModule.SESSION_ID = QStringLiteral("S-1");
    // The service refuses the logoff, and that refusal must not reach the user.
    env.server().enqueue(ScriptedAnswer::xml(vwsanswer::refused(QStringLiteral("ORA-20001: сеанс не найден"))));

    // runGuarded yields true here, meaning no error left FormClose, unlike the two tests below
    // where it yields false.
    EXPECT_TRUE(runGuarded(boxes, [&] { logic.FormClose(); }));

    EXPECT_EQ(logouts(), 1);
    // The LOG_OUT request names the open session.
    EXPECT_TRUE(env.server().requests().first().body.contains("<SSESSION>S-1</SSESSION>"));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_FALSE(dataModule.ZORVDatabase.connected());
}

TEST_F(Closing, AServiceThatCannotBeReachedIsReportedAndTheWindowStillCloses)
{
    dataModule.SESSION_ID = QStringLiteral("S-1");
    // Points the service address at port 1 on the local machine, so the transport fails before any
    // answer arrives.
    FakeVwsTestEnv::pointSettingsAt(QStringLiteral("127.0.0.1:1"), FakeVwsTestEnv::caDir() + QStringLiteral("/ca.pem"));

    EXPECT_FALSE(runGuarded(boxes, [&] { logic.FormClose(); }));

    ASSERT_EQ(boxes.messages().size(), 1);
    // The transport failure comes out as one box, and the connection is still closed after it.
    EXPECT_TRUE(boxes.messages().first().startsWith(QStringLiteral("REST request failed: ")));
    EXPECT_FALSE(dataModule.ZORVDatabase.connected());
}

TEST_F(Closing, ALogOutGivenUpIsReportedAndTheWindowStillCloses)
{
    dataModule.SESSION_ID = QStringLiteral("S-1");
    env.server().enqueue(ScriptedAnswer::never());
    // This wait gives up after 300 ms, so the never-answering LOG_OUT ends through cancel.
    CancellingWait wait(300);
    logic.setBusyWait(wait);

    EXPECT_FALSE(runGuarded(boxes, [&] { logic.FormClose(); }));

    // The only wait shown is the logoff, with no second attempt and no other exchange.
    EXPECT_EQ(wait.texts, QStringList{QStringLiteral("Отключение от ВЕЛМАР…")});
    EXPECT_EQ(wait.afterCancel.size(), 1u);
    EXPECT_EQ(boxes.messages(), QStringList{QStringLiteral("Операция отменена пользователем")});
    EXPECT_EQ(logouts(), 1);
    EXPECT_FALSE(dataModule.ZORVDatabase.connected());
    // Clears the never-answering script left queued.
    env.server().reset();
}

}  // namespace
