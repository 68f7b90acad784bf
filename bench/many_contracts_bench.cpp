// Times what a user does with many contracts, through the contracts grid's own view (offscreen):
// «Отметить все» with the totals line, one find step, Ctrl+C of every row.
// Prints milliseconds per step (best of several rounds). Usage: many_contracts_bench [rows] [rounds]
#include "app/contracts_totals.h"
#include "grids/grid_operations.h"
#include "grids/grid_text.h"
#include "grids/contracts_grid_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"

namespace {

using bench::millisecondsOf;

// The numbers are padded to six digits here, so i = 42 gives 01483000123240000042. The amount is
// 1000 + i with i mod 100 as cents, so i = 7 gives 1007.07 and i = 123 gives 1123.23.
void appendContracts(GridModel& grid, int rows)
{
    for (int i = 1; i <= rows; ++i) {
        const int row = grid.appendRow();
        grid.setCell(0, row, QStringLiteral("01483000123240%1").arg(i, 6, 10, QLatin1Char('0')));
        grid.setCell(1, row, QStringLiteral("2024-03-12"));
        grid.setCell(2, row, QStringLiteral("%1.%2").arg(1000 + i).arg(i % 100, 2, 10, QLatin1Char('0')));
        grid.setCell(3, row, QStringLiteral("ООО \"Поставщик %1\"").arg(i));
        grid.setCell(4, row, QStringLiteral("Поставка канцелярских товаров для нужд учреждения, партия %1").arg(i));
        grid.setCell(ContractsColumn::ContractId, row, QString::number(100000 + i));
    }
}

// QApplication::sendEvent delivers the event synchronously, so the view has handled the key when
// press returns and the timing covers the handler.
void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &event);
}

}  // namespace

int main(int argc, char** argv)
{
    // Offscreen is set only when no platform is chosen, so a caller's QT_QPA_PLATFORM wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    // The grid is filled once, before the view exists. Rounds change only tags, the current cell
    // and the selection.
    GridModel grid(QStringLiteral("ContractsGrid"));
    GridUpdate(grid, 2);
    appendContracts(grid, rows);
    ContractsGridView view(grid);
    view.resize(983, 546);
    view.show();
    // Pending events are handled so that showing and laying out the view stays out of the first
    // timing.
    QApplication::processEvents();

    std::map<std::string, std::vector<double>> times;
    QString caption;
    qsizetype copied = 0;
    for (int round = 0; round < rounds; ++round) {
        // Untagging each round makes "tag all" do the full work every time, not find everything
        // already tagged.
        UntagAllRows(grid);
        QApplication::processEvents();
        times["tag all + totals"].push_back(millisecondsOf([&] {
            view.tagAllAction()->trigger();
            caption = totalsCaption(contractsTotals(grid));
        }));
        // Timing the totals on their own separates their share from the tagging.
        times["totals alone"].push_back(millisecondsOf([&] { caption = totalsCaption(contractsTotals(grid)); }));

        // The text is only in the last row: one step looks at every row.
        view.setCurrentCell(0, 1);
        // The closing quote keeps the text from matching other rows. With 10000 rows, "Поставщик
        // 1000\"" matches only row 1000, not rows 10000 or 1000x, because row 10000 has "Поставщик
        // 10000\"".
        const QString last = QStringLiteral("Поставщик %1\"").arg(rows);
        times["find step (whole list)"].push_back(millisecondsOf([&] {
            // The search starts at the current row, 1, and steps forward through the find columns.
            const FindResult found = findRow(grid, last, view.currentRow(), FindStep::Next, contractsFindColumns());
            // The current cell moves to the found row, so the next round resets it to row 1 before
            // searching again.
            view.setCurrentCell(0, found.row);
        }));
        times["find step (no match)"].push_back(millisecondsOf([&] {
            // The search starts at row 1 with text no row holds, so it looks through every row.
            findRow(grid, QStringLiteral("нет такого текста"), 1, FindStep::Next, contractsFindColumns());
        }));

        view.setCurrentCell(0, 1);
        press(&view, Qt::Key_End, Qt::ShiftModifier);  // every row selected
        times["Ctrl+C of every row"].push_back(millisecondsOf([&] {
            // The span also includes reading the clipboard's text back, whose length is then
            // printed.
            press(&view, Qt::Key_C, Qt::ControlModifier);
            copied = QApplication::clipboard()->text().size();
        }));
    }

    std::printf("many_contracts_bench: %d contracts, best of %d rounds\n", rows, rounds);
    // The caption and the character count are those of the last round.
    std::printf("  %s\n  Ctrl+C: %lld characters\n", qPrintable(caption), static_cast<long long>(copied));
    for (const char* step : {"tag all + totals", "totals alone", "find step (whole list)",
                             "find step (no match)", "Ctrl+C of every row"}) {
        const std::vector<double>& t = times[step];
        // Each step is printed as its fastest round.
        std::printf("  %-28s %9.3f ms\n", step, *std::min_element(t.begin(), t.end()));
    }
    return 0;
}
