#pragma once

#include <QStringList>
#include <QtGlobal>

class ContractReader;
struct ContractParties;
struct FailureState;
namespace zorvdb {
class Query;
}

// The lines of the AGREEMENTS insert: 40 columns, then their values.
const QStringList& agreementInsertLines();

// Draws the agreement ID (on `dict`), sets up and binds the insert on `master` and, while the
// failure code stays 0, executes it. An end date that is empty (3), a registration number
// without its date (18) and a failed insert (100, with the server's message) set the failure;
// the contract number for INNERNUMBER is drawn whatever the code. Returns the agreement ID.
qint64 insertAgreement(zorvdb::Query& dict, zorvdb::Query& master, const ContractReader& contract,
                       const ContractParties& parties, FailureState& failure);
