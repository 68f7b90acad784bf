/*
 * Checks the zorvdb look-up helpers against a fresh database on the test server: generator draws,
 * and finding an organisation with its account by INN, KPP and either a settlement account or a
 * personal account. The fixture builds one Database, Transaction and Query on it, and every helper
 * takes that query. Afterwards, dict.sql() shows the statement the helper last ran, or is empty
 * when the helper returned before running one. Rows added through fresh.exec are reached only when
 * a helper runs in a snapshot that sees them, so one test commits tra first.
 */
#include "fb_test_server.h"

#include "zorvdb/database.h"
#include "zorvdb/lookups.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

#include <gtest/gtest.h>

using namespace zorvdb;

namespace {

// Seed values (db/seed.sql).
const QString kSuppInn = QStringLiteral("7712345678");
const QString kSuppKpp = QStringLiteral("771201001");
const QString kSuppAcc = QStringLiteral("40702810400000000001");
const QString kCustInn = QStringLiteral("7701234567");
const QString kCustKpp = QStringLiteral("770101001");

class LookupsTest : public testing::Test {
protected:
    // Members are built before SetUp runs, so tra and dict are bound to db while it is still
    // unopened; SetUp only names it after the fresh database and opens it.
    void SetUp() override
    {
        db.setDatabaseName(fresh.name());
        db.open();
    }

