#pragma once

struct FailureState;
namespace zorvdb {
class Query;
}

// Executes an insert; a failure (refused by the server, or a value the connection cannot carry)
// becomes failure code 100 with the failure's own message. Only inserts are guarded so.
void executeInsert(zorvdb::Query& insert, FailureState& failure);
