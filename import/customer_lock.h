#pragma once

#include "grids/contract_presence.h"

#include <QString>
#include <QtGlobal>

#include <optional>

#include <pugixml.hpp>

namespace zorvdb {
class Query;
}

// Two programs that write contracts of one customer at the same time could each miss the
// other's agreement: side by side, neither transaction sees the other's rows. So every
// contract's transaction first locks the customer's organisation row (nothing of it changes, no
// trigger runs). A second writer then waits for the first to end and fails with an update
// conflict: its contract is started again in a new transaction, which sees what the first one
// committed.
//
// In the same statement: the not-deleted agreement of the customer with the contract's number,
// date and supplier INN (the key the already-in-ZORV check matches on), when `look` is set and
// the key can be read. Throws what the statement throws (DbError::updateConflict() on a
// conflict); a key that cannot be read only finds nothing, so that the insert reports it.
std::optional<ContractPresence::Found> lockCustomerAndFindAgreement(zorvdb::Query& query, qint64 customerOrg,
                                                                   pugi::xml_node contract, bool look);

// What that statement compares an agreement with: the customer's and supplier's INN, the date and
// the number of the contract. Nullopt when one of them cannot be read or bound: then it only locks.
struct WrittenAgreementKey {
    qint64 customerInn = 0;
    qint64 supplierInn = 0;
    int date = 0;
    QString number;
};
std::optional<WrittenAgreementKey> writtenAgreementKey(pugi::xml_node contract);
