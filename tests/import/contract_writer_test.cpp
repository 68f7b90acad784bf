// The worker's part of a contract alone: with no grid, counter or context, the outcome holds what
// the GUI thread needs to apply.
#include "transfer_fixture.h"

#include "import/contract_reader.h"
#include "import/contract_writer.h"

using contractxml::contract;

namespace {

TEST_F(TransferTest, WriteContractFillsTheOutcomeAndLeavesNoTransactionOpen)
{
    auto noSuchKvr = contract(QStringLiteral("B"));
    noSuchKvr.lines[0][QStringLiteral("EXPTYPE")] = QStringLiteral("111");
    load({contract(QStringLiteral("A")), noSuchKvr});
    ConnectYearDatabase(dm.ZORVDatabase, where, boxes, kYear);
    const ContractIndex index(contractList(dm.XMLDocumentVWS));
    const auto write = [&](const char* id) {
        ContractOutcome outcome;
        // Asked to skip a contract the database already holds, as after «Пропустить».
        writeContract(dm, index.find(QString::fromLatin1(id)), WriteRequest{kYear, false, nullptr}, outcome);
        EXPECT_FALSE(dm.ZORVTransaction.inTransaction()) << id;
        EXPECT_FALSE(outcome.inDoubt) << id;
        return outcome;
    };

    const ContractOutcome written = write("A");
    EXPECT_TRUE(written.committed);
    EXPECT_EQ(written.failure.code, 0);
    EXPECT_FALSE(written.alreadyWritten);
    EXPECT_EQ(written.log.number, QStringLiteral("К-A"));
    EXPECT_EQ(written.log.agreementId, fresh.scalar(QStringLiteral("select ID from AGREEMENTS")).toInt64());

    const ContractOutcome failed = write("B");
    EXPECT_FALSE(failed.committed);
    EXPECT_EQ(failed.failure.code, 15);
    EXPECT_EQ(failed.failure.detail, QStringLiteral("111"));
    EXPECT_EQ(failed.log.number, QStringLiteral("К-B"));
    EXPECT_EQ(failed.log.agreementId, 0);

    const ContractOutcome again = write("A");
    EXPECT_FALSE(again.committed);
    ASSERT_TRUE(again.alreadyWritten);
    EXPECT_EQ(again.alreadyWritten->agreementId, written.log.agreementId);
    EXPECT_EQ(count(QStringLiteral("AGREEMENTS")), 1);
    EXPECT_EQ(count(QStringLiteral("PAYMENTSCHEDULE")), 1);
    dm.ZORVDatabase.close();  // before the database is dropped
}

}  // namespace
