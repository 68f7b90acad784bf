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

// One contract transferred both ways, each from the same state: its log text, what it drew from
// each generator, and whether the run ended with an error.
struct Ending {
    QString text;
    std::vector<qint64> draws;
    bool thrown = false;
    int agreements = 0;
    friend bool operator==(const Ending&, const Ending&) = default;
};

class BothWays : public TransferTest {
protected:
    std::vector<qint64> generators() const
    {
        const auto row = fresh.rows(QStringLiteral("select gen_id(g_Shared,0), gen_id(g_agreementnumber,0), "
                                                   "gen_id(g_budgetpromisenumber,0) from RDB$DATABASE"))
                             .first();
        return {row[0].toInt64(), row[1].toInt64(), row[2].toInt64()};
    }

    Ending transferOne(const contractxml::Contract& c, bool oneStatement)
    {
        contractsGrid.clearDataRows();
        load({c});
        const std::vector<qint64> before = generators();
        TransferContext ctx = context();
        ctx.oneStatementPerContract = oneStatement;
        Ending e;
        try {
            transferTagged(ctx);
        } catch (const std::exception&) {
            e.thrown = true;
        }
        const std::vector<qint64> after = generators();
        e.draws = {after[0] - before[0], after[1] - before[1], after[2] - before[2]};
        e.text = outcomes().value(0);
        e.agreements = count(QStringLiteral("AGREEMENTS"));
        EXPECT_FALSE(dm.ZORVTransaction.inTransaction());
        fresh.exec(QStringLiteral("delete from PAYMENTSCHEDULE"));
        fresh.exec(QStringLiteral("delete from AGREEMENTS"));
        return e;
    }

    void expectSameBothWays(const contractxml::Contract& c)
    {
        const Ending old = transferOne(c, false);
        const Ending now = transferOne(c, true);
        EXPECT_EQ(now.text, old.text);
        EXPECT_EQ(now.draws, old.draws);
        EXPECT_EQ(now.thrown, old.thrown);
        EXPECT_EQ(now.agreements, old.agreements);
    }
};

// A contract whose 30th line fails (the last of its first statement): the same failure code, log
// text and generator draws in one statement as statement by statement, and nothing written.
TEST_F(BothWays, ThirtiethLineFailingEndsAsStatementByStatement)
{
    fresh.exec(QStringLiteral("alter table PAYMENTSCHEDULE add constraint ZV_TEST_KFSR check (KFSR <> 999)"));
    struct Case {
        const char* what;
        const char* element;
        const char* value;
        bool thrown;  // the run ends with the error
        std::vector<qint64> draws;  // IDs, inner numbers, promise numbers
    };
    // The agreement and the 29 lines before drew theirs; the 30th draws as far as it gets.
    const Case cases[] = {
        {"unknown expense type (15)", "EXPTYPE", "999", false, {30, 1, 29}},
        {"personal account the customer does not have (22)", "CUST_LS", "20399", false, {30, 1, 29}},
        {"insert refused by the server (100)", "FUNCLASS", "999", false, {31, 1, 30}},
        {"unreadable month sum, read after the line's ID is drawn", "M2_SUM", "x", true, {31, 1, 29}},
        {"unreadable quarter sum, read after both numbers are drawn", "Q3_SUM", "x", true, {31, 1, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto late = contract(QStringLiteral("late"), 31);
        late.lines[29][QString::fromLatin1(c.element)] = QString::fromUtf8(c.value);
        const Ending old = transferOne(late, false);
        const Ending now = transferOne(late, true);
        EXPECT_EQ(now, old);
        EXPECT_EQ(old.thrown, c.thrown);
        EXPECT_EQ(old.agreements, 0);
        EXPECT_EQ(old.draws, c.draws);
    }
    dm.ZORVDatabase.close();
}

// Values longer than the statement's usual parameter widths, or than a statement takes at all:
// the same outcome as statement by statement (a look-up that finds nothing, the server's
// truncation message, the program's own refusal).
TEST_F(BothWays, LongValuesEndAsStatementByStatement)
{
    struct Case {
        const char* what;
        std::function<void(contractxml::Contract&)> change;
    };
    const Case cases[] = {
        {"target article of 300 characters: the fallback row",
         [](contractxml::Contract& c) { c.lines[0][QStringLiteral("PURPARTICLE")] = QString(300, u'7'); }},
        {"event code of 300 characters: not found (17)",
         [](contractxml::Contract& c) { c.lines[1][QStringLiteral("BFPURPCODE")] = QString(300, u'1'); }},
        {"subject of 2,500 characters: cut by the server (100)",
         [](contractxml::Contract& c) { c.fields[QStringLiteral("DOC_SUBJ")] = QString(2500, u'ж'); }},
        {"subject beyond what a statement takes: refused by the program",
         [](contractxml::Contract& c) { c.fields[QStringLiteral("DOC_SUBJ")] = QString(40000, u'ж'); }},
        {"supplier account of 40,000 characters: the run ends",
         [](contractxml::Contract& c) { c.fields[QStringLiteral("SUPP_ACC")] = QString(40000, u'4'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto changed = contract(QStringLiteral("long"), 2);
        c.change(changed);
        expectSameBothWays(changed);
    }
    dm.ZORVDatabase.close();
}

}  // namespace
