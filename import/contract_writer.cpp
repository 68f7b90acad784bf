#include "import/contract_writer.h"

#include "import/agreement_row.h"
#include "import/contract_parties.h"
#include "import/contract_reader.h"
#include "import/customer_lock.h"
#include "import/payment_schedule.h"
#include "import/transfer_journal.h"
#include "zorvdb/db_error.h"
#include "zorvdb/zorv_session.h"

#include <exception>

using namespace zorvdb;

namespace {

// Whether a failed commit may still have been carried out: only when the link broke after the
// request may have left. A server that answered, whatever it said, did not commit.
bool commitMayHaveHappened(const std::exception& e)
{
    const auto* db = dynamic_cast<const DbError*>(&e);
    return !db || db->cause() == DbError::Cause::Connection;
}

}  // namespace

void writeContract(ZorvSession& session, pugi::xml_node element, const WriteRequest& request,
                   ContractOutcome& outcome)
{
    Transaction& tra = session.ZORVTransaction;
    FailureState& failure = outcome.failure;
    LogValues& log = outcome.log;
    const ContractReader contract(element);
    log = {contract.text("DOC_NUMBER"), contract.text("DOC_SUMM"), contract.text("SUPP_CODE")};

    ContractParties parties;
    for (;;) {
        resolveParties(session.IBQuery_Dict, contract, request.year, parties, failure);
        if (failure.code != 0 || !parties.customerOrg)
            break;
        try {
            outcome.alreadyWritten = lockCustomerAndFindAgreement(session.IBQuery_Dict, *parties.customerOrg,
                                                                  element, !request.writeFound);
            break;
        } catch (const DbError& e) {
            // Another program has written for this customer since the transaction began: again,
            // in a transaction that sees what it wrote.
            if (!e.updateConflict())
                throw;
            tra.rollbackQuietly();
        }
    }
    if (outcome.alreadyWritten) {
        tra.rollbackQuietly();
        return;
    }
    qint64 agreementId = 0;
    if (failure.code == 0)
        agreementId = insertAgreement(session.IBQuery_Dict, session.IBQuery_Master, contract, parties, failure);
    if (failure.code == 0) {
        ScheduleHandover handover{element, agreementId, parties.customerOrg, parties.customerAccount,
                                  parties.budgetId};
        insertPaymentSchedule(session.IBQuery_Dict, session.IBQuery_Spec, handover, failure);
    }
    if (failure.code != 0) {
        tra.rollbackQuietly();
        return;
    }
    // Journalled before the commit: a run that dies during it leaves a line that the next run or
    // start settles by looking the agreement up.
    log.agreementId = agreementId;
    if (request.journal)
        request.journal->addStarted(log.number, log.sum, log.supplier, agreementId);
    // A commit that fails may still have been carried out by the server (the connection broke
    // after the request left): the run's end asks the database.
    try {
        tra.commit();
    } catch (const std::exception& e) {
        if (commitMayHaveHappened(e))
            outcome.inDoubt = ContractOutcome::InDoubtCommit{agreementId, session.ZORVDatabase.attachmentId()};
        throw;
    }
    outcome.committed = true;
}
