// While the program waits for its user it holds no transaction on the ZORV server: a snapshot
// kept open for hours would keep the server from collecting garbage for all its users.
#include "app/data_module.h"
#include "app/main_logic.h"
#include "app/zorv_location.h"
#include "fake_vws_test_env.h"
#include "fb_test_server.h"
#include "grids/grid_operations.h"
#include "scripted_boxes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

constexpr int kYear = 2051;

// Transactions of the users' attachments but the one asking; the server's own (its garbage
// collector's, after the transfer's deletes) are not the program's.
qint64 transactionsOfOthers(fbtest::FreshDatabase& zorv)
{
    return zorv.scalar(QStringLiteral("select count(*) from MON$TRANSACTIONS T "
                                      "join MON$ATTACHMENTS A on A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID "
                                      "where A.MON$SYSTEM_FLAG = 0 and T.MON$ATTACHMENT_ID <> CURRENT_CONNECTION"))
        .toInt64();
}

TEST(IdleProgram, HoldsNoTransactionBetweenItsSteps)
{
    FakeVwsTestEnv env;
    env.server().addAccount(QStringLiteral("IVANOV"), QStringLiteral("пароль"));
    env.server().setContractPath(QStringLiteral(ZV_DEMO_CONTRACTS));

    fbtest::FreshDatabase zorv(kYear);
    fbtest::mapAlias(ZorvLocation::defaultDirectory() + QStringLiteral("karvex%1.gdb").arg(kYear), zorv.file());
    zorv.exec(QStringLiteral("insert into AGREEMENTS (ID, CLIENT_INN, BUDGETREF) values (1, 7701234567, 1)"));

    ScriptedBoxes boxes;
    TDataModule1 dataModule(boxes);
    MainLogic logic(dataModule, boxes, [] { return kYear; });
    QTemporaryDir journalDir;
    logic.journal = TransferJournal(journalDir.path());

    // Start-up: the database found, the customer INN read from it.
    logic.FormCreate();
    ASSERT_EQ(logic.controls.customerInn, QStringLiteral("7701234567"));
    ASSERT_TRUE(dataModule.ZORVDatabase.connected());
    EXPECT_EQ(transactionsOfOthers(zorv), 0) << "after the start";

    // A refresh, with its check of what the database already holds.
    logic.session().logIn(QStringLiteral("IVANOV"), QStringLiteral("пароль"));
    logic.VelmarAuthEvent();
    logic.ContractsUpdateBtnClick();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(transactionsOfOthers(zorv), 0) << "after the refresh";

    // A transfer of contracts some of which fail.
    for (int row = 1; row <= logic.contractsGrid.dataRowCount(); ++row)
        GridDblClick(logic.contractsGrid, row);
    logic.transferTagged();
    ASSERT_GT(logic.successCnt.count, 0);
    ASSERT_GT(logic.failCnt.count, 0);
    EXPECT_EQ(transactionsOfOthers(zorv), 0) << "after the transfer";

    logic.FormClose();
}

}  // namespace
