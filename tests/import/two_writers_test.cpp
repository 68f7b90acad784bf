// Two programs writing the same customer's contracts into one database: each contract's
// transaction locks the customer first, so the second writer waits, sees what the first one
// committed and never writes a contract twice, unless the user asked for it.
#include "transfer_fixture.h"

#include "grids/contract_presence.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>

namespace {

using contractxml::contract;

enum { kAgain, kSkip, kCancel };

constexpr int kCustomerOrg = 1;  // the seed's organisation of the default CUST_INN

// The agreement row of contract `number` (the default fields) as another program writes it.
QString agreementOf(const QString& number, int id)
{
    return QStringLiteral("insert into AGREEMENTS (ID, INNERNUMBER, SUMMA, DOCNUMBER, AGREEMENTDATE, CLIENT_INN, "
                          "EXECUTER_INN, ISDELETED, BUDGETREF) values (%1, %2, 1234.56, '%3', 20260315, "
                          "7701234567, 7712345678, 0, 1)")
        .arg(id)
        .arg(id + 7000)
        .arg(number);
}

// Another program in the middle of writing a contract: it holds the customer's lock and has
// inserted the agreement, not yet committed.
class OtherWriter {
public:
    explicit OtherWriter(const QString& databaseName)
    {
        db_.setDatabaseName(databaseName);
        db_.open();
    }
    ~OtherWriter() { db_.close(); }

    void lockAndInsert(const QString& insert)
    {
        q_.sqlClear();
        q_.sqlAdd(QStringLiteral("select ID from ORGANIZATIONS where ID = %1 with lock").arg(kCustomerOrg));
        q_.open();
        q_.sqlClear();
        q_.sqlAdd(insert);
        q_.execSQL();
    }
    // Ends its transaction `afterMs` from now, on a thread of its own: the transfer meanwhile
    // waits for the lock on the test's thread.
    void endLater(bool commit, int afterMs)
    {
        thread_.reset(QThread::create([this, commit, afterMs] {
            QThread::msleep(afterMs);
            if (commit)
                tra_.commit();
            else
                tra_.rollback();
        }));
        thread_->start();
    }
    void join() { thread_->wait(); }

private:
    zorvdb::Database db_;
    zorvdb::Transaction tra_{db_};
    zorvdb::Query q_{db_, tra_};
    std::unique_ptr<QThread> thread_;
};

class TwoWritersTest : public TransferTest {
protected:
    TransferContext contextWithPresence()
    {
        TransferContext ctx = context();
        ctx.presence = &presence;
        return ctx;
    }
    int rowsOf(const QString& number) const
    {
        return count(QStringLiteral("AGREEMENTS where DOCNUMBER = '%1'").arg(number));
    }

