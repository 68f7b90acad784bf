#pragma once

#include "common/conversions.h"
#include "common/converted.h"
#include "zorvdb/value.h"

#include <QtGlobal>

#include <optional>

namespace zorvdb {

class Query;

// An identifier found by a look-up; empty until a look-up sets it.
using Reference = std::optional<qint64>;

// New numbers from the database's generators, each a new value on every call (a rollback gives
// none back), cut to its low 32 bits. All run on the dictionary query.
qint32 gen_ib_id(Query& dict);          // ID of AGREEMENTS and PAYMENTSCHEDULE rows
qint32 gen_ib_cntr_id(Query& dict);     // AGREEMENTS.INNERNUMBER
qint32 gen_ib_promise_id(Query& dict);  // PAYMENTSCHEDULE.INNERPROMISENUM

// Look-up statuses.
enum AgentStatus {
    kAgentFound = 0,
    kAgentNone = 1,
    kAgentSeveral = 2,
    kAgentNoInn = 10,
    kAgentNoAccount = 11,
};
enum FacialStatus {
    kFacialFound = 0,
    kFacialEmpty = 1,
    kFacialNone = 2,
};

// A value with a character that WIN1251 cannot hold equals nothing stored: the look-ups below
// then give "no row" (kAgentNone, kFacialNone) without asking the server.

// A code as a look-up compares it with a table's CODE (an integer or a text), or nullopt for a
// code that no row can hold (a character that WIN1251 cannot hold): found nowhere, asked nowhere.
using CodeKey = std::optional<Value>;

// "select ID from <table> where CODE = :code", opened as a look-up on the dictionary query.
void openCodeLookup(Query& dict, const char* table, const Value& code);
// The ID of the one row of `table` whose CODE is `code`; false for none, several, or a nullopt.
bool lookUpCode(Query& dict, const char* table, const CodeKey& code, qint64& id);

// Supplier by INN, KPP and open settlement account. On exactly one row agn_ref and acc_ref are
// set; otherwise they keep what the caller had in them.
void get_ib_AGENTbyINNKPPACC(Query& dict, const ElementValue& inn, const ElementValue& kpp,
                             const ElementValue& acc, Reference& agn_ref, Reference& acc_ref, int& status);

// Customer by INN, KPP and personal account (an integer).
void get_ib_AGENTbyINNKPPFACIAL(Query& dict, const ElementValue& inn, const ElementValue& kpp,
                                const ElementValue& facial, Reference& agn_ref, Reference& acc_ref,
                                int& status);

// A personal account of a known organisation: its text, and its key converted beforehand (an
// integer), whose error, if any, is thrown only after an empty account and an unknown
// organisation were told. At least one row: status 0, and ls_ref is set only when there is
// exactly one.
void get_ib_AGENTFACIAL(Query& dict, const Reference& agn_ref, const ElementValue& facial,
                        const Converted<CodeKey>& key, Reference& ls_ref, int& status);

// Rows of the dictionary query's open result, counted; when there is exactly one, `id` gets its
// column `column`. Used by every look-up that wants a single row.
bool singleRowId(Query& dict, const QString& column, qint64& id);

}  // namespace zorvdb