    fbtest::FreshDatabase fresh;
    Database db;
    Transaction tra{db};
    Query dict{db, tra};
    // agn and acc start at -7 and -8, values no lookup returns, so a test can tell whether a
    // helper wrote them.
    Reference agn = qint64(-7), acc = qint64(-8);
    // -1 is none of the statuses the tests expect, so each expectation shows that the helper set
    // it.
    int status = -1;
};

// The first draws are 1001 and 1002 from gen_ib_id, then 501 and 701 from the other two, each
// drawing a new value.
TEST_F(LookupsTest, GeneratorsDrawNewValuesCutToLow32Bits)
{
    const qint32 a = gen_ib_id(dict);
    const qint32 b = gen_ib_id(dict);
    EXPECT_EQ(a, 1001);
    EXPECT_EQ(b, 1002);
    EXPECT_EQ(gen_ib_cntr_id(dict), 501);
    EXPECT_EQ(gen_ib_promise_id(dict), 701);
    // Past 2^31 only the low 32 bits count.
    fresh.exec(QStringLiteral("set generator g_Shared to 2147483647"));
    // The next value after 2147483647 is 2147483648; its low 32 bits read as signed give
    // -2147483648, written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    EXPECT_EQ(gen_ib_id(dict), -2147483647 - 1);
}

TEST_F(LookupsTest, SupplierFoundByInnKppAndOpenAccount)
{
    get_ib_AGENTbyINNKPPACC(dict, kSuppInn, kSuppKpp, kSuppAcc, agn, acc, status);
    EXPECT_EQ(status, kAgentFound);
    EXPECT_EQ(agn, 2);
    EXPECT_EQ(acc, 11);
    // A given KPP is bound as the :kpp parameter rather than written into the statement.
    EXPECT_TRUE(dict.sql().contains(QStringLiteral(" and T.INN20 = :kpp")));
}

TEST_F(LookupsTest, SupplierStatusesKeepTheCallersReferences)
{
    const struct {
        ElementValue inn, kpp, acc;
        int status;
    } cases[] = {
        {{}, kSuppKpp, kSuppAcc, kAgentNoInn},
        {kSuppInn, kSuppKpp, {}, kAgentNoAccount},
        {kSuppInn, kSuppKpp, QStringLiteral("40702810400000000002"), kAgentNone},  // closed
        {kSuppInn, QStringLiteral("000000000"), kSuppAcc, kAgentNone},
    };
    // No case is found, so every call leaves agn and acc at -7 and -8 while the status alone tells
    // the cases apart.
    for (const auto& c : cases) {
        get_ib_AGENTbyINNKPPACC(dict, c.inn, c.kpp, c.acc, agn, acc, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(agn, -7);
        EXPECT_EQ(acc, -8);
    }
    // The empty-input statuses run no statement.
    get_ib_AGENTbyINNKPPACC(dict, {}, kSuppKpp, kSuppAcc, agn, acc, status);
    EXPECT_TRUE(dict.sql().isEmpty());

    // Two organisations with the same INN and KPP holding the same open account.
    fresh.exec(QStringLiteral("insert into organizations (id, inn, INN20) values (6, '7712345678', '771201001')"));
    fresh.exec(QStringLiteral("insert into org_accounts (id, org_ref, acc, closed) values (15, 6, '40702810400000000001', 0)"));
    tra.commit();  // a new snapshot sees them
    get_ib_AGENTbyINNKPPACC(dict, kSuppInn, kSuppKpp, kSuppAcc, agn, acc, status);
    // Two matches give kAgentSeveral and no reference, not the first row found.
    EXPECT_EQ(status, kAgentSeveral);
    EXPECT_EQ(agn, -7);
}

TEST_F(LookupsTest, EmptyKppMatchesOnlyTheEmptyString)
{
    // Organisation 3 has INN20 ''; a copy with a null INN20 must not match.
    fresh.exec(QStringLiteral("insert into organizations (id, inn, INN20) values (7, '771234567899', null)"));
    fresh.exec(QStringLiteral("insert into org_accounts (id, org_ref, acc, closed) values (17, 7, '40802810500000000007', 0)"));
    get_ib_AGENTbyINNKPPACC(dict, QStringLiteral("771234567890"), {}, QStringLiteral("40802810500000000003"), agn,
                            acc, status);
    EXPECT_EQ(status, kAgentFound);
    EXPECT_EQ(agn, 3);
    // With no KPP, the statement compares INN20 with an empty literal instead of binding :kpp.
    // Organisation 7's null INN20 never equals it, because a comparison with null is not true.
    EXPECT_TRUE(dict.sql().endsWith(QStringLiteral("\n and T.INN20 = \"\"\n and A.acc = :acc\n and A.closed = 0")))
        << dict.sql().toStdString();
    get_ib_AGENTbyINNKPPACC(dict, QStringLiteral("771234567899"), {}, QStringLiteral("40802810500000000007"), agn,
                            acc, status);
    EXPECT_EQ(status, kAgentNone);
    get_ib_AGENTbyINNKPPACC(dict, kSuppInn, {}, kSuppAcc, agn, acc, status);  // has a KPP
    EXPECT_EQ(status, kAgentNone);
}

TEST_F(LookupsTest, CustomerByPersonalAccount)
{
    // For a customer, acc receives the personal account itself: 20302 for the text "20302".
    get_ib_AGENTbyINNKPPFACIAL(dict, kCustInn, kCustKpp, QStringLiteral("20302"), agn, acc, status);
    EXPECT_EQ(status, kAgentFound);
    EXPECT_EQ(agn, 1);
    EXPECT_EQ(acc, 20302);
    get_ib_AGENTbyINNKPPFACIAL(dict, kCustInn, kCustKpp, QStringLiteral("20401"), agn, acc, status);
    EXPECT_EQ(status, kAgentNone);
    get_ib_AGENTbyINNKPPFACIAL(dict, kCustInn, kCustKpp, {}, agn, acc, status);
    EXPECT_EQ(status, kAgentNoAccount);
    get_ib_AGENTbyINNKPPFACIAL(dict, kCustInn, {}, QStringLiteral("20301"), agn, acc, status);
    EXPECT_EQ(status, kAgentNone);
    // The empty-KPP condition here is written without a space before the literal, unlike the
    // supplier look-up's.
    EXPECT_TRUE(dict.sql().contains(QStringLiteral("\n and T.INN20 =\"\"\n")));
    // An account that is not a number raises AppError instead of setting a status.
    EXPECT_THROW(get_ib_AGENTbyINNKPPFACIAL(dict, kCustInn, kCustKpp, QStringLiteral("20x"), agn, acc, status),
                 AppError);
}

TEST_F(LookupsTest, PersonalAccountOfAKnownOrganisation)
{
    // key builds the converted account number that get_ib_AGENTFACIAL takes alongside the
    // account's text.
    const auto key = [](qint64 account) { return Converted<CodeKey>::of([=] { return CodeKey(account); }); };
    Reference ls = qint64(-9);
    get_ib_AGENTFACIAL(dict, qint64(1), QStringLiteral("20301"), key(20301), ls, status);
    EXPECT_EQ(status, kFacialFound);
    EXPECT_EQ(ls, 20301);
    ls = qint64(-9);
    get_ib_AGENTFACIAL(dict, qint64(1), QStringLiteral("20401"), key(20401), ls, status);  // belongs to organisation 5
    EXPECT_EQ(status, kFacialNone);
    // An empty account returns kFacialEmpty before any statement runs and leaves ls as it was.
    get_ib_AGENTFACIAL(dict, qint64(1), {}, {}, ls, status);
    EXPECT_EQ(status, kFacialEmpty);
    EXPECT_TRUE(dict.sql().isEmpty());
    EXPECT_EQ(ls, -9);
}

}  // namespace
