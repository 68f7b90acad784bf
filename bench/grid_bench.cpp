// Times the contracts grid with many rows: appending them, tagging them, and removing the
// transferred half after a transfer. Prints milliseconds per step (best of several rounds).
// Usage: grid_bench [rows] [rounds]
#include "grids/grid_model.h"
#include "grids/grid_operations.h"
#include "grids/row_marks.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include "bench_support.h"

namespace {

using bench::millisecondsOf;

// Rows are appended and filled one by one, with distinct numbers and ids and the same date and
// amount.
void appendContracts(GridModel& grid, int rows)
{
    for (int i = 1; i <= rows; ++i) {
        const int row = grid.appendRow();
        // The row number is zero-padded to at least five digits, so i = 42 gives
        // 0148300012324000042. The field width is a minimum, so 123456 is written in full.
        grid.setCell(0, row, QStringLiteral("01483000123240%1").arg(i, 5, 10, QLatin1Char('0')));
        grid.setCell(1, row, QStringLiteral("2024-03-12"));
        grid.setCell(2, row, QStringLiteral("125000.00"));
        grid.setCell(3, row, QStringLiteral("ООО \"Поставщик %1\"").arg(i));
        grid.setCell(4, row, QStringLiteral("Поставка канцелярских товаров для нужд учреждения, партия %1").arg(i));
        grid.setCell(ContractsColumn::ContractId, row, QString::number(100000 + i));
    }
}

// Rows are numbered from 1 to dataRowCount, and each one gets the double-click that tags it.
void tagAll(GridModel& grid)
{
    for (int row = 1; row <= grid.dataRowCount(); ++row)
        GridDblClick(grid, row);
}

// What the transfer leaves: every other tagged row written.
void markHalfTransferred(GridModel& grid)
{
    // Odd rows are marked. With 10000 rows that is 5000 marked; with 5 rows it is rows 1, 3 and 5,
    // leaving 2, which is 5 / 2 in integer division.
    for (int row = 1; row <= grid.dataRowCount(); row += 2)
        grid.setMark(row, kMarkTransferred);
}

}  // namespace

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    // One vector per step name, holding one time per round, from which the minimum is printed.
    std::map<std::string, std::vector<double>> times;
    for (int round = 0; round < rounds; ++round) {
        // A fresh grid each round means appending always starts from an empty grid.
        GridModel grid(QStringLiteral("ContractsGrid"));
        GridUpdate(grid, 2);
        times["append"].push_back(millisecondsOf([&] { appendContracts(grid, rows); }));
        times["tag"].push_back(millisecondsOf([&] { tagAll(grid); }));
        // Marking is left out of the timings; it only prepares the removal.
        markHalfTransferred(grid);
        times["DeleteTaggedRows"].push_back(millisecondsOf([&] { DeleteTaggedRows(grid); }));
        // The check expects exactly the marked rows to be gone, whatever the parity of rows.
        if (grid.dataRowCount() != rows / 2) {
            std::fprintf(stderr, "unexpected: %d rows left of %d\n", grid.dataRowCount(), rows);
            return 1;
        }

        // For comparison: the same removal done with DeleteRow, one row at a time.
        GridModel slow(QStringLiteral("ContractsGrid"));
        // The comparison grid is built and marked the same way, outside the timed span.
        GridUpdate(slow, 2);
        appendContracts(slow, rows);
        markHalfTransferred(slow);
        times["DeleteRow one by one"].push_back(millisecondsOf([&] {
            // The index only advances past kept rows. After a deletion the same index is examined
            // again, since the loop relies on later rows moving up into it.
            int row = 1;
            while (row <= slow.dataRowCount()) {
                if (slow.mark(row) == kMarkTransferred)
                    DeleteRow(slow, row, true);
                else
                    ++row;
            }
        }));
    }

    std::printf("grid_bench: %d contracts, best of %d rounds\n", rows, rounds);
    // Steps are printed in this fixed order, each as its fastest round.
    for (const char* step : {"append", "tag", "DeleteTaggedRows", "DeleteRow one by one"}) {
        const std::vector<double>& t = times[step];
        std::printf("  %-22s %9.3f ms\n", step, *std::min_element(t.begin(), t.end()));
    }
    return 0;
}
