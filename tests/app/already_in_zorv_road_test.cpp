// Contracts already in the ZORV database, through the window's operations against the fake web
// service and the real Firebird server: a transfer, a refresh that marks what was written, the
// question before writing a contract twice, and the check against another year's database.
#include "app/data_module.h"
#include "app/main_logic.h"
#include "app/zorv_location.h"
#include "cancelling_wait.h"
#include "fake_vws_test_env.h"
#include "fb_test_server.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"
#include "import/contract_reader.h"
#include "scripted_boxes.h"
#include "silent_listener.h"
#include "common/conversions.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

constexpr int kYear = 2060;
enum { kAgain, kSkip, kCancel };

QString aliasFor(int year)
{
    return ZorvLocation::defaultDirectory() + QStringLiteral("karvex%1.gdb").arg(year);
}

class AlreadyInZorvRoad : public testing::Test {
protected:
    AlreadyInZorvRoad()
    {
        env.server().addAccount(QStringLiteral("IVANOV"), QStringLiteral("секрет"));
        env.server().setContractPath(QStringLiteral(ZV_DEMO_CONTRACTS));
        fbtest::mapAlias(aliasFor(kYear), zorv.file());
        // The previous year's database is missing until a test puts one there.
        fbtest::mapAlias(aliasFor(kYear - 1), QStringLiteral("/nonexistent/karvex.gdb"));
        zorv.exec(QStringLiteral("insert into AGREEMENTS (ID, CLIENT_INN, BUDGETREF) values (1, 7701234567, 1)"));

        logic.FormCreate();
        logic.session().logIn(QStringLiteral("IVANOV"), QStringLiteral("секрет"));
        logic.VelmarAuthEvent();
    }
    ~AlreadyInZorvRoad() override { logic.FormClose(); }

    void refresh()
    {
        logic.ContractsUpdateBtnClick();
        ASSERT_TRUE(logic.controls.contractImportEnabled);
    }
    int rowOf(const QString& number) const
    {
        for (int r = 1; r <= logic.contractsGrid.dataRowCount(); ++r)
            if (logic.contractsGrid.cell(0, r) == number)
                return r;
        return -1;
    }
    bool marked(const QString& number) const
    {
        return logic.presence.isMarked(logic.contractsGrid.cell(ContractsColumn::ContractId, rowOf(number)));
    }
    void tag(const QString& number) { logic.contractsGrid.setMark(rowOf(number), kMarkTagged); }
    qint64 written(const QString& number) const
    {
        return zorv.scalar(QStringLiteral("select count(*) from AGREEMENTS where DOCNUMBER = '%1'").arg(number))
            .toInt64();
    }
    int markedRows() const
    {
        int n = 0;
        for (int r = 1; r <= logic.contractsGrid.dataRowCount(); ++r)
            n += logic.presence.isMarked(logic.contractsGrid.cell(ContractsColumn::ContractId, r)) ? 1 : 0;
        return n;
    }
    QString line() const { return logic.presence.statusLine(logic.contractsGrid); }

    FakeVwsTestEnv env;
    fbtest::FreshDatabase zorv{kYear};
    ScriptedBoxes boxes;
    TDataModule1 dataModule{boxes};
    MainLogic logic{dataModule, boxes, [] { return kYear; }};
};

