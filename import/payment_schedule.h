#pragma once

#include "zorvdb/lookups.h"

#include <QStringList>

#include <pugixml.hpp>

struct FailureState;
namespace zorvdb {
class Query;
}

// What the agreement step hands over to the contract's lines.
struct ScheduleHandover {
    pugi::xml_node contract;
    qint64 agreementId = 0;
    zorvdb::Reference customerOrg;
    zorvdb::Reference customerAccount;  // starting value; each line's own look-up replaces it
    qint64 budgetId = 0;
};

// The lines of the PAYMENTSCHEDULE insert: 69 columns, then their values.
const QStringList& paymentScheduleInsertLines();

// One PAYMENTSCHEDULE row per line of the contract, in document order, look-ups on `dict`, the
// insert on `schedule`. The first line that fails sets the failure code (13, 15, 16, 17, 21, 22 or
// 100) and detail and ends the step; nothing is committed or rolled back here.
void insertPaymentSchedule(zorvdb::Query& dict, zorvdb::Query& schedule, ScheduleHandover& handover,
                           FailureState& failure);
