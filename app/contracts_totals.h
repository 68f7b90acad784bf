#pragma once

#include "grids/grid_model.h"

#include <QString>

// The line under the contracts grid: how many contracts, how many tagged, and for what sum.
struct ContractsTotals {
    int contracts = 0;
    int tagged = 0;
    qint64 taggedKopecks = 0;
    int unreadableSums = 0;  // tagged rows whose sum the program cannot read; left out of the sum
};

// Sums are read with the program's own sum conversion (',' or '.' before the kopecks).
ContractsTotals contractsTotals(const GridModel& grid);

// «Контрактов: N · отмечено: K на сумму S», and «(n сумм не прочитано)» when there are such.
QString totalsCaption(const ContractsTotals& totals);

// Kopecks as roubles with a thin space between thousands and a comma before the kopecks:
// 123456789 -> "1 234 567,89".
QString roublesText(qint64 kopecks);
