#pragma once

#include "import/transfer_context.h"

// The click of "Перенос отмеченных записей": every tagged contract of the contracts grid, in
// grid order, is written into the database of the year selected, each in a transaction of its
// own that is committed whole or rolled back whole, and gets one log entry.
//
// An error the transfer does not recognise (an unreadable value, a missing element, a failing
// look-up, commit or connection) rolls back the contract in hand and logs it as failed with the
// error's text; the run's end steps still run (log tab, removal of the written rows, captions,
// untagging) and the error is then thrown on for the general error box. The later tagged
// contracts are left untouched.
void ContractImportClick(TransferContext& ctx);
