/*
 * Runs the fixture's transfer over contracts that fail in ways the import does not trap itself
 * (unreadable values, a commit refused by a trigger, a server stopped mid-run) and over runs cut
 * short from the progress callback. Each case loads contracts into contractsGrid, points progress
 * at a RecordingProgress and runs transfer. It then checks the database rows, the log grid, the
 * counters, which rows stay in the grid with which tags, and that the run's end was reported once.
 * Cases in one test share the database, so each loop deletes the rows it wrote before the next.
 */
#include "transfer_fixture.h"

#include "common/app_error.h"

#include <functional>

using contractxml::contract;

namespace {

const QString kSuccess = QStringLiteral("Импорт завершен успешно");

// Records each beforeContract call as "index/total docNumber" and counts runEnded calls.
// onContract decides whether the run goes on; by default it always lets it go on.
class RecordingProgress : public TransferProgress {
public:
    std::function<bool(int index)> onContract = [](int) { return true; };
    QStringList calls;
    int ended = 0;

    bool beforeContract(int index, int total, const QString& docNumber) override
    {
        calls << QStringLiteral("%1/%2 %3").arg(index).arg(total).arg(docNumber);
        return onContract(index);
    }
    void runEnded() override { ++ended; }
};

// Returns the escaped error's text, or an empty string when f returns normally, so an empty result
// means nothing escaped transfer.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Errors the transfer does not recognise: the contract in hand is rolled back and logged with the
// error's text, the run's end steps still run for it, the later contracts are left alone (still
// tagged), and the error goes on to the general error box.
TEST_F(TransferTest, UntrappedErrorRollsBackContractAndStillEndsTheRun)
{
    struct Case {
        const char* what;
        std::function<void(contractxml::Contract&)> change;
        QString error;  // part of the error's text
    };
    const Case cases[] = {
        {"unreadable sum in the third line",
         [](contractxml::Contract& c) { c.lines[2][QStringLiteral("M5_SUM")] = QStringLiteral("12a"); },
         QStringLiteral("«12a» (M5_SUM)")},
        {"missing element",
         [](contractxml::Contract& c) { c.fields[QStringLiteral("SUPP_NAME")] = contractxml::kAbsent; },
         QStringLiteral("SUPP_NAME")},
        {"unreadable date", [](contractxml::Contract& c) { c.fields[QStringLiteral("DATE_FROM")] = QStringLiteral("16.03.2026"); },
         QStringLiteral("16.03.2026")},
        {"no such contract in the document", [](contractxml::Contract& c) { c.id = QStringLiteral("elsewhere"); },
         QStringLiteral("«B»")},
        // Values that are not what they claim go the same way as unreadable ones.
        {"end date not in the calendar",
         [](contractxml::Contract& c) { c.fields[QStringLiteral("DATE_TO")] = QStringLiteral("2026-02-30"); },
         QStringLiteral("«2026-02-30» (DATE_TO)")},
        {"date 0000-00-00",
         [](contractxml::Contract& c) { c.fields[QStringLiteral("DATE_FROM")] = QStringLiteral("0000-00-00"); },
         QStringLiteral("«0000-00-00» (DATE_FROM)")},
        {"date 9999-99-99",
         [](contractxml::Contract& c) { c.fields[QStringLiteral("DOC_DATE")] = QStringLiteral("9999-99-99"); },
         QStringLiteral("«9999-99-99» (DOC_DATE)")},
        {"contract sum beyond NUMERIC(15,2)",
         [](contractxml::Contract& c) { c.fields[QStringLiteral("DOC_SUMM")] = QStringLiteral("1e308"); },
         QStringLiteral("«1e308» (DOC_SUMM)")},
        {"line sum beyond NUMERIC(15,2) in the third line",
         [](contractxml::Contract& c) { c.lines[2][QStringLiteral("Q2_SUM")] = QStringLiteral("-1e20"); },
         QStringLiteral("«-1e20» (Q2_SUM)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // B has three lines and sits between A and C, so a case shows what happens before and
        // after the failing contract.
        auto bad = contract(QStringLiteral("B"), 3);
        c.change(bad);
        contractsGrid.clearDataRows();
        load({contract(QStringLiteral("A")), bad, contract(QStringLiteral("C"))});
        // Row 2 is B's row; it keeps the ID B while the document holds the contract under another
        // ID, so looking B up fails with «B».
        if (bad.id != QStringLiteral("B"))
            contractsGrid.setCell(ContractsColumn::ContractId, 2, QStringLiteral("B"));
        RecordingProgress recorder;
        progress = &recorder;

        const QString error = errorOf([this] { transfer(); });

        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        EXPECT_EQ(agreementNumbers(), QStringList{QStringLiteral("К-A")});
        // No payment line is left without its agreement, and the single line left is A's: B's
        // lines went back with it.
        EXPECT_EQ(count(QStringLiteral("PAYMENTSCHEDULE where AGREEMENTREF in (select ID from AGREEMENTS)")),
                  count(QStringLiteral("PAYMENTSCHEDULE")));
        EXPECT_EQ(count(QStringLiteral("PAYMENTSCHEDULE")), 1);
        EXPECT_FALSE(dm.ZORVTransaction.inTransaction());
        ASSERT_EQ(outcomes().size(), 2);
        EXPECT_EQ(outcomes()[0], kSuccess);
        // A value the program could not read: its own refusal, not the server's.
        EXPECT_EQ(outcomes()[1], QStringLiteral("Контракт не передан в БД ЗОРВ: ") + error);
        EXPECT_EQ(logGrid.cell(0, 2), QStringLiteral("К-B"));
        // "01" gives A's log row and B's log row in that order.
        EXPECT_EQ(logMarks(), QStringLiteral("01"));
        EXPECT_EQ(successCnt.caption, QStringLiteral("1 шт."));
        EXPECT_EQ(failCnt.caption, QStringLiteral("1 шт."));
        EXPECT_EQ(gridIds(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
        EXPECT_EQ(gridMarks(), QStringLiteral("01"));  // C was never reached: still tagged
        EXPECT_EQ(controls.page, MainControls::LogTab);
        // Two calls, for A and B; C was never asked for.
        EXPECT_EQ(recorder.calls.size(), 2);
        // The end of the run is reported once, even though an error escaped.
        EXPECT_EQ(recorder.ended, 1);
        progress = nullptr;
        fresh.exec(QStringLiteral("delete from PAYMENTSCHEDULE"));
        fresh.exec(QStringLiteral("delete from AGREEMENTS"));
    }
}

TEST_F(TransferTest, RefusedCommitLeavesTheContractTransferableAndTheProgramUsable)
{
    fresh.exec(QStringLiteral("create exception E_REFUSED 'commit refused by the test'"));
    // The trigger fires on each commit and raises E_REFUSED while a REFUSE agreement exists, so
    // B's inserts succeed but its commit fails.
    fresh.exec(QStringLiteral("create trigger TR_REFUSE active on transaction commit as begin "
                              "if (exists(select 1 from AGREEMENTS where DOCNUMBER = 'REFUSE')) then "
                              "exception E_REFUSED; end"));
    auto refused = contract(QStringLiteral("B"), 2);
    refused.fields[QStringLiteral("DOC_NUMBER")] = QStringLiteral("REFUSE");
    load({contract(QStringLiteral("A")), refused, contract(QStringLiteral("C"))});

    const QString error = errorOf([this] { transfer(); });

    EXPECT_TRUE(error.contains(QStringLiteral("commit refused by the test"))) << error.toStdString();
    EXPECT_EQ(agreementNumbers(), QStringList{QStringLiteral("К-A")});
    EXPECT_EQ(count(QStringLiteral("PAYMENTSCHEDULE")), 1);
    EXPECT_EQ(logMarks(), QStringLiteral("01"));
    EXPECT_TRUE(outcomes()[1].contains(QStringLiteral("commit refused by the test")));
    EXPECT_EQ(gridIds(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(gridMarks(), QStringLiteral("01"));

    // The program goes on: the next click writes the contract that was not reached.
    transfer();
    EXPECT_EQ(outcomes(), QStringList{kSuccess});
    // A and C; B failed, was untagged and is not retried.
    EXPECT_EQ(count(QStringLiteral("AGREEMENTS")), 2);
    EXPECT_EQ(gridIds(), QStringList{QStringLiteral("B")});
}

TEST_F(TransferTest, ServerStoppedInTheMiddleOfARun)
{
    // A second server with its own copy of the year's database under the same alias, so stopping
    // it leaves the fixture's server running.
    fbtest::ExtraServer server(ZV_TEST_FB_PORT + 111);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("karvex2026.gdb"));
    fbtest::createDatabase(file, kYear, server.info());
    fbtest::mapAlias(aliasFor(kYear), file, server.info());
    where.serverHost = QStringLiteral("localhost/%1").arg(server.info().port);
    const QString name = where.serverHost + u':' + aliasFor(kYear);
    load({contract(QStringLiteral("A"), 2), contract(QStringLiteral("B"), 2), contract(QStringLiteral("C"), 2)});
    RecordingProgress recorder;
    // The server stops just before contract 2 starts, so A is committed and B meets the broken
    // connection.
    recorder.onContract = [&](int index) {
        if (index == 2)
            fbtest::runFbScript({QStringLiteral("stop")}, server.info());
        return true;
    };
    progress = &recorder;

    const QString error = errorOf([this] { transfer(); });

    // Told as what happened, in the program's words, the client library's text after them.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Связь с сервером БД ЗОРВ прервана, перенос остановлен.\n\n")))
        << error.toStdString();
    ASSERT_EQ(outcomes().size(), 2);
    EXPECT_TRUE(outcomes()[1].startsWith(QStringLiteral("Связь с сервером БД ЗОРВ прервана, контракт не записан: ")))
        << outcomes()[1].toStdString();
    EXPECT_EQ(logMarks(), QStringLiteral("01"));
    EXPECT_EQ(gridIds(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(gridMarks(), QStringLiteral("01"));
    EXPECT_EQ(recorder.ended, 1);

    fbtest::runFbScript({QStringLiteral("start")}, server.info());
    // After the restart, only A and its two lines are there.
    EXPECT_EQ(fbtest::rows(name, QStringLiteral("select DOCNUMBER from AGREEMENTS")).size(), 1);
    EXPECT_EQ(fbtest::rows(name, QStringLiteral("select ID from PAYMENTSCHEDULE")).size(), 2);

    // Still usable: the next run re-connects and writes the other two.
    contractsGrid.setMark(1, kMarkTagged);
    recorder.onContract = [](int) { return true; };
    transfer();
    EXPECT_EQ(outcomes(), (QStringList{kSuccess, kSuccess}));
    EXPECT_EQ(fbtest::rows(name, QStringLiteral("select DOCNUMBER from AGREEMENTS")).size(), 3);
    EXPECT_EQ(fbtest::rows(name, QStringLiteral("select ID from PAYMENTSCHEDULE")).size(), 6);
    // Both written contracts leave the grid, so nothing remains.
    EXPECT_EQ(contractsGrid.dataRowCount(), 0);
    dm.ZORVDatabase.close();
}

// A run that ends early ends for the contracts it took in hand only: written ones leave the grid,
// the failed one is untagged, an untagged row stays as it was, and every tagged contract it
// never reached keeps its tag, so that the next click goes on with them. Nothing is half-written.
TEST_F(TransferTest, InterruptedRunKeepsTheTagsItDidNotReach)
{
    struct Case {
        const char* what;
        std::function<bool(int index)> goOn;  // asked before each contract
        bool errorInThird;
        QStringList written, log, gridIds;
        QString gridMarks;
        int calls;
    };
    const QStringList ids{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                          QStringLiteral("E")};
    // In the first case goOn refuses at index 3, giving three calls: A and B written, and C, D and
    // E keep their tags ("0111" after the untagged row). In the second case C fails after two
    // lines, giving three calls, and C is untagged while D and E stay tagged ("0011").
    const Case cases[] = {
        {"stopped after the 2nd of 5", [](int index) { return index <= 2; }, false,
         {QStringLiteral("К-A"), QStringLiteral("К-B")}, {QStringLiteral("К-A"), QStringLiteral("К-B")},
         {QStringLiteral("untagged"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")},
         QStringLiteral("0111"), 3},
        {"untrapped error in the 3rd of 5", [](int) { return true; }, true,
         {QStringLiteral("К-A"), QStringLiteral("К-B")},
         {QStringLiteral("К-A"), QStringLiteral("К-B"), QStringLiteral("К-C")},
         {QStringLiteral("untagged"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")},
         QStringLiteral("0011"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<contractxml::Contract> contracts{contract(QStringLiteral("untagged"))};
        for (const QString& id : ids)
            contracts.push_back(contract(id, 3));
        if (c.errorInThird)  // after two of its lines were inserted
            contracts[3].lines[2][QStringLiteral("M5_SUM")] = QStringLiteral("12a");
        contractsGrid.clearDataRows();
        // The first flag leaves the "untagged" row out of every run.
        load(contracts, {false, true, true, true, true, true});
        RecordingProgress recorder;
        recorder.onContract = c.goOn;
        progress = &recorder;

        const QString error = errorOf([this] { transfer(); });

        EXPECT_EQ(error.isEmpty(), !c.errorInThird) << error.toStdString();
        EXPECT_EQ(recorder.calls.size(), c.calls);
        EXPECT_EQ(recorder.ended, 1);
        EXPECT_EQ(agreementNumbers(), c.written);
        // Each written contract has three lines, and none of C's partly inserted lines survive.
        EXPECT_EQ(count(QStringLiteral("PAYMENTSCHEDULE")), 3 * int(c.written.size()));
        EXPECT_FALSE(dm.ZORVTransaction.inTransaction());
        QStringList logged;
        for (int r = 1; r <= logGrid.dataRowCount(); ++r)
            logged << logGrid.cell(0, r);
        EXPECT_EQ(logged, c.log);
        // Two contracts were written in either case before the run ended.
        EXPECT_EQ(successCnt.caption, QStringLiteral("2 шт."));
        EXPECT_EQ(gridIds(), c.gridIds);
        EXPECT_EQ(gridMarks(), c.gridMarks);
        EXPECT_EQ(controls.page, MainControls::LogTab);

        // One more click goes on with the contracts still tagged.
        recorder.onContract = [](int) { return true; };
        transfer();
        EXPECT_EQ(agreementNumbers(), (QStringList{QStringLiteral("К-A"), QStringLiteral("К-B"),
                                                   c.errorInThird ? QStringLiteral("К-D") : QStringLiteral("К-C"),
                                                   c.errorInThird ? QStringLiteral("К-E") : QStringLiteral("К-D")})
                                          + (c.errorInThird ? QStringList() : QStringList{QStringLiteral("К-E")}));
        // C failed and lost its tag, so it stays in the grid while the untagged row is never
        // taken.
        EXPECT_EQ(gridIds(), (c.errorInThird ? QStringList{QStringLiteral("untagged"), QStringLiteral("C")}
                                             : QStringList{QStringLiteral("untagged")}));
        progress = nullptr;
        fresh.exec(QStringLiteral("delete from PAYMENTSCHEDULE"));
        fresh.exec(QStringLiteral("delete from AGREEMENTS"));
    }
}

}  // namespace
