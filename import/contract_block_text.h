#pragma once

#include <QHash>
#include <QString>

// The text of the one statement that writes a contract (or 30 more of its lines): an
// `execute block` that runs the look-ups, draws the generator values and inserts the rows in the
// order the statement-by-statement transfer runs them, and returns where it stopped.
//
// Its parameters, by name (every one must be bound; null where a value is not given):
//  stop_at   where the program's own outcome takes over (a failure or a value it could not read,
//            found before anything was sent): the block returns there with zv_code -1. The
//            contract's steps are 1 supplier, 2 customer, 3 protocol reason, 4 budget, 5 customer
//            lock, 6 agreement ID, 7 inner number, 8 agreement insert, 9 lines; step s of line k
//            (1-based within the statement) is 100 * k + s: 1 KVSR, 2 KCSR, 3 KVR, 4 KESR, 5 FACT,
//            6 personal account, 7 line ID, 8 promise number, 9 insert. 0: none.
//  with the contract: s_inn, s_kpp, s_acc; c_inn, c_kpp, c_facial; reason; budget_year; lk_cust_inn,
//            lk_supp_inn, lk_docdate, lk_docnum (the already-written key, null: lock only);
//            longest_kcsr, longest_kesr, longest_fact (bytes of the longest code bound); the
//            agreement's bound values under their insert names prefixed "a_" (a_summ, a_docnum,
//            ..., a_regdate: the ones the program computes).
//  without:  agn, acc, agreement, budget: what the statement before it returned.
//  per line k: l<k>_kvsr, l<k>_kfsr, l<k>_kcsr, l<k>_kvr, l<k>_kesr, l<k>_fact, l<k>_ls,
//            l<k>_m01 .. l<k>_m12, l<k>_y, l<k>_q1 .. l<k>_q4.
//
// It returns zv_code (0 done, -1 stopped at stop_at, -2 the contract is already written, -3 a
// text is longer than its column: nothing was asked, write it statement by statement; else the
// failure code of the look-up that failed), zv_line (the failing line), zv_agreement,
// zv_found, zv_found_inner, zv_found_summa, zv_agn, zv_acc, zv_budget.
//
// An insert that fails raises the server's error from a sub-procedure named in
// kContractInsertRoutines; anything else that fails raises from elsewhere.

struct ContractBlockShape {
    bool withContract = true;
    int lines = 0;
    // Capacity in bytes of each text parameter by name (the line codes share "code"); a text
    // is never cut on its way in, so that what the server says of it is what it says today.
    QHash<QString, int> widths;
    friend bool operator==(const ContractBlockShape&, const ContractBlockShape&) = default;
};

// The routines whose failure is an insert's: the server's message is the contract's outcome.
inline constexpr const char* kContractInsertRoutines[] = {"ZV_INSERT_AGREEMENT", "ZV_INSERT_LINE"};

// The same text for the same shape, so that the connection prepares it once.
QString contractBlockText(const ContractBlockShape& shape);

// Every parameter of that text, by name.
QStringList contractBlockParams(const ContractBlockShape& shape);

// The names of the text parameters that carry a width, in the block's header order.
const QStringList& contractBlockTextParams();