    ContractPresence presence;
};

// The other writer holds the lock with contract A's agreement inserted; the transfer waits for
// it. What it does after: by what the other did and by the user's answer to the question.
TEST_F(TwoWritersTest, AContractWrittenMeanwhileByAnotherProgramIsTreatedAsTheQuestionWasAnswered)
{
    struct Case {
        const char* name;
        bool otherCommits;
        bool markedAgain;  // the check had found A, and the user chose to transfer it again
        int rowsOfA;
        bool aSkipped;
    };
    const Case cases[] = {
        {"committed, no question: skipped", true, false, 1, true},
        {"committed, transfer again: written", true, true, 3, false},  // the check's one, the other's, ours
        {"rolled back: written", false, false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh.exec(QStringLiteral("delete from PAYMENTSCHEDULE"));
        fresh.exec(QStringLiteral("delete from AGREEMENTS"));
        DeleteAllRows(contractsGrid);
        logGrid.setDataRowCount(0);
        load({contract(QStringLiteral("A")), contract(QStringLiteral("B"))});
        QHash<QString, ContractPresence::Found> found;
        if (c.markedAgain) {
            fresh.exec(agreementOf(QStringLiteral("К-A"), 100));
            found.insert(QStringLiteral("A"), {100, 7100, 1234.56});
            boxes.scriptChoices({kAgain});
        }
        presence.setChecked(found);

        OtherWriter other(fresh.name());
        other.lockAndInsert(agreementOf(QStringLiteral("К-A"), 200));
        other.endLater(c.otherCommits, 1000);
        QElapsedTimer waited;
        waited.start();
        TransferContext ctx = contextWithPresence();
        transferTagged(ctx);
        other.join();

        EXPECT_GE(waited.elapsed(), 900) << "the transfer waited for the other writer";
        EXPECT_EQ(rowsOf(QStringLiteral("К-A")), c.rowsOfA);
        EXPECT_EQ(rowsOf(QStringLiteral("К-B")), 1);
        ASSERT_EQ(outcomes().size(), 2);
        if (c.aSkipped) {
            EXPECT_EQ(outcomes()[0], QStringLiteral("Пропущен: уже есть в БД ЗОРВ (внутренний номер 7200, ID 200)"));
            EXPECT_EQ(logMarks(), QStringLiteral("10"));
            EXPECT_EQ(successCnt.count, 1) << "the skipped one is not counted as written";
            EXPECT_EQ(failCnt.count, 0) << "nor as failed";
            EXPECT_EQ(gridIds(), QStringList{QStringLiteral("A")}) << "it stays, untagged";
            EXPECT_EQ(gridMarks(), QStringLiteral("0"));
            ASSERT_TRUE(presence.found(QStringLiteral("A")).has_value());
            EXPECT_EQ(presence.found(QStringLiteral("A"))->innerNumber, 7200);
        } else {
            EXPECT_EQ(outcomes(), QStringList(2, QStringLiteral("Импорт завершен успешно")));
            EXPECT_EQ(successCnt.count, 2);
            EXPECT_TRUE(gridIds().isEmpty());
        }
    }
}

// Two runs over the same tagged contracts at the same time, each on a connection of its own, as
// two programs whose check found none of them: every contract is written once, by one of them,
// and the other one says it skipped it.
TEST_F(TwoWritersTest, TwoRunsSideBySideWriteEachContractOnce)
{
    constexpr int kContracts = 8;
    std::vector<contractxml::Contract> contracts;
    for (int i = 0; i < kContracts; ++i)
        contracts.push_back(contract(QStringLiteral("C%1").arg(i), 2));
    const QString text = contractxml::document(contracts);
    // Each agreement takes a moment to write, so that the two runs are surely in the middle of
    // the same contract at the same time.
    fresh.exec(QStringLiteral("create trigger AGREEMENTS_SLOW for AGREEMENTS after insert as "
                              "declare i integer = 0; begin while (i < 300000) do i = i + 1; end"));

    // One program: its module, grids and counters, all made and used on its own thread.
    struct Result {
        int written = 0, failed = 0, skipped = 0, entries = 0;
        QString error;
    };
    std::atomic<int> ready{0};
    const auto program = [&](Result& result) {
        ScriptedBoxes ownBoxes;
        TDataModule1 ownDm{ownBoxes};
        GridModel grid{QStringLiteral("ContractsGrid")}, log{QStringLiteral("LogGrid")};
        GridUpdate(grid, 2);
        GridUpdate(log, 1);
        ImportCounter ok, bad;
        MainControls ownControls = controls;
        ContractPresence nothingFound;
        nothingFound.setChecked({});
        if (!loadDocumentText(ownDm.XMLDocumentVWS, text)) {
            result.error = QStringLiteral("document");
            return;
        }
        for (const auto& c : contracts) {
            const int r = grid.appendRow(kMarkTagged);
            grid.setCell(0, r, c.fields.at(QStringLiteral("DOC_NUMBER")));
            grid.setCell(ContractsColumn::ContractId, r, c.id);
        }
        ZorvLocation location;
        TransferContext ctx{ownDm, ownDm.XMLDocumentVWS, grid, log, ok, bad, ownControls, ownBoxes,
                            [&](int year) { ConnectYearDatabase(ownDm.ZORVDatabase, location, ownBoxes, year); }};
        ctx.presence = &nothingFound;
        ++ready;
        while (ready.load() < 2)
            QThread::yieldCurrentThread();
        try {
            transferTagged(ctx);
        } catch (const std::exception& e) {
            result.error = QString::fromUtf8(e.what());
        }
        ownDm.ZORVDatabase.close();
        result.written = ok.count;
        result.failed = bad.count;
        result.entries = log.dataRowCount();
        for (int r = 1; r <= log.dataRowCount(); ++r)
            result.skipped += log.cell(3, r).startsWith(QStringLiteral("Пропущен: уже есть в БД ЗОРВ")) ? 1 : 0;
    };
    Result first, second;
    std::unique_ptr<QThread> a(QThread::create(program, std::ref(first)));
    std::unique_ptr<QThread> b(QThread::create(program, std::ref(second)));
    a->start();
    b->start();
    a->wait();
    b->wait();

    EXPECT_EQ(first.error, QString());
    EXPECT_EQ(second.error, QString());
    EXPECT_EQ(count(QStringLiteral("AGREEMENTS")), kContracts);
    EXPECT_EQ(count(QStringLiteral("(select DOCNUMBER from AGREEMENTS group by DOCNUMBER having count(*) > 1)")), 0);
    EXPECT_EQ(count(QStringLiteral("PAYMENTSCHEDULE")), 2 * kContracts);
    EXPECT_EQ(first.written + second.written, kContracts);
    EXPECT_EQ(first.skipped + second.skipped, kContracts);
    EXPECT_EQ(first.failed + second.failed, 0);
    EXPECT_EQ(first.entries, kContracts);
    EXPECT_EQ(second.entries, kContracts);
}

}  // namespace
