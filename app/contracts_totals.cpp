/*
 * Counts the contracts grid's rows and totals the sums of the tagged rows in whole kopecks, then
 * formats the result as the caption under the grid. Holding integer kopecks means that adding many
 * sums accumulates no floating-point error.
 */
#include "app/contracts_totals.h"

#include "grids/grid_columns.h"
#include "grids/row_marks.h"
#include "common/conversions.h"

#include <cmath>
#include <exception>

namespace {

constexpr QChar kThinSpace{0x2009};

}  // namespace

ContractsTotals contractsTotals(const GridModel& grid)
{
    ContractsTotals totals;
    totals.contracts = grid.dataRowCount();
    // Data rows run from 1 to dataRowCount inclusive.
    for (int row = 1; row <= grid.dataRowCount(); ++row) {
        if (grid.mark(row) != kMarkTagged)
            continue;
        ++totals.tagged;
        try {
            const double roubles = summValue(grid.cell(ContractsColumn::Sum, row));
            // For example, 12.34 roubles gives 1234 kopecks; the rounding absorbs the binary error
            // of the multiplication.
            const double kopecks = std::round(roubles * 100.0);
            if (std::fabs(kopecks) >= 9.0e15)  // beyond what a sum in kopecks can hold exactly
                throw std::range_error("sum out of range");
            totals.taggedKopecks += static_cast<qint64>(kopecks);
        } catch (const std::exception&) {
            ++totals.unreadableSums;
        }
    }
    return totals;
}

QString roublesText(qint64 kopecks)
{
    const bool negative = kopecks < 0;
    // Negating in unsigned arithmetic also covers the smallest qint64, whose magnitude has no
    // signed form.
    const quint64 magnitude = negative ? quint64(0) - quint64(kopecks) : quint64(kopecks);
    const QString digits = QString::number(magnitude / 100);
    QString grouped;
    for (int i = 0; i < digits.size(); ++i) {
        // A thin space goes before each group of three digits counted from the right; for
        // "1234567" that is at i = 1 and i = 4.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += kThinSpace;
        grouped += digits[i];
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + u','
           + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString totalsCaption(const ContractsTotals& totals)
{
    QString caption = QStringLiteral("Контрактов: %1 · отмечено: %2 на сумму %3")
                          .arg(totals.contracts)
                          .arg(totals.tagged)
                          .arg(roublesText(totals.taggedKopecks));
    if (totals.unreadableSums > 0)
        caption += QStringLiteral(" (%1 сумм не прочитано)").arg(totals.unreadableSums);
    return caption;
}
