// A statement that hangs in the middle of a run (here: an insert waiting for another
// connection's lock) keeps neither the window frozen nor the run stuck: the progress window
// shows, keeps painting, and its stop button cancels the statement in hand; the contract is
// rolled back and logged, and the run ends as a stopped run does.
#include "transfer_fixture.h"

#include "common/busy_wait.h"
#include "import/import_progress_dialog.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

namespace {

using namespace contractxml;

class TransferHangTest : public TransferTest {
protected:
    // `hold` makes the run's first contract wait, on another connection, until it rolls back.
    void stopCancelsTheHangingStatement(const std::function<void(zorvdb::Query&)>& holdIt);
};

// Another connection holds the agreement IDs the run is about to draw, uncommitted: the run's
// insert waits for it.
TEST_F(TransferHangTest, StopCancelsAHangingStatementAndRollsTheContractBack)
{
    stopCancelsTheHangingStatement([](zorvdb::Query& hold) {
        for (int ahead = 1; ahead <= 3; ++ahead) {
            hold.sqlClear();
            hold.sqlAdd(QStringLiteral("insert into AGREEMENTS(ID, BUDGETREF) select gen_id(g_Shared, 0) + %1, 1 from RDB$DATABASE").arg(ahead));
            hold.execSQL();
        }
    });
}

// Another program writing a contract of the same customer holds its lock: the run waits for it.
TEST_F(TransferHangTest, StopCancelsAWaitForTheCustomersLock)
{
    stopCancelsTheHangingStatement([](zorvdb::Query& hold) {
        hold.sqlAdd(QStringLiteral("select ID from ORGANIZATIONS where ID = 1 with lock"));
        hold.open();
        hold.close();
    });
}

void TransferHangTest::stopCancelsTheHangingStatement(const std::function<void(zorvdb::Query&)>& holdIt)
{
    load({contract(QStringLiteral("A"), 2), contract(QStringLiteral("B"), 1)});

    zorvdb::Database other;
    other.setDatabaseName(fresh.name());
    other.open();
    zorvdb::Transaction otherTra(other);
    zorvdb::Query hold(other, otherTra);
    holdIt(hold);

    QWidget mainWindow;
    mainWindow.show();
    ImportProgressDialog window(&mainWindow);
    progress = &window;

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);

    QElapsedTimer sinceStop;
    QTimer::singleShot(1500, [&] {
        QProgressDialog* w = window.window();
        ASSERT_NE(w, nullptr) << "a contract that takes long shows the window, even in a short run";
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->labelText(), ImportProgressDialog::caption(1, 2, QStringLiteral("К-A")));
        sinceStop.start();
        w->findChild<QPushButton*>()->click();
    });
    const QString error = [&] {
        try {
            transfer();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }();
    otherTra.rollback();
    other.close();

    EXPECT_EQ(error, QString()) << "a stopped run, no error box";
    ASSERT_TRUE(sinceStop.isValid());
    EXPECT_LT(sinceStop.elapsed(), ImportProgressDialog::kCancelAfterStopMs + 2000);
    EXPECT_GT(ticks, 15) << "the window kept its event loop going";
    ASSERT_EQ(outcomes().size(), 1) << "the run stopped at the contract in hand";
    EXPECT_TRUE(outcomes()[0].contains(cancelledByUserText())) << outcomes()[0].toStdString();
    EXPECT_FALSE(outcomes()[0].contains(QStringLiteral("Ошибка на сервере"))) << "the user's stop, not the server's";
    EXPECT_EQ(logMarks(), QStringLiteral("1"));
    EXPECT_EQ(failCnt.count, 1);
    EXPECT_EQ(successCnt.count, 0);
    EXPECT_EQ(gridIds(), (QStringList{QStringLiteral("A"), QStringLiteral("B")})) << "nothing written, nothing removed";
    EXPECT_EQ(count(QStringLiteral("AGREEMENTS")), 0);
    EXPECT_EQ(count(QStringLiteral("PAYMENTSCHEDULE")), 0);
    EXPECT_FALSE(dm.ZORVTransaction.inTransaction());
    EXPECT_EQ(window.window(), nullptr);

    // The connection is still good: the next run writes both.
    progress = nullptr;
    contractsGrid.setMark(1, kMarkTagged);
    contractsGrid.setMark(2, kMarkTagged);
    transfer();
    EXPECT_EQ(count(QStringLiteral("AGREEMENTS")), 2);
    dm.ZORVDatabase.close();
}

}  // namespace
