#pragma once

#include "grids/contract_presence.h"

#include <QtGlobal>

#include <optional>

#include <pugixml.hpp>

struct FailureState;
namespace zorvdb {
class Database;
class Transaction;
}

// What writing a contract leaves beside its failure state.
struct ContractWritten {
    qint64 agreementId = 0;  // drawn for its agreement row; 0 when none was drawn
    // Written by another program meanwhile (the lock's look-up found it): nothing was written.
    std::optional<ContractPresence::Found> alreadyWritten;
    // A text longer than its column: nothing was done (the transaction is rolled back), and the
    // contract is to be written statement by statement, where the server refuses such a value
    // in its own words.
    bool statementByStatement = false;
};

// A contract's rows written in one statement per 30 payment lines (over a link of 10-30 ms every
// round trip counts): the look-ups, the customer lock, the generator draws and the inserts run on
// the server in the order and with the outcomes of the statement-by-statement transfer, the same
// values drawn and the same failure codes, details and thrown errors. The program's own part
// (reading the document's values, a value it cannot read or bind) is done first, and the
// statement stops where the old order would have met it.
//
// Runs on the connection's transaction, which it starts and leaves open for the caller to commit
// or roll back; an update conflict on the customer's lock rolls back and starts again. `look`:
// whether to look for the contract written meanwhile.
ContractWritten writeContractAtOnce(zorvdb::Database& db, zorvdb::Transaction& tra, pugi::xml_node contract, int year,
                                    bool look, FailureState& failure);

// The payment lines of one statement; a contract with more takes one statement more for each
// further group of as many.
inline constexpr int kLinesPerStatement = 30;
