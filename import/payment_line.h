#pragma once

#include "common/converted.h"
#include "zorvdb/lookups.h"

#include <QString>

#include <array>
#include <optional>

class ContractReader;

// A code of a payment line as its look-up takes it: the text the log names when it is not
// found, and the key the table's CODE is compared with.
struct LineCode {
    QString text;
    zorvdb::CodeKey key;
};

// The sums of a payment line.
struct LineSums {
    std::array<Converted<double>, 12> months;
    std::array<Converted<double>, 4> quarters;
    Converted<double> year;
};

// One line of a contract's SPECS, read and converted at once, before any look-up or statement.
// Each value keeps the error its reading met, thrown only where the line's steps use it: a line
// fails at the same step with the same error as when each value was read at its turn.
struct PaymentLine {
    Converted<LineCode> dirrecip;                   // KVSR
    Converted<qint32> funclass;                     // KFSR
    Converted<LineCode> purpArticle;                // KCSR
    Converted<LineCode> expType;                    // KVR
    Converted<LineCode> econClass;                  // KESR
    Converted<std::optional<LineCode>> bfPurpCode;  // FACT; nullopt without an event code
    Converted<ElementValue> custLs;         // the customer's personal account
    Converted<zorvdb::CodeKey> custLsKey;           // ... as its look-up takes it
    // Every element of the seventeen sums is read before the line draws its ID: a missing one
    // fails there; a sum that cannot be read fails where it is bound.
    Converted<LineSums> sums;
};

PaymentLine readPaymentLine(const ContractReader& line);
