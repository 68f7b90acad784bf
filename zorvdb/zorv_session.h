#pragma once

#include "zorvdb/database.h"
#include "zorvdb/query.h"
#include "zorvdb/transaction.h"

// The ZORV database as the program uses it: one connection, its one transaction and the three
// query objects that share them (look-ups; payment-schedule lines; agreement rows).
struct ZorvSession {
    ZorvSession() = default;
    ZorvSession(const ZorvSession&) = delete;
    ZorvSession& operator=(const ZorvSession&) = delete;

    zorvdb::Database ZORVDatabase;
    zorvdb::Transaction ZORVTransaction{ZORVDatabase};
    zorvdb::Query IBQuery_Dict{ZORVDatabase, ZORVTransaction};
    zorvdb::Query IBQuery_Spec{ZORVDatabase, ZORVTransaction};
    zorvdb::Query IBQuery_Master{ZORVDatabase, ZORVTransaction};
};
