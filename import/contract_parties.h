#pragma once

#include "zorvdb/lookups.h"

class ContractReader;
struct FailureState;
namespace zorvdb {
class Query;
}

// What a contract's look-ups found before its agreement row is written.
struct ContractParties {
    zorvdb::Reference supplierOrg, supplierAccount;
    zorvdb::Reference customerOrg, customerAccount;
    zorvdb::Reference protocolReason;
    qint64 budgetId = 0;
};

// Supplier, customer, protocol reason and budget of the year, in that order, on the dictionary
// query. The first one that fails sets the failure code (and detail) and ends the steps; only
// errors the transfer does not recognise are thrown.
void resolveParties(zorvdb::Query& dict, const ContractReader& contract, int year, ContractParties& parties,
                    FailureState& failure);

// "ИНН <inn>[ КПП <kpp>] <account label> <account>": what a log entry names when an
// organisation is not found, or found more than once.
QString partyDetail(const ElementValue& inn, const ElementValue& kpp, const QString& accountLabel,
                    const ElementValue& account);

// "ст. 93 ч. 1 п. " + point + " №44-ФЗ от 05.04.2013г.": the PROTOCOLREASON name of a point.
QString protocolReasonName(const QString& point);
