#pragma once

#include "common/busy_wait.h"

class ModalBoxes;
struct MainControls;
namespace zorvdb {
class Database;
class Query;
}

// Settles the customer INN once at start-up: taken from the database when its agreements name
// exactly one customer, otherwise asked for (proposing the stored ID) and checked against the
// agreements. Sets the INN and the INN label's caption in `controls`; stores an accepted typed
// answer as ID. A failing statement is not caught here. Each statement waits in `wait`; given up
// there, it drops the connection `db` (the query's) and fails with OperationCancelled.
void SettleCustomerInn(zorvdb::Query& dict, ModalBoxes& boxes, MainControls& controls,
                       BusyWait& wait = DirectWait::instance(), zorvdb::Database* db = nullptr);