TEST_F(AlreadyInZorvRoad, WrittenContractsAreMarkedAndAskedAboutBeforeTheyAreWrittenAgain)
{
    refresh();
    EXPECT_EQ(line(), QStringLiteral("Уже есть в БД ЗОРВ: 0"));
    const int fetched = logic.contractsGrid.dataRowCount();
    for (int r = 1; r <= fetched; ++r)
        logic.contractsGrid.setMark(r, kMarkTagged);
    logic.transferTagged();
    ASSERT_TRUE(boxes.shown.isEmpty()) << boxes.messages().join(u'\n').toStdString();  // all new: no question
    const int writtenFirst = logic.successCnt.count;
    ASSERT_GE(writtenFirst, 2);
    // Two written contracts: X stays in the database, Y is taken out again, as if never written.
    QStringList writtenNumbers;
    for (int r = 1; r <= logic.logGrid.dataRowCount(); ++r)
        if (logic.logGrid.mark(r) == kMarkLogSuccess)
            writtenNumbers << logic.logGrid.cell(0, r);
    const QString x = writtenNumbers.at(0);
    const QString y = writtenNumbers.at(1);
    zorv.exec(QStringLiteral("delete from PAYMENTSCHEDULE where AGREEMENTREF in "
                             "(select ID from AGREEMENTS where DOCNUMBER = '%1')").arg(y));
    zorv.exec(QStringLiteral("delete from AGREEMENTS where DOCNUMBER = '%1'").arg(y));

    // The refresh brings every contract back; those in the database are marked, the rest not.
    refresh();
    ASSERT_EQ(logic.contractsGrid.dataRowCount(), fetched);
    EXPECT_EQ(markedRows(), writtenFirst - 1);
    EXPECT_EQ(line(), QStringLiteral("Уже есть в БД ЗОРВ: %1").arg(writtenFirst - 1));
    EXPECT_TRUE(marked(x));
    EXPECT_FALSE(marked(y));
    EXPECT_TRUE(boxes.shown.isEmpty());

    // Skip: the marked one is not written, the other one is; the skipped row stays, untagged, marked.
    tag(x);
    tag(y);
    boxes.scriptChoices({kSkip});
    logic.transferTagged();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.first().kind, ScriptedBoxes::Shown::Choice);
    EXPECT_EQ(boxes.shown.first().buttons, (QStringList{QStringLiteral("Перенести ещё раз"),
                                                        QStringLiteral("Пропустить"), QStringLiteral("Отмена")}));
    EXPECT_TRUE(boxes.shown.first().text.contains(x));
    EXPECT_FALSE(boxes.shown.first().text.contains(y));
    EXPECT_EQ(written(x), 1);
    EXPECT_EQ(written(y), 1);
    EXPECT_EQ(logic.logGrid.dataRowCount(), 1);
    EXPECT_EQ(logic.logGrid.cell(0, 1), y);
    EXPECT_EQ(rowOf(y), -1);
    ASSERT_GT(rowOf(x), 0);
    EXPECT_EQ(logic.contractsGrid.mark(rowOf(x)), kMarkUntagged);
    EXPECT_TRUE(marked(x));

    // Cancel: nothing is written and the log stays as it was.
    boxes.shown.clear();
    tag(x);
    boxes.scriptChoices({kCancel});
    logic.transferTagged();
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(written(x), 1);
    EXPECT_EQ(logic.logGrid.dataRowCount(), 1);
    EXPECT_EQ(logic.logGrid.cell(0, 1), y);

    // Transfer again, as the user chose: a second agreement, and the row leaves the grid.
    boxes.shown.clear();
    boxes.scriptChoices({kAgain});
    logic.transferTagged();
    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(written(x), 2);
    EXPECT_EQ(rowOf(x), -1);
}

// Someone writes a contract after the refresh (a colleague, the program in another window): the
// transfer reads the database again before it writes, and asks.
TEST_F(AlreadyInZorvRoad, AContractWrittenSinceTheRefreshIsAskedAboutBeforeWriting)
{
    refresh();
    ASSERT_EQ(markedRows(), 0);
    ASSERT_GE(logic.contractsGrid.dataRowCount(), 2);
    const QString x = logic.contractsGrid.cell(0, 1);
    const QString y = logic.contractsGrid.cell(0, 2);
    {
        const ContractIndex contracts(contractList(dataModule.XMLDocumentVWS));
        const ContractReader c(contracts.find(logic.contractsGrid.cell(ContractsColumn::ContractId, 1)));
        zorv.exec(QStringLiteral("insert into AGREEMENTS (ID, INNERNUMBER, SUMMA, DOCNUMBER, AGREEMENTDATE, "
                                 "CLIENT_INN, EXECUTER_INN, ISDELETED, BUDGETREF) values (900, 9900, 1, '%1', %2, %3, "
                                 "%4, 0, 1)")
                      .arg(c.text("DOC_NUMBER"))
                      .arg(get_zorv_date(c.value("DOC_DATE")))
                      .arg(c.text("CUST_INN"), c.text("SUPP_INN")));
    }
    tag(x);
    tag(y);
    boxes.scriptChoices({kSkip});
    logic.transferTagged();

    ASSERT_EQ(boxes.shown.size(), 1) << boxes.messages().join(u'\n').toStdString();
    EXPECT_EQ(boxes.shown.first().kind, ScriptedBoxes::Shown::Choice);
    EXPECT_TRUE(boxes.shown.first().text.contains(x));
    EXPECT_FALSE(boxes.shown.first().text.contains(y));
    EXPECT_EQ(written(x), 1);
    EXPECT_EQ(written(y), 1);
    EXPECT_EQ(logic.logGrid.dataRowCount(), 1);
    EXPECT_TRUE(marked(x));
    EXPECT_EQ(logic.contractsGrid.mark(rowOf(x)), kMarkUntagged);
}

