#pragma once

#include "import/transfer_context.h"

// The click of "Перенос отмеченных записей": every tagged contract of the contracts grid, in
// grid order, is written into the database of the year selected, each in a transaction of its
// own that is committed whole or rolled back whole, and gets one log entry. At the end the log
// tab comes to the front, the written contracts leave the grid, the failed ones are untagged and
// the counters show their counts.
//
// Before the question about contracts already in the database, what it holds is read again
// (TransferContext::refreshPresence). Each contract's transaction first locks its customer's row,
// so that two programs writing one customer's contracts take turns; a contract whose agreement
// another program has written meanwhile is treated as the question was answered: skipped (also
// when nothing was asked) with an entry of its own, counted neither as written nor as failed,
// or written again after «Перенести ещё раз».
//
// A run can end early: stopped before a contract (the progress window's stop, the program being
// closed), or by an error the transfer does not recognise (an unreadable value, a missing
// element, a failing look-up, commit or connection), which rolls back the contract in hand and
// logs it as failed with the error's text before it goes on to the general error box. The end
// steps then run for the contracts the run took in hand only; every tagged contract it never
// reached keeps its tag, so that one more click goes on with the work.
void transferTagged(TransferContext& ctx);
