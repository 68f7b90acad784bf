// Contracts written in one statement per 30 payment lines: long contracts whole and in few round
// trips, and a contract that fails late ends exactly as the statement-by-statement way ends it.
#include "transfer_fixture.h"

#include "tcp_proxy.h"

#include <functional>

using contractxml::contract;

namespace {

const QString kSuccess = QStringLiteral("Импорт завершен успешно");

// The round trips of each contract, as the proxy between the program and the server counts them.
class TurnsPerContract : public TransferProgress {
public:
    explicit TurnsPerContract(const tcpproxy::TcpProxy& proxy) : proxy_(proxy) {}
    std::vector<qint64> marks;  // before each contract, and at the run's end
    bool beforeContract(int, int, const QString&) override
    {
        marks.push_back(proxy_.turns());
        return true;
    }
    void runEnded() override { marks.push_back(proxy_.turns()); }
    qint64 of(size_t contract) const { return marks.at(contract + 1) - marks.at(contract); }

private:
    const tcpproxy::TcpProxy& proxy_;
};

TEST_F(TransferTest, LongContractsAreWrittenWholeInAStatementPer30Lines)
{
    struct Case {
        int lines;
        qint64 roundTrips;  // at most: start, one statement per 30 lines, commit
    };
    const Case cases[] = {{30, 3}, {31, 4}, {61, 5}};
    tcpproxy::TcpProxy proxy{quint16(ZV_TEST_FB_PORT)};
    where.serverHost = QStringLiteral("localhost/%1").arg(proxy.port());
    int agreements = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // The first contract of a shape prepares its statement; the second shows the run in swing.
        auto warm = contract(QStringLiteral("warm%1").arg(c.lines), c.lines);
        auto measured = contract(QStringLiteral("long%1").arg(c.lines), c.lines);
        for (int k = 0; k < c.lines; ++k)
            measured.lines[size_t(k)][QStringLiteral("YEAR_SUM")] = QString::number(k + 1);
        contractsGrid.clearDataRows();
        load({warm, measured});
        TurnsPerContract turns(proxy);
        progress = &turns;

        transfer();

        EXPECT_EQ(outcomes(), (QStringList{kSuccess, kSuccess}));
        ASSERT_EQ(turns.marks.size(), 3u);
        EXPECT_LE(turns.of(1), c.roundTrips);
        agreements += 2;
        const qint64 id =
            fresh.scalar(QStringLiteral("select ID from AGREEMENTS where DOCNUMBER = 'К-long%1'").arg(c.lines)).toInt64();
        // Every line once, in document order, each with numbers of its own.
        const auto lines = fresh.rows(QStringLiteral("select SUMMA, ID, INNERPROMISENUM from PAYMENTSCHEDULE "
                                                     "where AGREEMENTREF = %1 order by ID")
                                          .arg(id));
        ASSERT_EQ(lines.size(), c.lines);
        for (int k = 0; k < c.lines; ++k) {
            EXPECT_EQ(lines[k][0].toDouble(), k + 1);
            if (k > 0) {
                EXPECT_EQ(lines[k][2].toInt64(), lines[k - 1][2].toInt64() + 1);
            }
        }
        progress = nullptr;
    }
    EXPECT_EQ(count(QStringLiteral("AGREEMENTS")), agreements);
    dm.ZORVDatabase.close();
}

// A contract whose 30th line fails (the last of its first statement): the same failure code, log
// text and generator draws in one statement as statement by statement, and nothing written.
TEST_F(TransferTest, ThirtiethLineFailingEndsAsStatementByStatement)
{
    fresh.exec(QStringLiteral("alter table PAYMENTSCHEDULE add constraint ZV_TEST_KFSR check (KFSR <> 999)"));
    struct Case {
        const char* what;
        std::function<void(contractxml::Fields&)> change;
        bool thrown;  // the run ends with the error
    };
    const Case cases[] = {
        {"unknown expense type (15)", [](contractxml::Fields& l) { l[QStringLiteral("EXPTYPE")] = QStringLiteral("999"); },
         false},
        {"personal account the customer does not have (22)",
         [](contractxml::Fields& l) { l[QStringLiteral("CUST_LS")] = QStringLiteral("20399"); }, false},
        {"insert refused by the server (100)",
         [](contractxml::Fields& l) { l[QStringLiteral("FUNCLASS")] = QStringLiteral("999"); }, false},
        {"unreadable quarter sum, read after both numbers are drawn",
         [](contractxml::Fields& l) { l[QStringLiteral("Q3_SUM")] = QStringLiteral("x"); }, true},
        {"unreadable month sum, read after the line's ID is drawn",
         [](contractxml::Fields& l) { l[QStringLiteral("M2_SUM")] = QStringLiteral("x"); }, true},
    };
    const auto generators = [this] {
        const auto row = fresh.rows(QStringLiteral("select gen_id(g_Shared,0), gen_id(g_agreementnumber,0), "
                                                   "gen_id(g_budgetpromisenumber,0) from RDB$DATABASE"))
                             .first();
        return std::vector<qint64>{row[0].toInt64(), row[1].toInt64(), row[2].toInt64()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList texts;
        std::vector<std::vector<qint64>> draws;
        for (const bool oneStatement : {false, true}) {
            auto late = contract(QStringLiteral("late"), 31);
            c.change(late.lines[29]);
            contractsGrid.clearDataRows();
            load({late});
            const std::vector<qint64> before = generators();
            TransferContext ctx = context();
            ctx.oneStatementPerContract = oneStatement;
            try {
                ContractImportClick(ctx);
                EXPECT_FALSE(c.thrown);
            } catch (const std::exception&) {
                EXPECT_TRUE(c.thrown);
            }
            const std::vector<qint64> after = generators();
            draws.push_back({after[0] - before[0], after[1] - before[1], after[2] - before[2]});
            texts << outcomes().value(0);
            EXPECT_EQ(logMarks(), QStringLiteral("1"));
            EXPECT_EQ(count(QStringLiteral("AGREEMENTS")), 0);
            EXPECT_EQ(count(QStringLiteral("PAYMENTSCHEDULE")), 0);
            EXPECT_FALSE(dm.ZORVTransaction.inTransaction());
        }
        EXPECT_EQ(texts[1], texts[0]);
        EXPECT_FALSE(texts[0].isEmpty());
        EXPECT_EQ(draws[1], draws[0]);
    }
    dm.ZORVDatabase.close();
}

}  // namespace