TEST_F(AlreadyInZorvRoad, ChangingTheYearChecksAgainstThatYearsDatabase)
{
    for (int r = 1; r <= 3; ++r)
        zorv.exec(QStringLiteral("insert into AGREEMENTS (ID, CLIENT_INN, BUDGETREF) values (%1, 7701234567, 1)")
                      .arg(100 + r));
    refresh();
    ASSERT_GE(logic.contractsGrid.dataRowCount(), 2);
    logic.contractsGrid.setMark(1, kMarkTagged);
    logic.transferTagged();
    ASSERT_EQ(logic.successCnt.count, 1);
    refresh();
    ASSERT_EQ(markedRows(), 1);

    // The previous year's database cannot be reached: no marks, no box, the line says so.
    logic.ContractYearChange(0);
    EXPECT_EQ(markedRows(), 0);
    EXPECT_EQ(line(), QStringLiteral("Нет связи с БД ЗОРВ: не проверено, какие контракты там уже есть"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.messages().join(u'\n').toStdString();

    // Once there, it is the one checked: it holds none of them.
    fbtest::FreshDatabase previous(kYear - 1);
    fbtest::mapAlias(aliasFor(kYear - 1), previous.file());
    logic.ContractYearChange(1);
    EXPECT_EQ(markedRows(), 1);
    logic.ContractYearChange(0);
    EXPECT_EQ(markedRows(), 0);
    EXPECT_EQ(line(), QStringLiteral("Уже есть в БД ЗОРВ: 0"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

// Contracts left in doubt by a lost commit keep their mark through a check that cannot run (a
// year whose database is missing) and lose it only to a check that ran: the agreement the commit
// drew is there (marked as found), or the connection that sent it holds no transaction any more
// and it is not there (unmarked).
TEST_F(AlreadyInZorvRoad, AContractInDoubtKeepsItsMarkUntilACheckThatRanSettlesIt)
{
    refresh();
    ASSERT_GE(logic.contractsGrid.dataRowCount(), 2);
    const QString written = logic.contractsGrid.cell(ContractsColumn::ContractId, 1);
    const QString notWritten = logic.contractsGrid.cell(ContractsColumn::ContractId, 2);
    zorv.exec(QStringLiteral("insert into AGREEMENTS (ID, INNERNUMBER, SUMMA, BUDGETREF) values (777, 8777, 12.5, 1)"));
    // Connection 999999 is long gone (it never was).
    const QString database = logic.location.databaseNameFor(kYear);
    logic.presence.setInDoubt(written, 777, database, 999999);
    logic.presence.setInDoubt(notWritten, 778, database, 999999);

    logic.ContractYearChange(0);
    EXPECT_TRUE(logic.presence.inDoubt(written).has_value());
    EXPECT_TRUE(logic.presence.inDoubt(notWritten).has_value());
    EXPECT_EQ(line(), QStringLiteral("Нет связи с БД ЗОРВ: не проверено, какие контракты там уже есть · "
                                     "проверить перед повторным переносом: 2"));
    refresh();  // a refresh whose check cannot run either
    EXPECT_TRUE(logic.presence.inDoubt(written).has_value());
    EXPECT_TRUE(logic.presence.inDoubt(notWritten).has_value());

    logic.ContractYearChange(1);
    EXPECT_FALSE(logic.presence.inDoubt(written).has_value());
    EXPECT_FALSE(logic.presence.inDoubt(notWritten).has_value());
    ASSERT_TRUE(logic.presence.found(written).has_value());
    EXPECT_EQ(logic.presence.found(written)->innerNumber, 8777);
    EXPECT_FALSE(logic.presence.isMarked(notWritten));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.messages().join(u'\n').toStdString();
}

// A ZORV server that takes the connection and never answers: the refresh itself is not held up by
// it; the wait for the agreements, once the contracts are there, can be given up, and then the
// grid stands unmarked with the line saying why, and no box.
TEST_F(AlreadyInZorvRoad, AHangingDatabaseCanBeGivenUpWithoutLosingTheRefresh)
{
    SilentListener silent;
    ASSERT_TRUE(silent.listening());
    openProgramSettings()->setValue(QStringLiteral("DbConnectTimeout"), 4);  // bounds the given-up reading's thread
    logic.location.serverHost = QStringLiteral("127.0.0.1/%1").arg(silent.port());
    CancellingWait wait(1500);
    logic.setBusyWait(wait);

    logic.ContractsUpdateBtnClick();
    EXPECT_TRUE(logic.controls.contractImportEnabled);
    EXPECT_GE(logic.contractsGrid.dataRowCount(), 2);
    EXPECT_EQ(wait.texts.last(), QStringLiteral("Проверка: какие контракты уже есть в БД ЗОРВ…"));
    EXPECT_EQ(wait.afterCancel.size(), 1u) << wait.texts.join(u'\n').toStdString();
    EXPECT_EQ(markedRows(), 0);
    EXPECT_EQ(line(), QStringLiteral("Нет связи с БД ЗОРВ: не проверено, какие контракты там уже есть"));
    EXPECT_TRUE(boxes.shown.isEmpty()) << boxes.messages().join(u'\n').toStdString();
    logic.setBusyWait(DirectWait::instance());
}

}  // namespace
