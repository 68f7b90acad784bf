#pragma once

#include <exception>

struct FailureState;
namespace zorvdb {
class Query;
}

// A failed statement as the contract's outcome. What the server said is failure code 100 with
// its message; a cause of the program's own (a lost or missing connection, a value refused
// before it was sent) is told in the program's words, the client library's text kept after it.
void recordFailure(const std::exception& e, FailureState& failure);
// The contract in hand was given up at the user's stop.
void recordStop(FailureState& failure);

// Executes an insert; a failure (refused by the server, or a value the connection cannot carry)
// becomes the contract's outcome as recordFailure says. Only inserts are guarded so.
void executeInsert(zorvdb::Query& insert, FailureState& failure);
