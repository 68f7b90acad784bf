#pragma once

#include "grids/grid_model.h"

#include <QString>

// The import log as the transfer fills it: a contract's outcome and its text, the log entry, the
// counters. Only the GUI thread writes the log and the counters; the worker that writes a contract
// fills a FailureState of its own (import/contract_writer.h).

// The transfer's outcome for the contract in hand: the failure code (0 = written) and the detail
// that some outcome texts append.
struct FailureState {
    int code = 0;
    QString detail;
};

// A failure whose cause is this program's own, not anything a server said (the user's stop, a
// lost or missing connection, a value refused before it was sent): the detail is the whole
// outcome text, which says so.
constexpr int kOwnFailureCode = 101;

// The "Результат импорта" text of a log entry for a failure code and its detail.
QString outcomeText(int code, const QString& detail);

// Appends one entry to the import log: number, sum and counterparty in columns 0-2, the outcome in
// column 3, mark success or failure. A failure reported for any grid other than "ContractsGrid"
// gets an empty outcome text. Every cell of the entry's row is written: nothing of an earlier
// entry in that position survives.
void LogUpdate(GridModel& log, const QString& senderName, const QString& value1, const QString& value2,
               const QString& value3, const FailureState& failure);

// A counter of the import log: its count, and the caption its label shows ("--" until the first
// transfer run ends).
struct ImportCounter {
    int count = 0;
    QString caption = QStringLiteral("--");
    // caption := the count followed by " шт."
    void showCount();
};
