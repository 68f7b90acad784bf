#pragma once

#include "grids/contract_presence.h"
#include "import/import_log.h"

#include <QString>
#include <QtGlobal>

#include <optional>

#include <pugixml.hpp>

struct ZorvSession;
class TransferJournal;

// The one place where a contract is written into the ZORV database: its look-ups, the lock of
// its customer, the agreement row, the payment-schedule lines and the commit, all in the
// session's one transaction.
//
// It runs on the transfer's worker thread (TransferProgress::runContractWork): it touches the
// session, the contract element, the request and the outcome it fills, and nothing else. The
// GUI thread waits meanwhile and afterwards applies the outcome to the grid's marks, the
// counters, the log and the journal's closing line.

// Columns 0-2 of a contract's log entry: number, sum as written, supplier code; and for the
// journal, the agreement ID of a contract that went as far as its commit.
struct LogValues {
    QString number, sum, supplier;
    qint64 agreementId = 0;
};

struct WriteRequest {
    int year = 0;  // the year of the database: its current budget
    // Whether an agreement of the contract already in the database is written again (the user's
    // answer to the question before the run); otherwise the contract is skipped.
    bool writeFound = false;
    // The journal's "started" line goes out before the commit, from the worker itself: a run that
    // dies during the commit must have left it. The request carries the journal rather than a
    // callback because that line is the only thing the GUI side has to say there. None: no
    // journal.
    TransferJournal* journal = nullptr;
};

struct ContractOutcome {
    // The failure code (0: nothing failed) and its detail. A thrown error leaves it as it was
    // when thrown: the caller records the error.
    FailureState failure;
    // What the contract's log entry shows. The caller sets the grid's values first; they stand
    // when the element cannot be read.
    LogValues log;
    bool committed = false;
    // The agreement another program wrote for this contract while the run went on: nothing was
    // written, the transaction is rolled back.
    std::optional<ContractPresence::Found> alreadyWritten;
    // A commit that failed where the server may still have carried it out (the link broke after
    // the request went): its agreement and the server's number of the connection that sent it.
    // The error is thrown as well.
    struct InDoubtCommit {
        qint64 agreementId = 0;
        qint64 attachmentId = 0;
    };
    std::optional<InDoubtCommit> inDoubt;
};

// Writes `contract` (its element in the contract document) and commits it, or rolls it back
// with the failure set. Throws what the transfer does not recognise (an unreadable value, a
// missing element, a failing look-up, commit or connection), leaving the transaction for the
// caller to roll back.
void writeContract(ZorvSession& session, pugi::xml_node contract, const WriteRequest& request,
                   ContractOutcome& outcome);
