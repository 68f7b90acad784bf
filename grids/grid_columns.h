#pragma once

// The columns of the two grids, left to right, named once. Row 0 of each grid is its title row.

// The contracts grid: what the contract list shows of each contract, and its identifier in a
// column of zero width that is never shown (a refresh writes it, the transfer reads it).
namespace ContractsColumn {
enum : int { Number, Date, Sum, Supplier, Subject, ContractId, Count };
}

// The import log: one entry per contract a transfer took in hand.
namespace LogColumn {
enum : int { Number, Sum, Counterparty, Outcome, Count };
}
