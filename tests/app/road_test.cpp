// The whole road through the window's operations, against the fake web service over HTTPS and
// the real Firebird server: log on, fetch the year's contracts (the demo data set), tag them all,
// transfer, read the log, log off.
#include "app/data_module.h"
#include "app/main_logic.h"
#include "app/zorv_location.h"
#include "fake_vws_test_env.h"
#include "fb_test_server.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"
#include "scripted_boxes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kYear = 2050;

TEST(Road, LogOnFetchTagTransferAndLogOff)
{
    FakeVwsTestEnv env;
    env.server().addAccount(QStringLiteral("IVANOV"), QStringLiteral("пароль&<1"));
    env.server().setContractPath(QStringLiteral(ZV_DEMO_CONTRACTS));

    fbtest::FreshDatabase zorv(kYear);
    fbtest::mapAlias(ZorvLocation::defaultDirectory() + QStringLiteral("karvex%1.gdb").arg(kYear), zorv.file());
    zorv.exec(QStringLiteral("insert into AGREEMENTS (ID, CLIENT_INN, BUDGETREF) values (1, 7701234567, 1)"));

    ScriptedBoxes boxes;
    TDataModule1 dataModule(boxes);
    MainLogic logic(dataModule, boxes, [] { return kYear; });
    QTemporaryDir journalDir;
    logic.journal = TransferJournal(journalDir.path());

    logic.FormCreate();
    ASSERT_EQ(logic.controls.customerInn, QStringLiteral("7701234567"));
    ASSERT_TRUE(logic.controls.velmarLogonBtnEnabled);

    logic.session().logIn(QStringLiteral("IVANOV"), QStringLiteral("пароль&<1"));
    logic.VelmarAuthEvent();
    ASSERT_TRUE(logic.controls.contractsUpdateBtnEnabled);

    logic.ContractsUpdateBtnClick();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.messages().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(logic.controls.contractImportEnabled);
    const int fetched = logic.contractsGrid.dataRowCount();
    ASSERT_GT(fetched, 20);

    for (int row = 1; row <= fetched; ++row)
        GridDblClick(logic.contractsGrid, row);
    logic.transferTagged();

    // Every contract got one entry; the counters agree with the database and with the grid.
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(logic.logGrid.dataRowCount(), fetched);
    const int written = logic.successCnt.count;
    const int failed = logic.failCnt.count;
    EXPECT_EQ(written + failed, fetched);
    EXPECT_GT(written, 0);
    EXPECT_GT(failed, 0);  // the demo set holds contracts that fail for a visible reason
    EXPECT_EQ(logic.successCnt.caption, QString::number(written) + QStringLiteral(" шт."));
    EXPECT_EQ(logic.failCnt.caption, QString::number(failed) + QStringLiteral(" шт."));
    EXPECT_EQ(zorv.scalar(QStringLiteral("select count(*) from AGREEMENTS")).toInt64(), 1 + written);
    EXPECT_EQ(logic.controls.page, MainControls::LogTab);
    ASSERT_EQ(logic.contractsGrid.dataRowCount(), failed);
    for (int row = 1; row <= failed; ++row)
        EXPECT_EQ(logic.contractsGrid.mark(row), kMarkUntagged);
    for (int row = 1; row <= fetched; ++row) {
        const bool success = logic.logGrid.mark(row) == kMarkLogSuccess;
        EXPECT_EQ(logic.logGrid.cell(3, row) == QStringLiteral("Импорт завершен успешно"), success) << row;
    }

    // The run lasts in the year's journal: a title line, one outcome line per contract and, for
    // each written one, the line before its commit.
    EXPECT_EQ(logic.journalNote, QString());
    QFile journal(logic.journal.filePath(kYear));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_EQ(journal.readAll().count("\r\n"), 1 + fetched + written);

    // Written contracts are whole: every agreement has its payment-schedule lines.
    EXPECT_EQ(zorv.scalar(QStringLiteral("select count(*) from AGREEMENTS A where A.ID <> 1 and not exists "
                                         "(select 1 from PAYMENTSCHEDULE P where P.AGREEMENTREF = A.ID)"))
                  .toInt64(),
              0);

    logic.VelmarLogoffBtnClick();
    EXPECT_FALSE(logic.controls.contractImportEnabled);
    EXPECT_EQ(logic.contractsGrid.dataRowCount(), 0);
    EXPECT_TRUE(env.server().openSessions().isEmpty());
    logic.FormClose();
}

}  // namespace
